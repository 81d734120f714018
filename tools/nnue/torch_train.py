#!/usr/bin/python3
"""A minimal PyTorch trainer of the same network on the same binary records,
to measure its rate against vexol-nnue's (tools/nnue/README.md).

usage: /usr/bin/python3 tools/nnue/torch_train.py DATA [--threads N] [--batch N] [--limit N] [--epochs N]
"""
import argparse
import time

import numpy as np
import torch

RECORD = np.dtype([("occ", "<u8"), ("pieces", "u1", 16), ("score", "<i2"), ("result", "u1"),
                   ("side", "u1"), ("rights", "u1"), ("halfmove", "u1"), ("version", "u1"), ("fullmove", "u1")])
assert RECORD.itemsize == 32
SCALE = 400.0


def features(recs):
    """The inputs of a batch of records: flat indices and offsets, for both views, and the side to move."""
    n = len(recs)
    occ = np.ascontiguousarray(recs["occ"]).view(np.uint8).reshape(n, 8)
    bits = np.unpackbits(occ, axis=1, bitorder="little").astype(bool)  # [n][64]
    nib = np.empty((n, 32), np.uint8)
    nib[:, 0::2] = recs["pieces"] & 15
    nib[:, 1::2] = recs["pieces"] >> 4
    rank = np.cumsum(bits, axis=1) - 1
    rows, squares = np.nonzero(bits)
    piece = nib[rows, rank[rows, squares]]
    colour = np.where(piece & 8, 0, 1)
    kind = (piece & 7).astype(np.int64) - 1
    white = np.where(colour == 1, 0, 384) + kind * 64 + squares
    black = np.where(colour == 0, 0, 384) + kind * 64 + (squares ^ 56)
    counts = bits.sum(axis=1)
    offsets = np.concatenate(([0], np.cumsum(counts)[:-1]))
    return (torch.from_numpy(white), torch.from_numpy(black), torch.from_numpy(offsets),
            torch.from_numpy(recs["side"].astype(bool)))


class Net(torch.nn.Module):
    def __init__(self, hidden):
        super().__init__()
        self.ft = torch.nn.EmbeddingBag(768, hidden, mode="sum")
        self.ft_b = torch.nn.Parameter(torch.full((hidden,), 0.2))
        self.out = torch.nn.Linear(2 * hidden, 1)
        torch.nn.init.uniform_(self.ft.weight, -0.1, 0.1)

    def forward(self, white, black, offsets, side):
        w = self.ft(white, offsets) + self.ft_b
        b = self.ft(black, offsets) + self.ft_b
        s = side.unsqueeze(1)
        us, them = torch.where(s, w, b), torch.where(s, b, w)
        x = torch.cat([us, them], dim=1).clamp(0, 1) ** 2
        return self.out(x).squeeze(1) * SCALE


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("data")
    ap.add_argument("--threads", type=int, default=torch.get_num_threads())
    ap.add_argument("--batch", type=int, default=16384)
    ap.add_argument("--limit", type=int, default=0)
    ap.add_argument("--epochs", type=int, default=1)
    ap.add_argument("--hidden", type=int, default=256)
    ap.add_argument("--k", type=float, default=400)
    ap.add_argument("--lam", type=float, default=0.8)
    a = ap.parse_args()
    torch.set_num_threads(a.threads)
    torch.manual_seed(1)
    data = np.memmap(a.data, dtype=RECORD, mode="r")
    n = len(data) if a.limit <= 0 else min(len(data), a.limit)
    net = Net(a.hidden)
    opt = torch.optim.Adam(net.parameters(), lr=1e-3)
    rng = np.random.default_rng(1)
    for epoch in range(a.epochs):
        order = rng.permutation(n)
        start, total, seen = time.time(), 0.0, 0
        for at in range(0, n, a.batch):
            recs = data[np.sort(order[at:at + a.batch])]
            white, black, offsets, side = features(recs)
            white_side = recs["side"] == 1
            score = np.where(white_side, recs["score"], -recs["score"]).astype(np.float32)
            result = recs["result"].astype(np.float32) / 2
            result = np.where(white_side, result, 1 - result)
            target = a.lam * torch.sigmoid(torch.from_numpy(score) / a.k) + (1 - a.lam) * torch.from_numpy(result)
            pred = torch.sigmoid(net(white, black, offsets, side) / a.k)
            loss = ((pred - target) ** 2).mean()
            opt.zero_grad()
            loss.backward()
            opt.step()
            with torch.no_grad():
                net.ft.weight.clamp_(-1.98, 1.98)
                net.out.weight.clamp_(-127 / 64, 127 / 64)
            total += loss.item() * len(recs)
            seen += len(recs)
        secs = time.time() - start
        print(f"epoch {epoch + 1}: train loss {total / seen:.6f}, {secs:.1f} s, {seen / secs:.0f} positions/s "
              f"on {a.threads} threads")


if __name__ == "__main__":
    main()
