// The opening book read from book.txt at every NEW.
#pragma once

#include <cstdint>
#include <string>

#include "position/board.h"
#include "position/game.h"

struct book_line {
    std::int32_t length;
    move_entry *moves;    // moves[j]: from ply j to ply j + 1 (make unset)
    std::uint64_t *keys;  // keys[j]: the key of the position at ply j
    book_line *next;
};

extern book_line *opening_book;

// The path of the installed book, read when the working folder holds no
// book.txt: the folder fixed at build time, or the one the environment
// variable VEXOL_BOOK_DIR names (set empty: none); "" when there is none.
std::string installed_book();
// Reads book.txt from the working folder, else the installed book, and
// rebuilds the list (its messages printed when verbose); needs the initial
// position with move_num 0 and the key table filled, and leaves it so.
void load_book(bool verbose);
// Releases the whole list (also the exit hook).
void free_book();
// Plays a book move for the current position and writes its four-character
// text into text (at least 5 bytes): 1 if it played one, else 0.
int book_probe(char *text);
// The probe with a given seed for the draw among the matching lines
// (book_probe seeds with the current time in seconds).
int book_play(char *text, std::uint32_t seed);
