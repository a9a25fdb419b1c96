/*
 * Lays out the Matrix View's grid, its reference column and two scroll bars inside one widget.
 * Every resize runs Relayout, which sizes the grid, places the column and the bars around it, and
 * shows a bar only when its rows or columns do not all fit. The bars drive the grid's left column
 * and top row, and the grid's scrolled signal sets the bars back.
 */
#include "QEL_GridArea.h"

#include <QScrollBar>
#include <algorithm>

#include "QEL_MatrixGrid.h"
#include "QEL_ReferenceColumn.h"

namespace qelui {

GridArea::GridArea(MatrixGrid* grid, ReferenceColumn* ref)
    : grid_(grid),
      ref_(ref),
      rows_(new QScrollBar(Qt::Vertical, this)),
      columns_(new QScrollBar(Qt::Horizontal, this)) {
    grid->setParent(this);
    ref->setParent(this);
    rows_->setObjectName(QStringLiteral("ScrollBar_MatrixRows"));
    columns_->setObjectName(QStringLiteral("ScrollBar_MatrixColumns"));
    rows_->hide();
    columns_->hide();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(rows_, &QScrollBar::valueChanged, grid_, &MatrixGrid::SetTopRow);
    connect(columns_, &QScrollBar::valueChanged, grid_, &MatrixGrid::SetLeftCol);
    connect(grid_, &MatrixGrid::scrolled, this, &GridArea::SyncBars);
}

void GridArea::Relayout() {
    const QSize most = grid_->maximumSize();
    const int pitch = grid_->Pitch();
    const int barWidth = rows_->sizeHint().width();
    const int barHeight = columns_->sizeHint().height();
    // A bar takes room from the grid, which may call for the other bar: settle both.
    bool needRows = false;
    bool needColumns = false;
    int w = 0;
    int h = 0;
    // Three passes settle the case where one bar, once shown, shrinks the grid enough to need the
    // other. The counts use the same (size - 1) / pitch rule as VisibleRows and VisibleColumns:
    // with pitch 21 and height 400, 399 / 21 = 19 rows fit, so 20 rows need the row bar.
    for (int pass = 0; pass < 3; ++pass) {
        w = std::max(0,
                     std::min(most.width(), width() - ref_->width() - (needRows ? barWidth : 0)));
        h = std::max(0, std::min(most.height(), height() - (needColumns ? barHeight : 0)));
        needRows = grid_->RowCount() > std::max(1, (h - 1) / pitch);
        needColumns = grid_->ColumnCount() > std::max(1, (w - 1) / pitch);
    }
    grid_->setGeometry(0, 0, w, h);
    ref_->setGeometry(w, 0, ref_->width(), h);
    rows_->setGeometry(w + ref_->width(), 0, barWidth, h);
    columns_->setGeometry(0, h, w, barHeight);
    rows_->setVisible(needRows);
    columns_->setVisible(needColumns);
    // Re-applying the current left column and top row clamps them to the new visible counts.
    grid_->SetLeftCol(grid_->LeftCol());
    grid_->SetTopRow(grid_->TopRow());
    SyncBars();
}

void GridArea::SyncBars() {
    // Signals are blocked so that setting range and value does not call back into SetTopRow or
    // SetLeftCol.
    const QSignalBlocker rowBlock(rows_);
    const QSignalBlocker columnBlock(columns_);
    rows_->setRange(0, std::max(0, grid_->RowCount() - grid_->VisibleRows()));
    rows_->setPageStep(grid_->VisibleRows());
    rows_->setValue(grid_->TopRow());
    columns_->setRange(0, std::max(0, grid_->ColumnCount() - grid_->VisibleColumns()));
    columns_->setPageStep(grid_->VisibleColumns());
    columns_->setValue(grid_->LeftCol());
}

QSize GridArea::sizeHint() const {
    return grid_->sizeHint() + QSize(ref_->width(), 0);
}

QSize GridArea::minimumSizeHint() const {
    return grid_->minimumSizeHint() + QSize(ref_->width(), 0);
}

void GridArea::resizeEvent(QResizeEvent*) {
    Relayout();
}

}  // namespace qelui
