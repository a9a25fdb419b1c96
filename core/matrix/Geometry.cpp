/*
 * Integer geometry for laying text out in matrices. It rounds divisions, maps a position to a row
 * and a right-to-left column, derives row lengths from a skip, and sizes and places display or
 * search windows around a centre position. WindowExtentsFor gives half-extents. PlaceWindow trims
 * them to the text range when the window is not toroidal, then chooses the centre column and the
 * origin. LayoutWindow fills the position and letter grids column by column. Distances uses
 * RoundedDivide for f² and l².
 */
#include "matrix/Geometry.h"

#include <algorithm>
#include <cstdlib>

namespace qel {

namespace {

// Floor division for a positive divisor.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Division in C++ truncates toward zero, so an inexact negative quotient is lowered by one: -7
    // / 3 becomes -3.
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

RoundedQuotient RoundedDivide(std::int64_t a, std::int64_t b, int tie) {
    // Works on absolute values, so the signs of a and b are dropped; b = 0 gives {0, |a|}. For 25
    // / 10, tie 1 gives q = 3 and r = -5, while tie 0 gives q = 2 and r = 5.
    const std::int64_t absA = a < 0 ? -a : a;
    const std::int64_t absB = b < 0 ? -b : b;
    if (absB == 0) return {0, absA};
    RoundedQuotient result{absA / absB, absA % absB};
    if (absB < 2 * result.r + tie) {
        result.r -= absB;
        result.q += 1;
    }
    return result;
}

MatrixCell PositionToCell(std::int64_t p, std::int32_t w, std::int64_t s) {
    // Columns count from the right. With w = 5 and s = 0, position 4 is row 0, column 1, and
    // position 5 is row 1, column 5.
    if (w < 1) return {};
    const std::int64_t q = p + s;
    const std::int64_t row = FloorDiv(q, w);
    const std::int64_t c = q - row * w + 1;  // 1..w
    return {static_cast<std::int32_t>(row), static_cast<std::int32_t>(w - c + 1)};
}

std::int32_t CentreShift(std::int64_t start, std::int32_t w) {
    if (w < 1) return 0;
    // t is the 1-based column of start, and a remainder of -1 maps to w. With w = 10 and start 23,
    // t = 4 and the shift is 1.
    std::int64_t t = start % w + 1;
    if (t == 0) t = w;
    return static_cast<std::int32_t>(w / 2 - t);
}

std::int32_t MatrixRowLength(std::int32_t d, std::int32_t k, std::int32_t n, std::int32_t columns) {
    // Truncates |CircularSkip| / k, unlike RoundedRowLength, which rounds halves up; it falls back
    // to columns when k < 1 or the quotient is below 1.
    if (k < 1) return columns;
    const std::int64_t reduced = CircularSkip(d, n);
    const std::int64_t g = std::llabs(reduced) / k;
    return g < 1 ? columns : static_cast<std::int32_t>(g);
}

std::int32_t RoundedRowLength(std::int32_t d, std::int32_t k, std::int32_t n) {
    return static_cast<std::int32_t>(RoundedDivide(CircularDistance(d, n), k, 1).q);
}

WindowExtents WindowExtentsFor(WindowKind kind, std::int32_t x, std::int32_t y) {
    WindowExtents e;
    // x = 10 gives WinLeft 4 and WinRight 5; x = 9 gives 4 and 4. Only a Display window with an
    // even y loses a row at the top.
    e.WinRight = x / 2;
    e.WinLeft = (x % 2 == 0) ? x / 2 - 1 : x / 2;
    e.WinBottom = y / 2;
    e.WinTop = (kind == WindowKind::Display && y % 2 == 0) ? y / 2 - 1 : y / 2;
    return e;
}

WindowExtents TrimWindow(WindowExtents e, std::int64_t centre, std::int32_t g, bool toroidal,
                         std::int64_t first, std::int64_t last) {
    // With centre 100, g = 30, first 0 and WinTop 5, the top row would fall before first, so
    // WinTop becomes FloorDiv(100, 30) + 1 = 4.
    if (toroidal || g < 1) return e;
    // Largest row count t with centre - t*g >= first, then one more row.
    if (centre - std::int64_t{e.WinTop} * g < first) {
        e.WinTop = static_cast<std::int32_t>(FloorDiv(centre - first, g) + 1);
    }
    if (centre + std::int64_t{e.WinBottom} * g > last) {
        e.WinBottom = static_cast<std::int32_t>(FloorDiv(last - centre, g) + 1);
    }
    return e;
}

std::int32_t CentreColumn(WindowKind kind, const WindowExtents& e) {
    if (kind == WindowKind::Search) return e.WinLeft;
    // A Display window whose WinLeft + WinRight is odd centres one column to the right: 4 + 5
    // gives column 5.
    return (e.WinLeft + e.WinRight) % 2 != 0 ? e.WinLeft + 1 : e.WinLeft;
}

WindowPlacement PlaceWindow(std::int64_t centre, std::int32_t g, WindowExtents extents,
                            WindowKind kind, bool toroidal, const Text& text) {
    WindowPlacement out;
    out.Extents = TrimWindow(extents, centre, g, toroidal, text.RangeFirst, text.RangeLast);
    out.Centre = CentreColumn(kind, out.Extents);
    // The origin is the position of cell [0][0]. Below RangeFirst, it is raised by the fewest
    // whole text lengths: with RangeFirst 0 and n = 1000, -250 becomes 750.
    out.Origin = centre - std::int64_t{out.Extents.WinTop} * g - out.Centre;
    const std::int64_t n = text.TextLength;
    if (n > 0 && out.Origin < text.RangeFirst) {
        out.Origin += ((text.RangeFirst - out.Origin + n - 1) / n) * n;
    }
    return out;
}

void LayoutWindow(std::int64_t centre, std::int32_t g, WindowExtents extents, WindowKind kind,
                  bool toroidal, const Text& text, MatrixWindow& out) {
    const WindowPlacement place = PlaceWindow(centre, g, extents, kind, toroidal, text);
    const WindowExtents& e = place.Extents;
    out.Extents = e;
    out.Centre = place.Centre;
    const std::int32_t width = std::max(e.Width(), 0);
    const std::int32_t height = std::max(e.Height(), 0);
    // The outer index is the column j and the inner one is the row i. Cell positions are origin +
    // j + i*g, and a wrapped position outside the range stores letter 0.
    out.MatrixPositions.resize(width);
    out.MatrixLetters.resize(width);

    const std::int64_t origin = place.Origin;  // cell [0][0]
    const std::int64_t n = text.TextLength;
    const std::int64_t first = text.RangeFirst;
    const std::int64_t last = text.RangeLast;
    const std::uint8_t* rangeLetters = text.RangeLetters();
    for (std::int32_t j = 0; j < width; ++j) {
        auto& positions = out.MatrixPositions[j];
        auto& letters = out.MatrixLetters[j];
        positions.resize(height);
        letters.resize(height);
        for (std::int32_t i = 0; i < height; ++i) {
            const std::int64_t pos = origin + j + std::int64_t{i} * g;
            positions[i] = static_cast<std::int32_t>(pos);
            const std::int64_t at = WrapPosition(pos, n, first, last);
            letters[i] = (at >= first && at <= last) ? rangeLetters[at - first] : 0;
        }
    }
}

bool PositionSeen(std::int64_t p, std::span<const std::int32_t> positions, std::int32_t count,
                  const Text& text) {
    // Compares wrapped positions, so p and p + n count as the same. Only the first count entries
    // are checked, capped at the span's size; a negative count checks none.
    const std::int64_t wanted = WrapPosition(p, text);
    const std::size_t limit =
        std::min(positions.size(), static_cast<std::size_t>(std::max<std::int32_t>(count, 0)));
    for (std::size_t i = 0; i < limit; ++i) {
        if (WrapPosition(positions[i], text) == wanted) return true;
    }
    return false;
}

}  // namespace qel
