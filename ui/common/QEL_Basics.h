// Small window services shared by the main window and its pages.
#pragma once

#include <QString>

class QLineEdit;
class QTableWidget;
class QTextEdit;

namespace qelui {

// Removes the data rows of a grid whose heading row is its horizontal header. One empty data
// row stays unless keepNoDataRow is set; callers then write the rows they need.
void ClearGrid(QTableWidget* grid, bool keepNoDataRow);

// Focuses the edit, drops any selection and puts the caret after the first character or at
// the end of the text.
void PlaceEditCaret(QLineEdit* edit, bool afterFirst);

// Writes the first lineCount lines of the box to a new text file, one per line (UTF-8).
[[nodiscard]] bool SaveLinesToTextFile(const QTextEdit* box, const QString& fileName,
                                       int lineCount);

// Hands a document path or a web address to the desktop; false when nothing could open it.
bool OpenDocument(const QString& target);

}  // namespace qelui
