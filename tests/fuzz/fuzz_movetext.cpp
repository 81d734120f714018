// Move text: the first byte picks a position, the rest is a word that goes
// through looks_good and looks_good_typed (upper-cased, as the interpreters
// hand it over) and do_move (as typed). A refused word changes nothing; a played word plays one legal
// move, which undo takes back exactly.

#include <cctype>

#include "console/console.h"
#include "position/board.h"
#include "position/game.h"
#include "position/notation.h"
#include "position/rays.h"
#include "tests/fuzz/harness.h"
#include "tests/support/position_snapshot.h"
#include "xboard/setboard.h"

namespace {
// Positions with castling, en passant, promotions, pins and a nearly full record.
const char *const positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3",
    "k7/8/8/8/8/8/8/KN1r1N2 w - - 0 1",
    "8/1P4k1/8/8/8/8/p5K1/1N6 b - - 0 1",
    "8/1P4k1/8/8/8/8/p5K1/1N6 w - - 0 1",
    "4k3/8/8/8/8/8/8/4K2R w K - 0 1984",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};
constexpr int position_count = sizeof positions / sizeof positions[0];

bool started = false;

// The position and the move stack's end as they are now, which a refused or
// taken-back word must leave as they were.
struct snapshot {
    position_snapshot position = position_snapshot::take();
    int list_end = ::list_end;

    bool unchanged() const { return position.same() && list_end == ::list_end; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz_run run;
    if (!started) {
        start_in_xboard_mode();
        started = true;
    }
    if (size == 0) return 0;
    const std::string fen = std::string("setboard ") + positions[data[0] % position_count];
    if (!setboard_line(fen.c_str())) setboard_line("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    std::string word = input_text(data + 1, size - 1, 64);
    if (const std::size_t nul = word.find('\0'); nul != std::string::npos) word.resize(nul);

    const snapshot before;
    std::string upper = word;
    for (char &ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    looks_good(upper.c_str());
    looks_good_typed(upper.c_str());
    if (!before.unchanged()) fuzz_fail("a screen changed the position");

    const int played = do_move(game, word.c_str());
    if (played != 0 && played != 1) fuzz_fail("do_move answered other than 0 or 1");
    if (!played) {
        if (!before.unchanged()) fuzz_fail("a refused move changed the position");
        return 0;
    }
    if (move_num != before.position.move_num + 1 || list_end != before.list_end)
        fuzz_fail("do_move did not play exactly one move");
    check_position();
    hist[move_num].undo(game);
    if (!before.unchanged()) fuzz_fail("undo of a typed move did not restore the position");
    return 0;
}
