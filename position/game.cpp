#include "position/game.h"

#include "position/unmake.h"

// Entry 0 and the placeholder move are valid before the first NEW, so that
// commands given as program arguments find a harmless, empty game.
position game = {{}, {}, {}, {}, {}, false, 0, 2, {{0, 0, EMPTY, 31, 0, 0, 0, 0, do_nothing}}, {{0, 0, do_not_move}}};
