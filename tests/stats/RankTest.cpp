/*
 * Checks qel::ComputeRank and qel::ComputeRankIfMissing against BruteRank, which tries every start
 * of the range at every skip the rank counts. Random short texts with wildcards, palindromes, both
 * skip signs and both text modes come first; long three-letter texts with many candidate skips
 * come next, then hand-built cases whose counts can be traced. RecordingProgress watches the gauge
 * and raises the stop flag mid-scan, showing that a stopped scan leaves the word's rank at 0, the
 * value ComputeRankIfMissing treats as missing. The last test runs both counts on the first five
 * books of the real verse table.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "../search/ElsTestSupport.h"
#include "TestSupport.h"
#include "stats/Rank.h"

using namespace elstest;

namespace {

// Four letter codes of the test alphabet; every generated text and term draws from 0xE0 upward.
const char A = '\xE0', B = '\xE1', G = '\xE2', D = '\xE3';

// Every start and skip: 1 + the ELS with |skip| < M, and those with |skip| = 1.
qel::RankResult BruteRank(const qel::Text& c, const std::string& term, bool toroidal,
                          std::int32_t skip) {
    const std::int64_t m = std::abs(std::int64_t{skip});
    const bool palindrome = IsPalindrome(term);
    qel::RankResult r{1, 0};
    // A palindrome reads the same at skips y and -y, and the toroidal scan takes only positive
    // skips, so both start at 1; otherwise negative skips down to -m are tried too.
    const std::int64_t lo = toroidal || palindrome ? 1 : -m;
    // Toroidal skips stop below TextLength even when the word's own |skip| is larger.
    const std::int64_t hi = toroidal ? std::min<std::int64_t>(m, c.TextLength - 1) : m;
    for (std::int64_t y = lo; y <= hi; ++y) {
        if (y == 0) continue;
        for (auto start = c.RangeFirst; start <= c.RangeLast; ++start) {
            if (!LettersAt(c, term, start, y, toroidal)) continue;
            // A match at the word's own |skip| leaves the rank alone, while TextCount takes every
            // match at |y| = 1, so when m is 1 those matches feed TextCount but not the rank.
            r.Rank += std::abs(y) != m;
            r.TextCount += std::abs(y) == 1;
        }
    }
    return r;
}

}  // namespace

TEST(Rank, AgreesWithBruteForceOnRandomTexts) {
    std::mt19937 rng(4242);
    for (int round = 0; round < 2000; ++round) {
        const int alphabet = std::uniform_int_distribution<int>(2, 4)(rng);
        const int length = std::uniform_int_distribution<int>(10, 70)(rng);
        std::string text;
        for (int i = 0; i < length; ++i) {
            // A letter is 0xE0 whenever the second draw gives 0, so about half the text is that
            // one code, which makes matches common.
            text.push_back(
                static_cast<char>(0xE0 + std::uniform_int_distribution<int>(0, alphabet - 1)(rng) *
                                             std::uniform_int_distribution<int>(0, 1)(rng)));
        }
        const auto corpus = MakeCorpus(text, 1 + round % 3, length - round % 2);
        std::string term;
        const int termLength = std::uniform_int_distribution<int>(2, 5)(rng);
        for (int i = 0; i < termLength; ++i) {
            const int r = std::uniform_int_distribution<int>(0, 9)(rng);
            // About one term letter in ten is the wildcard; the rest are 0xE0 + r % alphabet.
            term.push_back(r == 0 ? qel::kWildcard : static_cast<char>(0xE0 + r % alphabet));
        }
        // Every fourth round copies the first half onto the second in mirror order, making a
        // palindrome so that the positive-skip-only path of both counts is exercised.
        if (round % 4 == 0) {
            for (int i = 0; i < termLength / 2; ++i) term[termLength - 1 - i] = term[i];
        }
        const bool toroidal = round % 2 == 1;
        // The skip runs 1..TextLength and is negated on every third round, so m can reach
        // TextLength, beyond the toroidal cap in BruteRank.
        const std::int32_t skip =
            std::uniform_int_distribution<int>(1, corpus.TextLength)(rng) * (round % 3 ? 1 : -1);
        SCOPED_TRACE("round " + std::to_string(round) + " term " + term);
        const auto expected = BruteRank(corpus, term, toroidal, skip);
        const auto got = qel::ComputeRank(term, IsPalindrome(term), toroidal, skip, corpus);
        EXPECT_EQ(got.Rank, expected.Rank);
        EXPECT_EQ(got.TextCount, expected.TextCount);
        // The first failing round ends the loop, so one mismatch does not flood the log across
        // 2000 rounds.
        if (HasFailure()) break;
    }
}

TEST(Rank, LongCandidateRunsAgreeWithBruteForce) {
    // Long texts over three letters: hundreds of candidates per anchor occurrence.
    std::mt19937 rng(99);
    for (int round = 0; round < 6; ++round) {
        std::string text;
        for (int i = 0; i < 1200; ++i) {
            text.push_back(static_cast<char>(0xE0 + std::uniform_int_distribution<int>(0, 2)(rng)));
        }
        const auto corpus = MakeCorpus(text);
        // Even rounds give the palindrome A B B A and odd rounds A G B A; rounds 0 and 3 are
        // toroidal, and skips of 300 to 400 leave each anchor hundreds of smaller skips to try.
        const std::string term = {A, static_cast<char>(round % 2 ? G : B), B, A};
        const bool toroidal = round % 3 == 0;
        const std::int32_t skip = 300 + round * 20;
        const auto expected = BruteRank(corpus, term, toroidal, skip);
        const auto got = qel::ComputeRank(term, IsPalindrome(term), toroidal, skip, corpus);
        EXPECT_EQ(got.Rank, expected.Rank) << round;
        EXPECT_EQ(got.TextCount, expected.TextCount) << round;
    }
}

TEST(Rank, SmallestSkipPlainTextAndPalindromes) {
    // A B G at skip 1 (positions 1-3), backwards at skip -1 (9-7) and at skip 3 (10, 13, 16).
    const std::string text = {A, B, G, D, D, D, G, B, A, A, D, D, B, D, D, G};
    // A B A at skips 1 and -1 twice each: a palindrome counts only the positive ones.
    const std::string palindromes = {A, B, A, D, D, A, B, A};
    struct Case {
        std::string text;
        std::string term;
        std::int32_t skip;
        std::int32_t rank, textCount;
    };
    // For A B G at skip 3 the rank is 1 plus the two skip-1 readings (forward at 1-3, backward at
    // 9-7); for A B A at skip 2 it is 1 plus its two positive skip-1 readings, while at skip 1
    // those readings only feed TextCount.
    const std::vector<Case> cases = {
        {text, {A, B, G}, 1, 1, 2},   // nothing below skip 1; both plain-text readings count
        {text, {A, B, G}, -1, 1, 2},  // the sign of the word's skip does not matter
        {text, {A, B, G}, 3, 3, 2},   // its own |skip| does not raise the rank
        {palindromes, {A, B, A}, 2, 3, 2}, {palindromes, {A, B, A}, 1, 1, 2},
    };
    for (const auto& c : cases) {
        const auto corpus = MakeCorpus(c.text);
        const auto r = qel::ComputeRank(c.term, IsPalindrome(c.term), false, c.skip, corpus);
        EXPECT_EQ(r.Rank, c.rank) << c.skip;
        EXPECT_EQ(r.TextCount, c.textCount) << c.skip;
    }
}

// Records the gauge; asks for a stop at step `stopAt` (0: never), as a click on "Abort search"
// handled while the step lets events run.
struct RecordingProgress : qel::Progress {
    // Must point at the flags whenever stopAt is not 0, since the step that reaches stopAt writes
    // through it.
    qel::StopFlags* stop = nullptr;
    std::int64_t stopAt = 0;
    // Stays -1 until ProgressStart announces the gauge's maximum.
    std::int64_t maximum = -1;
    std::int64_t steps = 0;
    std::int64_t last = 0;
    void ProgressStart(std::int64_t m) override { maximum = m; }
    void ProgressStep(std::int64_t position) override {
        ++steps;
        last = position;
        if (steps == stopAt) stop->ElsSearchAborted = true;
    }
};

TEST(Rank, StopLeavesTheRankUncomputedAndAFullScanFillsTheGauge) {
    std::mt19937 rng(7);
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        text.push_back(static_cast<char>(0xE0 + std::uniform_int_distribution<int>(0, 3)(rng)));
    }
    const auto corpus = MakeCorpus(text);
    const std::string term = {A, B, G, D};
    for (const bool toroidal : {false, true}) {
        SCOPED_TRACE(toroidal ? "toroidal" : "linear");
        const auto plain = qel::ComputeRank(term, false, toroidal, 200, corpus);
        // A rank above 1 makes sure the scans below have matches to count and work to cut short.
        ASSERT_GT(plain.Rank, 1);

        // A request left over from an earlier search does not cut the scan short.
        qel::StopFlags stop;
        // Raised before the run: the full scan must still finish and match the plain rank.
        stop.ElsSearchAborted = true;
        RecordingProgress full;
        full.stop = &stop;
        const auto done = qel::ComputeRank(term, false, toroidal, 200, corpus, full, stop);
        EXPECT_FALSE(done.Stopped);
        EXPECT_EQ(done.Rank, plain.Rank);
        EXPECT_EQ(done.TextCount, plain.TextCount);
        ASSERT_GT(full.maximum, 10);
        // A finished scan steps the gauge all the way to the maximum it announced.
        EXPECT_EQ(full.last, full.maximum);

        // A local word type carrying the fields the call reads and fills; Rank 0 marks the rank as
        // missing.
        struct Word {
            std::string TermLetters;
            bool IsPalindrome = false;
            bool Toroidal = false;
            std::int32_t Skip = 200;
            std::int32_t Rank = 0;
            std::int32_t TextCount = 0;
        } word{term, false, toroidal};
        RecordingProgress stopping;
        stopping.stop = &stop;
        stopping.stopAt = 3;
        // The stop raised at step 3 makes the call return false and leave Rank and TextCount at 0;
        // steps staying at 3 shows no further step ran after the flag went up.
        EXPECT_FALSE(qel::ComputeRankIfMissing(word, corpus, stopping, stop));
        EXPECT_EQ(word.Rank, 0);
        EXPECT_EQ(word.TextCount, 0);
        EXPECT_EQ(stopping.steps, 3);
        EXPECT_LT(stopping.last, stopping.maximum);
    }
}

TEST(Rank, OnlyMissingRanksAreComputed) {
    struct Word {
        std::string TermLetters;
        bool IsPalindrome = false;
        bool Toroidal = false;
        std::int32_t Skip = 0;
        std::int32_t Rank = 0;
        std::int32_t TextCount = 0;
    };
    const std::string text = {A, B, G, D, A, B, G};
    const auto corpus = MakeCorpus(text);
    // In A B G D A B G, A B G reads at skip 1 from positions 1 and 5 and at no other skip below 4,
    // so at skip 4 the rank is 1 + 2 = 3 and both readings count in TextCount.
    Word word{{A, B, G}, false, false, 4, 0, 0};
    qel::ComputeRankIfMissing(word, corpus);
    EXPECT_EQ(word.Rank, 3);
    EXPECT_EQ(word.TextCount, 2);
    // A nonzero rank counts as present, so the second call leaves 9 in place.
    word.Rank = 9;
    qel::ComputeRankIfMissing(word, corpus);
    EXPECT_EQ(word.Rank, 9);
}

TEST(Rank, TorahWordAgreesWithBruteForce) {
    const auto corpus = qeltest::LoadTsvText(qeltest::CorpusDir() + "/tanach-wlc.tsv", 1, 5);
    // Confirms the five books loaded before any comparison is made.
    ASSERT_GT(corpus.TextLength, 300000);
    const std::string torah = "\xFA\xE5\xF8\xE4";  // תורה
    for (const bool toroidal : {false, true}) {
        const auto expected = BruteRank(corpus, torah, toroidal, 40);
        const auto got = qel::ComputeRank(torah, false, toroidal, 40, corpus);
        EXPECT_EQ(got.Rank, expected.Rank);
        EXPECT_EQ(got.TextCount, expected.TextCount);
        // A nonzero plain-text count keeps the agreement from being one between two empty counts.
        EXPECT_GT(got.TextCount, 0);
    }
}
