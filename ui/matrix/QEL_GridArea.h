// The Matrix View's grid with its row references, laid out together.
#pragma once

#include <QWidget>

class QScrollBar;

namespace qelui {

class MatrixGrid;
class ReferenceColumn;

// Places the grid at the top-left with the references on its right, the grid as large as the
// room and the matrix allow; scroll bars reach the rows and columns that do not fit.
class GridArea : public QWidget {
public:
    GridArea(MatrixGrid* grid, ReferenceColumn* ref);
    void Relayout();
    QScrollBar* RowBar() const { return rows_; }
    QScrollBar* ColumnBar() const { return columns_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    MatrixGrid* grid_;
    ReferenceColumn* ref_;
    QScrollBar* rows_;
    QScrollBar* columns_;
    void SyncBars();
};

}  // namespace qelui
