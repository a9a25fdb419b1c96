// The matrix search against a plain enumeration of its rules on small random texts, and the
// ways of running it (threads, SlaveWord indexes) against each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "MatrixTestSupport.h"
#include "matrix/MatrixSearch.h"

namespace {

using qeltest::FillEls;
using qeltest::Term;

// A matrix as a set of facts: split, its words (list entry, start on the circle, skip) and
// its distance.
using Word = std::tuple<int, std::int32_t, std::int32_t>;
using Fact = std::tuple<int, std::vector<Word>, long double>;

// One random case: the text, a search list made of one MasterWord and its SlaveWords, and the
// parameters. Search takes it by value, so each run starts from the same inputs.
struct Fixture {
    qel::Text corpus;
    qel::SearchState search;
    qel::MatrixParameters params;
};

// Uses the same five letters as the text, so terms of three or four letters occur often enough to
// give ELS.
std::string RandomTerm(std::mt19937& rng, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out += static_cast<char>('a' + rng() % 5);
    return out;
}

// The same seed always gives the same fixture, because std::mt19937 is deterministic. Letters[0]
// is a 0 placeholder so that positions run 1..length, where length is 400..699.
Fixture MakeFixture(unsigned seed) {
    std::mt19937 rng(seed);
    Fixture f;
    const int length = 400 + static_cast<int>(rng() % 300);
    // Without this placeholder, the 1-based positions the search reads would all be off by one.
    f.corpus.Letters.assign(1, 0);
    for (int i = 0; i < length; ++i)
        f.corpus.Letters.push_back(static_cast<std::uint8_t>('a' + rng() % 5));
    f.corpus.RangeFirst = 1;
    f.corpus.RangeLast = length;
    f.corpus.TextLength = length;
    // The MasterWord is an And term (second argument true) with skips from -9 to 9. Only its ELS
    // are filled in here.
    qel::T_SL_PLS master = Term(RandomTerm(rng, 3), true, -9, 9);
    FillEls(f.corpus, master);
    std::vector<qel::T_SL_PLS> list{master};
    // One to three SlaveWords: 1, plus 0 or 1, plus 1 in about a quarter of the draws. About a
    // quarter of them are And words, and each gets a skip span of 4..33 in both directions.
    const int slaves = 1 + static_cast<int>(rng() % 2) + (rng() % 4 == 0);
    for (int s = 0; s < slaves; ++s) {
        const int span = 4 + static_cast<int>(rng() % 30);
        list.push_back(
            Term(RandomTerm(rng, 3 + static_cast<int>(rng() % 2)), rng() % 4 == 0, -span, span));
    }
    // Enumerate and Search read this list back as SearchLists[1].
    f.search.SearchLists.push_back(list);
    f.search.MasterWordCount = 1;
    f.search.SlaveWordCounts.push_back(slaves);
    qel::MatrixParameters& p = f.params;
    // Limit 0 is the value the limit tests use for a full run, so no matrices are cut off here.
    p.MatrixLimit = 0;
    p.Columns = 5 + static_cast<int>(rng() % 8);
    p.Rows = 5 + static_cast<int>(rng() % 8);
    p.Split = 1 + static_cast<int>(rng() % 3);
    p.F2 = rng() % 2 ? 25 : 5;
    p.L2Auto = false;
    p.L2 = rng() % 2 ? 25 : 9;
    p.ToroidalMatrix = rng() % 2;
    p.DisableSkipOne = rng() % 3 == 0;
    p.DisableF2InRows = rng() % 2;
    p.DisableSharingLetters = rng() % 3 == 0;
    return f;
}

// Box bounds are inclusive, so a box from column 3 to column 7 is 5 columns wide.
bool Fits(const qel::MatrixRect& box, const qel::MatrixParameters& p) {
    return box.Right - box.Left + 1 <= p.Columns && box.Bottom - box.Top + 1 <= p.Rows;
}

// Every matrix by the rules, written out plainly: each MasterWord ELS and split gets its
// search window; each SlaveWord's ELS in the window are found by trying every cell and skip;
// every choice of them (an Or word may be absent) that fits the box and passes the distance
// tests is a matrix.
std::vector<Fact> Enumerate(const Fixture& f) {
    const qel::Text& corpus = f.corpus;
    const qel::MatrixParameters& p = f.params;
    const auto& list = f.search.SearchLists[1];
    const std::int32_t n = corpus.TextLength;
    const qel::T_SL_pELS& els = list[0].Slots[qel::kPlainSlot];
    const std::int32_t c = list[0].LetterCount;
    std::vector<Fact> out;
    // The split k runs over 1..Split, and ELS are numbered from 1 in the plain slot.
    for (std::int32_t k = 1; k <= p.Split; ++k) {
        for (std::int32_t i = 1; i <= els.Count; ++i) {
            const std::int32_t a = els.Starts[i];
            const std::int32_t b = els.Skips[i];
            // The window: twice the box, less the MasterWord's own extent, around its middle.
            const std::int32_t g = qel::MatrixRowLength(b, k, n, p.Columns);
            // h is the MasterWord's middle letter. For "abc" at 500 with skip 10, h = 500 + 10*1 =
            // 510. A word with an even letter count moves back by k/2 rows of length g.
            std::int64_t h = a + std::int64_t{b} * (c / 2);
            if (c % 2 == 0) h -= std::int64_t{k / 2} * g;
            std::set<std::int64_t> rows, columns;
            for (std::int32_t j = 0; j < c; ++j) {
                const std::int64_t q = a + std::int64_t{b} * j;
                rows.insert(qel::PositionToCell(q, g, 0).Row);
                // A letter's column is its offset from h folded into 0..g-1, with h placed at half
                // a row. This lets the column spread be measured without knowing the window yet.
                columns.insert((std::llabs(q - h) + (g + 1) / 2) % g);
            }
            // x is the number of spare columns: twice the box width less the columns the
            // MasterWord itself spans. With 10 columns and a word standing in one column, x = 19.
            // The same holds for y with rows.
            const std::int64_t x = 2 * p.Columns - (*columns.rbegin() - *columns.begin() + 1);
            const std::int64_t y = 2 * p.Rows - (*rows.rbegin() - *rows.begin() + 1);
            // A MasterWord wider or taller than twice the box has no window at this split.
            if (x < 0 || y < 0) continue;
            qel::MatrixWindow w;
            qel::LayoutWindow(
                h, g,
                qel::WindowExtentsFor(qel::WindowKind::Search,
                                      static_cast<std::int32_t>(std::min<std::int64_t>(g, x)),
                                      static_cast<std::int32_t>(y)),
                qel::WindowKind::Search, p.ToroidalMatrix, corpus, w);
            const std::int32_t width = w.Extents.Width();
            const std::int32_t height = w.Extents.Height();
            // Cells keep their unwrapped positions, so a toroidal window can hold the same text
            // letter under two different numbers.
            std::set<std::int64_t> cells;
            for (std::int32_t col = 0; col < width; ++col)
                for (std::int32_t row = 0; row < height; ++row)
                    cells.insert(w.MatrixPositions[col][row]);
            // The MasterWord's first letter: the first row whose ends wrap round it.
            std::int64_t matrixStart = -1;
            for (std::int32_t row = 0; row < height && matrixStart < 0; ++row) {
                // A row whose first cell lies past a, or whose last cell lies before a, cannot
                // hold a; such rows are skipped before the row is scanned.
                if (qel::WrapPosition(w.MatrixPositions[0][row], corpus) > a) continue;
                if (qel::WrapPosition(w.MatrixPositions[width - 1][row], corpus) < a) continue;
                for (std::int32_t col = 0; col < width && matrixStart < 0; ++col) {
                    if (qel::WrapPosition(w.MatrixPositions[col][row], corpus) == a)
                        matrixStart = w.MatrixPositions[col][row];
                }
            }
            // A MasterWord ELS whose start does not fall in any window cell yields no matrix for
            // this split.
            if (matrixStart < 0) continue;
            const auto letter = [&](std::int64_t q) {
                return corpus.At(qel::WrapPosition(q, corpus));
            };
            // The SlaveWords' ELS in the window.
            std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>> found(list.size());
            bool complete = true;
            for (std::size_t s = 1; s < list.size(); ++s) {
                const qel::T_SL_PLS& t = list[s];
                // A SlaveWord ELS counts only when every one of its letters lands on a window
                // cell. Positions stay unwrapped, so an ELS that crosses the seam of a toroidal
                // window is found through the cells' own numbers.
                for (const std::int64_t q : cells) {
                    for (std::int64_t skip = t.FromSkip; skip <= t.ToSkip; ++skip) {
                        // Skip 0 is never tried. Skip +1 is dropped when DisableSkipOne is set. A
                        // palindrome term is tried only with positive skips.
                        if (skip == 0 || (skip == 1 && p.DisableSkipOne)) continue;
                        if (t.IsPalindrome && skip < 0) continue;
                        bool ok = true;
                        for (std::int32_t j = 0; j < t.LetterCount && ok; ++j) {
                            const std::int64_t at = q + j * skip;
                            ok = cells.count(at) &&
                                 letter(at) == static_cast<std::uint8_t>(t.TermLetters[j]);
                        }
                        if (ok) found[s].emplace_back(q, skip);
                    }
                }
                // An And word with no ELS in the window rules out every matrix for this MasterWord
                // ELS and split. An Or word with no ELS only means that it stays absent.
                if (t.AndOr && found[s].empty()) complete = false;
            }
            if (!complete) continue;
            // The MasterWord in matrix coordinates.
            const std::int32_t base0 = b < 0 ? static_cast<std::int32_t>(matrixStart) + (c - 1) * b
                                             : static_cast<std::int32_t>(matrixStart);
            const std::int32_t step0 = std::abs(b);
            const std::int32_t rowLen = qel::MatrixRowLength(step0, k, n, p.Columns);
            const std::int32_t shift = qel::CentreShift(base0, rowLen);
            // Grows r by the cell of each letter. With first set, r is seeded from the first
            // letter, so the default-constructed rectangle never leaks into the result.
            const auto box = [&](std::int64_t start, std::int64_t step, std::int32_t count,
                                 qel::MatrixRect r, bool first) {
                for (std::int32_t j = 0; j < count; ++j) {
                    const qel::MatrixCell cell =
                        qel::PositionToCell(start + j * step, rowLen, shift);
                    if (first && j == 0) r = {cell.Column, cell.Row, cell.Column, cell.Row};
                    r.Left = std::min(r.Left, cell.Column);
                    r.Right = std::max(r.Right, cell.Column);
                    r.Top = std::min(r.Top, cell.Row);
                    r.Bottom = std::max(r.Bottom, cell.Row);
                }
                return r;
            };
            const qel::MatrixRect masterBox = box(base0, step0, c, {}, true);
            // The MasterWord alone must already fit the box. Otherwise no choice of SlaveWords can
            // make it fit.
            if (!Fits(masterBox, p)) continue;
            const bool slaves = list.size() > 1;
            const qel::MasterF2Result f2 = qel::MasterF2(k, b, n);
            // An infinite master f² rules out this ELS only when SlaveWords exist. Alone, the
            // MasterWord still makes a matrix.
            if (slaves && f2.F2 == qel::kInfiniteDistance) continue;
            // Every choice of the SlaveWords (an Or word may be absent); a word that fails
            // its tests or outgrows the box ends every choice that includes it.
            std::vector<Word> words = {
                {0, qel::WrapPosition(matrixStart, corpus), qel::CircularSkip(b, n)}};
            const auto choose = [&](const auto& self, std::size_t s, qel::MatrixRect all,
                                    long double distance) -> void {
                // When the list has no SlaveWords, each matrix scores exactly 1. Otherwise the
                // score is the sum built up so far, so a matrix whose Or words are all absent
                // scores 0.
                if (s == list.size()) {
                    out.emplace_back(k, words, slaves ? distance : 1.0L);
                    return;
                }
                const qel::T_SL_PLS& t = list[s];
                // An Or word is first left out entirely, and then tried with each of its ELS in
                // turn.
                if (!t.AndOr) self(self, s + 1, all, distance);
                for (const auto& [start, skip] : found[s]) {
                    const std::int64_t base = skip < 0 ? start + (t.LetterCount - 1) * skip : start;
                    const std::int64_t step = std::llabs(skip);
                    const qel::MatrixRect grown = box(base, step, t.LetterCount, all, false);
                    const long double sf2 = qel::SlaveF2(static_cast<std::int32_t>(skip), f2.H, n);
                    // When DisableF2InRows is set, a SlaveWord whose step is shorter than a row
                    // escapes the f² limit. All other words must keep sf2 within F2.
                    const bool limited = !p.DisableF2InRows || step >= rowLen;
                    const long double l2 =
                        qel::InterDistance(base0, step0, c, static_cast<std::int32_t>(base),
                                           static_cast<std::int32_t>(step), t.LetterCount, f2.H,
                                           p.L2, p.DisableSharingLetters);
                    if (!Fits(grown, p) || sf2 == qel::kInfiniteDistance ||
                        (limited && sf2 > p.F2) || l2 == qel::kInfiniteDistance || l2 > p.L2) {
                        continue;
                    }
                    words.emplace_back(static_cast<int>(s), qel::WrapPosition(start, corpus),
                                       qel::CircularSkip(static_cast<std::int32_t>(skip), n));
                    // Each SlaveWord present adds the master's f², its own f² and its l². In the
                    // hand test at split 1, "def" gives 1 + 1 + 1 = 3 and "ghi" gives 1 + 1 + 49 =
                    // 51.
                    self(self, s + 1, grown, distance + f2.F2 + sf2 + l2);
                    // Popping the word here restores words for the next ELS or the next choice.
                    words.pop_back();
                }
            };
            choose(choose, 1, masterBox, 0);
        }
    }
    return out;
}

// What one run yields: its matrices as facts, its tree nodes in the order they were added, and the
// f² and l² limits read back after the run.
struct Outcome {
    std::vector<Fact> facts;
    std::vector<std::string> nodes;
    long double f2 = 0;
    long double l2 = 0;
    bool limitReached = false;
};

// Each node is recorded as its text plus its place in the by-distance order. Two runs then agree
// only if they build the same trees.
struct NodeLog : qel::MatrixObserver {
    std::vector<std::string> nodes;
    void NodeAdded(const qel::MatrixNodeEvent& node) override {
        nodes.push_back(node.Text() + "/" + std::to_string(node.DistancePlace));
    }
};

// Searches MasterWord 1 only, with the given thread count and with or without SlaveWord indexes.
// The stored matrices are then turned into facts in the same form Enumerate uses.
Outcome Search(Fixture f, int threads, bool indexes) {
    qel::SimulationHooks sim;
    NodeLog log;
    qel::StopFlags stop;
    qel::MatrixState state;
    state.IndexSlaveWords = indexes;
    state.MatrixSearchRequested = true;
    qel::MatrixEnvironment env{f.corpus, f.search, f.params, sim, log, qel::SilentProgress(), stop};
    qel::RunMatrixSearch(1, 1, env, state, threads);
    Outcome out;
    for (std::int32_t e = 1; e <= state.MatrixCount(); ++e) {
        const qel::T_MS_MATCHES mx = state.Matrix(e);
        std::vector<Word> words;
        for (std::int32_t w = 1; w <= mx.WordCount; ++w)
            words.emplace_back(state.Matches.Word(e, w).Entry, mx.Words[w].Start, mx.Words[w].Skip);
        out.facts.emplace_back(mx.SplitIndex, words, mx.Distance);
    }
    out.nodes = std::move(log.nodes);
    // Read back after the run, so the runs in the auto f² and auto l² cases are also compared on
    // the limits they finish with.
    out.f2 = f.params.F2;
    out.l2 = f.params.L2;
    out.limitReached = state.MatrixLimitReached;
    return out;
}

TEST(MatrixEnumeration, EveryMatrixTheRulesAllowAndNoOther) {
    int nonEmpty = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const Fixture f = MakeFixture(seed);
        // The search runs with SlaveWord indexes on. Both sides are sorted before they are
        // compared, because Enumerate emits matrices in its own order.
        std::vector<Fact> want = Enumerate(f);
        std::vector<Fact> got = Search(f, 1, true).facts;
        // Counts the seeds that have matrices, so the test cannot pass only because both sides
        // find nothing.
        nonEmpty += !want.empty();
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
    }
    EXPECT_GT(nonEmpty, 20);  // the fixtures do find matrices
}

TEST(MatrixEnumeration, ThreadsAndIndexesChangeNothing) {
    struct Case {
        const char* name;
        bool f2Auto;
        bool l2Auto;
        bool halfLimit;
    } cases[] = {{"fixed limits", false, false, false},
                 {"auto f2 and l2", true, true, false},
                 {"auto l2, stopped at half", false, true, true},
                 {"auto f2, stopped at half", true, false, true}};
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            Fixture f = MakeFixture(seed);
            f.params.F2Auto = c.f2Auto;
            f.params.L2Auto = c.l2Auto;
            if (c.halfLimit) {
                // A first full run sets the limit to half its count, so the run is sure to stop
                // partway. Seeds with fewer than four matrices are skipped.
                const auto all = Search(f, 1, false).facts.size();
                if (all < 4) continue;
                f.params.MatrixLimit = static_cast<std::int32_t>(all / 2);
            }
            // The single-threaded run without indexes is the reference. The other runs must match
            // it exactly, unsorted: the same matrices in the same order, the same nodes, and the
            // same limits and stop flag.
            const Outcome plain = Search(f, 1, false);
            for (const auto& [threads, indexes] : {std::pair{1, true}, {3, false}, {3, true}}) {
                SCOPED_TRACE(std::to_string(threads) +
                             (indexes ? " threads, indexes" : " threads"));
                const Outcome other = Search(f, threads, indexes);
                EXPECT_EQ(other.facts, plain.facts);
                EXPECT_EQ(other.nodes, plain.nodes);
                EXPECT_EQ(other.f2, plain.f2);
                EXPECT_EQ(other.l2, plain.l2);
                EXPECT_EQ(other.limitReached, plain.limitReached);
            }
        }
    }
}

}  // namespace
