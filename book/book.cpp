#include "book/book.h"
// STUB: to be written.
book_line *opening_book = nullptr;
void load_book() {}
void free_book() {}
int book_probe(char *) { return 0; }
