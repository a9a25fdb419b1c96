/*
 * Checks the window ELS search against a brute-force reference and probes its edges. Each case
 * builds a 1-based corpus, lays a search window around a centre with LayoutWindow, indexes it with
 * IndexWindow, then runs SearchWindowELS on a term and reads back the 1-based Starts and Skips it
 * fills. The random test compares the search with BruteForce over hundreds of texts, windows and
 * terms. The other tests check progress polling and stopping, the span of the repeated-letter
 * list, the position index of a window that wraps the whole circle, and skip ±1 and narrow windows
 * on a fixed text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>

#include "corpus/Positions.h"
#include "matrix/WindowSearch.h"

namespace {

using Els = std::pair<std::int32_t, std::int32_t>;  // start, skip

// A corpus whose range is the whole given text, letters at 1..n.
qel::Text MakeCorpus(const std::string& text) {
    // Letters[0] is an unused 0, so position p reads Letters[p]: for "abc" the vector is
    // {0,'a','b','c'} and the range is 1..3.
    qel::Text corpus;
    corpus.Letters.assign(text.size() + 1, 0);
    std::copy(text.begin(), text.end(), corpus.Letters.begin() + 1);
    corpus.RangeFirst = 1;
    corpus.RangeLast = static_cast<std::int64_t>(text.size());
    corpus.TextLength = static_cast<std::int32_t>(text.size());
    return corpus;
}

qel::T_SL_ELS MakeTerm(const std::string& letters, std::int32_t from, std::int32_t to,
                       bool toroidal) {
    qel::T_SL_ELS term;
    term.TermLetters = letters;
    term.LetterCount = static_cast<std::int32_t>(letters.size());
    term.IsPalindrome = std::equal(letters.begin(), letters.end(), letters.rbegin());
    term.FromSkip = from;
    term.ToSkip = to;
    term.Toroidal = toroidal;
    return term;
}

// Starts and Skips are read from index 1 through FoundCount, so entry 0 is never taken for a hit.
std::vector<Els> Found(const qel::T_SL_ELS& term) {
    std::vector<Els> out;
    for (std::int32_t i = 1; i <= term.FoundCount; ++i)
        out.emplace_back(term.Starts[i], term.Skips[i]);
    return out;
}

// Every (start, skip) in the term's skip range whose letters all stand in the window's rows.
std::vector<Els> BruteForce(const qel::WindowIndex& index, const qel::Text& corpus,
                            const qel::T_SL_ELS& term, bool allowSkipOne) {
    const std::int32_t c = term.LetterCount;
    if (std::count(term.TermLetters.begin(), term.TermLetters.end(), '?') > c - 2) return {};
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    if (term.Toroidal) {
        lo = std::max(term.FromSkip, 0);
        hi = term.ToSkip;
    } else {
        // p is the largest skip whose c letters still fit between the window's first and last
        // position: with Last − First = 100 and c = 3, p = 50, so skips stay within −50..50 and
        // the term's own range. A palindrome starts at 1, because a negative skip would read the
        // same letters as a positive one.
        const std::int64_t p = (index.Last - index.First) / (c - 1);
        lo = term.IsPalindrome ? 1 : std::max<std::int64_t>(-p, term.FromSkip);
        hi = std::min<std::int64_t>(p, term.ToSkip);
    }
    std::vector<Els> out;
    // Starts rise, and skips rise within each start, so the list is already sorted by (start,
    // skip) and can be compared with the sorted search result as it is.
    for (std::int64_t start = index.Origin; start <= index.Last; ++start) {
        if (!qel::InWindowRow(index, start)) continue;
        for (std::int64_t skip = lo; skip <= hi; ++skip) {
            if (skip == 0 || (skip == 1 && !allowSkipOne)) continue;
            // A toroidal palindrome takes no skip above half the text length, so none above 250 in
            // a 500-letter text.
            if (term.Toroidal && term.IsPalindrome && skip > corpus.TextLength / 2) continue;
            bool ok = true;
            for (std::int32_t j = 0; j < c && ok; ++j) {
                const std::int64_t p = start + j * skip;
                const char want = term.TermLetters[j];
                // Each letter must fall in a window row. It is read through WrapPosition, so a
                // position outside 1..n reads its place on the circle, and '?' matches any letter.
                ok = qel::InWindowRow(index, p) &&
                     (want == '?' ||
                      corpus.At(qel::WrapPosition(p, corpus)) == static_cast<std::uint8_t>(want));
            }
            if (ok)
                out.emplace_back(static_cast<std::int32_t>(start), static_cast<std::int32_t>(skip));
        }
    }
    return out;
}

struct Window {
    qel::MatrixWindow layout;
    qel::WindowIndex index;
};

// The layout must exist before IndexWindow reads it, and its extents come from the requested width
// and height for a search window.
Window Lay(const qel::Text& corpus, std::int64_t centre, std::int32_t g, std::int32_t width,
           std::int32_t height, bool toroidal) {
    Window w;
    qel::LayoutWindow(centre, g, qel::WindowExtentsFor(qel::WindowKind::Search, width, height),
                      qel::WindowKind::Search, toroidal, corpus, w.layout);
    qel::IndexWindow(w.layout, corpus, w.index);
    return w;
}

TEST(WindowSearch, AgreesWithBruteForceOnRandomTextsAndWindows) {
    // A fixed seed makes every round reproducible, and the round number in each failure message
    // points to the failing case.
    std::mt19937 rng(12345);
    const std::string alphabet = "abcd";
    int torWild = 0;  // toroidal terms with a wildcard among their first two letters
    for (int round = 0; round < 300; ++round) {
        std::string text(300 + rng() % 700, 'a');
        // Even rounds draw the text from "abc" only. Odd rounds also use 'd', which term letters
        // are never drawn from.
        for (char& ch : text) ch = alphabet[rng() % (round % 2 == 0 ? 3 : 4)];
        const qel::Text corpus = MakeCorpus(text);
        const std::int32_t g = 1 + static_cast<std::int32_t>(rng() % 25);
        const Window w =
            Lay(corpus, 1 + rng() % text.size(), g, 1 + static_cast<std::int32_t>(rng() % g),
                1 + static_cast<std::int32_t>(rng() % 12), rng() % 2 == 0);
        std::string letters(3 + rng() % 3, 'a');
        for (char& ch : letters) ch = alphabet[rng() % 3];
        // The in-place copy from the reverse end mirrors the second half onto the first, so the
        // term reads the same both ways: "abc" becomes "cbc".
        if (rng() % 4 == 0) std::copy(letters.rbegin(), letters.rend(), letters.begin());
        const bool toroidal = rng() % 4 == 0;
        // Wildcards anywhere; a toroidal term then anchors on other neighbouring letters.
        if (rng() % 4 == 0) letters[rng() % letters.size()] = '?';
        if (rng() % 8 == 0) letters[rng() % letters.size()] = '?';
        torWild += toroidal && (letters[0] == '?' || letters[1] == '?');
        const std::int32_t n = corpus.TextLength;
        // A toroidal term covers skips 1..n−1. A straight term gets a random range from somewhere
        // in −59..0 to somewhere in 0..59.
        qel::T_SL_ELS term = toroidal ? MakeTerm(letters, 1, n - 1, true)
                                      : MakeTerm(letters, -static_cast<int>(rng() % 60),
                                                 static_cast<int>(rng() % 60), false);
        const bool allowSkipOne = rng() % 2 == 0;
        qel::UnwrappedLetters unwrapped;
        unwrapped.Build(corpus);
        // Every third round passes no repeated-letter list, so the search is checked both with the
        // list and without it against the same reference.
        qel::SearchWindowELS(allowSkipOne, w.index, corpus, term,
                             round % 3 == 0 ? nullptr : &unwrapped);
        std::vector<Els> got = Found(term);
        std::sort(got.begin(), got.end());
        // After sorting, two equal neighbours would mean one ELS was reported twice.
        EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "round " << round;
        EXPECT_EQ(got, BruteForce(w.index, corpus, term, allowSkipOne))
            << "round " << round << " term " << letters << (toroidal ? " tor" : "");
        EXPECT_EQ(term.Cursor, 0);
    }
    EXPECT_GT(torWild, 10);
}

// A long window search tells how far it is and stops when asked, keeping what it found.
TEST(WindowSearch, PollSeesTheSearchMoveAndStopsIt) {
    const qel::Text corpus = MakeCorpus(std::string(3000, 'a'));
    const Window w = Lay(corpus, 1500, 40, 40, 40, false);
    qel::T_SL_ELS whole = MakeTerm("aaa", -800, 800, false);
    qel::SearchWindowELS(true, w.index, corpus, whole);
    ASSERT_GT(whole.FoundCount, 1000);

    std::vector<double> seen;
    // This poll always lets the search go on. The results must match the unpolled run, and the
    // reported fractions must rise, starting above 0 and ending below 1.
    const qel::WindowSearchPoll goOn = [&](double done) {
        seen.push_back(done);
        return true;
    };
    qel::T_SL_ELS polled = MakeTerm("aaa", -800, 800, false);
    qel::SearchWindowELS(true, w.index, corpus, polled, nullptr, &goOn);
    EXPECT_EQ(Found(polled), Found(whole));
    ASSERT_GT(seen.size(), 10u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.front(), 0.0);
    EXPECT_LT(seen.back(), 1.0);

    // The poll answers true on the first two calls and false on the third. The search must then
    // stop early but keep what it had found, which here is under a quarter of the full count.
    const qel::WindowSearchPoll stopThird = [calls = 0](double) mutable { return ++calls < 3; };
    qel::T_SL_ELS stopped = MakeTerm("aaa", -800, 800, false);
    qel::SearchWindowELS(true, w.index, corpus, stopped, nullptr, &stopThird);
    EXPECT_GT(stopped.FoundCount, 0);
    EXPECT_LT(stopped.FoundCount, whole.FoundCount / 4);
}

// Every position the repeated letters claim to cover reads the letter its place on the circle
// holds: a window reaching past the range's second repetition read memory the list never
// filled.
TEST(WindowSearch, UnwrappedLettersCoverTheirWholeSpan) {
    const qel::Text corpus = MakeCorpus("abcabcaxbcab");
    qel::UnwrappedLetters unwrapped;
    unwrapped.Build(corpus);
    // With 12 letters at 1..12, Low is −11 and High is 36. That is one repetition before the range
    // and two after it, 48 positions in all.
    EXPECT_EQ(unwrapped.Low, corpus.RangeFirst - corpus.TextLength);
    EXPECT_EQ(unwrapped.High, corpus.RangeLast + 2 * corpus.TextLength);
    ASSERT_EQ(unwrapped.Letters.size(),
              static_cast<std::size_t>(unwrapped.High - unwrapped.Low + 1));
    for (std::int64_t p = unwrapped.Low; p <= unwrapped.High; ++p) {
        EXPECT_EQ(unwrapped.Letters[static_cast<std::size_t>(p - unwrapped.Low)],
                  corpus.At(qel::WrapPosition(p, corpus)))
            << p;
    }
}

TEST(WindowSearch, WindowAroundTheWholeCircleListsEachPositionOnce) {
    const qel::Text corpus = MakeCorpus("abcabcaxbcab");
    for (const std::int32_t g : {3, 5, 7}) {
        // Twelve rows of g cells hold at least 36 cells for a circle of only 12 positions, so
        // positions repeat across cells.
        const Window w = Lay(corpus, 6, g, g, 12, true);
        // Reference: every cell in window order, each position on the circle kept once.
        std::vector<std::int32_t> want;
        // Letter value 0 marks an empty cell and is never indexed. Positions are grouped by letter
        // value in ascending order, and within each group the cells are walked row by row.
        for (int x = 0; x < 256; ++x) {
            const auto from = want.size();
            for (std::int32_t i = 0; i < w.index.Rows; ++i) {
                for (std::int32_t j = 0; j < w.index.Columns; ++j) {
                    if (w.layout.MatrixLetters[j][i] != x || x == 0) continue;
                    const std::int32_t p = w.layout.MatrixPositions[j][i];
                    const std::span<const std::int32_t> seen(want.data() + from,
                                                             want.size() - from);
                    // The span starts at from, so only positions already kept for this same letter
                    // are searched.
                    if (!qel::PositionSeen(p, seen, static_cast<std::int32_t>(seen.size()), corpus))
                        want.push_back(p);
                }
            }
        }
        SCOPED_TRACE(g);
        EXPECT_EQ(w.index.Positions, want);
        EXPECT_EQ(w.index.Positions.size(), 12u);
        // The text has four b's, at 2, 5, 9 and 12, so the c group starts four entries after the b
        // group.
        EXPECT_EQ(w.index.LetterBegin['c'] - w.index.LetterBegin['b'], 4);
    }
}

// Text with "abc" written plainly at 251 and backwards from 303, in a window of rows of 50.
class PlainText : public ::testing::Test {
protected:
    void SetUp() override {
        std::string text(600, 'x');
        // Replacing at 0-based index 250 puts "abc" at positions 251..253. The "cba" at 301..303
        // then reads "abc" from 303 with skip −1.
        text.replace(250, 3, "abc");
        text.replace(300, 3, "cba");
        corpus = MakeCorpus(text);
        w = Lay(corpus, 280, 50, 50, 7, false);
    }
    qel::Text corpus;
    Window w;
};

TEST_F(PlainText, SkipOneIsLeftOutOnRequestButNotSkipMinusOne) {
    qel::T_SL_ELS term = MakeTerm("abc", -100, 100, false);
    qel::SearchWindowELS(true, w.index, corpus, term);
    EXPECT_EQ(Found(term), (std::vector<Els>{{251, 1}, {303, -1}}));
    // The same term is searched again; its earlier results are replaced rather than added to, so
    // only the skip −1 hit remains.
    qel::SearchWindowELS(false, w.index, corpus, term);
    EXPECT_EQ(Found(term), (std::vector<Els>{{303, -1}}));
}

TEST_F(PlainText, AbsentLetterOrNarrowWindowFindsNothing) {
    // 'z' never occurs in the text.
    qel::T_SL_ELS missing = MakeTerm("abz", -100, 100, false);
    qel::SearchWindowELS(true, w.index, corpus, missing);
    EXPECT_EQ(missing.FoundCount, 0);
    // Rows of 50 cut to 2 columns around 251: "ab" is in, its "c" at 253 is not.
    const Window narrow = Lay(corpus, 251, 50, 2, 7, false);
    qel::T_SL_ELS term = MakeTerm("abc", -100, 100, false);
    qel::SearchWindowELS(true, narrow.index, corpus, term);
    EXPECT_EQ(term.FoundCount, 0);
}

}  // namespace
