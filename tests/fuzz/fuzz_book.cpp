// book.txt contents: NEW reads the input as the book, the computer plays
// book moves for both sides as long as the book has them, and a second NEW
// releases and reads the book again.

#include <cstdio>
#include <cstring>

#include "book/book.h"
#include "console/console.h"
#include "position/board.h"
#include "position/game.h"
#include "tests/fuzz/harness.h"

namespace {
int start_board[64][2];
bool started = false;

void write_book(const std::string &text) {
    FILE *f = std::fopen("book.txt", "w");
    if (!f) fuzz_fail("cannot write book.txt");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// NEW must leave the initial position with an empty record, whatever the book held.
void check_initial() {
    if (move_num != 0) fuzz_fail("NEW left moves on the record");
    if (std::memcmp(start_board, board, sizeof board) != 0) fuzz_fail("NEW left a board other than the initial one");
    check_position();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz_run run;
    if (!started) {
        restore_start_state();
        set_stdin("");
        write_book("");
        parse_command("NEW", 0);
        std::memcpy(start_board, board, sizeof board);
        started = true;
    }
    restore_start_state();
    write_book(input_text(data, size, 32768));
    parse_command("NEW", 0);
    check_initial();

    char text[16];
    for (int ply = 0; ply < 64; ply++) {
        std::memset(text, 0, sizeof text);
        if (!book_probe(text)) break;
        if (move_num != ply + 1) fuzz_fail("a book move that did not play one move");
        if (std::strlen(text) != 4) fuzz_fail("book move text not four characters");
        check_position();
    }
    parse_command("NEW", 0);
    check_initial();
    return 0;
}
