#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ElsTestSupport.h"
#include "TestSupport.h"
#include "corpus/TimeFormat.h"
#include "search/ElsEngine.h"
#include "search/ElsScan.h"

using namespace elstest;

namespace {

const char A = '\xE0', B = '\xE1', G = '\xE2', D = '\xE3', H = '\xE4';

std::vector<Els> RunLinear(qel::T_SL_PLS& e, const qel::Text& c, int threads = 1,
                           std::int64_t keyBudget = qel::kElsKeyBudget) {
    qel::StopFlags stop;
    (void)qel::LinearElsSearch(e, c, qel::SilentProgress(), stop, threads, keyBudget);
    return SlotEls(e.Slots[qel::kPlainSlot]);
}

std::vector<Els> RunToroidal(qel::T_SL_PLS& e, const qel::Text& c, int threads = 1,
                             std::int64_t keyBudget = qel::kElsKeyBudget) {
    qel::StopFlags stop;
    (void)qel::ToroidalElsSearch(e, c, qel::SilentProgress(), stop, threads, keyBudget);
    return SlotEls(e.Slots[qel::kPlainSlot]);
}

// A report as the recorder below keeps it: the phase's number, a colon and the message.
std::string Said(qel::Phase phase, const std::string& message) {
    return std::to_string(static_cast<int>(phase)) + ":" + message;
}

// Records everything the engine reports and can ask it to stop at a given progress step.
class RecordingProgress : public qel::Progress {
public:
    explicit RecordingProgress(qel::StopFlags* stop = nullptr, std::int64_t stopAt = 0)
        : stop_(stop), stopAt_(stopAt) {}
    void ShowPhase(qel::Phase phase, const std::string& message) override {
        statuses.push_back(Said(phase, message));
    }
    void ProgressStart(std::int64_t max) override {
        maximum = max;
        if (stop_ && stopAt_ == 0) stop_->ElsSearchAborted = true;
    }
    // From the first step at or past stopAt: with several workers the reporting one may not
    // see every position.
    void ProgressStep(std::int64_t position) override {
        if (stop_ && position >= stopAt_) stop_->ElsSearchAborted = true;
    }
    void ProgressCount(std::int64_t found) override { counts.push_back(found); }
    std::vector<std::string> statuses;
    std::vector<std::int64_t> counts;  // the counts so far, as reported
    std::int64_t maximum = -1;

private:
    qel::StopFlags* stop_;
    std::int64_t stopAt_;
};

// Random texts over a few letters with uneven frequencies, so that every anchor layout turns
// up: anchors apart (d > 1), in either order, mirrored toroidal runs, tied weights.
struct RandomCase {
    qel::Text corpus;
    qel::T_SL_PLS term;
};

RandomCase MakeRandomCase(std::mt19937& rng) {
    const int alphabet = std::uniform_int_distribution<int>(2, 5)(rng);
    std::vector<double> weights;
    for (int i = 0; i < alphabet; ++i) weights.push_back(1 + (i * 3) % 7);
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    const int length = std::uniform_int_distribution<int>(12, 90)(rng);
    std::string text;
    for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(0xE0 + pick(rng)));
    const int first = std::uniform_int_distribution<int>(1, 4)(rng);
    const int last = length - std::uniform_int_distribution<int>(0, 3)(rng);

    const int termLength = std::uniform_int_distribution<int>(3, 6)(rng);
    std::string term;
    for (int i = 0; i < termLength; ++i) {
        const int r = std::uniform_int_distribution<int>(0, 19)(rng);
        term.push_back(r == 0   ? qel::kWildcard
                       : r == 1 ? '\xF0'
                                : static_cast<char>(0xE0 + pick(rng)));
    }
    if (termLength == 3 && std::uniform_int_distribution<int>(0, 1)(rng) == 0) {
        // Three letters, one of them a wildcard: only two letters left to anchor on.
        term[static_cast<std::size_t>(std::uniform_int_distribution<int>(0, 2)(rng))] =
            qel::kWildcard;
    }
    if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {  // make it a palindrome
        for (int i = 0; i < termLength / 2; ++i) term[termLength - 1 - i] = term[i];
    }
    RandomCase rc{MakeCorpus(text, first, last), MakeTerm(term, 0, 0)};
    const int n = rc.corpus.TextLength;
    const int shape = std::uniform_int_distribution<int>(0, 3)(rng);
    std::uniform_int_distribution<int> anySkip(-n, n);
    if (shape == 0) {  // the default range
        const int max = (n - 1) / (termLength - 1);
        rc.term.FromSkip = rc.term.IsPalindrome ? 1 : -max;
        rc.term.ToSkip = max;
    } else {
        rc.term.FromSkip = anySkip(rng);
        rc.term.ToSkip = shape == 1 ? rc.term.FromSkip + n / 3 : anySkip(rng);
    }
    return rc;
}

}  // namespace

TEST(ElsEngine, BothEnginesAgreeWithBruteForceOnRandomTexts) {
    std::mt19937 rng(20261212);
    // How often the rarer layouts came up.
    int apart = 0, mirrored = 0, wildAnchor = 0, wildThree = 0;
    for (int round = 0; round < 3000; ++round) {
        RandomCase rc = MakeRandomCase(rng);
        const auto& letters = rc.term.TermLetters;
        apart += qel::PlanElsLetters(letters, rc.corpus, qel::LetterOrderRule::Linear).D > 1;
        const auto tplan = qel::PlanElsLetters(letters, rc.corpus, qel::LetterOrderRule::Toroidal);
        mirrored += tplan.Reversed;
        wildAnchor += tplan.R[1] == qel::kWildcard;
        wildThree += letters.size() == 3 && RealLetters(letters) == 2;
        SCOPED_TRACE("round " + std::to_string(round));
        const auto linear = BruteLinear(rc.corpus, rc.term);
        EXPECT_EQ(RunLinear(rc.term, rc.corpus, 1 + round % 3), linear);

        qel::T_SL_PLS tor = rc.term;
        tor.Toroidal = true;
        if (round % 2 == 0) {  // the toroidal default range
            tor.FromSkip = 1;
            tor.ToSkip = rc.corpus.TextLength - 1;
        }
        EXPECT_EQ(RunToroidal(tor, rc.corpus, 1 + round % 2), BruteToroidal(rc.corpus, tor));
        if (HasFailure()) break;
    }
    EXPECT_GT(apart, 100);
    EXPECT_GT(mirrored, 100);
    EXPECT_GT(wildAnchor, 10);
    EXPECT_GT(wildThree, 100);
}

// Lists too long to sort as keys are written in place; a count needs no list. Both must give
// what the sorted key list gives: the same ELS in the same order, the same SkipOneCount.
TEST(ElsEngine, InPlaceListsAndCountsAgreeWithBruteForce) {
    std::mt19937 rng(20261213);
    int inPlace = 0;
    for (int round = 0; round < 1500; ++round) {
        RandomCase rc = MakeRandomCase(rng);
        for (const bool toroidal : {false, true}) {
            qel::T_SL_PLS term = rc.term;
            term.Toroidal = toroidal;
            if (toroidal && round % 2 == 0) {
                term.FromSkip = 1;
                term.ToSkip = rc.corpus.TextLength - 1;
            }
            const auto expected =
                toroidal ? BruteToroidal(rc.corpus, term) : BruteLinear(rc.corpus, term);
            const auto skipOne = std::count_if(expected.begin(), expected.end(),
                                               [](const Els& e) { return e.first == 1; });
            for (const int threads : {1, 3}) {
                // Budget 0 changes over at the first ELS, 5 part-way through.
                const std::int64_t budget = round % 3 == 0 ? 5 : 0;
                SCOPED_TRACE("round " + std::to_string(round) + (toroidal ? " toroidal" : "") +
                             ", " + std::to_string(threads) + " threads");
                qel::T_SL_PLS listed = term;
                // An expected count beyond the budget skips the key scan, found or not.
                listed.Expected = round % 2;
                qel::StopFlags stop;
                RecordingProgress progress;
                const auto report =
                    toroidal
                        ? qel::ToroidalElsSearch(listed, rc.corpus, progress, stop, threads, budget)
                        : qel::LinearElsSearch(listed, rc.corpus, progress, stop, threads, budget);
                const auto& slot = listed.Slots[qel::kPlainSlot];
                EXPECT_EQ(SlotEls(slot), expected);
                EXPECT_EQ(report.Count, static_cast<std::int32_t>(expected.size()));
                EXPECT_EQ(slot.Starts.size(), expected.size() + 1);
                EXPECT_EQ(slot.Skips.size(), expected.size() + 1);
                EXPECT_EQ(slot.SkipOneCount, skipOne);
                EXPECT_TRUE(slot.Sorted);
                EXPECT_EQ(progress.statuses.back(),
                          Said(qel::Phase::Finished,
                               std::to_string(expected.size()) + " ELS found in 00:00:00"));
                // The count so far never runs ahead of what the run finds; a list written
                // in place knows its whole count before its second scan.
                for (const std::int64_t c : progress.counts)
                    EXPECT_LE(c, static_cast<std::int64_t>(expected.size()));
                if (listed.Expected > 4 * budget * threads && !expected.empty()) {
                    ASSERT_FALSE(progress.counts.empty());
                    EXPECT_EQ(progress.counts.back(), static_cast<std::int64_t>(expected.size()));
                }
                inPlace += expected.size() > static_cast<std::size_t>(budget) * threads;

                const auto count = qel::CountEls(term, rc.corpus, progress, stop, threads);
                EXPECT_EQ(count.Count, static_cast<std::int64_t>(expected.size()));
                EXPECT_EQ(count.SkipOneCount, skipOne);
                EXPECT_FALSE(count.Aborted);
            }
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(inPlace, 1000);
}

TEST(ElsEngine, LongCandidateRunsAgreeWithBruteForce) {
    // Thousands of letters over three letters: each anchor occurrence has hundreds of
    // candidates, so the block-wise first check runs over full blocks.
    std::mt19937 rng(77);
    for (int round = 0; round < 8; ++round) {
        const int length = std::uniform_int_distribution<int>(1000, 1500)(rng);
        std::string text;
        for (int i = 0; i < length; ++i) {
            text.push_back(static_cast<char>(0xE0 + std::uniform_int_distribution<int>(0, 2)(rng)));
        }
        std::string term;
        for (int i = 0; i < 3 + round % 3; ++i) {
            term.push_back(static_cast<char>(0xE0 + std::uniform_int_distribution<int>(0, 2)(rng)));
        }
        const auto corpus = MakeCorpus(text, 2, length - 1);
        const std::int32_t max =
            (corpus.TextLength - 1) / static_cast<std::int32_t>(term.size() - 1);
        const auto linear = MakeTerm(term, IsPalindrome(term) ? 1 : -max, max);
        const auto tor = MakeTerm(term, 1, corpus.TextLength - 1, true);
        const auto expectLinear = BruteLinear(corpus, linear);
        const auto expectTor = BruteToroidal(corpus, tor);
        // Sorted as keys on two threads; written in place by three workers, each its own
        // stretch of the anchors; counted.
        for (const std::int64_t budget : {qel::kElsKeyBudget, std::int64_t{0}}) {
            const int threads = budget == 0 ? 3 : 2;
            auto l = linear;
            EXPECT_EQ(RunLinear(l, corpus, threads, budget), expectLinear) << round;
            auto t = tor;
            EXPECT_EQ(RunToroidal(t, corpus, threads, budget), expectTor) << round;
        }
        qel::StopFlags stop;
        EXPECT_EQ(qel::CountEls(linear, corpus, qel::SilentProgress(), stop, 3).Count,
                  static_cast<std::int64_t>(expectLinear.size()));
        EXPECT_EQ(qel::CountEls(tor, corpus, qel::SilentProgress(), stop, 3).Count,
                  static_cast<std::int64_t>(expectTor.size()));
    }
}

TEST(ElsEngine, AnchorLayoutsOfThreeLetterTerms) {
    // A is the rarest letter of the text, G the next: the anchors follow from where the two
    // stand in the term.
    struct Case {
        std::string term;
        std::string text;
        std::int32_t a, d;
    };
    const std::vector<Case> cases = {
        // third letter rarest, second next: anchors 2 and 3, adjacent
        {{B, G, A}, std::string{A} + std::string(3, G) + std::string(8, B), 2, 1},
        // third letter rarest, first next: anchors 1 and 3, two letters apart
        {{G, B, A}, std::string{A} + std::string(3, G) + std::string(8, B), 1, 2},
    };
    for (const auto& c : cases) {
        const auto corpus = MakeCorpus(c.text);
        const auto plan = qel::PlanElsLetters(c.term, corpus, qel::LetterOrderRule::Linear);
        EXPECT_EQ(plan.A, c.a);
        EXPECT_EQ(plan.D, c.d);
    }
}

TEST(ElsEngine, BackwardAndWrappedReadingsAreStoredFromTheFirstLetter) {
    // G . B . A reading backwards with skip 2 (linear: skip -2, start at the G on the right).
    const std::string text = {D, A, D, B, D, G, D, D, D, D};
    auto corpus = MakeCorpus(text);
    auto linear = MakeTerm({G, B, A}, -4, 4);
    EXPECT_EQ(RunLinear(linear, corpus), (std::vector<Els>{{-2, 6}}));

    // On the circle the same reading is the forward skip N - 2, also from the G.
    auto tor = MakeTerm({G, B, A}, 1, corpus.TextLength - 1, true);
    EXPECT_EQ(RunToroidal(tor, corpus), (std::vector<Els>{{8, 6}}));

    // A reading that runs over the end of the text exists only on the circle.
    const std::string wrapped = {D, B, D, D, D, D, D, A, D, G};
    corpus = MakeCorpus(wrapped);
    tor = MakeTerm({A, G, B}, 1, 9, true);
    linear = MakeTerm({A, G, B}, -4, 4);
    EXPECT_EQ(RunToroidal(tor, corpus), (std::vector<Els>{{2, 8}}));
    EXPECT_TRUE(RunLinear(linear, corpus).empty());
}

TEST(ElsEngine, WildcardsMatchAnyLetter) {
    const std::string text = {A, B, G, D, A, H, G, D, A, A, G, D};
    const auto corpus = MakeCorpus(text);
    auto term = MakeTerm({A, qel::kWildcard, G, D}, 1, 1);
    EXPECT_EQ(RunLinear(term, corpus), (std::vector<Els>{{1, 1}, {1, 5}, {1, 9}}));
    EXPECT_EQ(term.Slots[qel::kPlainSlot].SkipOneCount, 3);

    // Three letters with one wildcard anchor on the other two, wherever the wildcard stands;
    // with two wildcards nothing is left to anchor on.
    const char W = qel::kWildcard;
    struct Case {
        std::string term;
        bool found;
    };
    for (const Case& c : std::vector<Case>{{{A, W, G}, true},
                                           {{W, A, G}, true},
                                           {{G, D, W}, true},
                                           {{D, W, A}, true},
                                           {{A, W, W}, false},
                                           {{W, W, G}, false}}) {
        for (const bool toroidal : {false, true}) {
            const std::int32_t n = corpus.TextLength;
            auto e = toroidal ? MakeTerm(c.term, 1, n - 1, true) : MakeTerm(c.term, -5, 5);
            const auto brute = toroidal ? BruteToroidal(corpus, e) : BruteLinear(corpus, e);
            const auto found = toroidal ? RunToroidal(e, corpus) : RunLinear(e, corpus);
            EXPECT_EQ(found, brute) << c.term << " toroidal " << toroidal;
            EXPECT_EQ(!found.empty(), c.found) << c.term << " toroidal " << toroidal;
        }
    }
}

TEST(ElsEngine, PalindromesKeepToTheirOwnHalfOfTheSkips) {
    // B rarer than A: on the circle the rarest letter of ABA is its middle one, and its
    // neighbour anchors before it. Then A rarer than B: the anchors stand in term order.
    const std::string bRare = {A, B, A, B, A, B, A, G, A, B, A, B, A};
    const std::string aRare = {B, A, B, A, B, G, B, A, B, A, B, B, A};
    for (const auto& text : {bRare, aRare}) {
        const auto corpus = MakeCorpus(text);
        const std::int32_t n = corpus.TextLength;
        auto linear = MakeTerm({A, B, A}, -6, 6);  // a negative From skip must not lose ELS
        const auto straight = RunLinear(linear, corpus);
        EXPECT_EQ(straight, BruteLinear(corpus, linear));
        for (const auto& [skip, start] : straight) EXPECT_GT(skip, 0);

        for (const auto& [from, to] : {std::pair{1, 3}, std::pair{1, n - 1}, std::pair{2, 9}}) {
            auto tor = MakeTerm({A, B, A}, from, to, true);
            const auto found = RunToroidal(tor, corpus);
            EXPECT_EQ(found, BruteToroidal(corpus, tor)) << from << ".." << to;
            ASSERT_FALSE(found.empty());
            // Stored at the skips asked for, never at the mirrored ones.
            EXPECT_GE(found.front().first, from);
            EXPECT_LE(found.back().first, std::min(to, n / 2));
            const auto ones = std::count_if(found.begin(), found.end(),
                                            [](const Els& x) { return x.first == 1; });
            EXPECT_EQ(tor.Slots[qel::kPlainSlot].SkipOneCount, ones);
            if (from == 1) {
                EXPECT_GT(ones, 0);
            }
        }
    }
}

TEST(ElsEngine, EmptyAndInvertedRangesFindNothing) {
    const std::string text = {A, B, G, A, B, G};
    const auto corpus = MakeCorpus(text);
    auto inverted = MakeTerm({A, B, G}, 3, 1);
    EXPECT_TRUE(RunLinear(inverted, corpus).empty());
    auto absent = MakeTerm({A, B, '\xF5'}, -2, 2);
    EXPECT_TRUE(RunLinear(absent, corpus).empty());
    EXPECT_EQ(absent.Slots[qel::kPlainSlot].Starts.size(), 1U);
    EXPECT_TRUE(absent.Slots[qel::kPlainSlot].Sorted);
}

TEST(ElsEngine, ReportsStatusFoundAndTime) {
    const std::string text = {A, B, G, D, A, B, G};
    const auto corpus = MakeCorpus(text);
    auto term = MakeTerm({A, B, G}, -3, 3);
    term.Expected = 100;  // pre-sizing must not leave stale entries behind
    qel::StopFlags stop;
    stop.ElsSearchAborted = true;  // left over from an earlier search: cleared by the run
    RecordingProgress progress;
    const auto report = qel::LinearElsSearch(term, corpus, progress, stop);
    EXPECT_EQ(report.Count, 2);
    EXPECT_FALSE(report.Aborted);
    EXPECT_EQ(term.Found, 2);
    EXPECT_EQ(term.Slots[qel::kPlainSlot].Starts.size(), 3U);
    EXPECT_EQ(progress.maximum, 2);  // one step per occurrence of the first anchor
    EXPECT_EQ(progress.statuses,
              (std::vector<std::string>{Said(qel::Phase::Searching, "Searching ELS ..."),
                                        Said(qel::Phase::Sorting, "Sorting ELS by skip..."),
                                        Said(qel::Phase::Finished, "2 ELS found in 00:00:00")}));
}

TEST(ElsEngine, StopDuringTheScanDiscardsEverything) {
    std::string text;
    for (int i = 0; i < 400; ++i) text.push_back(static_cast<char>(0xE0 + i % 3));
    const auto corpus = MakeCorpus(text);
    // 134 occurrences of the first anchor. A list written in place scans twice, the gauge
    // going half-way in each scan: step 5 falls in the counting scan, step 100 in the second.
    struct Case {
        int threads;
        std::int64_t budget;  // -1: only count
        std::int64_t stopAt;  // progress step (0: before the first)
    };
    const Case cases[] = {{1, qel::kElsKeyBudget, 5},
                          {2, qel::kElsKeyBudget, 0},
                          {1, 0, 5},
                          {1, 0, 100},
                          {2, 0, 100},
                          {1, -1, 5},
                          {2, -1, 0}};
    for (const auto& c : cases) {
        for (const bool toroidal : {false, true}) {
            SCOPED_TRACE(std::to_string(c.threads) + " threads, budget " +
                         std::to_string(c.budget) + ", stop at " + std::to_string(c.stopAt) +
                         (toroidal ? ", toroidal" : ""));
            auto term = MakeTerm({A, B, G}, 1, 100, toroidal);
            term.Found = 7;
            qel::StopFlags stop;
            RecordingProgress progress(&stop, c.stopAt);
            if (c.budget < 0) {
                const auto count = qel::CountEls(term, corpus, progress, stop, c.threads);
                EXPECT_TRUE(count.Aborted);
                EXPECT_EQ(count.Count, 0);
                EXPECT_EQ(progress.statuses.back(),
                          Said(qel::Phase::Canceled, "ELS search canceled by user"));
                continue;
            }
            const auto report =
                toroidal ? qel::ToroidalElsSearch(term, corpus, progress, stop, c.threads, c.budget)
                         : qel::LinearElsSearch(term, corpus, progress, stop, c.threads, c.budget);
            EXPECT_TRUE(report.Aborted);
            EXPECT_EQ(term.Found, 0);
            EXPECT_EQ(term.Slots[qel::kPlainSlot].Count, 0);
            EXPECT_EQ(term.Slots[qel::kPlainSlot].Starts.size(), 1U);
            EXPECT_EQ(term.Slots[qel::kPlainSlot].Skips.size(), 1U);
            EXPECT_EQ(progress.statuses.back(),
                      Said(qel::Phase::Canceled, "ELS search canceled by user"));
            // Nothing is sorted after a stop.
            EXPECT_EQ(std::count(progress.statuses.begin(), progress.statuses.end(),
                                 Said(qel::Phase::Sorting, "Sorting ELS by skip...")),
                      0);
        }
    }
}

TEST(ElsEngine, DriverEntryRunsOnlyWhenArmed) {
    const std::string text = {A, B, G, D, A, B, G};
    qel::SearchState state;
    state.SearchLists.push_back({MakeTerm({A, B, G}, -3, 3)});
    const auto corpus = MakeCorpus(text);
    qel::StopFlags stop;
    qel::LinearElsSearch(state, 1, 0, corpus, qel::SilentProgress(), stop);
    EXPECT_EQ(state.SearchLists[1][0].Slots[qel::kPlainSlot].Count, 0);
    state.ElsSearchArmed = true;
    qel::LinearElsSearch(state, 1, 0, corpus, qel::SilentProgress(), stop);
    EXPECT_EQ(state.SearchLists[1][0].Slots[qel::kPlainSlot].Count, 2);
    EXPECT_EQ(state.ElsFoundTotal, 2);
    EXPECT_FALSE(state.ElsSearchArmed);
}

TEST(ElsEngine, SortOrdersByMagnitudeThenSignThenStart) {
    qel::T_SL_pELS slot;
    const std::vector<Els> input = {{3, 9}, {-3, 20}, {1, 5}, {-1, 7}, {3, 2}, {-1, 3}, {70000, 1}};
    slot.Count = static_cast<std::int32_t>(input.size());
    for (const auto& [skip, start] : input) {
        slot.Skips.push_back(skip);
        slot.Starts.push_back(start);
    }
    qel::SortElsLists(slot);
    EXPECT_TRUE(slot.Sorted);
    EXPECT_EQ(SlotEls(slot),
              (std::vector<Els>{{-1, 3}, {-1, 7}, {1, 5}, {-3, 20}, {3, 2}, {3, 9}, {70000, 1}}));
}

TEST(ElsEngine, DurationTexts) {
    const double day = 86400.0;
    EXPECT_EQ(qel::FormatLongTime(3723.4 / day), "01:02:03");
    EXPECT_EQ(qel::FormatLongTime(0), "00:00:00");
}

TEST(ElsEngine, TorahTermsAgreeWithBruteForce) {
    auto corpus = qeltest::LoadTsvText(qeltest::CorpusDir() + "/tanach-wlc.tsv", 1, 5);
    ASSERT_GT(corpus.TextLength, 300000);
    // A few terms over skip windows a brute force can still walk quickly.
    const std::string torah = "\xFA\xE5\xF8\xE4";     // תורה
    const std::string moshe = "\xEE\xF9\xE4";         // משה
    const std::string wild = "\xE9\xF9\x3F\xE0\xEC";  // יש?אל
    const std::string abba = "\xE0\xE1\xE0";          // אבא
    const std::string wild3 = "\xE0\x3F\xE6";         // א?ז
    struct Case {
        std::string term;
        std::int32_t from, to;
        bool toroidal;
    };
    const std::vector<Case> cases = {
        {torah, -60, 60, false}, {moshe, 4990, 5010, false},
        {wild, -12, 12, false},  {torah, 1, 25, true},
        {abba, 1, 3, true},      {wild3, 1, 30, true},
        {wild3, -30, 30, false}, {moshe, corpus.TextLength - 30, corpus.TextLength - 1, true}};
    for (const auto& c : cases) {
        auto term = MakeTerm(c.term, c.from, c.to, c.toroidal);
        const auto expected = c.toroidal ? BruteToroidal(corpus, term) : BruteLinear(corpus, term);
        EXPECT_FALSE(expected.empty());
        // Sorted as keys, and written in place.
        for (const std::int64_t budget : {qel::kElsKeyBudget, std::int64_t{0}}) {
            auto run = term;
            EXPECT_EQ(c.toroidal ? RunToroidal(run, corpus, 2, budget)
                                 : RunLinear(run, corpus, 2, budget),
                      expected)
                << budget;
        }
    }
}
