/*
 * Builds the read-only, right-to-left Hebrew box and turns each edit into a proposed text rather
 * than changing the box. Paste, deletion and Hebrew keystrokes compute the new string from the
 * current text and emit termEdited, and Cut copies and then emits termCut. The owner is left to
 * set the resulting text; this code never calls setText.
 */
#include "QEL_HebrewTermBox.h"

#include <QKeyEvent>
#include <QMenu>

#include "QEL_Clipboard.h"
#include "QEL_PageText.h"
#include "corpus/Alphabet.h"

namespace qelui {

HebrewTermBox::HebrewTermBox(int fontPixelSize, QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("TntEdit_Hebrew"));
    setLayoutDirection(Qt::RightToLeft);
    setFont(HebrewFont(fontPixelSize));
    // Read-only keeps QLineEdit from applying edits itself; keyPressEvent catches the editing keys
    // before QLineEdit sees them.
    setReadOnly(true);
    // With the custom policy, customContextMenuRequested gives a widget-local point, which the
    // lambda maps to screen coordinates for popup.
    setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu_HebrewTerm = new QMenu(this);
    PopupMenu_HebrewTerm->setObjectName(QStringLiteral("PopupMenu_HebrewTerm"));
    auto item = [this](const char* name, const char* text) {
        QAction* a = PopupMenu_HebrewTerm->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    connect(item("PM_HebrewTerm_Cut", "Cut"), &QAction::triggered, this,
            &HebrewTermBox::PM_HebrewTerm_CutClick);
    connect(item("PM_HebrewTerm_Copy", "Copy"), &QAction::triggered, this,
            &HebrewTermBox::PM_HebrewTerm_CopyClick);
    connect(item("PM_HebrewTerm_Paste", "Paste"), &QAction::triggered, this,
            &HebrewTermBox::PM_HebrewTerm_PasteClick);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu_HebrewTerm->popup(mapToGlobal(pos)); });
}

QString HebrewTermBox::TextWithoutSelection(int& caret) const {
    QString box = text();
    caret = cursorPosition();
    if (hasSelectedText()) {
        caret = selectionStart();
        // For "abcde" with "cd" selected, this leaves "abe" and a caret of 2.
        box.remove(caret, selectedText().size());
    }
    return box;
}

void HebrewTermBox::PM_HebrewTerm_CopyClick() const {
    // The whole text is copied, not just the selection.
    CopyWideText(ToU16(text()));
}

void HebrewTermBox::PM_HebrewTerm_CutClick() {
    PM_HebrewTerm_CopyClick();
    emit termCut();
}

void HebrewTermBox::PM_HebrewTerm_PasteClick() {
    int caret = 0;
    const QString box = TextWithoutSelection(caret);
    // The clipboard text comes in stored order (reverse is false) and goes to qel::InsertWideText
    // with the selection-free text and its caret.
    emit termEdited(FromU16(qel::InsertWideText(PasteWideText(false), ToU16(box), caret)));
}

void HebrewTermBox::DeleteCharacter(bool backspace) {
    QString box = text();
    if (hasSelectedText()) {
        box.remove(selectionStart(), selectedText().size());
    } else {
        // Backspace aims at the character before the caret, Delete at the one under it. Caret 0
        // with Backspace gives -1, and the caret at the end with Delete gives size(); both return
        // without a signal.
        const int at = cursorPosition() - (backspace ? 1 : 0);
        if (at < 0 || at >= box.size()) return;
        box.remove(at, 1);
    }
    emit termEdited(box);
}

void HebrewTermBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        DeleteCharacter(event->key() == Qt::Key_Backspace);
        return;
    }
    // The clipboard shortcuts are caught here, so pastes and cuts also reach the owner instead of
    // QLineEdit's read-only handling.
    if (event == QKeySequence::Paste) return PM_HebrewTerm_PasteClick();
    if (event == QKeySequence::Cut) return PM_HebrewTerm_CutClick();
    if (event == QKeySequence::Copy) return PM_HebrewTerm_CopyClick();
    // A Hebrew keyboard layout types straight into the box.
    const QString typed = event->text();
    // Only the first typed character is tested against U+05D0 to U+05EA, the Hebrew letters from
    // alef to tav.
    if (typingAccepted_ && !typed.isEmpty() && typed[0].unicode() >= 0x05D0 &&
        typed[0].unicode() <= 0x05EA) {
        int caret = 0;
        QString box = TextWithoutSelection(caret);
        box.insert(caret, typed);
        emit termEdited(box);
        // This runs after termEdited returns, so if the owner rebuilds the text during the signal,
        // the caret ends up after the inserted letters.
        setCursorPosition(caret + static_cast<int>(typed.size()));
        return;
    }
    // Other keys, including arrows and selection keys, go to QLineEdit; read-only mode keeps them
    // from changing the text.
    QLineEdit::keyPressEvent(event);
}

}  // namespace qelui
