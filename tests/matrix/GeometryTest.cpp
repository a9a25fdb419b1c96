/*
 * Tests the position arithmetic of the matrix code: wrapping positions into a letter range treated
 * as a circle, the shorter signed skip round that circle, rounded division, the skip limits that
 * keep every letter of a term inside a range, and the mapping from positions to rows and
 * right-counted columns. Window tests then build search and display extents, trim them against a
 * straight range and lay them out over positions 11..20. There the letters equal their positions,
 * so each stored letter shows which position it was read from.
 */
#include <gtest/gtest.h>

#include <vector>

#include "corpus/RangeSelection.h"
#include "matrix/Geometry.h"

namespace {

using qel::kUnboundedSkip;

// The text of positions 11..20 of a 30-letter book; the letter of p is p.
qel::Text TenLetterRange() {
    qel::Book book;
    // Index 0 is unused, so 31 entries give positions 1 to 30 their own letter.
    book.Letters.resize(31);
    for (int p = 0; p <= 30; ++p) book.Letters[p] = static_cast<std::uint8_t>(p);
    book.Length = 30;
    return qel::MakeText(book, 11, 20, "");
}

TEST(Geometry, WrapPositionBringsAnyPositionIntoTheRange) {
    const qel::Text c = TenLetterRange();
    struct Case {
        std::int64_t p, wrapped;
    };
    // The range has period 10, so 10 and 0 wrap to 20, and 21 and 31 wrap to 11. -95 gains eleven
    // turns to reach 15, and 1005 loses 99 turns to reach 15.
    for (const Case& tc : std::vector<Case>{{11, 11},
                                            {20, 20},
                                            {15, 15},
                                            {10, 20},
                                            {1, 11},
                                            {0, 20},
                                            {-95, 15},
                                            {21, 11},
                                            {30, 20},
                                            {31, 11},
                                            {1005, 15}}) {
        EXPECT_EQ(qel::WrapPosition(tc.p, c), tc.wrapped) << tc.p;
    }
    EXPECT_EQ(qel::WrapPosition(5, 0, 11, 20), 5);  // no step: unchanged
}

TEST(Geometry, CircularSkipAndDistanceTakeTheShorterWayRound) {
    // Against a length of 100, a positive skip above half (60, 51) becomes its negative complement
    // (-40, -49), while exactly half (50) is kept. A negative skip (-70) passes through unchanged,
    // in CircularDistance as well.
    EXPECT_EQ(qel::CircularSkip(60, 100), -40);
    EXPECT_EQ(qel::CircularSkip(50, 100), 50);
    EXPECT_EQ(qel::CircularSkip(51, 100), -49);
    EXPECT_EQ(qel::CircularSkip(-70, 100), -70);
    EXPECT_EQ(qel::CircularDistance(60, 100), 40);
    EXPECT_EQ(qel::CircularDistance(50, 100), 50);
    EXPECT_EQ(qel::CircularDistance(-70, 100), -70);
}

TEST(Geometry, RoundedDivideRoundsHalvesByTheTieFlag) {
    struct Case {
        std::int64_t a, b;
        int tie;
        std::int64_t q, r;
    };
    // In every case |a| = q·|b| + r, with q rounded to nearest: 16/10 gives 2 and -4, and 14/10
    // gives 1 and 4. An exact half such as 15/10 or 7/2 goes up when tie is 1 and down when it is
    // 0. A zero divisor gives q 0 and all of a as r.
    for (const Case& tc : std::vector<Case>{{15, 10, 1, 2, -5},
                                            {15, 10, 0, 1, 5},
                                            {-15, 10, 1, 2, -5},
                                            {15, -10, 0, 1, 5},
                                            {14, 10, 0, 1, 4},
                                            {16, 10, 0, 2, -4},
                                            {7, 2, 1, 4, -1},
                                            {7, 2, 0, 3, 1},
                                            {0, 3, 1, 0, 0},
                                            {9, 0, 1, 0, 9}}) {
        const qel::RoundedQuotient got = qel::RoundedDivide(tc.a, tc.b, tc.tie);
        EXPECT_EQ(got.q, tc.q) << tc.a << "/" << tc.b << " tie " << tc.tie;
        EXPECT_EQ(got.r, tc.r) << tc.a << "/" << tc.b << " tie " << tc.tie;
    }
}

TEST(Geometry, SkipBoundsKeepEveryLetterInsideTheRange) {
    // Range 1..100, term of 4 letters.
    struct Case {
        std::int32_t n;
        std::int64_t p;
        std::int32_t m, maxSkip, minSkip;
    };
    // Letter n of m sits at p, so a skip is bounded by the room back to 1 over n−1 steps and the
    // room on to 100 over m−n steps. For n 2 at 50 that is min(49/1, 50/2) = 25, and the negative
    // side min(50/1, 49/2) gives -24. A one-letter term has no steps, so both bounds stay
    // unbounded.
    for (const Case& tc : std::vector<Case>{
             {1, 10, 4, 30, -3},  // only forward letters: (100-10)/3, (10-1)/3
             {4, 91, 4, 30, -3},  // only backward letters: (91-1)/3, (100-91)/3
             {2, 50, 4, 25, -24},
             {1, 1, 1, kUnboundedSkip, -kUnboundedSkip},
             {1, 100, 4, 0, -33},
         }) {
        const qel::SkipLimits got = qel::SkipBounds(tc.n, tc.p, tc.m, 1, 100);
        EXPECT_EQ(got.MaxSkip, tc.maxSkip) << tc.n << "@" << tc.p;
        EXPECT_EQ(got.MinSkip, tc.minSkip) << tc.n << "@" << tc.p;
    }
    // A brute check: the bounds are exactly the skips whose letters all stay in 1..100.
    for (std::int32_t n = 1; n <= 5; ++n) {
        for (std::int64_t p = 1; p <= 100; p += 7) {
            const qel::SkipLimits b = qel::SkipBounds(n, p, 5, 1, 100);
            for (std::int32_t d = -40; d <= 40; ++d) {
                if (d == 0) continue;
                // Rebuilds the term from the skip: letter n at p puts the first letter n−1 skips
                // back, and the fifth letter four skips after the first.
                const std::int64_t firstLetter = p - std::int64_t{n - 1} * d;
                const std::int64_t lastLetter = firstLetter + 4LL * d;
                const bool inside = std::min(firstLetter, lastLetter) >= 1 &&
                                    std::max(firstLetter, lastLetter) <= 100;
                EXPECT_EQ(inside, d >= b.MinSkip && d <= b.MaxSkip) << n << " " << p << " " << d;
            }
        }
    }
}

TEST(Geometry, PositionToCellCountsColumnsFromTheRight) {
    struct Case {
        std::int64_t p;
        std::int32_t w;
        std::int64_t s;
        std::int32_t row, column;
    };
    // Row is floor((p+s)/w) and column is w minus (p+s) mod w, using a floored modulo. So 8 at
    // width 7 gives row 1, column 6, and 0 with shift -2 is -2, giving row -1, column 2. A
    // multiple of w lands in column w.
    for (const Case& tc : std::vector<Case>{{7, 7, 0, 1, 7},
                                            {8, 7, 0, 1, 6},
                                            {6, 7, 0, 0, 1},
                                            {13, 7, 1, 2, 7},
                                            {0, 7, -1, -1, 1},
                                            {0, 7, -2, -1, 2},
                                            {-7, 7, 0, -1, 7}}) {
        const qel::MatrixCell cell = qel::PositionToCell(tc.p, tc.w, tc.s);
        EXPECT_EQ(cell.Row, tc.row) << tc.p << " shift " << tc.s;
        EXPECT_EQ(cell.Column, tc.column) << tc.p << " shift " << tc.s;
        EXPECT_GE(cell.Column, 1);
        EXPECT_LE(cell.Column, tc.w);
    }
}

TEST(Geometry, CentreShiftPutsEveryStartInOneColumn) {
    struct Case {
        std::int32_t w, column;
    };
    for (const Case& tc : std::vector<Case>{{1, 1}, {2, 2}, {7, 5}, {10, 6}}) {
        // For each width, every start from -3 to 39, negatives included, must land in the same
        // column once its own CentreShift is applied.
        for (std::int64_t start = -3; start < 40; ++start) {
            const qel::MatrixCell cell =
                qel::PositionToCell(start, tc.w, qel::CentreShift(start, tc.w));
            EXPECT_EQ(cell.Column, tc.column) << "w " << tc.w << " start " << start;
        }
    }
}

TEST(Geometry, RowLengthsFollowTheReducedSkip) {
    // The skip is first reduced round the text length, then its magnitude is divided by the split:
    // 60 becomes -40, and 40 div 2 is 20. A result below 1, such as 2 div 3, is replaced by the
    // last argument. RoundedRowLength rounds halves up instead, so 90 is 10 the way round, and
    // 10/4 = 2.5 gives 3.
    EXPECT_EQ(qel::MatrixRowLength(60, 2, 100, 9), 20);  // 60 -> -40, 40 div 2
    EXPECT_EQ(qel::MatrixRowLength(-7, 3, 100, 9), 2);
    EXPECT_EQ(qel::MatrixRowLength(2, 3, 100, 9), 9);  // below 1: the Columns value
    EXPECT_EQ(qel::RoundedRowLength(15, 2, 100), 8);   // 7.5 rounds up
    EXPECT_EQ(qel::RoundedRowLength(-15, 2, 100), 8);
    EXPECT_EQ(qel::RoundedRowLength(90, 4, 100), 3);  // the way round is 10
}

TEST(Geometry, WindowExtentsOfBothKinds) {
    using qel::WindowKind;
    struct Case {
        WindowKind kind;
        std::int32_t x, y, left, right, top, bottom, centre;
    };
    // Width() is WinLeft + WinRight + 1 in every case. Odd sizes give the same extents for both
    // kinds, but even sizes differ: a 6 x 6 search window has top 3 and centre column 2, while a
    // display window has top 2 and centre column 3.
    for (const Case& tc : std::vector<Case>{{WindowKind::Search, 5, 5, 2, 2, 2, 2, 2},
                                            {WindowKind::Search, 6, 6, 2, 3, 3, 3, 2},
                                            {WindowKind::Display, 5, 5, 2, 2, 2, 2, 2},
                                            {WindowKind::Display, 6, 6, 2, 3, 2, 3, 3},
                                            {WindowKind::Display, 1, 1, 0, 0, 0, 0, 0},
                                            {WindowKind::Search, 1, 2, 0, 0, 1, 1, 0}}) {
        const qel::WindowExtents e = qel::WindowExtentsFor(tc.kind, tc.x, tc.y);
        EXPECT_EQ(e.WinLeft, tc.left);
        EXPECT_EQ(e.WinRight, tc.right);
        EXPECT_EQ(e.WinTop, tc.top);
        EXPECT_EQ(e.WinBottom, tc.bottom);
        EXPECT_EQ(e.Width(), tc.x);
        EXPECT_EQ(qel::CentreColumn(tc.kind, e), tc.centre);
    }
}

TEST(Geometry, TrimmingKeepsOneRowBeyondEachEnd) {
    const qel::WindowExtents wide{2, 2, 5, 5};
    // Centre on the first letter of 11..20: one row above it, outside the range.
    qel::WindowExtents e = qel::TrimWindow(wide, 11, 3, false, 11, 20);
    EXPECT_EQ(e.WinTop, 1);
    EXPECT_EQ(e.WinBottom, 4);  // 11 + 3*3 = 20 inside, 11 + 4*3 outside
    e = qel::TrimWindow(wide, 19, 3, false, 11, 20);
    EXPECT_EQ(e.WinTop, 3);  // 19 - 2*3 = 13 inside, 19 - 3*3 = 10 outside
    EXPECT_EQ(e.WinBottom, 1);
    e = qel::TrimWindow(wide, 15, 1, false, 11, 20);
    EXPECT_EQ(e.WinTop, 5);  // nothing to trim
    EXPECT_EQ(e.WinBottom, 5);
    // With the toroidal flag set nothing is trimmed, even when the centre is the first letter of
    // the range.
    e = qel::TrimWindow(wide, 11, 3, true, 11, 20);
    EXPECT_EQ(e.WinTop, 5);
    EXPECT_EQ(e.WinBottom, 5);
}

TEST(Geometry, LayoutWindowStoresUnwrappedPositionsAndWrappedLetters) {
    const qel::Text corpus = TenLetterRange();
    qel::MatrixWindow w;
    // Toroidal, centre 12, rows of 4, 3 x 3: cell [0][0] = 12 - 4 - 1 = 7, raised to 17.
    qel::LayoutWindow(12, 4, qel::WindowExtentsFor(qel::WindowKind::Search, 3, 3),
                      qel::WindowKind::Search, true, corpus, w);
    ASSERT_EQ(w.MatrixPositions.size(), 3u);
    ASSERT_EQ(w.MatrixPositions[0].size(), 3u);
    const std::vector<std::vector<std::int32_t>> positions{
        {17, 21, 25}, {18, 22, 26}, {19, 23, 27}};
    EXPECT_EQ(w.MatrixPositions, positions);
    // Letters come from wrapped positions: 21 reads position 11 and 25 reads position 15, while 17
    // to 19 lie inside the range and read themselves.
    const std::vector<std::vector<std::uint8_t>> letters{{17, 11, 15}, {18, 12, 16}, {19, 13, 17}};
    EXPECT_EQ(w.MatrixLetters, letters);
    // The centre cell holds the centre position, shifted by whole turns.
    EXPECT_EQ(qel::WrapPosition(w.MatrixPositions[w.Centre][w.Extents.WinTop], corpus), 12);

    // The same window on the straight text is cut above the first row outside the range.
    qel::LayoutWindow(12, 4, qel::WindowExtentsFor(qel::WindowKind::Search, 3, 5),
                      qel::WindowKind::Search, false, corpus, w);
    EXPECT_EQ(w.Extents.WinTop, 1);
    EXPECT_EQ(w.Extents.WinBottom, 2);
    ASSERT_EQ(w.MatrixPositions[0].size(), 4u);
    // After the trim the centre row is still at index WinTop, and the centre column still holds
    // 22, the centre 12 raised by one turn as in the toroidal layout.
    EXPECT_EQ(w.MatrixPositions[1][w.Extents.WinTop], 22);  // 12 + one turn
}

TEST(Geometry, PositionSeenComparesOnTheCircle) {
    const qel::Text corpus = TenLetterRange();
    const std::vector<std::int32_t> seen{25, 13, 40};
    // Each seen position is wrapped before comparing, and only the first count entries are
    // searched, so a count of 0 finds nothing.
    EXPECT_TRUE(qel::PositionSeen(15, seen, 3, corpus));
    EXPECT_TRUE(qel::PositionSeen(5, seen, 3, corpus));    // 5 and 25 are both 15
    EXPECT_TRUE(qel::PositionSeen(20, seen, 3, corpus));   // 40 wraps to 20
    EXPECT_FALSE(qel::PositionSeen(20, seen, 2, corpus));  // only the first two count
    EXPECT_FALSE(qel::PositionSeen(14, seen, 3, corpus));
    EXPECT_FALSE(qel::PositionSeen(15, seen, 0, corpus));
}

}  // namespace
