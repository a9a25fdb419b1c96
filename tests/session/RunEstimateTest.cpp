#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/RunEstimate.h"

namespace {

// Lists of MasterWords, each with the expected ELS of itself and then of its SlaveWords.
qel::SearchState Lists(const std::vector<std::vector<std::int32_t>>& expected) {
    qel::SearchState s;
    for (const auto& words : expected) {
        std::vector<qel::T_SL_PLS> list(words.size());
        for (std::size_t k = 0; k < words.size(); ++k) {
            list[k].Expected = words[k];
            list[k].TermLetters = std::string(1, static_cast<char>(0xE0 + k));
        }
        s.SearchLists.push_back(list);
        s.SlaveWordCounts.push_back(static_cast<std::int32_t>(words.size()) - 1);
        ++s.MasterWordCount;
    }
    return s;
}

TEST(RunEstimate, AsksBeforeGigabytesOrAMatrixPerElsPastTheLimit) {
    const std::int64_t limit = 2'000'000;
    const struct {
        std::vector<std::vector<std::int32_t>> expected;
        bool current;
        bool heavy;
        std::int32_t lone;
    } cases[] = {
        {{{1000, 20, 30}}, false, false, 0},
        {{{245'000'000}, {10, 10}}, false, true, 1},   // gigabytes, and lone past the limit
        {{{30'000'000, 25'000'000}}, false, true, 0},  // together past 50,000,000
        {{{30'000'000, 25'000'000}}, true, false, 0},  // the ELS phase will not run
        {{{1000, 5}, {3'000'000}}, true, true, 2},     // a matrix per ELS of MasterWord 2
        {{{1'999'999}}, false, false, 0},
    };
    for (const auto& c : cases) {
        qel::SearchState s = Lists(c.expected);
        s.ElsResultsCurrent = c.current;
        const qel::RunEstimate e = qel::EstimateRun(s, limit);
        EXPECT_EQ(e.Heavy, c.heavy) << c.expected[0][0];
        EXPECT_EQ(e.LoneMasterWord, c.lone) << c.expected[0][0];
        EXPECT_EQ(e.Bytes, e.ExpectedEls * qel::kBytesPerEls);
    }
    // With the limit lifted, a lone MasterWord passes nothing.
    EXPECT_FALSE(qel::EstimateRun(Lists({{3'000'000}}), 0).Heavy);
}

TEST(RunEstimate, QuestionNamesTheTermTheCountAndTheMemory) {
    qel::SearchState s = Lists({{245'000'000}});
    s.SearchLists[1][0].TermLetters = "\xEE\xF9\xE4";  // mem shin he
    const qel::RunEstimate e = qel::EstimateRun(s, 2'000'000);
    EXPECT_EQ(qel::HeavyRunQuestion(e, "TANACH", 2'000'000),
              "\u05DE\u05E9\u05D4 over TANACH: about 245,000,000 ELS expected, about 2.0 GB. "
              "MasterWord 1 has no SlaveWords: each of its ELS is a matrix, more than the limit "
              "of 2,000,000. Search anyway?");
}

}  // namespace
