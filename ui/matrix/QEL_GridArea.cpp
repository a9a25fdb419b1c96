#include "QEL_GridArea.h"

#include <algorithm>

#include "QEL_MatrixGrid.h"
#include "QEL_ReferenceColumn.h"

namespace qelui {

GridArea::GridArea(MatrixGrid* grid, ReferenceColumn* ref) : grid_(grid), ref_(ref) {
    grid->setParent(this);
    ref->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void GridArea::Relayout() {
    const QSize most = grid_->maximumSize();
    const int w = std::max(0, std::min(most.width(), width() - ref_->width()));
    const int h = std::max(0, std::min(most.height(), height()));
    grid_->setGeometry(0, 0, w, h);
    ref_->setGeometry(w, 0, ref_->width(), h);
    grid_->SetLeftCol(grid_->LeftCol());
    grid_->SetTopRow(grid_->TopRow());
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
