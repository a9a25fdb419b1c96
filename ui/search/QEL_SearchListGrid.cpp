/*
 * Wraps a table widget whose public calls (Cell, SetCell, SelectListRow, EditCell and the emitted
 * signals) all take 1-based row numbers and turn them into the table's 0-based rows. One of three
 * kinds is fixed at construction: a 9-column list, a 1-column Hebrew cell, or a single row of 27
 * square scheme cells. SearchListDelegate paints every cell itself, reading the grid's kind and
 * its master flag. Column widths follow the design widths and spread any extra viewport width over
 * the columns. Backspace, Delete, double-clicks and context menus are turned into signals rather
 * than handled here.
 */
#include "QEL_SearchListGrid.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace qelui {

namespace {

// kRowHeight is both the row height and the header height of the List and Hebrew kinds;
// kSchemeCell is the side of each square scheme cell.
constexpr int kRowHeight = 21;
constexpr int kSchemeCell = 18;
// Draws the characters in the order they are stored, without bidirectional reordering.
constexpr QChar kLeftToRightOverride(0x202D);

}  // namespace

SearchListGrid::SearchListGrid(Kind kind, bool masterWords, QWidget* parent)
    : QTableWidget(parent), kind_(kind), masterWords_(masterWords) {
    // The delegate must be installed before the closeEditor connection below, which looks it up
    // through itemDelegate().
    setItemDelegate(new SearchListDelegate(this));
    // No edit triggers: a cell is edited only through EditCell.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // When an editor closes, the current cell is reported with a 1-based row number.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        const QModelIndex index = currentIndex();
        if (index.isValid()) emit cellEditFinished(index.row() + 1, index.column());
    });
    switch (kind_) {
        case Kind::List:
            setColumnCount(9);
            verticalHeader()->setDefaultSectionSize(kRowHeight);
            horizontalHeader()->setFixedHeight(kRowHeight);
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // A single row stands until ResetRows sets the term count.
            setRowCount(1);
            break;
        case Kind::Hebrew:
            setColumnCount(1);
            verticalHeader()->setDefaultSectionSize(kRowHeight);
            horizontalHeader()->setFixedHeight(kRowHeight);
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            setRowCount(1);
            break;
        case Kind::Scheme:
            // The scheme grid is one row of 27 cells, with no header, no focus and no selection.
            setColumnCount(27);
            setRowCount(1);
            horizontalHeader()->hide();
            horizontalHeader()->setDefaultSectionSize(kSchemeCell);
            verticalHeader()->setDefaultSectionSize(kSchemeCell);
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            setFocusPolicy(Qt::NoFocus);
            setSelectionMode(QAbstractItemView::NoSelection);
            break;
    }
}

// row is 1-based; a missing or out-of-range item gives an empty string.
QString SearchListGrid::Cell(int row, int column) const {
    const QTableWidgetItem* it = item(row - 1, column);
    return it ? it->text() : QString();
}

void SearchListGrid::SetCell(int row, int column, const QString& text) {
    // Out-of-range cells are ignored; an item is created on first write.
    if (row < 1 || row > rowCount() || column < 0 || column >= columnCount()) return;
    QTableWidgetItem* it = item(row - 1, column);
    if (!it) {
        it = new QTableWidgetItem;
        setItem(row - 1, column, it);
    }
    it->setText(text);
}

// Clears every cell and sets terms + 1 rows, then restores the current cell, with its row clamped
// to the new last index. For example, current index 7 with terms 3 moves to index 3. With no
// current row, none is set.
void SearchListGrid::ResetRows(int terms) {
    const int column = currentColumn() < 0 ? 0 : currentColumn();
    const int row = currentRow();
    clearContents();
    setRowCount(terms + 1);
    if (row >= 0) setCurrentCell(std::min(row, terms), column);
}

// A column of -1 keeps the current column, or column 0 when there is none.
void SearchListGrid::SelectListRow(int row, int column) {
    if (row < 1 || row > rowCount()) return;
    const int c = column < 0 ? std::max(currentColumn(), 0) : column;
    setCurrentCell(row - 1, c);
    scrollTo(model()->index(row - 1, c));
}

void SearchListGrid::EditCell(int row, int column) {
    // Writing the cell's own text back creates the item if it was missing, so editItem gets a real
    // item.
    SetCell(row, column, Cell(row, column));
    QTableWidgetItem* it = item(row - 1, column);
    setCurrentItem(it);
    editItem(it);
}

// The minimum width is the sum of the widths plus both frames, plus the scroll bar when it is
// always shown. For example, widths 40 and 60 with a 1-pixel frame give 102 plus the bar.
void SearchListGrid::SetDesignColumnWidths(const QList<int>& widths) {
    designWidths_ = widths;
    int total = 0;
    for (const int w : widths) total += w;
    const int scrollBar = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
                              ? verticalScrollBar()->sizeHint().width()
                              : 0;
    setMinimumWidth(total + 2 * frameWidth() + scrollBar);
    FitColumns();
}

// Extra viewport width is shared in proportion to the design widths, and the last column takes
// what rounding left over. For example, widths 30 and 70 in a 110-pixel viewport: extra 10, first
// share 10*30/100 = 3, last 7, giving 33 and 77. A narrower viewport gets the plain design widths.
void SearchListGrid::FitColumns() {
    int total = 0;
    for (const int w : designWidths_) total += w;
    if (total <= 0) return;
    const int extra = std::max(0, viewport()->width() - total);
    int given = 0;
    for (int c = 0; c < designWidths_.size(); ++c) {
        const int share =
            c + 1 == designWidths_.size() ? extra - given : extra * designWidths_[c] / total;
        given += share;
        setColumnWidth(c, designWidths_[c] + share);
    }
}

// Columns are refitted after every resize, once the base class has sized the viewport.
void SearchListGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    FitColumns();
}

// In a List grid that is not editing, Backspace and Delete are always swallowed, but
// removeKeyPressed is emitted only when the current row is a term row. Other kinds, and keys typed
// while editing, get the default handling.
void SearchListGrid::keyPressEvent(QKeyEvent* event) {
    const bool removeKey = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (removeKey && kind_ == Kind::List && !IsEditingCell()) {
        if (CurrentListRow() >= 1 && CurrentListRow() <= TermRows()) emit removeKeyPressed();
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// The base handler is not called, so a double-click never starts default editing; only
// cellDoubleClicked, with a 1-based row, is emitted.
void SearchListGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        setCurrentIndex(index);
        emit cellDoubleClicked(index.row() + 1, index.column());
    }
    event->accept();
}

// A click on a cell makes it current; outside the cells, the current row is reported instead.
void SearchListGrid::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) setCurrentIndex(index);
    emit contextMenuWanted(index.isValid() ? index.row() + 1 : CurrentListRow(),
                           event->globalPos());
    event->accept();
}

SearchListDelegate::SearchListDelegate(SearchListGrid* grid)
    : QStyledItemDelegate(grid), grid_(grid) {}

// Replaces default painting entirely. Odd rows get the Base colour and even rows Midlight. Row 1
// of the MasterWords grid is drawn in red. The current cell is highlighted with white text, except
// in the scheme grid.
void SearchListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QPalette& pal = grid_->palette();
    const int row = index.row() + 1;
    const bool selected =
        grid_->GridKind() != SearchListGrid::Kind::Scheme && grid_->currentIndex() == index;
    QColor background =
        (row == 1 || row % 2 == 1) ? pal.color(QPalette::Base) : pal.color(QPalette::Midlight);
    QColor text = Qt::black;
    if (grid_->IsMasterWords() && row == 1) text = Qt::red;
    if (selected) {
        background = pal.color(QPalette::Highlight);
        text = Qt::white;
    }
    painter->save();
    painter->fillRect(option.rect, background);
    painter->setFont(option.font);
    painter->setPen(text);
    QString s = index.data(Qt::DisplayRole).toString();
    // Text sits 2 pixels in from the left edge, except in the scheme grid, where it is centred in
    // the whole cell.
    QRect area = option.rect.adjusted(2, 0, 0, 0);
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    if (grid_->GridKind() == SearchListGrid::Kind::Scheme) {
        area = option.rect;
        flags = Qt::AlignCenter | Qt::TextSingleLine;
    } else if (grid_->GridKind() == SearchListGrid::Kind::Hebrew) {
        // Right-aligned so that a word too long for the cell keeps its first letters.
        s.prepend(kLeftToRightOverride);
        area = option.rect.adjusted(0, 0, -2, 0);
        flags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
    }
    painter->drawText(area, flags, s);
    painter->restore();
}

}  // namespace qelui
