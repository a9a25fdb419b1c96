// The perturbed-spacing search against a brute force over every start, anchor gap and triple.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "ElsTestSupport.h"
#include "search/PlsSearch.h"

namespace {

using elstest::Els;

// Every (slot, ELS) the perturbed search should record, read straight from the gaps: the
// anchor gap G (|G| >= 2, within the term's range, G > 0 for a palindrome, the plain ELS of
// gap G inside the range) and the three last gaps G' + x, G' + y, G' + z where G' is the
// recorded skip (G for five letters or more, G - x for four).
std::array<std::vector<Els>, qel::kSlotCount + 1> BruteForce(const qel::Text& c,
                                                             const qel::T_SL_PLS& e) {
    std::array<std::vector<Els>, qel::kSlotCount + 1> want;
    const auto L = static_cast<std::int64_t>(e.TermLetters.size());
    const auto matches = [&](std::int64_t p, char letter) {
        if (p < c.RangeFirst || p > c.RangeLast) return false;
        return letter == qel::kWildcard || c.At(p) == static_cast<std::uint8_t>(letter);
    };
    for (std::int64_t s = c.RangeFirst; s <= c.RangeLast; ++s) {
        for (std::int64_t g = e.FromSkip; g <= e.ToSkip; ++g) {
            if (g >= -1 && g <= 1) continue;
            if (e.IsPalindrome && g < 0) continue;
            const std::int64_t end = s + (L - 1) * g;
            if (end < c.RangeFirst || end > c.RangeLast) continue;
            for (int x = -2; x <= 2; ++x) {
                for (int y = -2; y <= 2; ++y) {
                    for (int z = -2; z <= 2; ++z) {
                        const std::int64_t skip = L == 4 ? g - x : g;
                        std::vector<std::int64_t> at{s};
                        for (std::int64_t k = 2; k <= L - 3; ++k) at.push_back(s + (k - 1) * g);
                        for (int d : {x, y, z}) at.push_back(at.back() + skip + d);
                        bool ok = true;
                        for (std::size_t i = 0; i < at.size() && ok; ++i) {
                            ok = matches(at[i], e.TermLetters[i]);
                        }
                        if (ok) {
                            want[static_cast<std::size_t>(qel::SlotOf(x, y, z))].emplace_back(
                                static_cast<std::int32_t>(skip), static_cast<std::int32_t>(s));
                        }
                    }
                }
            }
        }
    }
    for (auto& v : want) elstest::SortEls(v);
    return want;
}

class Recorder : public qel::Progress {
public:
    void ShowPhase(qel::Phase, const std::string& message) override { Messages.push_back(message); }
    void ProgressStep(std::int64_t) override {
        if (StopAtStep && ++steps_ >= StopAtStep) Stop->ElsSearchAborted = true;
    }
    std::vector<std::string> Messages;
    int StopAtStep = 0;
    qel::StopFlags* Stop = nullptr;

private:
    int steps_ = 0;
};

TEST(PlsSearch, EverySlotMatchesABruteForce) {
    std::mt19937_64 random(20);
    struct Case {
        std::string Term;
        std::int32_t From;
        std::int32_t To;
    };
    const std::vector<Case> cases{
        {"abca", -12, 12},  // four letters
        {"abab", -9, 15},   // four letters, first letters repeat
        {"abba", -12, 12},  // four-letter palindrome
        {"abcabc", -7, 7},  // six letters: letter 3 checked unperturbed
        {"abccba", -7, 7},  // six-letter palindrome
        {"ab?ca", -8, 8},   // a wildcard among the perturbed letters
        {"abcab", 2, 6},    // a range of positive skips only
        {"aaaaa", -6, 6},   // anchors of the same letter: gap 0 never taken
        {"abc", -10, 10},   // three letters: nothing
    };
    for (int round = 0; round < 4; ++round) {
        std::string book;
        for (int i = 0; i < 90; ++i) book += static_cast<char>('a' + random() % 3);
        // The range leaves ten letters of the book out at each end: they never match.
        const qel::Text c = elstest::MakeCorpus(book, 11, 80);
        for (const Case& k : cases) {
            SCOPED_TRACE(k.Term + " round " + std::to_string(round));
            qel::T_SL_PLS e = elstest::MakeTerm(k.Term, k.From, k.To);
            qel::StopFlags stop;
            const qel::PlsRunReport report = qel::PlsSearch(e, c, qel::SilentProgress(), stop);
            const auto want = BruteForce(c, e);
            std::int64_t total = 0;
            for (int b = 1; b <= qel::kSlotCount; ++b) {
                const qel::T_SL_pELS& slot = e.Slots[static_cast<std::size_t>(b)];
                ASSERT_EQ(elstest::SlotEls(slot), want[static_cast<std::size_t>(b)])
                    << "slot " << b;
                EXPECT_TRUE(slot.Sorted);
                std::int32_t ones = 0;
                for (const Els& els : want[static_cast<std::size_t>(b)]) ones += els.first == 1;
                EXPECT_EQ(slot.SkipOneCount, ones);
                total += slot.Count;
            }
            EXPECT_EQ(report.Count, total);
            EXPECT_EQ(e.Found, 0);
            if (k.Term.size() == 3) {
                EXPECT_EQ(total, 0);
            }
        }
    }
}

TEST(PlsSearch, AnExactFourLetterElsLandsInTheDiagonalSlotsAndNeighboursNever) {
    // "wxyz" at skip 5 from 3 in a text of other letters, and "wxyz" spelled out plainly.
    std::string book(60, '.');
    for (int i = 0; i < 4; ++i) book[static_cast<std::size_t>(2 + 5 * i)] = "wxyz"[i];
    book.replace(40, 4, "wxyz");
    const qel::Text c = elstest::MakeCorpus(book);
    qel::T_SL_PLS e = elstest::MakeTerm("wxyz", -20, 20);
    qel::StopFlags stop;
    qel::PlsSearch(e, c, qel::SilentProgress(), stop);
    // Slot (x, x, x) holds the ELS with skip 5 - x; nothing else is recorded.
    for (int b = 1; b <= qel::kSlotCount; ++b) {
        const auto& slot = e.Slots[static_cast<std::size_t>(b)];
        const int x = (b - 1) / 25 - 2;
        const bool diagonal = b == qel::SlotOf(x, x, x);
        const std::vector<Els> want = diagonal ? std::vector<Els>{{5 - x, 3}} : std::vector<Els>{};
        EXPECT_EQ(elstest::SlotEls(slot), want) << "slot " << b;
    }
    EXPECT_EQ(e.Slots[qel::SlotOf(2, 2, 2)].Skips[1], 3);

    // Anchors two apart, x = 1: a recorded skip of 1, counted as such.
    std::string near(30, '.');
    for (int i : {0, 2, 3, 4})
        near[static_cast<std::size_t>(5 + i)] = "w?xyz"[static_cast<std::size_t>(i)];
    qel::T_SL_PLS n = elstest::MakeTerm("wxyz", -20, 20);
    qel::PlsSearch(n, elstest::MakeCorpus(near), qel::SilentProgress(), stop);
    const auto& one = n.Slots[qel::SlotOf(1, 0, 0)];
    EXPECT_EQ(elstest::SlotEls(one), (std::vector<Els>{{1, 6}}));
    EXPECT_EQ(one.SkipOneCount, 1);
}

TEST(PlsSearch, StatusTextsAndAStopEmptiesEverySlot) {
    std::mt19937_64 random(7);
    std::string book;
    for (int i = 0; i < 3000; ++i) book += static_cast<char>('a' + random() % 3);
    const qel::Text c = elstest::MakeCorpus(book);
    qel::T_SL_PLS e = elstest::MakeTerm("abcab", -40, 40);
    qel::StopFlags stop;
    Recorder done;
    const qel::PlsRunReport full = qel::PlsSearch(e, c, done, stop);
    ASSERT_GT(full.Count, 0);
    ASSERT_EQ(done.Messages.size(), 3u);
    EXPECT_EQ(done.Messages[0], "Searching PLS ...");
    EXPECT_EQ(done.Messages[1], "Sorting PLS by skip...");
    EXPECT_EQ(done.Messages[2].rfind(std::to_string(full.Count) + " PLS found in ", 0), 0u)
        << done.Messages[2];

    Recorder stopping;
    stopping.StopAtStep = 2;
    stopping.Stop = &stop;
    const qel::PlsRunReport cut = qel::PlsSearch(e, c, stopping, stop);
    EXPECT_TRUE(cut.Aborted);
    EXPECT_EQ(cut.Count, 0);
    EXPECT_EQ(stopping.Messages.back(), "PLS search canceled by user");
    for (int b = 1; b <= qel::kSlotCount; ++b) {
        const auto& slot = e.Slots[static_cast<std::size_t>(b)];
        EXPECT_EQ(slot.Count, 0);
        EXPECT_EQ(slot.Starts.size(), 1u);
        EXPECT_EQ(slot.Skips.size(), 1u);
    }

    // The driver's entry point runs only when armed and adds to the run's totals.
    qel::SearchState state;
    state.SearchLists.push_back({e});
    state.MasterWordCount = 1;
    stop.ElsSearchAborted = false;
    EXPECT_EQ(qel::PlsSearch(state, 1, 0, c, qel::SilentProgress(), stop).Count, 0);
    state.ElsSearchArmed = true;
    state.ElsFoundTotal = 5;
    EXPECT_EQ(qel::PlsSearch(state, 1, 0, c, qel::SilentProgress(), stop).Count, full.Count);
    EXPECT_EQ(state.ElsFoundTotal, 5 + full.Count);
    EXPECT_FALSE(state.ElsSearchArmed);
}

}  // namespace
