/*
 * Checks the qel expectation functions against counts derived by hand or by brute force. It covers
 * default skip ranges, placement counts on the straight text and on the circle, and term
 * probability, expectation, R factor and odds. A seeded random test averages brute-force ELS
 * counts over shuffles of one text and compares them with the computed expectation. Further tests
 * pin half-to-even rounding and the exact text of FormatReal. The last tests check
 * SkipRangeForExpected, which finds a skip range for a wanted expectation and rewrites the wanted
 * value when that value cannot be reached.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ElsTestSupport.h"
#include "corpus/QEL_const.h"
#include "search/Expected.h"

namespace {

using qel::SkipRange;

TEST(Expected, DefaultSkipRange) {
    struct Case {
        std::string letters;
        bool toroidal;
        std::int32_t n;
        SkipRange range;
    };
    // For "abcd" on 10 letters, (n-1)/(l-1) = 3 gives -3..3. Palindromes keep only positive skips,
    // so "aba" on 11 letters gets 1..5. On the circle the range is 1..n-1.
    for (const Case& tc : std::vector<Case>{{"abcd", false, 10, {-3, 3}},
                                            {"abcd", true, 10, {1, 9}},
                                            {"abca", false, 10, {-3, 3}},
                                            {"abba", false, 10, {1, 3}},
                                            {"aba", false, 11, {1, 5}},
                                            {"abc", false, 12, {-5, 5}},
                                            {"a", false, 10, {1, 9}},
                                            {"ab", false, 10, {-9, 9}}}) {
        EXPECT_EQ(qel::DefaultSkipRange(tc.letters, tc.toroidal, tc.n), tc.range) << tc.letters;
        // IsDefaultRange takes its arguments in the order (n, letters, Min, toroidal, Max), unlike
        // DefaultSkipRange.
        EXPECT_TRUE(qel::IsDefaultRange(tc.n, tc.letters, tc.range.Min, tc.toroidal, tc.range.Max));
        EXPECT_FALSE(
            qel::IsDefaultRange(tc.n, tc.letters, tc.range.Min, tc.toroidal, tc.range.Max - 1));
    }
}

// Every skip d in from..to (0 excluded) of a term of l letters on n letters has
// n - (l - 1)|d| starts, when that is positive.
long double DirectPlacements(std::int64_t n, std::int64_t l, std::int64_t from, std::int64_t to) {
    // For n 10, l 4 and -3..3: |d| 1 gives 7, 2 gives 4 and 3 gives 1, each counted twice, for 24
    // in all.
    long double total = 0;
    for (std::int64_t d = from; d <= to; ++d) {
        if (d != 0)
            total +=
                static_cast<long double>(std::max<std::int64_t>(0, n - (l - 1) * std::llabs(d)));
    }
    return total;
}

TEST(Expected, PlacementCountMatchesADirectCount) {
    EXPECT_EQ(qel::PlacementCount(10, "abcd", false, -3, 3), 24);
    // On the circle each of skips 1..9 has 10 starts, which gives 90. A reversed range, n 0 or an
    // empty term give 0.
    EXPECT_EQ(qel::PlacementCount(10, "abcd", true, 1, 9), 90);
    EXPECT_EQ(qel::PlacementCount(10, "abcd", true, 5, 4), 0);
    EXPECT_EQ(qel::PlacementCount(0, "abcd", false, -3, 3), 0);
    EXPECT_EQ(qel::PlacementCount(10, "", false, -3, 3), 0);
    for (std::int32_t n : {1, 2, 7, 30}) {
        for (const std::string letters : {"a", "ab", "abc", "aba", "abcde", "abcba"}) {
            const auto l = static_cast<std::int64_t>(letters.size());
            const bool palindrome = std::string(letters.rbegin(), letters.rend()) == letters;
            // hi is the largest skip that still fits, for example 14 for n 30 and 3 letters. A
            // single letter fits at every skip, so hi is n.
            const std::int64_t hi = l > 1 ? (n - 1) / (l - 1) : n;
            for (std::int32_t from = -12; from <= 12; ++from) {
                for (std::int32_t to = from; to <= 12; ++to) {
                    // A bound of 0 or beyond the fitting skips means "as far as possible";
                    // a palindrome counts its positive skips only.
                    std::int64_t lo = (from == 0 || from < -hi) ? -hi : from;
                    if (palindrome) lo = std::max<std::int64_t>(lo, 1);
                    const std::int64_t up = (to == 0 || to > hi) ? hi : to;
                    // The range can be empty, for example when a palindrome is asked only for
                    // negative skips.
                    const long double want = lo > up ? 0 : DirectPlacements(n, l, lo, up);
                    EXPECT_NEAR(qel::PlacementCount(n, letters, false, from, to), want, 1e-9)
                        << "n " << n << " " << letters << " " << from << ".." << to;
                }
            }
        }
    }
    // On the circle n placements per skip within 1..n - 1, for a palindrome up to n div 2.
    struct Case {
        std::string letters;
        std::int32_t from, to;
        long double want;
    };
    // 9 skips × 10 starts make 90. The range -3..20 is clamped to 1..9. "aba" stops at 5 (50).
    // 3..4 gives 20, and 6..9 lies past n/2 and gives 0. "abba" from -2 to 2 keeps 1..2 (20).
    for (const Case& tc : std::vector<Case>{{"abc", 1, 9, 90},
                                            {"abc", -3, 20, 90},
                                            {"aba", 1, 9, 50},
                                            {"aba", 3, 4, 20},
                                            {"aba", 6, 9, 0},
                                            {"abba", -2, 2, 20}}) {
        EXPECT_EQ(qel::PlacementCount(10, tc.letters, true, tc.from, tc.to), tc.want)
            << tc.letters << " " << tc.from << ".." << tc.to;
    }
}

TEST(Expected, ProbabilityExpectationOddsAndR) {
    std::array<std::int32_t, 256> counts{};
    counts['a'] = 5;
    counts['b'] = 2;
    // The probability multiplies count/n for each real letter: 5/10 · 2/10 = 0.1. "aba" gives 0.5
    // · 0.2 · 0.5 = 0.05, and a letter with count 0 gives 0.
    EXPECT_NEAR(qel::TermProbability(10, "ab", counts), 0.1L, 1e-15);
    EXPECT_NEAR(qel::TermProbability(10, "a?b", counts), 0.1L, 1e-15);  // wildcard: no factor
    EXPECT_NEAR(qel::TermProbability(10, "aba", counts), 0.05L, 1e-15);
    EXPECT_EQ(qel::TermProbability(10, "abc", counts), 0);
    EXPECT_EQ(qel::TermProbability(0, "ab", counts), 0);

    // Expected is placements × probability: 24 × 0.1 = 2.4, and R is -log10 of that. E = 0.1 gives
    // R 1, and odds 0.1. For E 2.4 the odds are 1, not 2.4.
    EXPECT_NEAR(qel::ExpectedEls(24, 0.1L), 2.4L, 1e-15);
    EXPECT_NEAR(qel::RFactor(24, 0.1L), -std::log10(2.4L), 1e-15);
    EXPECT_NEAR(qel::RFactor(1000, 0.0001L), 1.0L, 1e-15);
    EXPECT_NEAR(qel::Odds(qel::RFactor(1000, 0.0001L)), 0.1L, 1e-15);  // E below 1
    EXPECT_EQ(qel::Odds(qel::RFactor(24, 0.1L)), 1);                   // E above 1
    // A letter missing from the range: R cannot be computed, the odds are certain.
    EXPECT_EQ(qel::RFactor(24, 0), -1);
    EXPECT_EQ(qel::RFactorOf(0), -1);
    // FormatReal prints the -1 sentinel as " ~ ". The odds of that sentinel print as 100.0 at
    // multiplier 100, that is 1.
    EXPECT_EQ(qel::FormatReal(3, 3, 1, qel::RFactor(24, 0)), " ~ ");
    EXPECT_EQ(qel::FormatReal(3, 1, 100, qel::Odds(qel::RFactor(24, 0))), "100.0");

    qel::Text corpus;
    corpus.TextLength = 10;
    corpus.LetterCounts = counts;
    const qel::TermExpectation e = qel::ComputeExpectation("ab", false, {-9, 9}, corpus);
    // Each |d| from 1 to 9 has 10 - d starts, summing to 45 per sign, so there are 90 placements
    // and 90 × 0.1 = 9 expected.
    EXPECT_NEAR(e.Placements, 90, 1e-12);  // 2·(9 + 8 + ... + 1)
    EXPECT_NEAR(e.Expected, 9, 1e-12);
}

TEST(Expected, MatchesTheAverageCountOnShuffledTexts) {
    // Shuffles of one text, so that every shuffle has the same letter counts and the same
    // expectation; the ELS counted by brute force, averaged, must come out near it.
    const char a = '\xE0', b = '\xE1', c = '\xE2', w = qel::kWildcard;
    // 120 + 105 + 75 makes a 300-letter text.
    std::string text = std::string(120, a) + std::string(105, b) + std::string(75, c);
    const std::int32_t n = static_cast<std::int32_t>(text.size());
    struct Case {
        std::string letters;
        bool toroidal;
        std::int32_t from, to;  // 0, 0: the default range
    };
    const std::vector<Case> cases = {
        {{a, b, c}, false, 0, 0}, {{a, b, a}, false, 0, 0},    {{a, b, b, a}, false, 0, 0},
        {{a, w, c}, false, 0, 0}, {{a, b, a}, false, -40, 40}, {{a, b, c}, false, -40, 40},
        {{a, b, c}, true, 0, 0},  {{a, b, a}, true, 0, 0},     {{a, b, b, a}, true, 0, 0},
        {{c, w, c}, true, 3, 40}, {{a, b, a}, true, 3, 40},    {{a, b, a}, true, 100, 299},
    };
    std::vector<long double> found(cases.size(), 0);
    // A fixed seed makes the shuffles, and so the test, repeatable.
    std::mt19937 rng(4242);
    constexpr int kTexts = 12;
    for (int round = 0; round < kTexts; ++round) {
        std::shuffle(text.begin(), text.end(), rng);
        const auto corpus = elstest::MakeCorpus(text);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& tc = cases[i];
            // The default range is used unless the case gives a from or a to that is not zero.
            SkipRange range = qel::DefaultSkipRange(tc.letters, tc.toroidal, n);
            if (tc.from != 0 || tc.to != 0) range = {tc.from, tc.to};
            const auto term = elstest::MakeTerm(tc.letters, range.Min, range.Max, tc.toroidal);
            found[i] +=
                static_cast<long double>(tc.toroidal ? elstest::BruteToroidal(corpus, term).size()
                                                     : elstest::BruteLinear(corpus, term).size());
        }
    }
    // The corpus comes from the last shuffle. Its letter counts equal those of every shuffle, so a
    // single expectation serves for all of them.
    const auto corpus = elstest::MakeCorpus(text);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& tc = cases[i];
        SkipRange range = qel::DefaultSkipRange(tc.letters, tc.toroidal, n);
        if (tc.from != 0 || tc.to != 0) range = {tc.from, tc.to};
        const long double expected =
            qel::ComputeExpectation(tc.letters, tc.toroidal, range, corpus).Expected;
        // An expectation above 100 keeps the random spread of the average small enough for the 6%
        // tolerance.
        ASSERT_GT(expected, 100);
        EXPECT_NEAR(found[i] / kTexts / expected, 1.0L, 0.06L)
            << "case " << i << " toroidal " << tc.toroidal << " " << range.Min << ".." << range.Max
            << ": found " << static_cast<double>(found[i] / kTexts) << " expected "
            << static_cast<double>(expected);
    }
}

TEST(Expected, RoundsHalvesToEven) {
    struct Case {
        long double x;
        std::int64_t rounded;
    };
    // Exact halves go to the even neighbour (2.5 → 2, -2.5 → -2). Values off the half round to the
    // nearest integer.
    for (const Case& tc : std::vector<Case>{{0.5L, 0},
                                            {1.5L, 2},
                                            {2.5L, 2},
                                            {3.5L, 4},
                                            {-0.5L, 0},
                                            {-1.5L, -2},
                                            {-2.5L, -2},
                                            {2.4999L, 2},
                                            {2.5001L, 3},
                                            {-2.6L, -3},
                                            {7, 7}}) {
        EXPECT_EQ(qel::RoundHalfEven(tc.x), tc.rounded) << static_cast<double>(tc.x);
    }
    // A value past the int32 range saturates at its maximum.
    EXPECT_EQ(qel::RoundToInt32(1e12L), 2147483647);
}

TEST(Expected, FormatReal) {
    struct Case {
        int width, decimals;
        long double multiplier, value;
        char separator;
        std::string text;
    };
    // The value is multiplied first (0.012345 × 100 = 1.2345). The figures keep three significant
    // digits, and the rest are filled with zeros (12.3456 → " 12.300"). 12345 switches to the E
    // form, whose leading padding differs between 0 and 3 decimals.
    for (const Case& tc : std::vector<Case>{{3, 3, 1, 1.5L, '.', "  1.500"},
                                            {3, 3, 1, 1.5L, ',', "  1,500"},
                                            {3, 1, 100, 0.012345L, '.', "  1.2"},
                                            {3, 2, 100, 0.012345L, '.', "  1.23"},
                                            {3, 3, 1, 12.3456L, '.', " 12.300"},
                                            {3, 3, 1, -2.5L, '.', " -2.500"},
                                            {3, 3, 1, 0, '.', "  0.000"},
                                            {3, 0, 1, 7, '.', "  7"},
                                            {3, 0, 1, 12345, '.', "1.23E+04"},
                                            {3, 3, 1, 12345, '.', "  1.23E+04"},
                                            {1, 1, 1, 4.56L, '.', "4.6"},
                                            {3, 3, 1, -1, '.', " ~ "}}) {
        EXPECT_EQ(qel::FormatReal(tc.width, tc.decimals, tc.multiplier, tc.value, tc.separator),
                  tc.text)
            << static_cast<double>(tc.value);
    }
}

TEST(Expected, SkipRangeForExpectedOnTheCircle) {
    SkipRange range;
    long double wanted = 5;
    // On the circle with n 100 and p 0.01, each skip adds 100 × 0.01 = 1, so 5 wanted gives skips
    // 1..5.
    EXPECT_TRUE(qel::SkipRangeForExpected("abc", true, 100, wanted, 0.01L, range));
    EXPECT_EQ(range, (SkipRange{1, 5}));
    EXPECT_EQ(wanted, 5);
    wanted = 1000;  // more than the whole circle can give
    // At most 99 skips give 99 expected. The call fails, returns the full range and lowers wanted
    // to 99.
    EXPECT_FALSE(qel::SkipRangeForExpected("abc", true, 100, wanted, 0.01L, range));
    EXPECT_EQ(range, (SkipRange{1, 99}));
    EXPECT_NEAR(wanted, 99, 1e-12);
}

TEST(Expected, SkipRangeForExpectedCountsAsThePlacementsDo) {
    // The range found must give the wanted count as PlacementCount counts it, palindromes
    // (positive skips only; on the circle up to half the text) included.
    const std::int32_t n = 100000;
    const long double p = 1e-7L;
    for (const std::string letters : {"abc", "aba", "abba"}) {
        for (const bool toroidal : {false, true}) {
            SkipRange range;
            long double wanted = 10;
            EXPECT_TRUE(qel::SkipRangeForExpected(letters, toroidal, n, wanted, p, range));
            const long double got =
                qel::PlacementCount(n, letters, toroidal, range.Min, range.Max) * p;
            // With p 1e-7 each circular skip adds 0.01, so about 1000 skips are needed. The result
            // must land within 2% of 10.
            EXPECT_NEAR(got / 10, 1, 0.02) << letters << " toroidal " << toroidal;
        }
    }
    SkipRange range;
    long double wanted = 1e9;  // beyond the circle: a palindrome stops at half of it
    // The palindrome range stops at n/2 = 50000. wanted becomes the count over 1..n-1, which for a
    // palindrome PlacementCount itself limits to half the circle.
    EXPECT_FALSE(qel::SkipRangeForExpected("aba", true, n, wanted, p, range));
    EXPECT_EQ(range, (SkipRange{1, n / 2}));
    EXPECT_NEAR(wanted, qel::PlacementCount(n, "aba", true, 1, n - 1) * p, 1e-6);
}

TEST(Expected, SkipRangeForExpectedOnTheStraightText) {
    const std::int32_t n = 100000;
    const long double p = 1e-6L;
    SkipRange range;
    long double wanted = 10;
    EXPECT_TRUE(qel::SkipRangeForExpected("abcd", false, n, wanted, p, range));
    EXPECT_EQ(range.Min, -range.Max);
    // The range just reaches the wanted count.
    EXPECT_GE(qel::PlacementCount(n, "abcd", false, range.Min, range.Max) * p, 10);
    // Narrowing the range by three on each side must fall below 10, so the range found is close to
    // the smallest one that reaches it.
    EXPECT_LT(qel::PlacementCount(n, "abcd", false, -(range.Max - 3), range.Max - 3) * p, 10);
    const long double m = range.Max;
    // wanted is rewritten to a truncated figure computed from the found maximum m, not left at 10.
    EXPECT_EQ(wanted, std::trunc(2 * p * (m - 1) * (n - 3 * (m + 2) * 0.5L)));

    wanted = 1e9;  // unreachable: the whole default range
    // An unreachable count fails, returns the default range and lowers wanted to a positive figure
    // below 1e9.
    EXPECT_FALSE(qel::SkipRangeForExpected("abcd", false, n, wanted, p, range));
    EXPECT_EQ(range, qel::DefaultSkipRange("abcd", false, n));
    EXPECT_LT(wanted, 1e9);
    EXPECT_GT(wanted, 0);
}

}  // namespace
