// The engine's own fixed texts, as the tests expect them byte for byte.
#pragma once

// HELP's rows.
inline constexpr const char *help_text =
    "NEW - start a new game\n"
    "UNDO - undo the last move(s)\n"
    "GO - make the computer play the next move\n"
    "OFF - turn off the computer opponent\n"
    "MOVE - force the computer to move immeditately\n"
    "SHOW - show information about the current game\n"
    "CHATTER - toggles between verbose and quiet modes\n"
    "EXIT - exit the program\n"
    "QUIT - exit the program\n"
    "XBOARD - enter xboard mode\n"
    "HELP - show this help message\n";

// The board view of the initial position, file labels included.
inline constexpr const char *initial_board =
    "r n b q k b n r 8\n"
    "p p p p p p p p 7\n"
    ".   .   .   .   6\n"
    "  .   .   .   . 5\n"
    ".   .   .   .   4\n"
    "  .   .   .   . 3\n"
    "P P P P P P P P 2\n"
    "R N B Q K B N R 1\n"
    "A B C D E F G H \n";

// The clock line of a fresh game.
inline constexpr const char *fresh_clocks = "W: 15:00\tB: 15:00\n";

// The feature announcement.
inline constexpr const char *feature_line =
    "feature ping=1 setboard=1 playother=1 san=0 usermove=1 time=1 "
    "draw=0 analyze=0 ics=1 sigint=0 sigterm=0 myname=\"Vexol v0.8.2 TZ\" "
    "variants=\"normal\" colors=0 setboard=1 pause=0 done=1\n";
