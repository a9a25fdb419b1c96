// Finds the ELS of one SlaveWord inside one matrix window, anchored on the two letters of the
// term that are rarest in the window.
#pragma once

#include <array>
#include <cstdint>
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
    // Cells of letter x are Positions[LetterBegin[x] .. LetterBegin[x + 1]), ascending, each
    // position on the circle once.
    std::array<std::int32_t, 257> LetterBegin{};
    std::vector<std::int32_t> Positions;
};

// Indexes a laid-out window (letters 0 are empty cells).
void IndexWindow(const MatrixWindow& window, const CorpusState& corpus, WindowIndex& index);

// True when position p lies in one of the window's rows.
bool InWindowRow(const WindowIndex& index, std::int64_t p);

// Fills word.FoundCount, Starts and Skips with the ELS of the word that lie in the window, in
// the order of their rarest-letter anchors, and sets word.Cursor to 0. Skip 1 is left out
// unless allowSkipOne.
void SearchWindowELS(bool allowSkipOne, const WindowIndex& index, const CorpusState& corpus,
                     T_SL_ELS& word);

}  // namespace qel
