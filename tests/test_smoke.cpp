/*
 * Checks that undoing the untouched first history entry keeps move_num at 0.
 */
#include <gtest/gtest.h>

#include "position/board.h"

TEST(Board, EntryZeroIsSafeBeforeNew) {
    EXPECT_EQ(hist[0].flags, 31);
    EXPECT_EQ(list_end, 2);
    hist[0].undo();
    EXPECT_EQ(move_num, 0);
}
