/*
 * Checks that SlotOf spreads offsets -2 to 2 in each argument over slots 1 to kSlotCount.
 */
#include <gtest/gtest.h>

#include "search/SearchLists.h"

TEST(SearchLists, SlotNumbersCoverOneToOneHundredTwentyFive) {
    EXPECT_EQ(qel::SlotOf(0, 0, 0), qel::kPlainSlot);
    EXPECT_EQ(qel::SlotOf(-2, -2, -2), 1);
    EXPECT_EQ(qel::SlotOf(2, 2, 2), qel::kSlotCount);
}
