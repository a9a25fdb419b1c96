/*
 * Paints the displayed matrix as a grid of square cells and handles mouse, key and wheel input on
 * it. SetDisplay takes the matrix, settings and look, then re-clamps the selection and scroll
 * position. SetLeftCol and SetTopRow move the view and emit scrolled, while SelectCell, clicks and
 * arrow keys move the selected cell and emit cellSelected. All cell geometry comes from one pitch,
 * used alike by CellRect, CellAt and the visible counts.
 */
#include "QEL_MatrixGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "corpus/Positions.h"

namespace qelui {

namespace {

constexpr int kMinimumColumns = 8;
constexpr int kMinimumRows = 6;

}  // namespace

MatrixGrid::MatrixGrid(const qel::Session& session, QWidget* parent)
    : QWidget(parent), session_(session) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MatrixGrid::SetDisplay(const qel::MatrixDisplay* display,
                            const qel::MatrixViewSettings& settings,
                            const qelrender::MatrixGridLook& look) {
    display_ = display;
    settings_ = settings;
    look_ = look;
    if (display_ == nullptr) {
        // With nothing shown, the scroll position and selection go back to the first cell;
        // otherwise the selection is clamped into the new matrix.
        leftCol_ = topRow_ = col_ = row_ = 0;
    } else {
        col_ = std::clamp(col_, 0, std::max(0, display_->LastCol));
        row_ = std::clamp(row_, 0, std::max(0, display_->LastRow));
    }
    // The grid is never wider or taller than the matrix it shows.
    const int cols = display_ ? display_->ColumnCount() : kPreferredColumns;
    const int rows = display_ ? display_->RowCount() : kPreferredRows;
    // Example: pitch 21 and a 40 by 30 matrix give at most 841 by 631 pixels; the extra pixel
    // holds the closing grid line.
    setMaximumSize(Pitch() * std::max(cols, 1) + 1, Pitch() * std::max(rows, 1) + 1);
    SetLeftCol(leftCol_);
    SetTopRow(topRow_);
    updateGeometry();
    update();
}

std::int32_t MatrixGrid::Pitch() const {
    return look_.DefaultColWidth + (settings_.GridLines ? 1 : 0);
}

int MatrixGrid::VisibleColumns() const {
    // Counts whole cells only, with one pixel kept for the last grid line: width 526 at pitch 21
    // gives 525 / 21 = 25 columns.
    return std::max(1, (width() - 1) / Pitch());
}

int MatrixGrid::VisibleRows() const {
    return std::max(1, (height() - 1) / Pitch());
}

void MatrixGrid::SetLeftCol(int c) {
    const int count = display_ ? display_->ColumnCount() : 0;
    // The left column ranges from 0 to the column count less the visible columns. A 40-column
    // matrix with 25 visible stops at 15, and nothing is emitted when the value is unchanged.
    const int v = std::clamp(c, 0, std::max(0, count - VisibleColumns()));
    if (v == leftCol_) return;
    leftCol_ = v;
    update();
    emit scrolled();
}

void MatrixGrid::SetTopRow(int r) {
    const int count = display_ ? display_->RowCount() : 0;
    const int v = std::clamp(r, 0, std::max(0, count - VisibleRows()));
    if (v == topRow_) return;
    topRow_ = v;
    update();
    emit scrolled();
}

void MatrixGrid::SelectCell(int column, int row) {
    if (display_ == nullptr || column < 0 || row < 0 || column > display_->LastCol ||
        row > display_->LastRow)
        return;
    col_ = column;
    row_ = row;
    // Keep the selected cell in view.
    if (column < leftCol_) SetLeftCol(column);
    if (column >= leftCol_ + VisibleColumns()) SetLeftCol(column - VisibleColumns() + 1);
    update();
    emit cellSelected(column, row);
}

QRect MatrixGrid::CellRect(int column, int row) const {
    const int p = Pitch();
    // Cells are one pixel larger than the pitch, so neighbours overlap by one pixel and share the
    // edge colour painted under them.
    return {(column - leftCol_) * p, (row - topRow_) * p, p + 1, p + 1};
}

bool MatrixGrid::CellAt(const QPoint& point, int& column, int& row) const {
    if (display_ == nullptr || point.x() < 0 || point.y() < 0) return false;
    column = leftCol_ + point.x() / Pitch();
    row = topRow_ + point.y() / Pitch();
    return column <= display_->LastCol && row <= display_->LastRow;
}

QSize MatrixGrid::sizeHint() const {
    return {Pitch() * kPreferredColumns + 1, Pitch() * kPreferredRows + 1};
}

QSize MatrixGrid::minimumSizeHint() const {
    return {Pitch() * kMinimumColumns + 1, Pitch() * kMinimumRows + 1};
}

void MatrixGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), qelrender::ToQColor(settings_.MatrixColour));
    if (display_ == nullptr) return;
    const QColor edge =
        qelrender::ToQColor(settings_.GridLines ? qel::kSilver : settings_.MatrixColour);
    // Painting goes one cell past the visible count, so a partly shown column or row at the right
    // or bottom edge is drawn too.
    const int lastCol = std::min(display_->LastCol, leftCol_ + VisibleColumns());
    const int lastRow = std::min(display_->LastRow, topRow_ + VisibleRows());
    for (int r = topRow_; r <= lastRow; ++r) {
        for (int c = leftCol_; c <= lastCol; ++c) {
            const QRect outer = CellRect(c, r);
            // The outer rectangle gets the edge colour first and the cell is painted one pixel
            // inside it. This leaves a line, silver with grid lines or the background colour
            // without.
            painter.fillRect(outer, edge);
            const bool selected = c == col_ && r == row_;
            const qel::CellPaint paint =
                qel::PaintCell(*display_, c, r, selected, settings_, *session_.Book, session_.Text);
            qelrender::PaintMatrixCell(painter, outer.adjusted(1, 1, -1, -1), paint, look_.Font);
        }
    }
}

void MatrixGrid::mousePressEvent(QMouseEvent* event) {
    int c = 0;
    int r = 0;
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        if (CellAt(event->position().toPoint(), c, r)) SelectCell(c, r);
    }
    QWidget::mousePressEvent(event);
}

void MatrixGrid::mouseMoveEvent(QMouseEvent* event) {
    int c = 0;
    int r = 0;
    if (CellAt(event->position().toPoint(), c, r))
        emit cellHovered(c, r);
    else
        emit cellHovered(-1, -1);
}

void MatrixGrid::leaveEvent(QEvent*) {
    emit cellHovered(-1, -1);
}

void MatrixGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    int c = 0;
    int r = 0;
    if (event->button() == Qt::LeftButton && CellAt(event->position().toPoint(), c, r)) {
        col_ = c;
        // A double click moves the selection without SelectCell, so cellSelected is not emitted
        // and the view does not scroll.
        row_ = r;
        emit cellDoubleClicked();
    }
}

void MatrixGrid::keyPressEvent(QKeyEvent* event) {
    if (display_ == nullptr) return QWidget::keyPressEvent(event);
    switch (event->key()) {
        case Qt::Key_Left:
            return SelectCell(col_ - 1, row_);
        case Qt::Key_Right:
            return SelectCell(col_ + 1, row_);
        case Qt::Key_Up:
            return SelectCell(col_, row_ - 1);
        case Qt::Key_Down:
            return SelectCell(col_, row_ + 1);
        case Qt::Key_PageUp:
            // Page keys move by a screenful and stop at the first or last row instead of being
            // refused by SelectCell.
            return SelectCell(col_, std::max(0, row_ - VisibleRows()));
        case Qt::Key_PageDown:
            return SelectCell(col_, std::min(display_->LastRow, row_ + VisibleRows()));
        default:
            return QWidget::keyPressEvent(event);
    }
}

void MatrixGrid::wheelEvent(QWheelEvent* event) {
    // A standard wheel notch of 120 gives 3 steps. Turning the wheel away from the user lowers the
    // top row, and Shift scrolls columns instead.
    const int steps = event->angleDelta().y() / 40;
    if (event->modifiers() & Qt::ShiftModifier)
        SetLeftCol(leftCol_ - steps);
    else
        SetTopRow(topRow_ - steps);
    event->accept();
}

}  // namespace qelui
