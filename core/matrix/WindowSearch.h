// Finds the ELS of one SlaveWord inside one matrix window, anchored on the two letters of the
// term that are rarest in the window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "corpus/QEL_const.h"
#include "matrix/Geometry.h"
#include "matrix/MatrixTypes.h"

namespace qel {

// What every SlaveWord search in one window shares, built once per window: the cells of
// each letter in reading order (rows from the top, columns from index 0), the window's span
// and its row structure.
struct WindowIndex {
    std::int32_t Rows = 0;
    std::int32_t Columns = 0;
    std::int64_t Origin = 0;   // position of cell [0][0]
    std::int64_t RowStep = 0;  // position difference of consecutive rows
    std::int64_t First = 0;    // first and last non-empty cell (the window span)
    std::int64_t Last = 0;
    bool HasLetters = false;
    std::array<std::int32_t, 256> CellCounts{};  // non-empty cells holding each letter
    bool CountsReady = false;                    // CellCounts filled
    // Cells of letter x are Positions[LetterBegin[x] .. LetterBegin[x + 1]), ascending, each
    // position on the circle once.
    std::array<std::int32_t, 257> LetterBegin{};
    std::vector<std::int32_t> Positions;
};

// The range's letters repeated over [RangeFirst − n, RangeLast + 2n] (n = TextLength), so that
// the unwrapped positions of a window read their letter without wrapping.
struct UnwrappedLetters {
    std::int64_t Low = 0;
    std::int64_t High = -1;
    std::vector<std::uint8_t> Letters;
    void Build(const Text& text);
};

// Every ELS of a SlaveWord whose letters lie within a given span, over the range closed into a
// circle (the letters after the range's end are its first ones again), ordered by the wrapped
// position of the lowest letter. Built once per MasterWord, it lets each window pick its ELS
// out instead of searching for them.
struct SlaveElsIndex {
    struct Els {
        std::int32_t Low = 0;   // wrapped position of the lowest letter
        std::int32_t Skip = 0;  // signed skip in the term's reading order
        bool operator<(const Els& other) const {
            return Low != other.Low ? Low < other.Low : Skip < other.Skip;
        }
    };
    // Skips are banded by magnitude, kBandWidth to a band, so that a window reads only the
    // bands its skips can reach: List holds band 0 (|skip| 1 .. kBandWidth), then band 1, …,
    // each ascending; band b is List[BandBegin[b] .. BandBegin[b + 1]).
    static constexpr std::int64_t kBandWidth = 64;
    bool Usable = false;
    std::vector<Els> List;
    std::vector<std::uint32_t> BandBegin;
};

// Letters of the range, by letter, for choosing anchors.
using LetterCounts = std::array<std::int64_t, 256>;
LetterCounts CountRangeLetters(const Text& text);

// Builds the index of a straight term for windows whose ELS span at most maxSpan positions.
// Leaves it unusable (windows then search for themselves) for a toroidal term, a term with
// wildcards, a span that comes near the circle's length, or more letter pairs to try than the
// windows would.
void BuildSlaveElsIndex(const T_SL_ELS& word, std::int64_t maxSpan, const Text& text,
                        const UnwrappedLetters& letters, const LetterCounts& counts,
                        SlaveElsIndex& index);

// Sets the row structure and span of a window of `height` rows of `width` cells from
// `origin`, rows `rowStep` apart, without laying it out (every cell of a range holds a
// letter). Letter counts are left to be filled when needed.
void WindowGeometry(std::int64_t origin, std::int32_t rowStep, std::int32_t width,
                    std::int32_t height, WindowIndex& index);

// Skips whose f² in rows of H letters exceeds Limit, unless below FreeBelow: an ELS with such a
// skip fails the f² test whatever else it does, so the window may leave it out.
struct SkipFilter {
    std::int64_t FreeBelow = 0;
    std::int64_t H = 0;
    std::int64_t Limit = 0;
    std::int64_t Half = 0;  // skips beyond half the circle are kept
    // No skip from here to Half passes.
    std::int64_t Bound() const;
    bool Passes(std::int64_t step) const {
        if (step < FreeBelow || step > Half) return true;
        std::int64_t q = step / H;
        std::int64_t r = step - q * H;
        if (H < 2 * r) {
            r -= H;
            q += 1;
        }
        return q * q + r * r <= Limit;
    }
};

// What SearchWindowELS finds for a straight term in a window narrower than the circle, picked
// from its index: the same ELS in the same order, less those the filter (when given) drops.
void PickWindowELS(bool allowSkipOne, WindowIndex& index, const SlaveElsIndex& els,
                   const Text& text, const UnwrappedLetters& letters, T_SL_ELS& word,
                   const SkipFilter* filter = nullptr);

// Indexes a laid-out window (letters 0 are empty cells).
void IndexWindow(const MatrixWindow& window, const Text& text, WindowIndex& index);

// True when position p lies in one of the window's rows.
bool InWindowRow(const WindowIndex& index, std::int64_t p);

// Asked now and then by a long window search with the share of it done (0..1); returning
// false stops the search with what it has found so far.
using WindowSearchPoll = std::function<bool(double done)>;

// Fills word.FoundCount, Starts and Skips with the ELS of the word that lie in the window, in
// the order of their rarest-letter anchors, and sets word.Cursor to 0. Skip 1 is left out
// unless allowSkipOne. poll, when given, is asked between anchors.
void SearchWindowELS(bool allowSkipOne, const WindowIndex& index, const Text& text, T_SL_ELS& word,
                     const UnwrappedLetters* unwrapped = nullptr,
                     const WindowSearchPoll* poll = nullptr);

}  // namespace qel
