// The opening book read from book.txt at every NEW.
#pragma once

#include <cstdint>

#include "position/board.h"

struct book_line {
    std::int32_t length;
    move_entry *moves;     // moves[j]: from ply j to ply j + 1 (make unset)
    std::uint64_t *keys;   // keys[j]: the key of the position at ply j
    book_line *next;
};

extern book_line *opening_book;

void load_book();
void free_book();
// Plays a book move for the current position and writes its four-character
// text into text (at least 5 bytes): 1 if it played one, else 0.
int book_probe(char *text);
