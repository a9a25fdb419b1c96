/*
 * Exercises the simulation module on two levels. Small pure pieces come first: p-value text,
 * monkey-text counts and their half-to-even rounding, parsing of the monkey-text count, the
 * ordered multi-threaded trial runner and the in-range shuffle. On a fixture built from a Genesis
 * extract, the tests cover plan preparation, identical runs on any thread count, the success rule
 * and snapshots, an unchanged session text, a worker's trial matching the literal search steps,
 * and the report lines and file. SetUp must run the whole search before it can pick a matrix, and
 * Plan wraps the session and that matrix's display into the source of every plan. Recorder is the
 * observer that collects what each run delivers, so runs can be compared.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "corpus/Alphabet.h"
#include "corpus/RangeSelection.h"
#include "matrix/MatrixDisplay.h"
#include "search/ElsEngine.h"
#include "search/SearchListOps.h"
#include "search/Term.h"
#include "session/Session.h"
#include "simulation/Simulation.h"
#include "simulation/TrialRunner.h"

namespace {

// A few thousand letters of Genesis that do not start at the book's first letter, two
// MasterWords with SlaveWords, and the closest matrix of the first one on display.
struct SimulationFixture : ::testing::Test {
    // Holds the book, the text range, the search lists, the matrix parameters and, after
    // RunSearch, the matrix results. Add writes into it and Plan reads from it.
    qel::Session s;
    // Built last in SetUp from the chosen matrix and handed to every plan, so tests read expected
    // skips, distances and split index from display.Matrix.
    qel::MatrixDisplay display;

    void SetUp() override {
        // The assertion below requires more than 9000 letters, so the 201..8200 span given to
        // MakeText fits inside the book.
        auto book = std::make_shared<qel::Book>(
            qeltest::LoadTsvBook(qeltest::CorpusDir() + "/tanach-wlc.tsv", 1, 1));
        ASSERT_GT(book->Length, 9000);
        s.Book = book;
        s.Text = qel::MakeText(*book, 201, 8200, "PART");
        // Automatic L2 is switched off so the matrix search always uses the fixed value 60.
        s.MatrixParams.L2Auto = false;
        s.MatrixParams.L2 = 60;
        // The first master call creates MasterWord 1 (mch) and the two calls after it hang lvy and
        // ahrn on it; ahrn then becomes MasterWord 2 with mch as its SlaveWord. A SlaveWord call
        // needs its master row to exist already, so this order matters.
        Add("mch", 0, -40, 40);
        Add("lvy", 1, -300, 300);
        Add("ahrn", 1, -300, 300);
        Add("ahrn", 0, -40, 40);
        Add("mch", 2, -300, 300);
        // Fills s.Matrix with the matches of every MasterWord; any outcome other than Done stops
        // SetUp.
        const qel::SearchReport report = qel::RunSearch(s, qel::SilentProgress(), 1);
        ASSERT_EQ(report.Outcome, qel::SearchOutcome::Done);
        // Matrices of MasterWord 1 are indexed 1..MatchLastIndex[1], so this guarantees at least
        // one.
        ASSERT_GT(s.Matrix.MatchLastIndex[1], 0);
        // A close matrix of MasterWord 1 with both SlaveWords (among the closest 2%), so that
        // some fast trials match it and some do not.
        std::vector<std::pair<long double, std::int32_t>> byDistance;
        // Only matrices with three words are kept, meaning MasterWord 1 together with both of its
        // SlaveWords.
        for (std::int32_t e = 1; e <= s.Matrix.MatchLastIndex[1]; ++e) {
            const qel::T_MS_MATCHES m = s.Matrix.Matrix(e);
            if (m.WordCount == 3) byDistance.emplace_back(m.Distance, e);
        }
        ASSERT_FALSE(byDistance.empty());
        std::sort(byDistance.begin(), byDistance.end());
        // Sorting the (distance, index) pairs orders them by distance, with ties broken by index.
        // The entry at size/50 sits at the 2% mark: with 150 candidates it is index 3, the fourth
        // closest.
        const std::int32_t best = byDistance[byDistance.size() / 50].second;
        const qel::T_MS_MATCHES matrix = s.Matrix.Matrix(best);
        display = qel::BuildMatrixDisplay(matrix, qel::DisplaySkip(matrix, s.Text), s.MatrixParams,
                                          *s.Book, s.Text);
    }

    // Builds a term from the Latin spelling under SchemeCO. m == 0 adds it as a MasterWord;
    // otherwise it is added as a SlaveWord of MasterWord m, joined with AND unless isAnd is false.
    void Add(const std::string& latin, int m, std::int32_t from, std::int32_t to,
             bool isAnd = true) {
        const qel::MadeTerm term = qel::MakeTerm(latin, qel::SchemeCO, false, s.Text);
        ASSERT_TRUE(term) << term.Error;
        const int row = m == 0 ? qel::AddMasterWord(s.Search, term.Value)
                               : qel::AddSlaveWord(s.Search, m, term.Value, isAnd);
        ASSERT_GT(row, 0) << latin;
        // A MasterWord's own entry is SearchLists[row][0], while a SlaveWord sits at
        // SearchLists[m][row]. That entry then gets the explicit skip range, is marked as not
        // using the default range, and has its AND/OR flag set.
        qel::T_SL_PLS& e = s.Search.SearchLists[static_cast<std::size_t>(m == 0 ? row : m)]
                                               [static_cast<std::size_t>(m == 0 ? 0 : row)];
        e.FromSkip = from;
        e.ToSkip = to;
        e.DefaultRange = false;
        e.AndOr = isAnd;
    }

    // count is the user's text for the number of monkey texts. PrepareSimulation checks it, and a
    // bad count gives a plan whose Refused() is true, with Error set.
    qel::SimulationPlan Plan(const qel::SimulationOptions& o, const std::string& count) {
        const qel::SimulationSource source{s.Book, s.Text, s.Search, s.MatrixParams, display, 1};
        return qel::PrepareSimulation(source, o, count);
    }
};

// Collects what a run hands back, and can stop it after a number of trials.
struct Recorder : qel::SimulationObserver {
    // Optional. When set, TrialDone raises it as soon as progress reports stopAfter trials; the
    // default of -1 never matches a trial count.
    std::atomic<bool>* stop = nullptr;
    std::int64_t stopAfter = -1;
    std::vector<std::int64_t> delivered;
    std::vector<std::int64_t> snapshots;
    // Each snapshot's CellLetters are flattened column by column into one vector, so the snapshots
    // of two runs can be compared with a single equality.
    std::vector<std::vector<std::uint8_t>> snapshotLetters;
    std::vector<std::string> pvalues;
    // Records the trial number and the p-value text in the order the run delivers them.
    void TrialDone(std::int64_t trial, const qel::TrialOutcome&,
                   const qel::SimulationProgress& p) override {
        delivered.push_back(trial);
        pvalues.push_back(p.PValue);
        if (stop && p.Trials == stopAfter) *stop = true;
    }
    void Snapshot(const qel::SimulationSnapshot& snap) override {
        snapshots.push_back(snap.Trial);
        std::vector<std::uint8_t> letters;
        for (const auto& column : snap.Display.CellLetters)
            letters.insert(letters.end(), column.begin(), column.end());
        snapshotLetters.push_back(letters);
    }
};

// No successes gives "< 1/texts"; otherwise the text is "= successes/texts".
TEST(SimulationTexts, PValueMonkeyTextsAndCounts) {
    struct PValueCase {
        std::int64_t successes, texts;
        const char* text;
    };
    for (const PValueCase& c :
         std::vector<PValueCase>{{0, 1000, "< 1/1000"}, {3, 1000, "= 3/1000"}, {2, 37, "= 2/37"}}) {
        EXPECT_EQ(qel::PValueText(c.successes, c.texts), c.text);
    }

    // The fast method: Eexp 2.4 and 1000 monkey texts run 2400 trials, and after 1200 of them
    // the denominator is 500. Halves go to the even neighbour.
    qel::SimulationPlan fast;
    fast.Eexp = 2.4L;
    // With Eexp 2.4 the fast method turns 1200 trials into 1200 / 2.4 = 500 monkey texts, and 2400
    // trials into 1000.
    EXPECT_EQ(qel::RoundHalfEven(1000 * fast.Eexp), 2400);
    EXPECT_EQ(qel::MonkeyTextsOf(fast, 1200), 500);
    EXPECT_EQ(qel::MonkeyTextsOf(fast, 2400), 1000);
    fast.Eexp = 4;
    // 10 / 4 = 2.5 rounds to 2 and 14 / 4 = 3.5 rounds to 4: both halves go to the even neighbour.
    EXPECT_EQ(qel::MonkeyTextsOf(fast, 10), 2);  // 2.5
    EXPECT_EQ(qel::MonkeyTextsOf(fast, 14), 4);  // 3.5
    qel::SimulationPlan real;
    real.Options.Method = qel::SimulationMethod::Real;
    real.Eexp = 2.4L;
    // Under the real method each trial is one monkey text, so Eexp plays no part.
    EXPECT_EQ(qel::MonkeyTextsOf(real, 37), 37);

    struct CountCase {
        const char* text;
        std::int64_t value;  // 0: refused
    };
    // Only plain positive decimal digits are accepted. Zero, an empty string, signs, a leading
    // space, a trailing letter, an exponent and the 14-digit value are all refused, and on refusal
    // the error message contains the input.
    for (const CountCase& c : std::vector<CountCase>{{"1000", 1000},
                                                     {"1", 1},
                                                     {"0", 0},
                                                     {"", 0},
                                                     {"-5", 0},
                                                     {"+5", 0},
                                                     {" 5", 0},
                                                     {"12a", 0},
                                                     {"1e3", 0},
                                                     {"99999999999999", 0}}) {
        std::int64_t value = 0;
        std::string error;
        EXPECT_EQ(qel::ParseMonkeyTextCount(c.text, value, error), c.value > 0) << c.text;
        if (c.value > 0)
            EXPECT_EQ(value, c.value);
        else
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }
}

TEST(TrialRunner, DeliversInOrderAndStopsAtAGaplessPrefix) {
    // The same checks run with one worker and with three, so delivery order cannot depend on the
    // thread count.
    for (int threads : {1, 3}) {
        std::atomic<bool> stop{false};
        std::vector<std::int64_t> seen;
        std::vector<std::uint64_t> draws;
        const std::function<std::unique_ptr<int>()> make = [] { return std::make_unique<int>(0); };
        // Each trial draws from TrialStream(7, i), so the expected value can be recomputed from
        // the trial index alone.
        const std::function<std::uint64_t(int&, std::int64_t)> run = [](int&, std::int64_t i) {
            // Later trials finish first, so the order must come from the runner.
            std::this_thread::sleep_for(std::chrono::microseconds(200 * (i % 4)));
            return qel::TrialStream(7, i)();
        };
        const std::function<void(std::int64_t, std::uint64_t &&)> deliver = [&](std::int64_t i,
                                                                                std::uint64_t&& v) {
            seen.push_back(i);
            draws.push_back(v);
            // Stop is raised while trial 24 is being delivered. The runner must then deliver at
            // least 0..24 and fewer than all 100, with no gaps, as checked below.
            if (i == 24) stop = true;
        };
        // The arguments are 100 trials, the worker count, a per-worker state factory, the trial
        // function, the in-order delivery, a no-op callback and the stop flag.
        const qel::TrialRunReport r = qel::RunTrials<int, std::uint64_t>(
            100, threads, make, run, deliver, [] {}, stop);
        EXPECT_TRUE(r.Stopped);
        EXPECT_GE(r.Delivered, 25);
        EXPECT_LT(r.Delivered, 100);
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(r.Delivered));
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i], static_cast<std::int64_t>(i));
            EXPECT_EQ(draws[i], qel::TrialStream(7, static_cast<std::int64_t>(i))());
        }
    }
    // Different trials and seeds give different streams.
    EXPECT_NE(qel::TrialSeed(1, 0), qel::TrialSeed(1, 1));
    EXPECT_NE(qel::TrialSeed(1, 0), qel::TrialSeed(2, 0));
}

// Trial 5 throws on a worker thread; RunTrials must rethrow that exception in the calling thread.
TEST(TrialRunner, AWorkersFailureReachesTheCaller) {
    std::atomic<bool> stop{false};
    const std::function<std::unique_ptr<int>()> make = [] { return std::make_unique<int>(0); };
    const std::function<int(int&, std::int64_t)> run = [](int&, std::int64_t i) -> int {
        if (i == 5) throw std::runtime_error("trial 5");
        return 0;
    };
    const std::function<void(std::int64_t, int&&)> deliver = [](std::int64_t, int&&) {};
    EXPECT_THROW((qel::RunTrials<int, int>(
                     50, 2, make, run, deliver, [] {}, stop)),
                 std::runtime_error);
}

TEST(Shuffle, KeepsTheLettersAndTouchesOnlyTheRange) {
    qel::Text t;
    t.RangeFirst = 11;
    t.RangeLast = 30;
    t.TextLength = 20;
    // Letters are indexed 1..20 and slot 0 is unused; the assertion further down checks that slot
    // 0 stays 0.
    t.Letters.assign(21, 0);
    for (int i = 1; i <= 20; ++i)
        t.Letters[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    qel::Text u = t;
    // Two streams built from the same seed and trial must give the same permutation.
    std::mt19937_64 a = qel::TrialStream(3, 0);
    std::mt19937_64 b = qel::TrialStream(3, 0);
    qel::ShuffleRange(t, a);
    qel::ShuffleRange(u, b);
    EXPECT_EQ(t.Letters, u.Letters);  // the stream alone decides
    EXPECT_EQ(t.Letters[0], 0);
    std::vector<std::uint8_t> sorted(t.Letters.begin() + 1, t.Letters.end());
    std::sort(sorted.begin(), sorted.end());
    // After sorting, the letters are exactly 1..20 again, so the shuffle is a permutation of the
    // range.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i + 1);
    qel::Text original = u;
    for (int i = 1; i <= 20; ++i)
        original.Letters[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    // For this stream the result differs from the identity order, so the letters did move.
    EXPECT_NE(t.Letters, original.Letters);
}

TEST_F(SimulationFixture, PreparationRebuildsTheListFromTheMatrix) {
    qel::SimulationOptions o;
    o.Method = qel::SimulationMethod::Fast;
    // The fast method must ignore this false value, as the rebuilt skip range checked below shows.
    o.LimitMasterSkip = false;  // forced on by the fast method
    const qel::SimulationPlan plan = Plan(o, "10");
    ASSERT_FALSE(plan.Refused()) << plan.Error;
    const qel::T_MS_MATCHES& m = display.Matrix;
    const qel::T_SL_PLS& mw = plan.Search.SearchLists[1][0];
    // MasterWord 1's list is rebuilt from the displayed matrix: the skip range is ±|skip| and
    // there is a single plain start, the matrix's own start.
    EXPECT_EQ(mw.ToSkip, std::abs(m.Words[1].Skip));
    EXPECT_EQ(mw.FromSkip, -std::abs(m.Words[1].Skip));
    EXPECT_EQ(mw.Slots[qel::kPlainSlot].Count, 1);
    EXPECT_EQ(mw.Slots[qel::kPlainSlot].Starts[1], m.Words[1].Start);
    EXPECT_EQ(plan.Search.SearchLists[1][1].TermLetters, m.Words[2].TermLetters);
    // Rows and columns of the matrix parameters both become the square's side, which is the larger
    // of the matrix's columns and rows; A0 cannot exceed columns × rows.
    EXPECT_EQ(plan.Parameters.Columns, plan.Square);
    EXPECT_EQ(plan.Parameters.Rows, plan.Square);
    EXPECT_EQ(plan.Square, std::max(plan.Columns, plan.Rows));
    EXPECT_LE(plan.A0, static_cast<long double>(plan.Columns) * plan.Rows);
    EXPECT_GT(plan.Eexp, 0);
    // With a count of 10 the plan runs RoundHalfEven(10 × Eexp) trials.
    EXPECT_EQ(plan.Trials, qel::RoundHalfEven(10 * plan.Eexp));
    // The session's own list is untouched.
    EXPECT_NE(s.Search.SearchLists[1][0].Slots[qel::kPlainSlot].Count, 1);

    // Refusals, before anything runs.
    EXPECT_TRUE(Plan(o, "ten").Refused());
    EXPECT_TRUE(Plan(o, "0").Refused());
}

TEST_F(SimulationFixture, SameSeedSameRunOnAnyNumberOfThreads) {
    for (const qel::SimulationMethod method :
         {qel::SimulationMethod::Fast, qel::SimulationMethod::Real}) {
        qel::SimulationOptions o;
        o.Method = method;
        o.Seed = 12345;
        o.TestArea = false;  // more successes, more snapshots to compare
        std::vector<qel::TrialRecord> first;
        Recorder firstRecorder;
        std::string firstP;
        for (int threads : {1, 2, 4}) {
            o.Threads = threads;
            const qel::SimulationPlan plan =
                Plan(o, method == qel::SimulationMethod::Fast ? "1" : "12");
            ASSERT_FALSE(plan.Refused()) << plan.Error;
            Recorder rec;
            std::atomic<bool> stop{false};
            const qel::SimulationResult r = qel::RunSimulation(plan, rec, stop);
            ASSERT_EQ(r.Trials, plan.Trials);
            ASSERT_EQ(r.PerTrial.size(), static_cast<std::size_t>(plan.Trials));
            if (threads == 1) {
                first = r.PerTrial;
                firstRecorder = rec;
                firstP = r.PValue;
                // Without any success there would be no snapshots, and their comparison below
                // would prove nothing.
                EXPECT_GT(r.Successes, 0) << "the fixture should give some successes";
                continue;
            }
            EXPECT_EQ(r.PValue, firstP) << threads;
            EXPECT_EQ(rec.pvalues, firstRecorder.pvalues) << threads;
            EXPECT_EQ(rec.snapshots, firstRecorder.snapshots) << threads;
            EXPECT_EQ(rec.snapshotLetters, firstRecorder.snapshotLetters) << threads;
            for (std::size_t i = 0; i < first.size(); ++i) {
                EXPECT_EQ(r.PerTrial[i].Success, first[i].Success) << i;
                EXPECT_EQ(r.PerTrial[i].BestDistance, first[i].BestDistance) << i;
                EXPECT_EQ(r.PerTrial[i].BestArea, first[i].BestArea) << i;
            }
        }
        // Another seed gives another run.
        o.Seed = 54321;
        o.Threads = 2;
        const qel::SimulationPlan other =
            Plan(o, method == qel::SimulationMethod::Fast ? "1" : "12");
        Recorder rec;
        std::atomic<bool> stop{false};
        const qel::SimulationResult r = qel::RunSimulation(other, rec, stop);
        bool differs = false;
        for (std::size_t i = 0; i < first.size(); ++i)
            differs = differs || r.PerTrial[i].BestDistance != first[i].BestDistance;
        EXPECT_TRUE(differs);
    }
}

TEST_F(SimulationFixture, SuccessRuleAndSnapshots) {
    struct Case {
        bool testArea, testWrr, snapshots;
    };
    for (const Case& c : std::vector<Case>{
             {true, true, true}, {false, true, true}, {true, false, false}, {false, false, true}}) {
        qel::SimulationOptions o;
        o.Seed = 99;
        o.TestArea = c.testArea;
        o.TestWrr = c.testWrr;
        o.Snapshots = c.snapshots;
        o.Threads = 2;
        const qel::SimulationPlan plan = Plan(o, "1");
        ASSERT_FALSE(plan.Refused());
        Recorder rec;
        std::atomic<bool> stop{false};
        const qel::SimulationResult r = qel::RunSimulation(plan, rec, stop);
        std::int64_t expected = 0;
        std::vector<std::int64_t> withMatrix;
        for (std::size_t i = 0; i < r.PerTrial.size(); ++i) {
            const qel::TrialRecord& t = r.PerTrial[i];
            // A trial succeeds when its best area is at most A0 (if the area is tested) and its
            // best distance is at most D0 (if the distance is tested).
            const bool success =
                (!c.testArea || t.BestArea <= plan.A0) && (!c.testWrr || t.BestDistance <= plan.D0);
            EXPECT_EQ(t.Success, success) << i;
            // A snapshot is expected only for a successful trial that actually found a matrix,
            // meaning its best distance is below kInfiniteDistance.
            if (t.BestDistance < qel::kInfiniteDistance) {
                if (success) withMatrix.push_back(static_cast<std::int64_t>(i));
            }
            expected += success;
        }
        EXPECT_EQ(r.Successes, expected);
        if (!c.testArea && !c.testWrr) {
            // With both tests off, every trial counts as a success.
            EXPECT_EQ(r.Successes, r.Trials);
        }
        EXPECT_EQ(rec.snapshots, c.snapshots ? withMatrix : std::vector<std::int64_t>{});
        // A full run's p-value is computed over the plan's monkey-text count.
        EXPECT_EQ(r.PValue, qel::PValueText(r.Successes, plan.MonkeyTexts));
    }
}

TEST_F(SimulationFixture, TheSessionTextNeverChanges) {
    const std::vector<std::uint8_t> before = s.Text.Letters;
    const auto countsBefore = s.Text.LetterCounts;
    struct Case {
        qel::SimulationMethod method;
        const char* count;
        std::int64_t stopAfter;  // -1: run to the end
    };
    // The cases mix complete runs, runs stopped by the Recorder after 2 or 5 trials, and a refused
    // plan ("x") that is run anyway; none of them may touch the session's letters or letter
    // counts.
    for (const Case& c : std::vector<Case>{{qel::SimulationMethod::Fast, "1", -1},
                                           {qel::SimulationMethod::Real, "3", -1},
                                           {qel::SimulationMethod::Real, "50", 2},
                                           {qel::SimulationMethod::Fast, "3", 5},
                                           {qel::SimulationMethod::Real, "x", -1}}) {
        qel::SimulationOptions o;
        o.Method = c.method;
        o.Seed = 5;
        const qel::SimulationPlan plan = Plan(o, c.count);
        std::atomic<bool> stop{false};
        Recorder rec;
        rec.stop = &stop;
        rec.stopAfter = c.stopAfter;
        const qel::SimulationResult r = qel::RunSimulation(plan, rec, stop);
        EXPECT_EQ(s.Text.Letters, before) << c.count;
        EXPECT_EQ(s.Text.LetterCounts, countsBefore) << c.count;
        // A stopped run is flagged Aborted, and its monkey texts and p-value are computed from the
        // trials it actually completed.
        if (c.stopAfter > 0) {
            EXPECT_TRUE(r.Aborted);
            EXPECT_GE(r.Trials, c.stopAfter);
            EXPECT_LT(r.Trials, plan.Trials);
            EXPECT_EQ(r.MonkeyTexts, qel::MonkeyTextsOf(plan, r.Trials));
            EXPECT_EQ(r.PValue, qel::PValueText(r.Successes, r.MonkeyTexts));
        }
    }
}

TEST_F(SimulationFixture, RealTrialMatchesTheLiteralSteps) {
    qel::SimulationOptions o;
    o.Method = qel::SimulationMethod::Real;
    o.LimitMasterSkip = true;
    o.TestArea = false;
    o.Seed = 2024;
    const qel::SimulationPlan plan = Plan(o, "6");
    ASSERT_FALSE(plan.Refused()) << plan.Error;
    // The worker runs single trials by index and exposes the shuffled text and the matrices of its
    // last trial through WorkText and Matrices.
    qel::SimulationWorker worker(plan);
    std::int64_t found = 0;
    std::int64_t textCounts = 0;
    for (std::int64_t i = 0; i < plan.Trials; ++i) {
        const qel::TrialOutcome fast = worker.Run(i);
        // The literal steps: the session's lists with MasterWord 1's list rebuilt, the whole
        // text shuffled, every entry of every list searched, then the matrix search of 1.
        qel::SearchState search = s.Search;
        search.SearchLists[1] = plan.Search.SearchLists[1];
        // The text starts from the plan's Saved text and is shuffled with the same seed and trial
        // stream that the worker uses.
        qel::Text text = *plan.Saved;
        std::mt19937_64 stream = qel::TrialStream(o.Seed, i);
        qel::ShuffleRange(text, stream);
        qel::StopFlags stop;
        // MasterWords run from 1 to MasterWordCount, and for each one k = 0 is its own list while
        // 1..count are its SlaveWords.
        for (std::int32_t m = 1; m <= search.MasterWordCount; ++m) {
            for (std::int32_t k = 0; k <= search.SlaveWordCounts[static_cast<std::size_t>(m)];
                 ++k) {
                qel::LinearElsSearch(
                    search.SearchLists[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)],
                    text, qel::SilentProgress(), stop, 1);
            }
        }
        qel::MatrixParameters params = plan.Parameters;
        qel::MatrixState state;
        // The state is marked as requesting a matrix search before RunMatrixSearch runs on
        // MasterWord 1.
        state.MatrixSearchRequested = true;
        qel::MatrixEnvironment env{
            text, search, params, plan.Hooks, qel::SilentMatrixObserver(), qel::SilentProgress(),
            stop};
        qel::RunMatrixSearch(1, 1, env, state, 1);

        // Both paths shuffled identically, so their matrices must agree one by one, field by
        // field.
        EXPECT_EQ(worker.WorkText().Letters, text.Letters) << i;
        EXPECT_EQ(fast.BestDistance, state.BestDistance) << i;
        EXPECT_EQ(fast.BestArea, state.BestArea) << i;
        EXPECT_EQ(fast.Matrices, state.MatricesCounted) << i;
        ASSERT_EQ(worker.Matrices().MatrixCount(), state.MatrixCount()) << i;
        for (std::int32_t e = 1; e <= state.MatrixCount(); ++e) {
            const qel::T_MS_MATCHES a = worker.Matrices().Matrix(e);
            const qel::T_MS_MATCHES b = state.Matrix(e);
            ASSERT_EQ(a.WordCount, b.WordCount);
            EXPECT_EQ(a.Distance, b.Distance);
            EXPECT_EQ(a.CentrePos, b.CentrePos);
            for (std::int32_t u = 1; u <= a.WordCount; ++u) {
                EXPECT_EQ(a.Words[u].Start, b.Words[u].Start);
                EXPECT_EQ(a.Words[u].Skip, b.Words[u].Skip);
                EXPECT_EQ(a.Words[u].IntraDistance, b.Words[u].IntraDistance);
                EXPECT_EQ(a.Words[u].DistanceToMW, b.Words[u].DistanceToMW);
                EXPECT_EQ(a.Words[u].TextCount, b.Words[u].TextCount);
                // Counts words found in the text at skip 1, confirming that the fixture exercises
                // that path.
                textCounts += b.Words[u].TextCount > 0;
            }
        }
        found += state.MatrixCount();
    }
    EXPECT_GT(found, 0) << "the fixture should find matrices in the monkey texts";
    EXPECT_GT(textCounts, 0) << "some words should stand in the text at skip 1";
}

TEST_F(SimulationFixture, ReportLinesAndFile) {
    qel::SimulationOptions o;
    o.Method = qel::SimulationMethod::Real;
    o.LimitMasterSkip = false;
    o.Seed = 123;
    const qel::SimulationPlan plan = Plan(o, "1000");
    ASSERT_FALSE(plan.Refused());
    // A hand-made aborted result with 37 trials and 2 successes; under the real method it reports
    // 37 monkey texts.
    qel::SimulationResult aborted;
    aborted.Aborted = true;
    aborted.Trials = 37;
    aborted.Successes = 2;
    aborted.MonkeyTexts = 37;
    aborted.PValue = qel::PValueText(2, 37);
    const std::vector<std::string> lines = qel::SimulationReportLines(plan, aborted);
    // The rebuilt MasterWord skip limit, which the report shows in parentheses when the skip is
    // unlimited.
    const std::string to = std::to_string(plan.Search.SearchLists[1][0].ToSkip);
    const std::vector<std::string> expected{
        "Simulation Report : ",
        "",
        "Real Simulation performed on 37 monkey texts",
        "Row spliting: limited to " + std::to_string(display.Matrix.SplitIndex),
        "MasterWord: skip unlimited (" + to + ")",
        "SlaveWord(s): intra-ELS distance unlimited",
        "ELS can share letters",
        "Matrix area: limited to " + std::to_string(qel::RoundHalfEven(plan.A0)) + " letters",
        "Matrix distance : limited to " +
            std::to_string(qel::RoundHalfEven(display.Matrix.Distance)),
        "p-value = 2/37",
        "Seed: 123"};
    EXPECT_EQ(lines, expected);

    // The fast method, with the SlaveWord limit on, letter sharing off and both tests off, changes
    // every descriptive line.
    o.Method = qel::SimulationMethod::Fast;
    o.LimitSlaveF2 = true;
    o.DisableSharing = true;
    o.TestArea = false;
    o.TestWrr = false;
    const qel::SimulationPlan fast = Plan(o, "1000");
    qel::SimulationResult done;
    done.MonkeyTexts = 1000;
    done.PValue = qel::PValueText(0, 1000);
    const std::vector<std::string> f = qel::SimulationReportLines(fast, done);
    const std::string square = std::to_string(fast.Square);
    EXPECT_EQ(f[2], "Fast Simulation performed on 1000 monkey texts");
    EXPECT_EQ(f[4], "MasterWord: skip limited to " +
                        std::to_string(std::abs(display.Matrix.Words[1].Skip)));
    EXPECT_EQ(f[5], "SlaveWord(s): intra-ELS distance limited");
    EXPECT_EQ(f[6], "ELS can't share letters");
    // With both tests off, the area line gives the square's side for columns and rows, and the
    // distance line reads "limited to area".
    EXPECT_EQ(f[7], "Matrix area: limited to " + square + " columns & " + square + " rows");
    EXPECT_EQ(f[8], "Matrix distance : limited to area");
    EXPECT_EQ(f[9], "p-value < 1/1000");

    qeltest::TempDir dir;
    std::string error;
    // The file "Simulation Report.txt" in the given directory must hold each line followed by CR
    // LF, byte for byte.
    ASSERT_TRUE(qel::WriteSimulationReport(dir.path().string(), lines, error)) << error;
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r\n";
    EXPECT_EQ(qeltest::ReadFileBytes(dir.path() / "Simulation Report.txt"), bytes);
}

}  // namespace
