#include "xboard/setboard.h"

#include <cctype>
#include <cstdio>

#include "position/fen.h"
#include "search/root.h"

// The FEN text after the command word of a SETBOARD line.
int setboard_line(const char *line) {
    const char *p = line;
    while (std::isspace(static_cast<unsigned char>(*p))) p++;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) p++;
    return setup_fen(p);
}

// The SETBOARD handler; the engine plays on from the new position.
void xb_setboard(const char *line) {
    if (!setboard_line(line))
        std::printf("tellusererror Illegal position\n");
    else
        forget_resignation();
}
