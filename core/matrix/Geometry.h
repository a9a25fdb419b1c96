// Matrix geometry: how a letter position becomes a row and a column, how row lengths follow
// from a skip, and how a window of positions is laid out around a centre. Plain functions
// without state; the range bounds come in as arguments or through the text state. The
// circle and skip helpers every engine shares are in text/Positions.h.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "corpus/Positions.h"
#include "corpus/QEL_const.h"

namespace qel {

// Window arrays, indexed [column][row], column first. Positions are unwrapped letter
// positions; letters are text letter bytes.
using T_MATRIXi = std::vector<std::vector<std::int32_t>>;
using T_MATRIXc = std::vector<std::vector<std::uint8_t>>;

// A rectangle in column/row units: Left/Right the smallest/largest column, Top/Bottom the
// smallest/largest row.
struct MatrixRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
};
using T_MatrixRect = std::vector<MatrixRect>;

// The shorter way round a circle of n letters for a positive value a: n - a when that is
// smaller, else a. A negative value comes back unchanged; callers use its magnitude.
constexpr std::int32_t CircularDistance(std::int32_t a, std::int32_t n) {
    const std::int64_t rest = std::int64_t{n} - a;
    return rest < a ? static_cast<std::int32_t>(rest) : a;
}

struct RoundedQuotient {
    std::int64_t q = 0;
    std::int64_t r = 0;  // |a| = q * |b| + r
};

// |a| / |b| rounded to the nearest integer, with |a| = q·|b| + r. tie = 1 rounds an exact
// half up (r in [-|b|/2, |b|/2)); tie = 0 rounds it down (r in (-|b|/2, |b|/2]).
// b = 0 gives q = 0, r = |a|.
RoundedQuotient RoundedDivide(std::int64_t a, std::int64_t b, int tie);

struct MatrixCell {
    std::int32_t Row = 0;     // rows numbered downwards
    std::int32_t Column = 0;  // 1..w from the right-hand edge
};

// Row and column of position p in rows of w letters, shifted by s (q = p + s). Rows and
// columns follow the floor of q / w, so that positions before the start of the text still
// land in a column 1..w.
MatrixCell PositionToCell(std::int64_t p, std::int32_t w, std::int64_t s);

// The shift that puts the letter at `start` into the centre column of rows of w letters:
// (w div 2) - ((start mod w) + 1), with w in place of a zero (start mod w) + 1.
std::int32_t CentreShift(std::int64_t start, std::int32_t w);

// Row length of a matrix of an ELS with skip d and row split k on a text of n letters:
// |CircularSkip(d, n)| div k, or `columns` when that is below 1.
std::int32_t MatrixRowLength(std::int32_t d, std::int32_t k, std::int32_t n, std::int32_t columns);

// The rounded row length used by the distances: round(|CircularDistance(d, n)| / k), halves up.
std::int32_t RoundedRowLength(std::int32_t d, std::int32_t k, std::int32_t n);

// Which window: the search window is always an odd number of rows high with its centre in
// column WinLeft; the display window splits an even height like its width.
enum class WindowKind { Search, Display };

// Columns to the left and right of the centre cell, rows above and below it.
struct WindowExtents {
    std::int32_t WinLeft = 0;
    std::int32_t WinRight = 0;
    std::int32_t WinTop = 0;
    std::int32_t WinBottom = 0;
    std::int32_t Width() const { return WinLeft + WinRight + 1; }
    std::int32_t Height() const { return WinTop + WinBottom + 1; }
};

// Half-extents of a window of width x and height budget y.
WindowExtents WindowExtentsFor(WindowKind kind, std::int32_t x, std::int32_t y);

// Cuts a non-toroidal window at the ends of the range: the rows above (below) are reduced so
// that the extreme row kept is the first whose centre cell c ± rows·g lies outside the range.
// A toroidal window is returned as it is.
WindowExtents TrimWindow(WindowExtents e, std::int64_t centre, std::int32_t g, bool toroidal,
                         std::int64_t first, std::int64_t last);

// 0-based array column of the centre cell.
std::int32_t CentreColumn(WindowKind kind, const WindowExtents& e);

// A laid-out window. Positions are unwrapped: within a row they increase from column 0 and
// may exceed RangeLast; cell [0][0] is never below RangeFirst. Letters are read at the
// wrapped position (0 where the text holds no letter there).
struct MatrixWindow {
    WindowExtents Extents;    // after trimming
    std::int32_t Centre = 0;  // CentreColumn of the trimmed extents
    T_MATRIXi MatrixPositions;
    T_MATRIXc MatrixLetters;
};

// Where a window lies: its extents after trimming (unless toroidal), its centre column and the
// position of cell [0][0], raised by whole circles to the range start when below it. Cell
// [j][i] holds position Origin + j + i·g.
struct WindowPlacement {
    WindowExtents Extents;
    std::int32_t Centre = 0;
    std::int64_t Origin = 0;
};
WindowPlacement PlaceWindow(std::int64_t centre, std::int32_t g, WindowExtents extents,
                            WindowKind kind, bool toroidal, const Text& text);

// Trims (unless toroidal) and lays out the window of row length g around position `centre`.
// `out` is overwritten; its arrays keep their capacity between calls. g must be >= 1.
void LayoutWindow(std::int64_t centre, std::int32_t g, WindowExtents extents, WindowKind kind,
                  bool toroidal, const Text& text, MatrixWindow& out);

// True when one of the first `count` entries of `positions` wraps to the same position on
// the circle as p does.
bool PositionSeen(std::int64_t p, std::span<const std::int32_t> positions, std::int32_t count,
                  const Text& text);

}  // namespace qel
