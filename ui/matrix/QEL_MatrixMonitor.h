// The matrix monitor: a small picture of the selected matrix, its letters scaled to fill the
// square, and the reading of node texts back into MasterWord and matrix numbers.
#pragma once

#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

#include "corpus/QEL_const.h"
#include "matrix/MatrixSearch.h"
#include "matrix/MatrixTypes.h"

class QImage;

namespace qelui {

inline constexpr int kMonitorSize = 400;
// A matrix smaller than this many cells either way is drawn as if it were this large, so that
// a few letters do not become a few large blocks.
inline constexpr int kMonitorMinCells = 12;

// The integer between the first blank and the ":" of a MasterWord node text ("MW 3 : ...");
// 0 for any other text.
int MasterWordNumberOf(const QString& text);
// The integer between the first blank and the "(" of a matrix node text ("Matrix 12 (40)");
// 0 for any other text.
int MatrixNumberOf(const QString& text);

// Where each letter of a matrix falls on the monitor, rows and columns 1-based, columns
// counted from the right.
struct MonitorLayout {
    std::int32_t RowLen = 0;
    std::int32_t Offset = 0;
    struct Cell {
        std::int32_t Row = 0;
        std::int32_t Col = 0;
    };
    std::vector<std::vector<Cell>> Words;  // [i]: word i (0 the MasterWord), one cell per letter
    std::vector<std::int32_t> Colours;     // [i]: the word's CellColour
    std::int32_t CentreCol = 0;
    std::int32_t CentreRow = 0;
};

// Lays out the words of `matrix` in rows of rowLen letters, every position moved by offset.
// The centre is the middle of the MasterWord's letters.
MonitorLayout LayOutMonitor(const qel::T_MS_MATCHES& matrix, std::int32_t rowLen,
                            std::int32_t offset, std::int32_t textLength, std::int32_t rangeLast);

// Draws the layout into a kMonitorSize square picture: the box round the letters scaled to fill
// it and centred, each letter a square of its word's colour. False when the box would need
// cells under two pixels (the picture is then black).
bool DrawMonitor(const MonitorLayout& layout, QImage& image);
// Where DrawMonitor puts the letter at (col, row) of the layout.
QRect MonitorCellRect(const MonitorLayout& layout, std::int32_t col, std::int32_t row);

// Fills the picture black.
void ClearMonitor(QImage& image);

// The 1-based word of matrix e (of MasterWord m) that has a letter at wrapped position p, or 0.
std::int32_t WordAtPosition(const qel::MatrixState& matrices, const qel::Text& text, std::int32_t m,
                            std::int32_t e, std::int32_t p);

}  // namespace qelui
