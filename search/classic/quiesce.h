// The horizon: static evaluation, extended while the side to move is in check.
#pragma once

int quiesent(int alpha, int beta);
