#include <gtest/gtest.h>

#include "matrix/Distances.h"

namespace {

using qel::kInfiniteDistance;

constexpr std::int32_t kText = 100000;

TEST(Distances, MasterF2RoundsTheRowLengthHalfUp) {
    struct Case {
        std::int32_t split, skip, h;
        long double f2;
    } cases[] = {
        {1, 100, 100, 1},
        {3, 100, 33, 10},
        {3, -100, 33, 10},
        {2, 15, 8, 5},  // 15 = 2·8 − 1: the exact half rounds up
        {1, 1, 1, kInfiniteDistance},
        {1, -1, 1, kInfiniteDistance},
        {3, 2, 1, kInfiniteDistance},  // 2 = 3·1 − 1
        {1, kText - 7, 7, 1},          // the shorter way round the circle
    };
    for (const Case& c : cases) {
        const qel::MasterF2Result r = qel::MasterF2(c.split, c.skip, kText);
        EXPECT_EQ(r.H, c.h) << c.split << " " << c.skip;
        EXPECT_EQ(r.F2, c.f2) << c.split << " " << c.skip;
    }
}

TEST(Distances, SlaveF2RoundsTheRowCountHalfDown) {
    struct Case {
        std::int32_t skip, h;
        long double f2;
    } cases[] = {
        {150, 100, 2501}, {151, 100, 2405},          {-151, 100, 2405},   {100, 100, 1},
        {3, 100, 9},      {5, 1, kInfiniteDistance}, {kText - 3, 100, 9},
    };
    for (const Case& c : cases) EXPECT_EQ(qel::SlaveF2(c.skip, c.h, kText), c.f2) << c.skip;
}

TEST(Distances, InterDistanceTakesTheClosestPairOfLetters) {
    // Single letters 105 and 150 apart in rows of 100; the exact half keeps the smaller row.
    EXPECT_EQ(qel::InterDistance(1000, 1, 1, 1105, 1, 1, 100, 25, false), 26);
    EXPECT_EQ(qel::InterDistance(1000, 1, 1, 1150, 1, 1, 100, 25, false), 2501);
    EXPECT_EQ(qel::InterDistance(1150, 1, 1, 1000, 1, 1, 100, 25, false), 2501);
    // Master 1000, 1100, 1200; slave 1203, 1302: 1302 is a row and two columns from 1200,
    // closer than 1203 is (three columns).
    EXPECT_EQ(qel::InterDistance(1000, 100, 3, 1203, 99, 2, 100, 25, false), 1 + 4);
}

TEST(Distances, SharedLetterIsRejectedOnlyWhenSharingIsDisabled) {
    // The slave's middle letter is the master's last letter.
    EXPECT_EQ(qel::InterDistance(1000, 100, 3, 1198, 2, 3, 100, 25, false), 0);
    EXPECT_EQ(qel::InterDistance(1000, 100, 3, 1198, 2, 3, 100, 25, true), kInfiniteDistance);
}

TEST(Distances, RectAreaCountsCellsInclusively) {
    EXPECT_EQ(qel::RectArea({3, 5, 3, 5}), 1);
    EXPECT_EQ(qel::RectArea({1, 2, 4, 6}), 20);
}

// Fixture: a MasterWord of skip 300 (split 3 → rows of 100, f² 9) at 10000, and SlaveWords
// near it. Each test flips one parameter and looks at which candidate survives.
class SlaveTests : public ::testing::Test {
protected:
    qel::MatrixParameters params;
    qel::SimulationHooks sim;
    qel::MasterPlacement master{10000, 300, 4, 100, 100, 9};

    qel::SlaveScore Run(qel::SlaveCandidate slave, long double l2Limit = 25,
                        qel::MatrixRect box = {1, 1, 10, 10}) {
        qel::DistanceLimits limits{params, sim, l2Limit};
        return qel::TestSlaveWord(limits, master, slave, box, kText);
    }
};

TEST_F(SlaveTests, DistanceIsTheSumOfBothF2AndL2) {
    // skip 101 → f² 1 + 1; first letter two columns off the master's second letter → l² 4.
    const qel::SlaveScore s = Run({101, 10302, 101, 3, 25});
    EXPECT_TRUE(s.Passed);
    EXPECT_EQ(s.F2, 2);
    EXPECT_EQ(s.L2, 4);
    EXPECT_EQ(s.D, 9 + 2 + 4);
}

TEST_F(SlaveTests, F2LimitExemptsWordsShorterThanARowOnlyWhenAsked) {
    const qel::SlaveCandidate wide{40, 10302, 40, 3, 25};    // f² 1600, skip below the row
    const qel::SlaveCandidate tall{650, 10302, 650, 3, 25};  // f² 6²+50²
    EXPECT_TRUE(Run(wide).Passed);
    EXPECT_FALSE(Run(tall).Passed);
    params.DisableF2InRows = false;
    EXPECT_FALSE(Run(wide).Passed);
    const qel::SlaveCandidate atLimit{504, 10302, 504, 3, 41};  // f² 5² + 4², at its limit
    EXPECT_TRUE(Run(atLimit).Passed);
}

TEST_F(SlaveTests, L2LimitAndAutoAdaptation) {
    const qel::SlaveCandidate far{101, 10310, 101, 3, 25};  // ten columns off: l² 100
    EXPECT_FALSE(Run(far).Passed);
    params.L2Auto = true;
    params.F2Auto = true;
    params.F2 = 999999;
    params.L2 = 999999;
    qel::DistanceLimits limits{params, sim, 999999};
    EXPECT_TRUE(qel::TestSlaveWord(limits, master, far, {}, kText).Passed);
    EXPECT_EQ(params.L2, 100);  // the first value met replaces the maximum
    EXPECT_EQ(params.F2, 2);
    EXPECT_TRUE(qel::TestSlaveWord(limits, master, {101, 10302, 101, 3, 25}, {}, kText).Passed);
    EXPECT_EQ(params.L2, 100);  // then only larger values move it
}

TEST_F(SlaveTests, SimulationTestsAreaAndDistanceInstead) {
    sim.SimulationRunning = true;
    sim.SimAreaLimit = 100;
    sim.SimDistanceLimit = 15;
    const qel::SlaveCandidate near{101, 10302, 101, 3, 1};  // f² 2 over its limit of 1
    EXPECT_TRUE(Run(near).Passed);                          // "Limit SW f²" is off
    sim.LimitSlaveF2 = true;
    EXPECT_FALSE(Run(near).Passed);
    sim.LimitSlaveF2 = false;
    EXPECT_FALSE(Run(near, 25, {1, 1, 10, 11}).Passed);  // area 110
    sim.TestArea = false;
    EXPECT_TRUE(Run(near, 25, {1, 1, 10, 11}).Passed);
    sim.SimDistanceLimit = 14;
    EXPECT_FALSE(Run(near).Passed);
    const qel::SlaveCandidate far{101, 10310, 101, 3, 25};  // l² 100 > 25: no l² limit here
    sim.SimDistanceLimit = 1000;
    EXPECT_TRUE(Run(far).Passed);
}

}  // namespace
