// The PLS scores: closeness, domains of minimality, ranks, P1/P2 and the result labels.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "stats/PlsScores.h"

namespace {

qel::T_SL_pELS Slot(const std::vector<std::pair<std::int32_t, std::int32_t>>& skipStart) {
    qel::T_SL_pELS slot;
    for (const auto& [skip, start] : skipStart) {
        slot.Skips.push_back(skip);
        slot.Starts.push_back(start);
        ++slot.Count;
    }
    return slot;
}

// The closeness written out with floating-point rounding instead of integer remainders.
long double DirectCloseness(std::int64_t startA, std::int64_t c, std::int64_t startB,
                            std::int64_t d, int lenA, int lenB) {
    long double sum = 0;
    for (int i = 1; i <= 10; ++i) {
        const long double exact = std::fabs(static_cast<long double>(c)) / i;
        const auto h = static_cast<std::int64_t>(std::floor(exact + 0.5L));  // halves up
        if (h < 2) break;
        const std::int64_t r = std::llabs(c) - h * i;
        const long double rows = std::fabs(static_cast<long double>(d)) / h;
        const auto e = static_cast<std::int64_t>(std::ceil(rows - 0.5L));  // halves down
        const std::int64_t f = std::llabs(d) - e * h;
        long double best = 1e30L;
        for (int a = 0; a < lenA; ++a) {
            for (int b = 0; b < lenB; ++b) {
                const std::int64_t delta = std::llabs(startB + b * d - (startA + a * c));
                // Nearest row, a column past the middle counting from the next row.
                const auto q = static_cast<std::int64_t>(
                    std::ceil(static_cast<long double>(delta) / h - 0.5L));
                const std::int64_t w = delta - q * h;
                best = std::min(best, static_cast<long double>(q * q + w * w));
            }
        }
        sum += 100.0L / (best + e * e + f * f + i * i + r * r);
    }
    return sum;
}

TEST(PlsScores, PairClosenessMatchesItsFormula) {
    std::mt19937_64 random(5);
    const auto pick = [&](int lo, int hi) {
        return lo + static_cast<int>(random() % static_cast<std::uint64_t>(hi - lo + 1));
    };
    for (int round = 0; round < 400; ++round) {
        int c = pick(-300, 300);
        int d = pick(-300, 300);
        if (round < 20) c = round - 10;  // small skips, 0 and +-1 among them
        if (round % 7 == 0) d = 2 * c;   // ties in the rounding
        const int lenA = pick(4, 7);
        const int lenB = pick(4, 7);
        const qel::T_SL_pELS a = Slot({{c, pick(1000, 5000)}});
        const qel::T_SL_pELS b = Slot({{d, pick(1000, 5000)}});
        SCOPED_TRACE(std::to_string(c) + " " + std::to_string(d));
        EXPECT_NEAR(
            static_cast<double>(qel::PairCloseness(a, 1, b, 1, lenA, lenB)),
            static_cast<double>(DirectCloseness(a.Starts[1], c, b.Starts[1], d, lenA, lenB)),
            1e-12);
    }
    // One hand value: skips 10 and 10, B one letter after A: i = 1 gives 100 / (1 + 1 + 1),
    // i = 2 (h = 5, e = 2) gives 100 / (1 + 4 + 4), i = 3 (h = 3, r = 1, e = 3, f = 1)
    // 100 / (1 + 9 + 1 + 9 + 1), i = 4 (h = 3 rounded up from 2.5, r = -2, e = 3, f = 1)
    // 100 / (1 + 9 + 1 + 16 + 4), i >= 5: h = 2, r = 0, e = 5: distance 1 is column 1.
    const qel::T_SL_pELS a = Slot({{10, 100}});
    const qel::T_SL_pELS b = Slot({{10, 101}});
    long double want = 100.0L / 3 + 100.0L / 9 + 100.0L / 21 + 100.0L / 31;
    for (int i = 5; i <= 10; ++i) {
        const int h = static_cast<int>(std::floor(10.0 / i + 0.5));
        if (h < 2) break;
        const int r = 10 - h * i;
        want += 100.0L / (1 + 25 + i * i + r * r);
    }
    EXPECT_NEAR(static_cast<double>(qel::PairCloseness(a, 1, b, 1, 4, 4)),
                static_cast<double>(want), 1e-12);
}

TEST(PlsScores, DomainsOfNestedAndOverlappingSequences) {
    // In skip order: 1 spans 100..106, 2 spans 103..112 (overlaps 1 from the right),
    // 3 spans 90..120 (holds 1), 4 spans 95..104 (overlaps 1 and 2 from the left),
    // 5 spans 150..180 (alone, a larger skip than all before it).
    qel::T_SL_pELS slot = Slot({{2, 100}, {-3, 112}, {-10, 120}, {-3, 104}, {10, 150}});
    qel::ComputeSpans(slot, 4);
    EXPECT_EQ(slot.SpanLow, (std::vector<std::int32_t>{0, 100, 103, 90, 95, 150}));
    EXPECT_EQ(slot.SpanHigh, (std::vector<std::int32_t>{0, 106, 112, 120, 104, 180}));
    qel::ComputeDomains(slot, 1, 1000);
    // 2: starts after 1 → its domain begins at 1's low end. 3: holds 1 → a single position.
    // 4 (|skip| 3, only 1 is smaller): starts before 1 → ends at 1's high end.
    // 5: after all the smaller ones → begins at the last low end it passes (103 of 2, as the
    // larger of 100 and 103; 3 and 4 have no smaller |skip|... 4's 95 is lower).
    EXPECT_EQ(slot.DomainLow, (std::vector<std::int32_t>{0, 1, 100, 90, 1, 103}));
    EXPECT_EQ(slot.DomainHigh, (std::vector<std::int32_t>{0, 1001, 1001, 91, 106, 1001}));
}

// Scores with `positive` slots above 0: slot 63 gets `plain`, slots 1, 2, ... 199, 198, ...
std::array<long double, qel::kSlotCount + 1> Scores(int positive, long double plain) {
    std::array<long double, qel::kSlotCount + 1> s{};
    for (int b = 1; b < positive; ++b) s[static_cast<std::size_t>(b)] = 200 - b;
    s[qel::kPlainSlot] = plain;
    return s;
}

TEST(PlsScores, EdgeCases) {
    struct RankCase {
        const char* Name;
        int Positive;
        long double Plain;
        int Rank;
        int Valid;
        long double Ratio;
    };
    for (const RankCase& c : std::vector<RankCase>{
             {"plain slot 0: nothing counts", 41, 0, 0, 0, 0},
             {"9 positive slots: no ratio", 9, 500, 1, 9, 0},
             {"10 positive slots, best", 10, 500, 1, 10, 0.1L},
             {"10 positive slots, a tie counts", 10, 199, 2, 10, 0.2L},
         }) {
        SCOPED_TRACE(c.Name);
        const qel::SlaveWordRank r = qel::RankOfScores(Scores(c.Positive, c.Plain));
        EXPECT_EQ(r.ScoreRank, c.Rank);
        EXPECT_EQ(r.ValidSlots, c.Valid);
        EXPECT_EQ(r.RankRatio, c.Ratio);
    }

    struct PCase {
        const char* Name;
        std::vector<long double> Ratios;  // of every SlaveWord
        long double P1;
        long double P2;
    };
    for (const PCase& c : std::vector<PCase>{
             {"no ratio", {0, 0}, 1, 1},
             {"one SlaveWord: P2 = 0", {0.1L}, 0.2L, 0},
             {"one of two at or below 0.2",
              {0.2L, 0.5L, 0},
              1 - 0.64L,
              0.1L * (1 - std::log(0.1L))},
             {"none at or below 0.2", {0.3L, 0.5L}, 1, 0.15L * (1 - std::log(0.15L))},
         }) {
        SCOPED_TRACE(c.Name);
        qel::SearchState s;
        s.MasterWordCount = 1;
        s.SearchLists.resize(2);
        s.SearchLists[1].resize(c.Ratios.size() + 1);
        s.SlaveWordCounts = {0, static_cast<std::int32_t>(c.Ratios.size())};
        for (std::size_t k = 0; k < c.Ratios.size(); ++k)
            s.SearchLists[1][k + 1].RankRatio = c.Ratios[k];
        EXPECT_NEAR(static_cast<double>(qel::ComputeP1(s)), static_cast<double>(c.P1), 1e-15);
        EXPECT_NEAR(static_cast<double>(qel::ComputeP2(s)), static_cast<double>(c.P2), 1e-15);
    }

    // "MW: ELS only": every SlaveWord slot is scored against the MasterWord's plain slot.
    qel::T_SL_PLS master;
    master.LetterCount = 4;
    master.Slots[qel::kPlainSlot] = Slot({{10, 100}});
    qel::T_SL_PLS slave;
    slave.LetterCount = 4;
    for (int b = 1; b <= qel::kSlotCount; ++b)
        slave.Slots[static_cast<std::size_t>(b)] = Slot({{10, 101}});
    for (auto* e : {&master, &slave}) {
        for (int b = 1; b <= qel::kSlotCount; ++b) {
            qel::T_SL_pELS& slot = e->Slots[static_cast<std::size_t>(b)];
            qel::ComputeSpans(slot, 4);
            qel::ComputeDomains(slot, 1, 1000);
        }
    }
    const auto only = qel::SlaveWordScores(master, slave, true);
    const auto own = qel::SlaveWordScores(master, slave, false);
    for (std::size_t b = 1; b <= qel::kSlotCount; ++b) {
        EXPECT_EQ(only[b], only[qel::kPlainSlot]);
        EXPECT_EQ(own[b], b == qel::kPlainSlot ? only[b] : 0);  // the MasterWord has slot 63 only
    }
    EXPECT_GT(only[qel::kPlainSlot], 0);

    // Labels: no monkey text at or below the real one; then one that is.
    const qel::PlsLabels none = qel::MakePlsLabels({0.01L, 0.5L, 0.7L}, {0.02L, 0.3L, 0.9L}, 1);
    EXPECT_EQ(none.R1, "R1= 0");
    EXPECT_EQ(none.PValue, "p-value< 1/2");
    EXPECT_EQ(none.P1, "P1=   0.010");
    EXPECT_EQ(none.P1Mean, "P1'=   0.600");
    const qel::PlsLabels some =
        qel::MakePlsLabels({0.5L, 0.4L, 0.7L, 0.1L}, {0.2L, 0.1L, 0.1L, 0.1L}, 1);
    EXPECT_EQ(some.R1, "R1= 2");
    EXPECT_EQ(some.R2, "R2= 3");
    EXPECT_EQ(some.PValue, "p-value= 1/2");  // 1 / (2/3) = 1.5, halves to even
}

}  // namespace
