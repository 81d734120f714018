// Room in the game's record for a game longer than it, at the console and under xboard.
#pragma once

// Once the game has reached the end of its record (MAX_GAME_PLY), begins the
// record again a few plies back (position/record.h), so that the game goes on.
// The plies kept are those the repetition test needs and as many more as keep
// the moves left in LEVEL's period as they were; the time of the moves left
// out stays charged to their sides. A game within the record is not touched.
void make_record_room();
