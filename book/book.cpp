#include "book/book.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "position/game.h"
#include "position/keys.h"
#include "position/notation.h"

book_line *opening_book = nullptr;

// The folder make install puts book.txt into, given by the build; a build
// that names none has no installed book.
#ifndef VEXOL_BOOK_DIR
#define VEXOL_BOOK_DIR ""
#endif

namespace {

// One read delivers at most 9999 characters; a longer line comes in pieces.
constexpr int BOOK_READ = 10000;

bool exit_hook_registered = false;

// Takes back every move of the record down to the initial position.
void take_back_all() {
    while (move_num > 0) hist[move_num].undo(game);
}

// Plays the tokens of one line from the initial position; the first token
// that cannot be played ends the line. Only blanks and line feeds separate.
void play_tokens(char *line) {
    char *p = line;
    for (;;) {
        while (*p == ' ' || *p == '\n') p++;
        if (*p == '\0') return;
        char *start = p;
        while (*p != '\0' && *p != ' ' && *p != '\n') p++;
        const char end = *p;
        *p = '\0';
        const int played = do_move(game, start);
        *p = end;
        if (!played) return;
    }
}

// Turns the moves now on the board into a book record, taking them back as it
// goes; nullptr when memory runs out (the moves are then still on the board).
book_line *record_line() {
    const int n = move_num;
    auto *rec = static_cast<book_line *>(std::malloc(sizeof(book_line)));
    move_entry *moves = nullptr;
    std::uint64_t *keys = nullptr;
    if (n > 0) {
        moves = static_cast<move_entry *>(std::malloc(sizeof(move_entry) * static_cast<std::size_t>(n)));
        keys = static_cast<std::uint64_t *>(std::malloc(sizeof(std::uint64_t) * static_cast<std::size_t>(n)));
    }
    if (!rec || (n > 0 && (!moves || !keys))) {
        std::free(rec);
        std::free(moves);
        std::free(keys);
        return nullptr;
    }
    rec->length = n;
    rec->moves = moves;
    rec->keys = keys;
    rec->next = nullptr;
    for (int j = n - 1; j >= 0; j--) {
        moves[j].from = hist[j + 1].from;
        moves[j].to = hist[j + 1].to;
        moves[j].make = nullptr;
        hist[move_num].undo(game);
        keys[j] = hash_position(game);
    }
    return rec;
}

}  // namespace

// Releases the whole book list.
void free_book() {
    while (opening_book) {
        book_line *rec = opening_book;
        opening_book = rec->next;
        std::free(rec->moves);
        std::free(rec->keys);
        std::free(rec);
    }
}

// The installed book's path: the environment's VEXOL_BOOK_DIR names the folder
// when it is set (set empty: there is none), else the build's folder does.
std::string installed_book() {
    const char *dir = std::getenv("VEXOL_BOOK_DIR");
    if (!dir) dir = VEXOL_BOOK_DIR;
    return *dir ? std::string(dir) + "/book.txt" : std::string();
}

// Reads book.txt from the working folder, else the installed one, and rebuilds the book list.
void load_book(bool verbose) {
    FILE *f = std::fopen("book.txt", "r");
    std::string installed;  // the path read, when it is the installed book
    if (!f) {
        installed = installed_book();
        if (!installed.empty()) f = std::fopen(installed.c_str(), "r");
    }
    free_book();
    // Registered once: NEW runs many times, and a hook per NEW would pile up.
    if (!exit_hook_registered) {
        exit_hook_registered = true;
        std::atexit(free_book);
    }
    if (!f) {
        if (verbose) std::printf("Could not open 'book.txt'\n");
        return;
    }
    if (verbose) {
        if (installed.empty())
            std::printf("Loading opening book...");
        else
            std::printf("Loading opening book %s...", installed.c_str());
    }
    int entries = 0;
    static char line[BOOK_READ];
    // A read error (book.txt a folder, an unreadable file) ends the reading
    // just as the end of the file does, so start-up can never spin here.
    while (std::fgets(line, BOOK_READ, f)) {
        if (line[0] == '#') continue;
        play_tokens(line);
        book_line *rec = record_line();
        if (!rec) {
            take_back_all();
            break;
        }
        rec->next = opening_book;
        opening_book = rec;
        entries++;
    }
    if (verbose) std::printf("%d entries read\n", entries);
    std::fclose(f);
}

// Plays a move of a book line that reached this position at this ply, the
// line drawn with the generator seeded by seed.
int book_play(char *text, std::uint32_t seed) {
    const std::uint64_t key = hash_position(game);
    const int n = move_num;
    int count = 0;
    for (const book_line *b = opening_book; b; b = b->next)
        if (b->length > n && b->keys[n] == key) count++;
    if (count == 0) return 0;
    seed_random(seed);
    int e = static_cast<int>(next_random() % static_cast<std::uint32_t>(count));
    for (const book_line *b = opening_book; b; b = b->next) {
        if (b->length > n && b->keys[n] == key) {
            if (e == 0) {
                move_to_str(text, &b->moves[n]);
                return do_move(game, text) ? 1 : 0;
            }
            e--;
        }
    }
    return 0;
}

// Plays a book move for the current position, the line drawn with a seed from the clock.
int book_probe(char *text) { return book_play(text, static_cast<std::uint32_t>(std::time(nullptr))); }
