/*
 * Runs RunMatrixSearch on hand-built texts whose matrices, distances and box positions can be
 * worked out by hand. The fixture places "abc", "def" and "ghi" in a 1000-letter filler text;
 * AddMaster appends search lists, Run searches every MasterWord added so far, and Matrices and
 * Records read the stored matrices back in number order. Recorder and StatusLog take the place of
 * the tree view and the progress display, and StatusLog can raise the abort flag at a chosen step.
 * Further tests cover the matrix limit and its default, the limit message, count-only runs,
 * ClosenessOrder against a plain scan, and ShuffleTermLetters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <tuple>

#include "MatrixTestSupport.h"
#include "matrix/MatrixSearch.h"

namespace {

using qel::MatrixNodeKind;

using qeltest::FillEls;
using qeltest::Term;

// Stands in for the matrix trees. It keeps every node event and counts how often the trees are
// cleared. When perMatrix is set, it sleeps on each matrix node so that a run lasts long enough
// for many progress steps.
struct Recorder : qel::MatrixObserver {
    std::vector<qel::MatrixNodeEvent> nodes;
    int clears = 0;
    std::chrono::milliseconds perMatrix{0};  // a slow tree: time spent on each matrix node
    void TreesCleared() override { ++clears; }
    void NodeAdded(const qel::MatrixNodeEvent& node) override {
        nodes.push_back(node);
        if (node.Kind == MatrixNodeKind::Matrix) std::this_thread::sleep_for(perMatrix);
    }
};

// Stands in for the progress display. It keeps the phase messages, the step positions and the
// maximum. stopAtStep counts steps from 1.
struct StatusLog : qel::Progress {
    std::vector<std::string> texts;
    std::vector<std::int64_t> steps;
    std::int64_t maximum = 0;
    qel::StopFlags* stopAt = nullptr;  // aborts at progress step number stopAtStep when set
    std::size_t stopAtStep = 1;
    void ShowPhase(qel::Phase, const std::string& message) override { texts.push_back(message); }
    void ProgressStart(std::int64_t max) override { maximum = max; }
    void ProgressStep(std::int64_t position) override {
        steps.push_back(position);
        // The abort flag is raised from inside the progress callback, in the middle of the run,
        // the way a user's button press would arrive.
        if (stopAt && steps.size() == stopAtStep) stopAt->MatrixSearchAborted = true;
    }
};

// A text of 1000 filler letters with "abc" at 500, 510, 520 (skip 10), "def" written plainly
// at 530 and "ghi" written backwards from 592 down to 590.
class MatrixSearchTest : public ::testing::Test {
protected:
    // Positions are 1-based: put writes position p at text[p - 1]. With 10 columns, "abc" at 500,
    // 510 and 520 stands in a single column of rows 50..52.
    void SetUp() override {
        std::string text(1000, 'x');
        auto put = [&](std::int32_t pos, char ch) { text[pos - 1] = ch; };
        put(500, 'a');
        put(510, 'b');
        put(520, 'c');
        put(530, 'd');
        put(531, 'e');
        put(532, 'f');
        put(592, 'g');
        put(591, 'h');
        put(590, 'i');
        // Letters[0] is a 0 placeholder, so Letters[p] is the letter at position p.
        corpus.Letters.assign(text.size() + 1, 0);
        std::copy(text.begin(), text.end(), corpus.Letters.begin() + 1);
        corpus.RangeFirst = 1;
        corpus.RangeLast = 1000;
        corpus.TextLength = 1000;
        params.Columns = 10;
        params.Rows = 10;
    }

    // Only the MasterWord's ELS are filled here. Each call adds one MasterWord and records its
    // SlaveWord count in a parallel list, so Run searches every MasterWord added so far.
    void AddMaster(qel::T_SL_PLS master, std::vector<qel::T_SL_PLS> slaves = {}) {
        FillEls(corpus, master);
        search.SearchLists.push_back({master});
        for (auto& s : slaves) search.SearchLists.back().push_back(s);
        search.MasterWordCount += 1;
        search.SlaveWordCounts.push_back(static_cast<std::int32_t>(slaves.size()));
    }

    void Run() {
        qel::MatrixEnvironment env{corpus, search, params, sim, tree, status, stop};
        // Set before every run, because a finished or aborted run clears it again.
        state.MatrixSearchRequested = true;
        qel::RunMatrixSearch(1, search.MasterWordCount, env, state);
    }

    // (split, distance, the starts of the words present) of every matrix, in number order.
    std::vector<std::tuple<int, long double, std::vector<std::int32_t>>> Matrices() const {
        std::vector<std::tuple<int, long double, std::vector<std::int32_t>>> out;
        for (std::int32_t e = 1; e <= state.MatrixCount(); ++e) {
            const qel::T_MS_MATCHES mx = state.Matrix(e);
            std::vector<std::int32_t> starts;
            // Word 0 is not used, so the starts of a matrix begin at index 1.
            for (std::size_t w = 1; w < mx.Words.size(); ++w) starts.push_back(mx.Words[w].Start);
            out.emplace_back(mx.SplitIndex, mx.Distance, starts);
        }
        return out;
    }

    qel::Text corpus;
    qel::SearchState search;
    qel::MatrixParameters params;
    qel::SimulationHooks sim;
    Recorder tree;
    StatusLog status;
    qel::StopFlags stop;
    qel::MatrixState state;
};

using Found = std::vector<std::tuple<int, long double, std::vector<std::int32_t>>>;

TEST_F(MatrixSearchTest, OrWordsAreTriedAbsentFirstThenWithEachEls) {
    params.Split = 2;
    AddMaster(Term("abc", true), {Term("def", false), Term("ghi", false)});
    // The expected order shows how choices nest: "def" is absent in the first two matrices, and
    // within each "def" choice "ghi" goes absent and then present. Both words present at split 1
    // give 3 + 51 = 54.
    Run();
    // Split 1: rows of 10, master f² 1; "def" is a row below "c" (l² 1), "ghi" seven (l² 49).
    // Split 2: rows of 5, master f² 4; "ghi" lies outside the narrower window.
    EXPECT_EQ(Matrices(), (Found{{1, 0, {500}},
                                 {1, 51, {500, 592}},
                                 {1, 3, {500, 530}},
                                 {1, 54, {500, 530, 592}},
                                 {2, 0, {500}},
                                 {2, 9, {500, 530}}}));
    // MatchLastIndex[m] is the number of MasterWord m's last matrix.
    EXPECT_EQ(state.MatchLastIndex[1], 6);
    EXPECT_EQ(state.MatrixCount(), 6);
    EXPECT_EQ(state.BestDistanceMatrix, 1);  // the first matrix with the smallest distance (0) wins
    EXPECT_EQ(status.texts.back().rfind("6 Matrices found in ", 0), 0u);
    EXPECT_TRUE(state.MatricesAvailable);
    EXPECT_FALSE(state.MatrixSearchRequested);
}

TEST_F(MatrixSearchTest, MatrixRecordHoldsEveryWordWithItsPlacement) {
    AddMaster(Term("abc", true), {Term("def", false), Term("ghi", false)});
    Run();
    // Matrix 4 is the split-1 matrix that holds all three words.
    const qel::T_MS_MATCHES mx = state.Matrix(4);
    EXPECT_EQ(mx.SplitIndex, 1);
    EXPECT_EQ(mx.MatrixSkip, 10);
    EXPECT_EQ(mx.WordCount, 3);
    // Closeness adds up the reciprocals of the SlaveWords' distances to the MasterWord, here 3 for
    // "def" and 51 for "ghi".
    EXPECT_EQ(mx.Closeness, 1.0L / 3 + 1.0L / 51);
    // Box rows 50..59, columns 4..6 with shift 4.
    EXPECT_EQ(mx.CentrePos, 54 * 10 + (10 - 5) - 4);
    ASSERT_EQ(mx.Words.size(), 4u);
    const qel::T_MS_ELS& master = mx.Words[1];
    const qel::T_MS_ELS& def = mx.Words[2];
    const qel::T_MS_ELS& ghi = mx.Words[3];
    EXPECT_EQ(std::make_tuple(master.Start, master.MatrixStart, master.Skip, master.Length),
              std::make_tuple(500, 500, 10, 3));
    EXPECT_EQ(std::make_tuple(ghi.Start, ghi.MatrixStart, ghi.Skip), std::make_tuple(592, 592, -1));
    EXPECT_EQ(master.IntraDistance, 1);
    EXPECT_EQ(master.DistanceToMW, 0);
    EXPECT_EQ(def.DistanceToMW, 3);
    EXPECT_EQ(ghi.DistanceToMW, 51);
    // Placement flags: the master's skip is a whole row; "def" lies within one row.
    EXPECT_TRUE(master.Aligned && master.OnMasterLine && master.SameSkip);
    EXPECT_FALSE(master.WithinRow || master.PlainText);
    EXPECT_TRUE(def.PlainText && def.WithinRow);
    EXPECT_FALSE(def.Aligned || def.SameSkip);
    // Colours: red and blue cells carry white letters.
    EXPECT_EQ(std::make_tuple(master.CellColour, master.FontColour),
              std::make_tuple(0x0000FF, qel::kWhite));
    EXPECT_EQ(std::make_tuple(def.CellColour, def.FontColour),
              std::make_tuple(0x00FFFF, qel::kWindowTextColour));
    EXPECT_EQ(std::make_tuple(ghi.CellColour, ghi.FontColour),
              std::make_tuple(0xFF0000, qel::kWhite));
}

// Each case resets only the search lists and runs again over the same state. A new run replaces
// the matrices of the last one.
TEST_F(MatrixSearchTest, AndWordsBoxLimitsAndSkipOneNarrowTheMatrices) {
    struct Case {
        const char* name;
        std::vector<qel::T_SL_PLS> slaves;
        std::int32_t rows;
        bool noSkipOne;
        Found want;
    } cases[] = {
        {"and word",
         {Term("def", true), Term("ghi", false)},
         10,
         false,
         {{1, 3, {500, 530}}, {1, 54, {500, 530, 592}}}},
        {"absent and word", {Term("def", false), Term("jkl", true)}, 10, false, {}},
        {"box nine rows high",
         {Term("def", false), Term("ghi", false)},
         9,
         false,
         {{1, 0, {500}}, {1, 3, {500, 530}}}},
        {"no skip +1",
         {Term("def", false), Term("ghi", false)},
         10,
         true,
         {{1, 0, {500}}, {1, 51, {500, 592}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        search = {};
        params.Rows = c.rows;
        params.DisableSkipOne = c.noSkipOne;
        AddMaster(Term("abc", true), c.slaves);
        Run();
        EXPECT_EQ(Matrices(), c.want);
    }
}

TEST_F(MatrixSearchTest, SimulationLimitsTheAreaAndSuppliesTheWindowLetters) {
    sim.SimulationRunning = true;
    // Boxes with "ghi" cover 10 × 3 = 30 cells, which is more than the limit, so only the matrices
    // without "ghi" are kept.
    sim.SimAreaLimit = 20;  // "ghi" makes the box 10 rows by 3 columns
    sim.SimDistanceLimit = 1000;
    AddMaster(Term("abc", true), {Term("def", false), Term("ghi", false)});
    Run();
    EXPECT_EQ(Matrices(), (Found{{1, 0, {500}}, {1, 3, {500, 530}}}));
    EXPECT_EQ(state.BestArea, 12);  // "def" with the MasterWord: 4 rows, 3 columns
    EXPECT_EQ(state.BestAreaMatrix, 2);

    // The fast simulation's letters replace the text's in the window: no "d" there now.
    sim.FastSimulation = true;
    // In a fast simulation the window letters come from this hook rather than the text. Here it
    // hides every "d", so "def" cannot be found.
    sim.SubstituteLetter = [&](std::int32_t, std::int32_t, std::int32_t, std::int32_t p) {
        const std::uint8_t x = corpus.At(qel::WrapPosition(p, corpus));
        return x == 'd' ? std::uint8_t{'x'} : x;
    };
    Run();
    EXPECT_EQ(Matrices(), (Found{{1, 0, {500}}}));
}

TEST_F(MatrixSearchTest, LettersBeforeTheFirstRowStartStayInsideTheRow) {
    // "abc" at 9, 85, 161 (skip 76): with split 7 rows of 10, shift -5, so that the matrix
    // coordinate of position 1 is -4. "def" at 1..3 then lies in row -1, columns 4, 3, 2: the
    // box spans rows -1..15 and columns 2..10. Were the row counted from a truncated
    // quotient, "def" would land in row 0 at columns 14..12, beyond the row length: too wide
    // for 10 columns, and with 11 a box centred three columns off.
    std::string text(1000, 'x');
    for (const auto& [pos, ch] :
         {std::pair{9, 'a'}, {85, 'b'}, {161, 'c'}, {1, 'd'}, {2, 'e'}, {3, 'f'}}) {
        text[static_cast<std::size_t>(pos - 1)] = ch;
    }
    corpus.Letters.assign(text.size() + 1, 0);
    std::copy(text.begin(), text.end(), corpus.Letters.begin() + 1);
    params.Split = 7;
    params.Rows = 17;
    params.ToroidalMatrix = false;
    for (const std::int32_t columns : {10, 11}) {
        SCOPED_TRACE(columns);
        search = {};
        params.Columns = columns;
        AddMaster(Term("abc", true, 76, 76), {Term("def", true, 1, 1)});
        Run();
        std::int32_t at = 1;
        while (at <= state.MatrixCount() && state.Matrix(at).SplitIndex != 7) ++at;
        if (at > state.MatrixCount()) {
            ADD_FAILURE() << "no matrix at split 7";
            continue;
        }
        const qel::T_MS_MATCHES mx = state.Matrix(at);
        EXPECT_EQ(mx.WordCount, 2);
        // Evaluates to 7 * 10 + (10 - 6) + 5 = 79. This value is expected for both column counts.
        EXPECT_EQ(mx.CentrePos, ((-1 + 15) / 2) * 10 + (10 - (2 + 10) / 2) + 5);
    }
}

TEST_F(MatrixSearchTest, MasterWordWithoutElsDoesNotEndTheRun) {
    // "zzz" has no ELS. The run still goes on to the next MasterWords, and MasterWord 1 ends at
    // matrix number 0.
    AddMaster(Term("zzz", true));
    AddMaster(Term("abc", true));
    AddMaster(Term("abc", true));
    Run();
    EXPECT_EQ(state.MatchLastIndex[1], 0);
    // Numbers run on across MasterWords; alone, a MasterWord scores 1.
    EXPECT_EQ(state.MatchLastIndex[2], 1);
    ASSERT_EQ(state.MatchLastIndex[3], 2);
    const qel::T_MS_MATCHES mx = state.Matrix(2);
    EXPECT_EQ(std::make_tuple(mx.WordCount, mx.Distance, mx.Closeness),
              std::make_tuple(1, 1.0L, 1.0L));
    EXPECT_EQ(status.texts.back().rfind("2 Matrices found in ", 0), 0u);
}

TEST_F(MatrixSearchTest, StatusTextCountsOneOrNoMatrixInTheSingular) {
    // "jkl" is an absent And word, so this run finds no matrix.
    AddMaster(Term("abc", true), {Term("jkl", true)});
    Run();
    EXPECT_EQ(status.texts.front(), "Searching Matrices ...");
    EXPECT_EQ(status.texts.back().rfind("0 Matrix found in 00:00:", 0), 0u);
    search = {};
    AddMaster(Term("abc", true));
    Run();
    EXPECT_EQ(status.texts.back().rfind("1 Matrix found in ", 0), 0u);
}

TEST_F(MatrixSearchTest, AbortStopsTheRunAndSaysSo) {
    // Abort is raised at the first progress step. The run keeps no matrices, makes none available
    // and clears the request.
    status.stopAt = &stop;
    AddMaster(Term("abc", true), {Term("def", false)});
    Run();
    EXPECT_EQ(status.texts.back(), "Matrix search canceled by user");
    EXPECT_FALSE(state.MatricesAvailable);
    EXPECT_FALSE(state.MatrixSearchRequested);
    EXPECT_EQ(state.MatchLastIndex[1], 0);
}

TEST_F(MatrixSearchTest, LongEnumerationKeepsSteppingAndSeesAnAbort) {
    // One MasterWord ELS with hundreds of matrices, each slow to show: the run lasts far
    // longer than the gauge's step interval.
    AddMaster(Term("abc", true), {Term("xx", false, -2, 2)});
    tree.perMatrix = std::chrono::milliseconds(1);
    Run();
    const std::int32_t all = state.MatchLastIndex[1];
    ASSERT_GT(all, 200);
    ASSERT_GT(status.steps.size(), 1u);
    // The only MasterWord ELS holds every matrix, yet the gauge moves on within it.
    EXPECT_TRUE(std::is_sorted(status.steps.begin(), status.steps.end()));
    EXPECT_GT(status.steps.back(), status.steps.front());
    EXPECT_LT(status.steps.back(), status.maximum);

    // "Abort search" pressed while the window handles the second step.
    status.steps.clear();
    status.stopAt = &stop;
    status.stopAtStep = 2;
    Run();
    EXPECT_EQ(status.texts.back(), "Matrix search canceled by user");
    // The second run stops at its second step, which is well before half of the matrices.
    EXPECT_LT(state.MatchLastIndex[1], all / 2);
    EXPECT_EQ(status.steps.size(), 2u);
}

// Two MasterWords with an Or word of many ELS around each: 300-odd matrices per MasterWord.
class MatrixLimitTest : public MatrixSearchTest {
protected:
    // The same "abc" ELS serves both MasterWords. Their different "xx" skip ranges give each
    // MasterWord its own set of matrices.
    void AddSearch() {
        AddMaster(Term("abc", true), {Term("def", false), Term("xx", false, -2, 2)});
        AddMaster(Term("abc", true), {Term("xx", false, -1, 1)});
    }
    // Every field a user sees of every matrix, in number order.
    std::vector<std::vector<long double>> Records() const {
        std::vector<std::vector<long double>> out;
        for (std::int32_t e = 1; e <= state.MatrixCount(); ++e) {
            const qel::T_MS_MATCHES mx = state.Matrix(e);
            {
                std::vector<long double> r = {1.0L * state.Matches.Header(e).MasterWord,
                                              1.0L * mx.SplitIndex,
                                              1.0L * mx.MatrixSkip,
                                              1.0L * mx.CentrePos,
                                              1.0L * mx.WordCount,
                                              mx.Distance,
                                              mx.Closeness};
                for (std::size_t w = 1; w < mx.Words.size(); ++w) {
                    const qel::T_MS_ELS& x = mx.Words[w];
                    r.insert(r.end(), {1.0L * x.Start, 1.0L * x.MatrixStart, 1.0L * x.Skip,
                                       x.IntraDistance, x.DistanceToMW, 1.0L * x.CellColour});
                }
                out.push_back(r);
            }
        }
        return out;
    }
    std::vector<std::string> NodeTexts() const {
        std::vector<std::string> out;
        for (const auto& n : tree.nodes)
            out.push_back(n.Text() + "/" + std::to_string(n.DistancePlace));
        return out;
    }
};

TEST_F(MatrixLimitTest, RunStopsAtTheLimitKeepingTheFirstMatrices) {
    AddSearch();
    params.MatrixLimit = 0;
    Run();
    const auto all = Records();
    const auto allNodes = NodeTexts();
    const std::int32_t first = state.MatchLastIndex[1];
    const auto total = static_cast<std::int32_t>(all.size());
    ASSERT_GT(first, 100);
    ASSERT_GT(total - first, 100);
    ASSERT_EQ(state.MatricesCounted, total);

    struct Case {
        std::int32_t limit;
        bool stops;
    } cases[] = {{1, true},         {7, true},      {first, true},     {first + 5, true},
                 {total - 1, true}, {total, false}, {total + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        state = {};
        tree.nodes.clear();
        status.texts.clear();
        params.MatrixLimit = c.limit;
        Run();
        // A run that stops keeps exactly the first limit matrices of the full run, in the same
        // order and with the same fields.
        const std::int32_t kept = c.stops ? c.limit : total;
        EXPECT_EQ(Records(), decltype(all)(all.begin(), all.begin() + kept));
        EXPECT_EQ(state.MatchLastIndex[1], std::min(kept, first));
        EXPECT_EQ(state.MatrixCount(), kept);
        EXPECT_EQ(state.MatricesCounted, kept);
        EXPECT_EQ(state.MatrixLimitReached, c.stops);
        EXPECT_TRUE(state.MatricesAvailable);
        EXPECT_FALSE(state.MatrixSearchRequested);
        // The trees hold exactly the nodes of the matrices kept (MasterWord 2's node only
        // once the run reached it).
        const auto nodes = NodeTexts();
        ASSERT_LE(nodes.size(), allNodes.size());
        EXPECT_EQ(nodes, decltype(allNodes)(allNodes.begin(), allNodes.begin() + nodes.size()));
        if (c.stops) {
            EXPECT_EQ(status.texts.back(), qel::MatrixLimitMessage(c.limit));
            // The last matrix node added is the matrix number that equals the limit, so no tree
            // shows a matrix beyond it.
            const auto last = std::find_if(tree.nodes.rbegin(), tree.nodes.rend(), [](auto& n) {
                return n.Kind == MatrixNodeKind::Matrix;
            });
            ASSERT_NE(last, tree.nodes.rend());
            EXPECT_EQ(last->Matrix, c.limit);
        } else {
            EXPECT_EQ(nodes, allNodes);
            EXPECT_EQ(status.texts.back().rfind(std::to_string(total) + " Matrices found in ", 0),
                      0u);
        }
    }
}

// The default limit lets the kept matrices take a tenth of the memory, and never less than
// two million of them; the machine's own default is one of these.
TEST(MatrixLimitDefault, FollowsTheMemoryWithinItsBounds) {
    constexpr std::uint64_t kGiB = 1ULL << 30;
    // Each memory size maps to a tenth of that memory divided by the bytes in one record, held
    // between kMinMatrixLimit and kMaxDefaultMatrixLimit. Zero memory and 2 GiB fall to the floor,
    // and 2^62 bytes hits the cap.
    const std::vector<std::pair<std::uint64_t, std::int32_t>> cases{
        {0, qel::kMinMatrixLimit},
        {2 * kGiB, qel::kMinMatrixLimit},  // 1.65 million fit: the floor holds
        {16 * kGiB, static_cast<std::int32_t>(16 * kGiB / 10 / qel::kMatrixRecordBytes)},
        {64 * kGiB, static_cast<std::int32_t>(64 * kGiB / 10 / qel::kMatrixRecordBytes)},
        {std::uint64_t{1} << 62, qel::kMaxDefaultMatrixLimit},
    };
    for (const auto& [memory, limit] : cases) {
        EXPECT_EQ(qel::MatrixLimitForMemory(memory), limit) << memory;
    }
    EXPECT_GE(qel::DefaultMatrixLimit(), qel::kMinMatrixLimit);
    EXPECT_EQ(qel::MatrixParameters{}.MatrixLimit, qel::DefaultMatrixLimit());
}

TEST(MatrixLimitMessage, GroupsThousands) {
    // The limit is printed with commas between groups of three digits. Values up to the largest
    // 32-bit int are covered.
    for (const auto& [limit, text] :
         std::vector<std::pair<std::int64_t, std::string>>{{7, "7"},
                                                           {999, "999"},
                                                           {1000, "1,000"},
                                                           {300000, "300,000"},
                                                           {2000000, "2,000,000"},
                                                           {2147483647, "2,147,483,647"}}) {
        EXPECT_EQ(qel::MatrixLimitMessage(limit),
                  "Matrix search stopped at " + text +
                      " matrices: narrow the search (l², box, SlaveWords)");
    }
}

TEST_F(MatrixLimitTest, CountOnlyCountsWhatARunRecordsAndStoresNothing) {
    struct Case {
        const char* name;
        bool andWord;
        bool l2Auto;
        std::int32_t split;
    } cases[] = {{"or words, auto l2", false, true, 1},
                 {"or words, l2 25, split 3", false, false, 3},
                 {"and word, auto l2, split 2", true, true, 2},
                 {"and word, l2 25", true, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        search = {};
        params.L2Auto = c.l2Auto;
        params.L2 = 25;
        params.Split = c.split;
        params.MatrixLimit = 0;
        // The And/Or flags vary by case, so both an And word that rules out matrices and Or words
        // that multiply them are counted.
        AddMaster(Term("abc", true), {Term("def", c.andWord), Term("xx", false, -3, 3)});
        AddMaster(Term("abc", true), {Term("ghi", false), Term("xx", c.andWord, -1, 1)});
        state = {};
        Run();
        const auto recorded = static_cast<std::int64_t>(Records().size());
        ASSERT_GT(recorded, 0);

        state = {};
        state.CountOnly = true;
        // A limit of 1 would stop a recording run at its first matrix. A count-only run must still
        // reach the full count.
        params.MatrixLimit = 1;  // counting keeps nothing, so nothing bounds it
        tree.nodes.clear();
        Run();
        // The count must equal what the recording run stored, while nothing is stored: no records,
        // no tree nodes and no available matrices.
        EXPECT_EQ(state.MatricesCounted, recorded);
        EXPECT_TRUE(Records().empty());
        EXPECT_TRUE(tree.nodes.empty());
        EXPECT_FALSE(state.MatricesAvailable);
        EXPECT_FALSE(state.MatrixLimitReached);
        EXPECT_NE(status.texts.back().find(" Matrices counted in "), std::string::npos);
    }
}

TEST_F(MatrixLimitTest, ANewRunGivesBackTheMemoryOfTheLastOne) {
    AddSearch();
    params.MatrixLimit = 0;
    Run();
    ASSERT_GT(state.MatrixCount(), 100);
    // The bytes reserved by the large run. A smaller run that follows must not reserve more.
    const std::size_t before = state.Matches.BytesReserved();
    // The same MasterWords, now with one matrix each.
    search = {};
    AddMaster(Term("abc", true));
    AddMaster(Term("abc", true));
    Run();
    EXPECT_EQ(state.MatrixCount(), 2);
    EXPECT_EQ(state.MatchLastIndex[2], 2);
    EXPECT_LE(state.Matches.BytesReserved(), before);
    // Words holds an unused slot 0 plus the MasterWord.
    EXPECT_EQ(state.Matrix(1).Words.size(), 2u);
}

TEST_F(MatrixSearchTest, NothingRunsUnlessRequested) {
    AddMaster(Term("abc", true));
    qel::MatrixEnvironment env{corpus, search, params, sim, tree, status, stop};
    // MatrixSearchRequested was never set, so the run shows no status and leaves the trees
    // uncleared.
    qel::RunMatrixSearch(1, 1, env, state);
    EXPECT_TRUE(status.texts.empty());
    EXPECT_EQ(tree.clears, 0);
}

TEST_F(MatrixSearchTest, ShortSkipSplitIntoMoreRowsThanLetters) {
    // "ab?" at skip 2: split 3 gives rows shorter than one letter; the box width stands in.
    std::string text(1000, 'x');
    // This puts 'a' at 300 and 'b' at 302, and then 'c' at 304: "abc" with skip 2.
    text.replace(299, 3, "a b");
    text[303] = 'c';
    corpus.Letters.assign(text.size() + 1, 0);
    std::copy(text.begin(), text.end(), corpus.Letters.begin() + 1);
    params.Split = 3;
    AddMaster(Term("abc", true, 2, 2));
    Run();
    // Each split gives one matrix, so the split-3 matrix is number 3.
    ASSERT_EQ(state.MatchLastIndex[1], 3);
    EXPECT_EQ(state.Matrix(3).MatrixSkip, 0);
    const auto it = std::find_if(tree.nodes.begin(), tree.nodes.end(), [](const auto& n) {
        return n.Kind == MatrixNodeKind::Matrix && n.Matrix == 3;
    });
    ASSERT_NE(it, tree.nodes.end());
    // The matrix skip is 0 at this split, and the node shows the box width of 10 in its place.
    EXPECT_EQ(it->Text(), "Matrix 3 (10)");
    // With a SlaveWord the same ELS has no f² at split 3.
    search = {};
    AddMaster(Term("abc", true, 2, 2), {Term("xxx", false)});
    Run();
    // Only splits 1 and 2 may give matrices once a SlaveWord makes f² count.
    for (const auto& [split, distance, starts] : Matrices()) EXPECT_LT(split, 3);
}

TEST_F(MatrixSearchTest, TreeNodesCarryTheirTextsAndDistancePlaces) {
    AddMaster(Term("abc", true), {Term("def", false), Term("ghi", false)});
    Run();
    std::vector<std::string> texts;
    std::vector<int> places;
    for (const auto& n : tree.nodes) {
        texts.push_back(n.Text());
        if (n.Kind == MatrixNodeKind::Matrix) places.push_back(n.DistancePlace);
    }
    const std::vector<std::string> head = {"MW 1 : abc",    "Split 1",  "Matrix 1 (10)", "500 10 3",
                                           "Matrix 2 (10)", "500 10 3", "592 -1 3"};
    ASSERT_GE(texts.size(), head.size());
    // The tree starts with the MasterWord node, then the split, then each matrix followed by one
    // node per word, in the form start, skip, length.
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 7), head);
    EXPECT_EQ(texts.back(), "592 -1 3");
    // Closeness 0, 1/51, 1/3, 1/3 + 1/51: each new matrix is closer and goes first.
    EXPECT_EQ(places, (std::vector<int>{0, 0, 0, 0}));
    // The trees are cleared once at the start of the run.
    EXPECT_EQ(tree.clears, 1);

    // Without a translation the MasterWord node is named by its Hebrew letters.
    search.SearchLists[1][0].Translation.clear();
    search.SearchLists[1][0].HebrewText = "\xEE\xF9\xE4";
    tree.nodes.clear();
    Run();
    ASSERT_FALSE(tree.nodes.empty());
    EXPECT_EQ(tree.nodes.front().Text(), "MW 1 : \u05DE\u05E9\u05D4");
}

// The by-distance tree's rule as a scan over the split's keys in tree order.
std::int32_t PlaceByScan(std::vector<qel::ClosenessKey>& order, const qel::ClosenessKey& key,
                         std::int32_t rowLen) {
    // Counts the keys that stay ahead of the new one, scanning from the front and stopping at the
    // first key less close than it. An equally close key stays ahead if it has more words, or the
    // same number of words and a skip shorter than the row. The new key is inserted at that count.
    std::int32_t n = 0;
    for (std::size_t j = 0; j < order.size() && order[j].Closeness >= key.Closeness; ++j) {
        const qel::ClosenessKey& old = order[j];
        if (old.Closeness > key.Closeness || old.WordCount > key.WordCount ||
            (old.WordCount == key.WordCount && std::abs(old.MatrixSkip) < rowLen)) {
            ++n;
        }
    }
    order.insert(order.begin() + n, key);
    return n;
}

TEST(ClosenessOrder, CloserFirstThenMoreWordsThenShorterSkip) {
    qel::ClosenessOrder order;
    const qel::ClosenessKey keys[] = {{0.5L, 2, 30}, {0.5L, 3, 30}, {0.8L, 2, 30}, {0.5L, 3, 20}};
    std::vector<int> places;
    // Traced: 0 for the first key, 0 for the three-word key, 0 for the 0.8 key. The last key comes
    // after 0.8, but not after the equally close three-word key with skip 30, since 30 is not
    // below 25. That gives place 1.
    for (const auto& key : keys) places.push_back(order.Insert(key, 25));
    // 0.8 first; the 0.5 matrices with three words before the one with two; between the two
    // three-word ones the earlier stays first (its skip 30 is not below the new row length).
    EXPECT_EQ(places, (std::vector<int>{0, 0, 0, 1}));
}

TEST(ClosenessOrder, AgreesWithAScanOnRandomSplits) {
    std::mt19937 rng(99);
    for (int round = 0; round < 50; ++round) {
        qel::ClosenessOrder order;
        std::vector<qel::ClosenessKey> scan;
        for (int e = 0; e < 200; ++e) {
            // Four closeness values, one to three words and skips of -10..10 force many ties. Row
            // lengths of 0..11 make the skip test come out both ways.
            const qel::ClosenessKey key{static_cast<long double>(rng() % 4) / 3,
                                        1 + static_cast<std::int32_t>(rng() % 3),
                                        static_cast<std::int32_t>(rng() % 21) - 10};
            const auto rowLen = static_cast<std::int32_t>(rng() % 12);
            ASSERT_EQ(order.Insert(key, rowLen), PlaceByScan(scan, key, rowLen))
                << "round " << round << " matrix " << e;
        }
        order.Clear();
        EXPECT_EQ(order.Size(), 0);
    }
}

TEST(ShuffleTermLetters, RejectsThePlainAndReversedTerm) {
    qel::SearchState search;
    search.SearchLists.push_back({qel::T_SL_PLS{}});
    search.SearchLists[1][0].SavedTermLetters = "abc";
    std::mt19937 rng(7);
    // Returns a number in 0..n-1.
    const qel::RandomBelow random = [&](std::int32_t n) {
        return static_cast<std::int32_t>(rng() % static_cast<unsigned>(n));
    };
    for (int i = 0; i < 50; ++i) {
        qel::ShuffleTermLetters(search, 1, 0, true, random, qel::SilentProgress());
        const std::string& t = search.SearchLists[1][0].TermLetters;
        // Of the six orders of "abc", the plain and the reversed ones are rejected. Each of the 50
        // shuffles gives one of the other four.
        EXPECT_TRUE(t == "acb" || t == "bac" || t == "bca" || t == "cab") << t;
    }
    // Letters all alike cannot be rearranged: one pass, no endless retry.
    search.SearchLists[1][0].SavedTermLetters = "aaa";
    qel::ShuffleTermLetters(search, 1, 0, true, random, qel::SilentProgress());
    EXPECT_EQ(search.SearchLists[1][0].TermLetters, "aaa");
}

}  // namespace
