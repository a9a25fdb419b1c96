/*
 * Builds and draws the matrix monitor. LayOutMonitor turns a matrix's words into 1-based row and
 * column cells for a given row length and offset. ScaleOf fits the letters' bounding box into the
 * square picture, and DrawMonitor and MonitorCellRect both use that scale, so a cell located later
 * matches the drawn one. The node-text readers and WordAtPosition map tree texts and text
 * positions back to MasterWords, matrices and words.
 */
#include "QEL_MatrixMonitor.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "corpus/Positions.h"

namespace qelui {

namespace {

// The integer that starts after the first blank and ends two characters before `end`.
int NumberAfterBlank(const QString& text, QChar end) {
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const qsizetype stop = text.indexOf(end);
    if (blank < 0 || stop < 0) return 0;
    bool ok = false;
    // Example: "Matrix 12 (40)" has its blank at 6 and "(" at 10, so the two characters from 7
    // give 12; text that is not a number gives 0.
    const int n = text.mid(blank + 1, stop - blank - 2).toInt(&ok);
    return ok ? n : 0;
}

QColor FromColourRef(std::int32_t c) {
    // The lowest byte is red, the next green and the third blue.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

int MasterWordNumberOf(const QString& text) {
    if (!text.contains(QStringLiteral("MW"))) return 0;
    return NumberAfterBlank(text, QLatin1Char(':'));
}

int MatrixNumberOf(const QString& text) {
    if (!text.contains(QStringLiteral("Matrix"))) return 0;
    return NumberAfterBlank(text, QLatin1Char('('));
}

MonitorLayout LayOutMonitor(const qel::T_MS_MATCHES& matrix, std::int32_t rowLen,
                            std::int32_t offset, std::int32_t textLength, std::int32_t rangeLast) {
    MonitorLayout out;
    out.RowLen = rowLen;
    out.Offset = offset;
    const std::int32_t w = std::max(rowLen, 1);
    // The matrix's words are read from index 1, so its word 1 becomes entry 0 of the layout.
    for (std::size_t i = 1; i < matrix.Words.size(); ++i) {
        const qel::T_MS_ELS& word = matrix.Words[i];
        std::vector<MonitorLayout::Cell> cells;
        std::int64_t d = std::int64_t{word.MatrixStart} + offset;
        const std::int32_t step = qel::CircularSkip(word.Skip, textLength);
        for (std::int32_t k = 0; k < word.Length; ++k) {
            // A position that is an exact multiple of the row length belongs to the last column of
            // the row before. With rows of 10, position 20 is row 2, column 10, and position 23 is
            // row 3, column 3. Columns are then flipped to count from the right, giving 1 and 8.
            auto row = static_cast<std::int32_t>(d / w + 1);
            auto col = static_cast<std::int32_t>(d % w);
            if (col == 0) {
                col = w;
                --row;
            }
            cells.push_back({row, w - col + 1});
            d += step;
        }
        // Only the first word laid out sets the centre, from the middle of its letters' row and
        // column spans.
        if (i == 1) {
            std::int32_t minCol = rangeLast, minRow = rangeLast, maxCol = 1, maxRow = 1;
            for (const auto& c : cells) {
                minCol = std::min(minCol, c.Col);
                maxCol = std::max(maxCol, c.Col);
                minRow = std::min(minRow, c.Row);
                maxRow = std::max(maxRow, c.Row);
            }
            out.CentreCol = (minCol + maxCol) / 2;
            out.CentreRow = (minRow + maxRow) / 2;
        }
        out.Words.push_back(std::move(cells));
        out.Colours.push_back(word.CellColour);
    }
    return out;
}

void ClearMonitor(QImage& image) {
    // A new picture is made only when the current one is not already kMonitorSize square.
    if (image.size() != QSize(kMonitorSize, kMonitorSize))
        image = QImage(kMonitorSize, kMonitorSize, QImage::Format_RGB32);
    image.fill(Qt::black);
}

namespace {

// The letters' box, in cells, and the size of a cell that fits it in the picture, centred.
struct MonitorScale {
    std::int32_t MinCol = 0, MinRow = 0, Cols = 0, Rows = 0, Cell = 0, Left = 0, Top = 0;
};

MonitorScale ScaleOf(const MonitorLayout& layout) {
    MonitorScale s;
    std::int32_t maxCol = 0, maxRow = 0;
    bool first = true;
    for (const auto& word : layout.Words) {
        for (const auto& c : word) {
            s.MinCol = first ? c.Col : std::min(s.MinCol, c.Col);
            s.MinRow = first ? c.Row : std::min(s.MinRow, c.Row);
            maxCol = first ? c.Col : std::max(maxCol, c.Col);
            maxRow = first ? c.Row : std::max(maxRow, c.Row);
            first = false;
        }
    }
    if (first) return s;
    s.Cols = maxCol - s.MinCol + 1;
    s.Rows = maxRow - s.MinRow + 1;
    // Example: a box of 5 by 30 cells gives min(400 / 12, 400 / 30) = 13-pixel cells, placed at
    // left 167 and top 5.
    s.Cell = std::min(kMonitorSize / std::max(s.Cols, kMonitorMinCells),
                      kMonitorSize / std::max(s.Rows, kMonitorMinCells));
    s.Left = (kMonitorSize - s.Cols * s.Cell) / 2;
    s.Top = (kMonitorSize - s.Rows * s.Cell) / 2;
    return s;
}

}  // namespace

QRect MonitorCellRect(const MonitorLayout& layout, std::int32_t col, std::int32_t row) {
    const MonitorScale s = ScaleOf(layout);
    return {s.Left + (col - s.MinCol) * s.Cell, s.Top + (row - s.MinRow) * s.Cell, s.Cell, s.Cell};
}

bool DrawMonitor(const MonitorLayout& layout, QImage& image) {
    ClearMonitor(image);
    const MonitorScale s = ScaleOf(layout);
    // No letters at all leaves a black picture that still counts as drawn.
    if (s.Cols == 0) return true;
    // Cells under two pixels: the words are split across the row ends.
    if (s.Cell < 2) return false;
    // Each letter is a square of its word's colour on the matrix's dark box, with a seam
    // between neighbours once the squares are large enough to show one.
    const std::int32_t seam = s.Cell >= 6 ? 1 : 0;
    QPainter painter(&image);
    painter.fillRect(s.Left, s.Top, s.Cols * s.Cell, s.Rows * s.Cell, QColor(32, 32, 32));
    for (std::size_t i = 0; i < layout.Words.size(); ++i) {
        const QColor colour = FromColourRef(layout.Colours[i]);
        for (const auto& c : layout.Words[i]) {
            const QRect r = MonitorCellRect(layout, c.Col, c.Row);
            painter.fillRect(r.x(), r.y(), s.Cell - seam, s.Cell - seam, colour);
        }
    }
    return true;
}

std::int32_t WordAtPosition(const qel::MatrixState& matrices, const qel::Text& text, std::int32_t m,
                            std::int32_t e, std::int32_t p) {
    const qel::MatrixStore& store = matrices.Matches;
    // Returns 0 when e is out of range or the matrix does not belong to MasterWord m. Otherwise
    // the first word found with a letter at p is returned.
    if (e < 1 || e > store.Count() || store.Header(e).MasterWord != m) return 0;
    const std::int32_t words = store.Header(e).WordCount;
    for (std::int32_t w = 1; w <= words; ++w) {
        const qel::StoredWord& word = store.Word(e, w);
        const std::int32_t length = store.Term(m, word.Entry).Length;
        const std::int64_t start = store.WordStart(e, w);
        for (std::int32_t k = 0; k < length; ++k) {
            if (qel::WrapPosition(start + std::int64_t{k} * word.Skip, text) == p) return w;
        }
    }
    return 0;
}

}  // namespace qelui
