// The PLS experiment: refusals, the same figures on any number of threads, the letters left as
// they were, and the re-pairing test against a plain enumeration.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "simulation/PlsExperiment.h"

namespace {

// A text of six letters in random order, and MasterWords each with their SlaveWords.
struct PlsFixture : ::testing::Test {
    // Each test builds its lists on this one session. SetUp gives it a fixed random text, and
    // Lists replaces its search state.
    qel::Session session;

    void SetUp() override {
        // A fixed seed of 3 makes the 1500 letters the same on every run, so the figures can be
        // compared across thread counts.
        std::mt19937_64 random(3);
        qel::Text& t = session.Text;
        t.RangeFirst = 101;
        // The range covers positions 101 to 1600, one position for each of the 1500 letters.
        t.RangeLast = 100 + 1500;
        t.TextLength = 1500;
        for (int i = 0; i < t.TextLength; ++i) {
            // random() % 6 gives 0 to 5, so every letter is one of 'a' through 'f'. Its count is
            // kept in LetterCounts for the text.
            const auto letter = static_cast<std::uint8_t>('a' + random() % 6);
            t.Letters.push_back(letter);
            ++t.LetterCounts[letter];
        }
        session.MatrixParams.F2 = 7;
    }

    // Replaces the search state with one list per inner vector: the first word is the MasterWord,
    // and the rest are its SlaveWords. Each word gets a range of -reach to reach, 8 unless given,
    // and Mode 1, the mode in which RunSearch answers PlsMode.
    void Lists(const std::vector<std::vector<std::string>>& words, std::int32_t reach = 8) {
        qel::SearchState& s = session.Search;
        // Resetting first leaves nothing from an earlier call, so the lists pushed next are
        // reached from SearchLists[1], as the tests index them.
        s = qel::SearchState{};
        s.MasterWordCount = static_cast<std::int32_t>(words.size());
        // The counters are indexed by MasterWord number from 1, so they need one more entry than
        // there are MasterWords.
        s.SlaveWordCounts.assign(words.size() + 1, 0);
        s.AndSlaveWordCounts.assign(words.size() + 1, 0);
        for (std::size_t m = 0; m < words.size(); ++m) {
            std::vector<qel::T_SL_PLS> list;
            for (const std::string& w : words[m]) {
                qel::T_SL_PLS e;
                e.TermLetters = w;
                e.Transliteration = w;
                e.LetterCount = static_cast<std::int32_t>(w.size());
                // A word counts as a palindrome when it equals itself read backwards. None of the
                // four-letter words used here is one.
                e.IsPalindrome = std::equal(w.begin(), w.end(), w.rbegin());
                e.FromSkip = -reach;
                e.ToSkip = reach;
                e.Mode = 1;
                list.push_back(e);
            }
            s.SearchLists.push_back(list);
            // The SlaveWord count leaves out the MasterWord at place 0 of its list.
            s.SlaveWordCounts[m + 1] = static_cast<std::int32_t>(words[m].size()) - 1;
        }
    }

    // Every term's letters and the range's letters, to compare before and after a run.
    std::vector<std::string> Letters() const {
        // The first string is the whole text. Each term adds its TermLetters and SavedTermLetters
        // joined by '|', so any change to a text letter, a term or its saved copy shows as a
        // difference.
        std::vector<std::string> all{
            std::string(session.Text.Letters.begin(), session.Text.Letters.end())};
        for (std::int32_t m = 1; m <= session.Search.MasterWordCount; ++m) {
            for (const qel::T_SL_PLS& e : session.Search.SearchLists[static_cast<std::size_t>(m)]) {
                all.push_back(e.TermLetters + "|" + e.SavedTermLetters);
            }
        }
        return all;
    }
};

struct StopAfter : qel::PlsObserver {
    qel::StopFlags* Stop = nullptr;
    std::int64_t After = 0;
    std::vector<std::int64_t> Seen;
    // Records each finished text's number, and raises the stop once t + 1 reaches After. With
    // After = 2, t = 0 passes and t = 1 stops the run.
    void TextDone(std::int64_t t, long double, long double) override {
        Seen.push_back(t);
        if (t + 1 >= After) Stop->ElsSearchAborted = true;
    }
};

TEST_F(PlsFixture, SameFiguresOnAnyNumberOfThreadsAndTheLettersStay) {
    for (const bool book : {true, false}) {
        // Two MasterWords with two and three SlaveWords, rebuilt for each kind of monkey text so
        // that both runs start from the same lists.
        Lists({{"abcd", "bcad", "dacb"}, {"cabd", "adbc", "bdca", "cdab"}});
        const std::vector<std::string> before = Letters();
        std::vector<long double> p1;
        std::vector<long double> p2;
        std::string labels;
        // The same seed on 1, 2 and 4 threads must give identical P1 and P2 lists and identical
        // labels. The run with 1 thread sets the reference.
        for (const int threads : {1, 2, 4}) {
            SCOPED_TRACE(std::to_string(threads) + (book ? " book" : " terms"));
            qel::PlsOptions o;
            o.GenerateBook = book;
            o.Seed = 77;
            o.Threads = threads;
            qel::PlsObserver quiet;
            const qel::PlsResult r =
                qel::RunPlsSearch(session, "6", o, qel::SilentProgress(), quiet);
            ASSERT_EQ(r.Outcome, qel::PlsOutcome::Done) << r.Message;
            // Asking for "6" texts gives 7 values, one more than the number typed.
            ASSERT_EQ(r.P1Values.size(), 7u);
            // The run leaves the text and every term's letters as they were before it.
            EXPECT_EQ(Letters(), before);
            const std::string shown = r.Labels.P1 + r.Labels.P2 + r.Labels.P1Mean +
                                      r.Labels.P2Mean + r.Labels.R1 + r.Labels.R2 + r.Labels.PValue;
            if (threads == 1) {
                p1 = r.P1Values;
                p2 = r.P2Values;
                labels = shown;
                // Some SlaveWord ranks, and the monkey texts differ from the real one.
                EXPECT_GT(session.Search.SearchLists[1][1].ValidSlots, 0);
                // Not all 7 P1 values are equal, so the monkey texts differ from the real one.
                EXPECT_NE(std::count(p1.begin(), p1.end(), p1[0]), 7);
            }
            EXPECT_EQ(r.P1Values, p1);
            EXPECT_EQ(r.P2Values, p2);
            EXPECT_EQ(shown, labels);
        }
    }
}

TEST_F(PlsFixture, RefusedBeforeAnythingChangesAndAStopRestores) {
    // The three-letter SlaveWord "bca" is what the first case refuses. Every later case rebuilds
    // the lists with four-letter words only.
    Lists({{"abcd", "bca"}});
    const std::vector<std::string> before = Letters();
    qel::PlsObserver quiet;
    struct Case {
        const char* Name;
        std::string Texts;
        std::int64_t Permutations;
        const char* Message;
    };
    // Each case holds a name, the texts typed, the number of re-pairings and a fragment its
    // refusal message must contain.
    for (const Case& c : std::vector<Case>{
             {"three letters", "3", 0, "fewer than 4 letters"},
             {"N = 0", "0", 0, "whole number above 0"},
             {"N not a number", "x1", 0, "whole number above 0"},
             {"re-pairing one MasterWord", "3", 10, "at least two MasterWords"},
         }) {
        SCOPED_TRACE(c.Name);
        if (std::string(c.Name) != "three letters") Lists({{"abcd", "bcad"}});
        const std::vector<std::string> kept = Letters();
        qel::PlsOptions o;
        o.Permutations = c.Permutations;
        const qel::PlsResult r =
            qel::RunPlsSearch(session, c.Texts, o, qel::SilentProgress(), quiet);
        EXPECT_EQ(r.Outcome, qel::PlsOutcome::Refused);
        EXPECT_NE(r.Message.find(c.Message), std::string::npos) << r.Message;
        // A refusal comes before any change: the letters match the snapshot, and no slot holds
        // perturbed results.
        EXPECT_EQ(Letters(), kept);
        EXPECT_FALSE(session.Search.SearchLists[1][1].Slots.HasPerturbed());
    }
    (void)before;

    // A stop after the real text and one monkey text: nothing is kept, every letter stays.
    Lists({{"abcd", "bcad", "dacb"}, {"cabd", "adbc"}});
    const std::vector<std::string> kept = Letters();
    for (const bool book : {true, false}) {
        StopAfter stopping;
        stopping.Stop = &session.Stop;
        // The stop comes after the second finished text, out of the 51 asked for: the real text
        // and 50 monkey texts.
        stopping.After = 2;
        qel::PlsOptions o;
        o.GenerateBook = book;
        o.Threads = 2;
        const qel::PlsResult r =
            qel::RunPlsSearch(session, "50", o, qel::SilentProgress(), stopping);
        EXPECT_EQ(r.Outcome, qel::PlsOutcome::Aborted);
        // Fewer than all 51 texts finish, and the stopped run still restores every letter and
        // keeps no perturbed slots.
        EXPECT_LT(stopping.Seen.size(), 51u);
        EXPECT_EQ(Letters(), kept);
        EXPECT_FALSE(session.Search.SearchLists[1][1].Slots.HasPerturbed());
    }
}

TEST_F(PlsFixture, RepairingAgainstEveryPermutation) {
    // Four MasterWords, so the SlaveWord lists can be paired with them in 4! = 24 ways.
    Lists({{"abcd", "bcad", "dacb"}, {"cabd", "adbc"}, {"dbca", "acbd", "bdac"}, {"badc", "cdba"}});
    qel::PlsOptions o;
    o.Seed = 5;
    // 20000 random re-pairings, so that each of the 24 permutations should come up often enough to
    // meet the 0.02 tolerance below.
    o.Permutations = 20000;
    qel::PlsObserver quiet;
    const qel::PlsResult r = qel::RunPlsSearch(session, "1", o, qel::SilentProgress(), quiet);
    ASSERT_EQ(r.Outcome, qel::PlsOutcome::Done) << r.Message;
    ASSERT_TRUE(r.Repairing.Ran);
    EXPECT_EQ(r.Repairing.Permutations, 20000);
    // The real pairing gives the run's own P1 and P2.
    EXPECT_EQ(r.Repairing.P1, r.P1Values[0]);
    EXPECT_EQ(r.Repairing.P2, r.P2Values[0]);

    // Every permutation, scored from scratch on lists paired that way.
    const qel::PairTable table = qel::BuildPairTable(session.Search, true);
    // listOf[i - 1] names the MasterWord whose SlaveWords go to MasterWord i. next_permutation
    // walks all 24 orders, starting from the sorted identity.
    std::vector<std::int32_t> listOf{0, 1, 2, 3};
    std::int64_t below1 = 0;
    std::int64_t below2 = 0;
    do {
        // Each pairing works on a copy, so the session's own lists stay as they are for the next
        // permutation.
        qel::SearchState paired = session.Search;
        for (std::int32_t i = 1; i <= 4; ++i) {
            const auto& other = session.Search.SearchLists[static_cast<std::size_t>(
                listOf[static_cast<std::size_t>(i - 1)] + 1)];
            auto& list = paired.SearchLists[static_cast<std::size_t>(i)];
            // Keeps only the MasterWord's own entry, then appends the other list's SlaveWords and
            // sets the count to match.
            list.resize(1);
            list.insert(list.end(), other.begin() + 1, other.end());
            paired.SlaveWordCounts[static_cast<std::size_t>(i)] =
                static_cast<std::int32_t>(other.size()) - 1;
        }
        for (std::int32_t m = 1; m <= 4; ++m) {
            // Scoring and then ranking every MasterWord from scratch gives the slow P1 and P2 that
            // the pair table must reproduce.
            qel::ScoreSlaveWords(paired, m, true);
            qel::RankSlaveWords(paired, m);
        }
        const long double p1 = qel::ComputeP1(paired);
        const long double p2 = qel::ComputeP2(paired);
        // The fast value from the pair table must equal the slow one exactly for every
        // permutation, not just approximately.
        const qel::PairingValues fast = qel::PairingProbabilities(table, listOf);
        EXPECT_EQ(fast.P1, p1);
        EXPECT_EQ(fast.P2, p2);
        // Each comparison adds 1 when this pairing scores no higher than the real pairing's value.
        below1 += p1 <= r.P1Values[0];
        below2 += p2 <= r.P2Values[0];
    } while (std::next_permutation(listOf.begin(), listOf.end()));
    // The random re-pairings hit each of the 24 permutations about equally often.
    EXPECT_NEAR(static_cast<double>(r.Repairing.P1Count) / 20000, below1 / 24.0, 0.02);
    EXPECT_NEAR(static_cast<double>(r.Repairing.P2Count) / 20000, below2 / 24.0, 0.02);
}

}  // namespace
