// vexol-nnue-eval [--plain] [NETFILE]: the network's evaluation of each FEN
// read from standard input, one integer a line in centipawns for the side to
// move (a line "error: ..." for a FEN that is refused), as the trainer's
// quantised forward pass prints them. Without NETFILE, the built-in network;
// --plain computes without vector instructions.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "eval/nnue/accumulator.h"
#include "eval/nnue/network.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/game.h"
#include "position/keys.h"

int main(int argc, char **argv) {
    bool plain = false;
    const char *file = nullptr;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--plain"))
            plain = true;
        else if (!file && argv[i][0] != '-')
            file = argv[i];
        else {
            std::fprintf(stderr, "usage: vexol-nnue-eval [--plain] [NETFILE] < FENS\n");
            return 2;
        }
    }
    nnue_net net;
    std::string why;
    if (file ? !nnue_load_file(file, net, why) : !nnue_read(nnue_default_bytes(), net, why)) {
        std::fprintf(stderr, "vexol-nnue-eval: %s: %s\n", file ? file : "the built-in network",
                     nnue_default_bytes().empty() && !file ? "this build has none" : why.c_str());
        return 1;
    }
    if (plain) net.path = nnue_path::plain;

    reset_game(game);
    key_seed = 1;
    fill_hash_lookup();
    hist[0].key = hash_position(game);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        const char *reason = nullptr;
        if (!setup_fen(game, line.c_str(), &reason))
            std::printf("error: %s\n", reason ? reason : "not a position");
        else
            std::printf("%d\n", nnue_evaluate(net, game));
    }
    return 0;
}
