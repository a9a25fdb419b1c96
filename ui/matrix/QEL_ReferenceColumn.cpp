/*
 * Paints a fixed-width strip of row reference texts beside the matrix grid. SetRows hands it a
 * borrowed pointer to the references, along with the row pitch, background colour and grid-line
 * choice, and resets both row indexes to 0. Align then follows the grid's top and selected row.
 * Each of these calls requests a repaint. Only the pointer is kept, and paintEvent reads through
 * it, so the vector must stay alive until another SetRows replaces it.
 */
#include "QEL_ReferenceColumn.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "MatrixRender.h"
#include "QEL_MatrixGrid.h"

namespace qelui {

namespace {

constexpr int kReferenceWidth = 60;

}  // namespace

ReferenceColumn::ReferenceColumn(QWidget* parent) : QWidget(parent) {
    // The extra pixel beyond the 60-pixel cell matches the outer row rectangles drawn in
    // paintEvent, which are also one pixel wider than the text area.
    setFixedWidth(kReferenceWidth + 1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void ReferenceColumn::SetRows(const std::vector<std::string>* references, std::int32_t pitch,
                              std::int32_t colour, bool gridLines) {
    references_ = references;
    pitch_ = pitch;
    colour_ = colour;
    gridLines_ = gridLines;
    topRow_ = row_ = 0;
    update();
}

void ReferenceColumn::Align(int topRow, int selectedRow) {
    topRow_ = topRow;
    row_ = selectedRow;
    update();
}

QSize ReferenceColumn::sizeHint() const {
    return {kReferenceWidth + 1, pitch_ * MatrixGrid::kPreferredRows + 1};
}

void ReferenceColumn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), qelrender::ToQColor(colour_));
    if (references_ == nullptr) return;
    // The references are fixed-width texts; the font shrinks until the widest one fits.
    QFont font = qelrender::ReferenceFont();
    int widest = 0;
    for (const std::string& ref : *references_)
        widest = std::max(widest, static_cast<int>(ref.size()));
    // A run of '0' characters as long as the longest reference stands in for the widest text. For
    // example, references up to 5 characters give "00000", and the pixel size drops by one until
    // its advance is at most 58 pixels or the size reaches 6.
    const QString sample(widest, u'0');
    while (font.pixelSize() > 6 &&
           QFontMetrics(font).horizontalAdvance(sample) > kReferenceWidth - 2)
        font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    // Without grid lines the border is painted in the background colour, so the rows run together.
    const QColor edge = qelrender::ToQColor(gridLines_ ? qel::kSilver : colour_);
    const int rows = static_cast<int>(references_->size());
    // Row r is drawn at (r - topRow_) * pitch_ until the list ends or the widget's height is
    // passed. Outer rectangles are pitch_ + 1 tall, so neighbouring borders overlap into a single
    // line.
    for (int r = topRow_; r < rows && (r - topRow_) * pitch_ < height(); ++r) {
        const QRect outer(0, (r - topRow_) * pitch_, kReferenceWidth + 1, pitch_ + 1);
        painter.fillRect(outer, edge);
        const QRect inner = outer.adjusted(1, 1, -1, -1);
        const bool selected = r == row_;
        painter.fillRect(inner, qelrender::ToQColor(selected ? qel::kSelectedCellColour : colour_));
        painter.setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
        painter.drawText(inner.adjusted(1, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         QString::fromStdString((*references_)[static_cast<std::size_t>(r)]));
    }
}

}  // namespace qelui
