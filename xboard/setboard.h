// Position set-up from FEN text.
#pragma once

// Sets up the position of a "SETBOARD <fen>" line (the first word is skipped).
// Returns 1 on success; 0 when the line is refused, which changes nothing.
int setboard_line(const char *line);
// The SETBOARD handler: setboard_line, replying "tellusererror Illegal position" on refusal.
void xb_setboard(const char *line);
