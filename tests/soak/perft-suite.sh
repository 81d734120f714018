#!/bin/sh
# The published perft counts of six positions, checked with vexol-perft.
# usage: perft-suite.sh VEXOL_PERFT
perft=$1
failed=0
check() {
    depth=$1; want=$2; fen=$3
    got=$("$perft" "$depth" "$fen" | sed -n "s/^perft $depth //p")
    if [ "$got" = "$want" ]; then
        echo "perft $depth $want ok: $fen"
    else
        echo "perft $depth: got '$got', expected $want: $fen"
        failed=1
    fi
}
check 5 4865609 "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
check 4 4085603 "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
check 5 674624 "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
check 4 422333 "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"
check 4 2103487 "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"
check 4 3894594 "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"
exit $failed
