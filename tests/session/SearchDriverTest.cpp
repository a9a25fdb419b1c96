/*
 * Runs whole searches over Genesis through RunSearch and checks what each outcome leaves in the
 * session. GenesisSession supplies the text and matrix settings, and Add puts terms into the lists
 * with skip ranges of their own. RunSearch runs an ELS phase for each MasterWord and then the
 * matrix phase. It skips the ELS phase when ElsResultsCurrent says the lists' results still hold.
 * Observers and a progress object passed to RunSearch stop the run or throw at a chosen
 * MasterWord. The tests can then check which lists, slots and matrices survive a stop, a memory
 * failure, a matrix limit, a count-only run or a new search.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "corpus/Alphabet.h"
#include "search/SearchListOps.h"
#include "search/Term.h"
#include "session/Session.h"

namespace {

// Genesis is big enough for matrices and small enough to search in a moment.
struct GenesisSession : qel::Session {
    GenesisSession() {
        // The test corpus file is loaded with the two arguments that select the Genesis part this
        // fixture is named for.
        Text = qeltest::LoadTsvText(qeltest::CorpusDir() + "/tanach-wlc.tsv", 1, 1);
        // With auto l² every combination of "or" words in a window is a matrix: far too many.
        MatrixParams.L2Auto = false;
    }
};

// Adds a term typed in scheme CO, as MasterWord (m = 0) or as SlaveWord of m, with a skip
// range of its own.
void Add(qel::Session& s, const std::string& latin, int m, std::int32_t from, std::int32_t to,
         bool isAnd = true) {
    const qel::MadeTerm term = qel::MakeTerm(latin, qel::SchemeCO, false, s.Text);
    ASSERT_TRUE(term) << term.Error;
    // For a MasterWord, row is its number. For a SlaveWord, row is its place in MasterWord m's
    // list. Zero means the add failed.
    const int row = m == 0 ? qel::AddMasterWord(s.Search, term.Value)
                           : qel::AddSlaveWord(s.Search, m, term.Value, isAnd);
    ASSERT_GT(row, 0) << latin;
    // A MasterWord's own entry sits at [row][0]. A SlaveWord's entry sits at [m][row].
    qel::T_SL_PLS& e = s.Search.SearchLists[static_cast<std::size_t>(m == 0 ? row : m)]
                                           [static_cast<std::size_t>(m == 0 ? 0 : row)];
    // The given bounds replace the default range, so DefaultRange is cleared to match.
    e.FromSkip = from;
    e.ToSkip = to;
    e.DefaultRange = false;
    e.AndOr = isAnd;
}

// Stops the ELS phase when MasterWord `stopAt` starts, or throws bad_alloc there.
struct Interrupter : qel::SearchDriverObserver {
    qel::Session* session = nullptr;
    std::int32_t stopAt = 0;
    bool throwInstead = false;
    bool matrixPhaseSeen = false;
    std::vector<std::int32_t> started;
    // Records every MasterWord whose ELS search starts, and acts only when the one named by stopAt
    // starts.
    void ElsSearchStarting(std::int32_t m) override {
        started.push_back(m);
        if (m != stopAt) return;
        if (throwInstead) throw std::bad_alloc();
        session->Stop.ElsSearchAborted = true;
    }
    void MatrixSearchStarting() override { matrixPhaseSeen = true; }
};

// Runs the ELS scan itself, which clears the stop request on entry: the request must come
// while it runs. This progress raises it at the scan's first step.
struct StopDuringScan : qel::Progress {
    qel::StopFlags* stop = nullptr;
    bool armed = false;
    // Raises the stop on every step once the observer has armed it, so the scan of the armed
    // MasterWord sees the request after its own clearing.
    void ProgressStep(std::int64_t) override {
        if (armed) stop->ElsSearchAborted = true;
    }
};

// Sums MatchLastIndex from entry 1 up, skipping entry 0. An empty vector gives 0, as after
// NewSearch.
std::int32_t MatrixCount(const qel::Session& s) {
    std::int32_t n = 0;
    for (std::size_t m = 1; m < s.Matrix.MatchLastIndex.size(); ++m)
        n += s.Matrix.MatchLastIndex[m];
    return n;
}

TEST(SearchDriver, SecondSearchKeepsTheElsAndRepeatsTheMatrices) {
    GenesisSession s;
    Add(s, "mch", 0, -40, 40);
    Add(s, "lvy", 1, -40, 40, false);
    Add(s, "ahrn", 1, -40, 40, false);

    // The first run has no current ELS results, so it runs both phases and fills MasterWord 1's
    // plain slot.
    const qel::SearchReport first = qel::RunSearch(s, qel::SilentProgress(), 1);
    ASSERT_EQ(first.Outcome, qel::SearchOutcome::Done);
    EXPECT_TRUE(first.ElsPhaseRan);
    EXPECT_TRUE(s.Search.ElsResultsCurrent);
    const std::int32_t matrices = MatrixCount(s);
    EXPECT_GT(matrices, 0);
    // With a single MasterWord, the report's ELS count is that MasterWord's plain-slot count.
    EXPECT_EQ(first.ElsFound, s.Search.SearchLists[1][0].Slots[qel::kPlainSlot].Count);

    const qel::SearchReport second = qel::RunSearch(s, qel::SilentProgress(), 2);
    EXPECT_EQ(second.Outcome, qel::SearchOutcome::Done);
    // The lists are unchanged and ElsResultsCurrent is still set, so the second run goes straight
    // to the matrices and finds the same number.
    EXPECT_FALSE(second.ElsPhaseRan);
    EXPECT_EQ(MatrixCount(s), matrices);

    // An edit that changes what the MasterWord finds makes the next search repeat its ELS.
    s.Search.ElsResultsCurrent = false;
    // Clearing the flag by hand stands for such an edit. The ELS phase runs again, and the matrix
    // count comes out the same.
    EXPECT_TRUE(qel::RunSearch(s, qel::SilentProgress()).ElsPhaseRan);
    EXPECT_EQ(MatrixCount(s), matrices);
}

// Split, skip, centre and the words' starts and skips of every matrix, in number order.
std::vector<std::vector<std::int32_t>> Records(const qel::Session& s) {
    std::vector<std::vector<std::int32_t>> out;
    // Matrices are numbered from 1 to MatrixCount, and words within a matrix from 1, so entry 0 of
    // Words is skipped.
    for (std::int32_t e = 1; e <= s.Matrix.MatrixCount(); ++e) {
        const qel::T_MS_MATCHES mx = s.Matrix.Matrix(e);
        std::vector<std::int32_t> r = {mx.SplitIndex, mx.MatrixSkip, mx.CentrePos};
        for (std::size_t w = 1; w < mx.Words.size(); ++w)
            r.insert(r.end(), {mx.Words[w].Start, mx.Words[w].Skip});
        out.push_back(r);
    }
    return out;
}

TEST(SearchDriver, MatrixLimitStopsTheSearchAndKeepsItsMatricesAndElsLists) {
    GenesisSession s;
    Add(s, "mch", 0, -40, 40);
    Add(s, "lvy", 1, -40, 40, false);
    Add(s, "ahrn", 1, -40, 40, false);
    // A MatrixLimit of 0 sets no limit, so this run records every matrix and finishes Done.
    s.MatrixParams.MatrixLimit = 0;
    const qel::SearchReport whole = qel::RunSearch(s, qel::SilentProgress(), 1);
    ASSERT_EQ(whole.Outcome, qel::SearchOutcome::Done);
    const auto all = Records(s);
    ASSERT_GT(all.size(), 10u);
    EXPECT_EQ(whole.Matrices, static_cast<std::int64_t>(all.size()));

    // Half of the full count, taken as the limit. With more than 10 matrices recorded, this is at
    // least 5.
    const auto limit = static_cast<std::int32_t>(all.size() / 2);
    s.MatrixParams.MatrixLimit = limit;
    s.Search.ElsResultsCurrent = false;
    // ElsResultsCurrent is cleared so that the limited run repeats the whole ELS phase before
    // hitting the limit.
    const qel::SearchReport stopped = qel::RunSearch(s, qel::SilentProgress(), 1);
    EXPECT_EQ(stopped.Outcome, qel::SearchOutcome::MatrixLimitReached);
    EXPECT_EQ(stopped.Message, qel::MatrixLimitMessage(limit));
    EXPECT_EQ(stopped.Matrices, limit);
    // The stopped run keeps exactly the first limit matrices, in the same order as the full run.
    EXPECT_EQ(Records(s), decltype(all)(all.begin(), all.begin() + limit));
    EXPECT_TRUE(s.Matrix.MatricesAvailable);
    // The ELS phase was whole: a narrower matrix search goes straight to the matrices.
    EXPECT_TRUE(s.Search.ElsResultsCurrent);
    // A limit equal to the full count is reached but not exceeded, so the run ends Done and reuses
    // the ELS results.
    s.MatrixParams.MatrixLimit = static_cast<std::int32_t>(all.size());
    const qel::SearchReport again = qel::RunSearch(s, qel::SilentProgress(), 1);
    EXPECT_EQ(again.Outcome, qel::SearchOutcome::Done);
    EXPECT_FALSE(again.ElsPhaseRan);
    EXPECT_EQ(Records(s), all);
}

TEST(SearchDriver, CountOnlyCountsTheMatricesOfASearch) {
    GenesisSession s;
    Add(s, "mch", 0, -40, 40);
    Add(s, "lvy", 1, -40, 40, false);
    // This time the second SlaveWord is added as "and", so the matrices counted differ from those
    // of the tests above.
    Add(s, "ahrn", 1, -40, 40);
    s.MatrixParams.MatrixLimit = 0;
    ASSERT_EQ(qel::RunSearch(s, qel::SilentProgress(), 1).Outcome, qel::SearchOutcome::Done);
    const std::int32_t recorded = MatrixCount(s);
    ASSERT_GT(recorded, 0);
    // CountOnly runs the matrix phase again, but only counts. The report's number matches the
    // recorded run, while no matrix is stored and no matrix memory stays reserved.
    s.Matrix.CountOnly = true;
    const qel::SearchReport counted = qel::RunSearch(s, qel::SilentProgress(), 1);
    EXPECT_EQ(counted.Outcome, qel::SearchOutcome::Done);
    EXPECT_EQ(counted.Matrices, recorded);
    EXPECT_EQ(MatrixCount(s), 0);
    EXPECT_EQ(s.Matrix.Matches.BytesReserved(), 0u);
}

TEST(SearchDriver, StopInTheElsPhaseKeepsEarlierListsAndRunsNoMatrixSearch) {
    GenesisSession s;
    Add(s, "mch", 0, -40, 40);
    // Two MasterWords, each with one SlaveWord, so the stop can fall on the second while the
    // first's lists are complete.
    Add(s, "lvy", 1, -40, 40);
    Add(s, "ahrn", 0, -40, 40);
    Add(s, "lvy", 2, -40, 40);
    // A first full run leaves matrices behind, so the test can show that the stopped run drops
    // them.
    ASSERT_EQ(qel::RunSearch(s, qel::SilentProgress()).Outcome, qel::SearchOutcome::Done);
    ASSERT_GT(MatrixCount(s), 0);

    s.Search.ElsResultsCurrent = false;
    StopDuringScan progress;
    progress.stop = &s.Stop;
    struct Arm : qel::SearchDriverObserver {
        StopDuringScan* p;
        std::vector<std::int32_t> finished;
        bool matrixPhaseSeen = false;
        // The progress object is armed only when MasterWord 2 starts, so MasterWord 1's scan runs
        // to its end.
        void ElsSearchStarting(std::int32_t m) override { p->armed = m == 2; }
        void ElsSearchFinished(std::int32_t m, bool aborted) override {
            // A negative number marks a MasterWord whose ELS search finished aborted.
            finished.push_back(aborted ? -m : m);
        }
        void MatrixSearchStarting() override { matrixPhaseSeen = true; }
    } arm;
    arm.p = &progress;
    qel::MatrixObserver trees;
    // This overload takes the matrix observer and the driver observer as well as the progress
    // object.
    const qel::SearchReport report = qel::RunSearch(s, progress, trees, arm, 1);

    EXPECT_EQ(report.Outcome, qel::SearchOutcome::ElsAborted);
    // MasterWord 1 finished normally and MasterWord 2 was aborted. No later MasterWord exists, and
    // the matrix phase never starts.
    EXPECT_EQ(arm.finished, (std::vector<std::int32_t>{1, -2}));
    EXPECT_FALSE(arm.matrixPhaseSeen);
    EXPECT_FALSE(s.Search.ElsResultsCurrent);
    const auto& firstSlot = s.Search.SearchLists[1][0].Slots[qel::kPlainSlot];
    const auto& secondSlot = s.Search.SearchLists[2][0].Slots[qel::kPlainSlot];
    EXPECT_GT(firstSlot.Count, 0);
    EXPECT_TRUE(firstSlot.Sorted);
    // The stopped term stays "not searched": no list, not sorted, no Found.
    EXPECT_EQ(secondSlot.Count, 0);
    EXPECT_FALSE(secondSlot.Sorted);
    EXPECT_EQ(s.Search.SearchLists[2][0].Found, 0);
    // The last run's matrices no longer belong to the lists.
    EXPECT_EQ(MatrixCount(s), 0);
    EXPECT_FALSE(s.Matrix.MatricesAvailable);
}

TEST(SearchDriver, RunningOutOfMemoryDropsTheRunAndKeepsTheLists) {
    GenesisSession s;
    // Here the "lvy" SlaveWord belongs to MasterWord 1, while "ahrn" is a second MasterWord with
    // no SlaveWords.
    Add(s, "mch", 0, -40, 40);
    Add(s, "lvy", 1, -40, 40);
    Add(s, "ahrn", 0, -40, 40);
    Interrupter driver;
    driver.session = &s;
    driver.stopAt = 2;
    driver.throwInstead = true;
    qel::MatrixObserver trees;
    // The observer throws bad_alloc when MasterWord 2 starts. RunSearch reports that as
    // OutOfMemory instead of letting it escape.
    const qel::SearchReport report = qel::RunSearch(s, qel::SilentProgress(), trees, driver, 1);

    EXPECT_EQ(report.Outcome, qel::SearchOutcome::OutOfMemory);
    EXPECT_EQ(report.FailedMasterWord, 2);
    EXPECT_NE(report.Message.find("narrow the skip range"), std::string::npos) << report.Message;
    EXPECT_FALSE(driver.matrixPhaseSeen);
    // The lists and their counters survive, but the run's results do not: MasterWord 1's plain
    // slot is empty again, and ELS results are marked stale.
    ASSERT_EQ(s.Search.MasterWordCount, 2);
    EXPECT_EQ(s.Search.SlaveWordCounts[1], 1);
    EXPECT_EQ(s.Search.SearchLists[1][0].Slots[qel::kPlainSlot].Count, 0);
    EXPECT_FALSE(s.Search.ElsResultsCurrent);
    // The program goes on: the same lists search normally afterwards.
    EXPECT_EQ(qel::RunSearch(s, qel::SilentProgress()).Outcome, qel::SearchOutcome::Done);
}

TEST(SearchDriver, NewSearchClearsListsAndMatrices) {
    GenesisSession s;
    Add(s, "mch", 0, -40, 40);
    Add(s, "lvy", 1, -40, 40);
    ASSERT_EQ(qel::RunSearch(s, qel::SilentProgress()).Outcome, qel::SearchOutcome::Done);
    ASSERT_TRUE(s.Matrix.MatricesAvailable);
    ASSERT_GT(s.Matrix.MatrixCount(), 0);

    // NewSearch empties the lists and releases the matrix store, and it clears every matrix flag
    // along with them.
    qel::NewSearch(s);
    EXPECT_EQ(s.Search.MasterWordCount, 0);
    EXPECT_FALSE(s.Search.ElsResultsCurrent);
    EXPECT_EQ(s.Matrix.Matches.BytesReserved(), 0u);  // the memory is given back
    EXPECT_TRUE(s.Matrix.MatchLastIndex.empty());
    EXPECT_FALSE(s.Matrix.MatricesAvailable);
    EXPECT_FALSE(s.Matrix.MatrixSearchRequested);
    EXPECT_FALSE(s.Matrix.MatrixDisplayed);
}

TEST(SearchDriver, OtherModesAndEmptyListsRunNothing) {
    GenesisSession s;
    // With no MasterWord in the lists, RunSearch has nothing to search.
    EXPECT_EQ(qel::RunSearch(s, qel::SilentProgress()).Outcome,
              qel::SearchOutcome::NothingToSearch);
    Add(s, "mch", 0, -40, 40);
    // Mode 1 on a MasterWord makes RunSearch answer PlsMode and search nothing, so its plain slot
    // stays empty.
    s.Search.SearchLists[1][0].Mode = 1;
    EXPECT_EQ(qel::RunSearch(s, qel::SilentProgress()).Outcome,
              qel::SearchOutcome::PlsMode);
    EXPECT_EQ(s.Search.SearchLists[1][0].Slots[qel::kPlainSlot].Count, 0);
}

TEST(SearchDriver, MasterWordWithoutSlaveWordsIsTrimmedAndSearched) {
    GenesisSession s;
    Add(s, "mch", 0, -40, 40);
    // Extra default entries beyond the MasterWord, while SlaveWordCounts for this MasterWord still
    // says none.
    s.Search.SearchLists[1].resize(3);  // leftovers of removed SlaveWords
    ASSERT_EQ(qel::RunSearch(s, qel::SilentProgress()).Outcome, qel::SearchOutcome::Done);
    // The run trims the list back to the MasterWord's own entry and still searches it.
    EXPECT_EQ(s.Search.SearchLists[1].size(), 1u);
    EXPECT_GT(s.Search.SearchLists[1][0].Slots[qel::kPlainSlot].Count, 0);
}

}  // namespace
