// The Matrix View's grid: the displayed matrix painted cell by cell.
#pragma once

#include <QWidget>
#include <cstdint>

#include "MatrixRender.h"
#include "matrix/MatrixDisplay.h"
#include "session/Session.h"

namespace qelui {

// The matrix grid: cells painted with the picture export's code, scrolled by its left column
// and top row, as many cells visible as the widget has room for.
class MatrixGrid : public QWidget {
    Q_OBJECT
public:
    MatrixGrid(const qel::Session& session, QWidget* parent = nullptr);

    // Shows `display` (null: nothing) with the view's settings and look.
    void SetDisplay(const qel::MatrixDisplay* display, const qel::MatrixViewSettings& settings,
                    const qelrender::MatrixGridLook& look);
    const qelrender::MatrixGridLook& Look() const { return look_; }

    std::int32_t Pitch() const;  // cell plus grid line, both ways
    int VisibleColumns() const;
    int VisibleRows() const;
    int ColumnCount() const { return display_ ? display_->ColumnCount() : 0; }
    int RowCount() const { return display_ ? display_->RowCount() : 0; }
    int LeftCol() const { return leftCol_; }
    int TopRow() const { return topRow_; }
    int Col() const { return col_; }
    int Row() const { return row_; }
    void SetLeftCol(int c);
    void SetTopRow(int r);
    // Makes (column, row) the selected cell and emits cellSelected.
    void SelectCell(int column, int row);
    // The cell under a point of the widget; false outside the matrix.
    bool CellAt(const QPoint& point, int& column, int& row) const;
    // The rectangle of cell (column, row) in widget coordinates.
    QRect CellRect(int column, int row) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The grid shows about this many cells when it has the room; it takes more when given more.
    static constexpr int kPreferredColumns = 25;
    static constexpr int kPreferredRows = 20;

signals:
    void cellSelected(int column, int row);
    void cellHovered(int column, int row);  // -1, -1 outside the matrix
    void cellDoubleClicked();
    void scrolled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const qel::Session& session_;
    const qel::MatrixDisplay* display_ = nullptr;
    qel::MatrixViewSettings settings_;
    qelrender::MatrixGridLook look_;
    int leftCol_ = 0;
    int topRow_ = 0;
    int col_ = 0;
    int row_ = 0;
};

}  // namespace qelui
