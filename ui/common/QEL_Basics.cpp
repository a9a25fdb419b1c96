/*
 * Small helpers that act on the window's widgets, files and the desktop.
 */
#include "QEL_Basics.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

namespace qelui {

void ClearGrid(QTableWidget* grid, bool keepNoDataRow) {
    // keep is the row count left: 1 keeps one row whose items are then deleted so it shows empty,
    // and 0 leaves no rows.
    const int keep = keepNoDataRow ? 0 : 1;
    grid->setCurrentCell(-1, -1);
    grid->setRowCount(keep);
    for (int column = 0; column < grid->columnCount() && keep == 1; ++column)
        delete grid->takeItem(0, column);
}

void PlaceEditCaret(QLineEdit* edit, bool afterFirst) {
    edit->setFocus();
    edit->deselect();
    const int length = static_cast<int>(edit->text().size());
    edit->setCursorPosition(afterFirst ? std::min(1, length) : length);
}

bool SaveLinesToTextFile(const QTextEdit* box, const QString& fileName, int lineCount) {
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed write
    // leaves an old file intact.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextBlock block = box->document()->firstBlock();
    for (int line = 0; line < lineCount && block.isValid(); ++line, block = block.next()) {
        file.write(block.text().toUtf8());
        file.write("\n");
    }
    return file.commit();
}

bool OpenDocument(const QString& target) {
    const QFileInfo info(target);
    // An existing path becomes a file URL from its absolute form; anything else is parsed as a
    // typed address.
    const QUrl url =
        info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl::fromUserInput(target);
    return QDesktopServices::openUrl(url);
}

}  // namespace qelui
