// Copy out of the window's lists and trees: what is selected, as text other programs read.
#pragma once

#include <QString>

class QAbstractItemView;
class QAction;

namespace qelui {

// The selected cells of a list or tree as text, in the order shown: one line per row, the
// cells of a row separated by tabs. The current cell when nothing is selected; "" when there
// is none.
QString SelectedItemsText(const QAbstractItemView& view);

// Ctrl+C in the view puts SelectedItemsText on the clipboard. The action returned can also
// stand in a pop-up menu ("Copy").
QAction* AddCopyAction(QAbstractItemView* view);

}  // namespace qelui
