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
    const int n = text.mid(blank + 1, stop - blank - 2).toInt(&ok);
    return ok ? n : 0;
}

QColor FromColourRef(std::int32_t c) {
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
    for (std::size_t i = 1; i < matrix.Words.size(); ++i) {
        const qel::T_MS_ELS& word = matrix.Words[i];
        std::vector<MonitorLayout::Cell> cells;
        std::int64_t d = std::int64_t{word.MatrixStart} + offset;
        const std::int32_t step = qel::CircularSkip(word.Skip, textLength);
        for (std::int32_t k = 0; k < word.Length; ++k) {
            auto row = static_cast<std::int32_t>(d / w + 1);
            auto col = static_cast<std::int32_t>(d % w);
            if (col == 0) {
                col = w;
                --row;
            }
            cells.push_back({row, w - col + 1});
            d += step;
        }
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
    if (image.size() != QSize(kMonitorSize, kMonitorSize))
        image = QImage(kMonitorSize, kMonitorSize, QImage::Format_RGB32);
    image.fill(Qt::black);
}

bool DrawMonitor(const MonitorLayout& layout, QImage& image) {
    ClearMonitor(image);
    bool fits = true;
    QPainter painter(&image);
    for (std::size_t i = 0; i < layout.Words.size(); ++i) {
        const QColor colour = FromColourRef(layout.Colours[i]);
        for (const auto& c : layout.Words[i]) {
            const std::int32_t dc = c.Col - layout.CentreCol;
            const std::int32_t dr = c.Row - layout.CentreRow;
            if (dc + 199 <= 0 || dc + 199 >= kMonitorSize || dr + 199 <= 0 ||
                dr + 199 >= kMonitorSize) {
                painter.fillRect(image.rect(), Qt::black);
                fits = false;
            }
            painter.fillRect(198 + dc, 198 + dr, 2, 2, colour);
        }
    }
    return fits;
}

std::int32_t WordAtPosition(const qel::MatrixState& matrices, const qel::Text& text, std::int32_t m,
                            std::int32_t e, std::int32_t p) {
    const qel::MatrixStore& store = matrices.Matches;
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
