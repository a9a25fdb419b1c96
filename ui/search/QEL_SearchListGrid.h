// The owner-drawn string grids of the "ELS Search" page: the two nine-column search lists,
// their one-column Hebrew companions and the two transliteration-scheme rows.
//
// Grid rows are counted as the user sees them: the header row is the view's fixed header,
// so list row r (1-based, the r-th term) is view row r - 1, and one empty row always
// follows the last term.
#pragma once

#include <QStyledItemDelegate>
#include <QTableWidget>

namespace qelui {

class SearchListGrid : public QTableWidget {
    Q_OBJECT
public:
    enum class Kind { List, Hebrew, Scheme };
    SearchListGrid(Kind kind, bool masterWords, QWidget* parent = nullptr);

    Kind GridKind() const { return kind_; }
    bool IsMasterWords() const { return masterWords_; }

    // Text of cell (row, column) with row counted from 1; empty outside the grid.
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    // Term rows shown (the trailing empty row not counted).
    int TermRows() const { return rowCount() - 1; }
    // Empties the grid down to the single empty row, then adds rows so that terms rows
    // are available before the trailing empty one.
    void ResetRows(int terms);
    // The list row of the current cell (1-based), 0 when there is none.
    int CurrentListRow() const { return currentRow() + 1; }
    void SelectListRow(int row, int column = -1);
    // Opens the cell editor on (row, column).
    void EditCell(int row, int column);
    bool IsEditingCell() const { return state() == QAbstractItemView::EditingState; }
    // The columns' least widths: the grid is never narrower than they need, and room beyond
    // them is shared out in proportion to them.
    void SetDesignColumnWidths(const QList<int>& widths);

signals:
    // Backspace or Delete on a term row outside the cell editor.
    void removeKeyPressed();
    void cellDoubleClicked(int row, int column);
    // The cell editor of (row, column) was closed; the cell holds the typed text.
    void cellEditFinished(int row, int column);
    void contextMenuWanted(int row, const QPoint& globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitColumns();

    Kind kind_;
    bool masterWords_;
    QList<int> designWidths_;
};

// Paints a cell the way the search lists look: banded rows, highlighted current cell,
// text 2 pixels from the left and 5 from the top, red first row in the MasterWords lists.
// Hebrew cells hold their letters in display order and are drawn strictly left to right.
class SearchListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SearchListDelegate(SearchListGrid* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    SearchListGrid* grid_;
};

}  // namespace qelui
