// Attack and check tests, each a fixed number of lookups in the ray tables.
#pragma once

// Is square sq attacked by a piece of colour 1 - c?
int threatened(int sq, int c);
// After a move from -> to by colour 1 - k: is k's king attacked by the moved
// piece or along a line the move opened?
int put_in_check(int from, int k, int to);
// Does taking colour c's piece off `from` (to `to`) open a line onto c's king?
int into_check(int from, int c, int to);
// c is in check and plays from -> to (not a king move): does it end every check?
int out_of_check(int from, int to, int c);
