/*
 * Holds the displayed matrix's state and reports each change by a signal. SetMatrix and Clear
 * replace the layout whole, SetWordColours edits one word in place, and SetCursor and SetTitle
 * emit only on a real change. Clear emits matrixChanged before moving the cursor, so readers see
 * the empty layout first.
 */
#include "QEL_DisplayedMatrix.h"

#include <utility>

namespace qelui {

DisplayedMatrix::DisplayedMatrix(QObject* parent) : QObject(parent) {}

void DisplayedMatrix::SetMatrix(std::int32_t number, qel::MatrixDisplay layout) {
    number_ = number;
    layout_ = std::move(layout);
    filled_ = true;
    emit matrixChanged();
}

void DisplayedMatrix::Clear() {
    filled_ = false;
    number_ = 0;
    layout_ = {};
    emit matrixChanged();
    SetCursor(0, 0);
}

void DisplayedMatrix::SetWordColours(std::int32_t w, std::int32_t cellColour,
                                     std::int32_t fontColour) {
    // Word 0 and any index at or past Words.size() are ignored without a signal; with four entries
    // in Words, only w = 1 to 3 take colours.
    if (w < 1 || static_cast<std::size_t>(w) >= layout_.Matrix.Words.size()) return;
    qel::T_MS_ELS& word = layout_.Matrix.Words[static_cast<std::size_t>(w)];
    word.CellColour = cellColour;
    word.FontColour = fontColour;
    emit coloursChanged(w);
}

void DisplayedMatrix::SetCursor(int column, int row) {
    if (column == column_ && row == row_) return;
    column_ = column;
    row_ = row;
    emit cursorMoved(column, row);
}

void DisplayedMatrix::SetTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    emit titleChanged(title);
}

}  // namespace qelui
