// The Unicode box that shows a term in Hebrew letters, in reading order and laid out right to
// left. Its text is derived from the term's transliteration, so the box is read-only to the
// keyboard: an edit made in it (deleting, pasting, and typing with a Hebrew keyboard layout
// where that is allowed) is handed to its owner as the text the box should hold, and the
// owner turns that into the transliteration, which rebuilds the box. Its pop-up menu offers
// Cut, Copy and Paste.
#pragma once

#include <QLineEdit>

class QMenu;

namespace qelui {

class HebrewTermBox : public QLineEdit {
    Q_OBJECT
public:
    explicit HebrewTermBox(int fontPixelSize, QWidget* parent = nullptr);

    // Hebrew letters typed on the computer's keyboard go in at the caret (off by default).
    void SetTypingAccepted(bool on) { typingAccepted_ = on; }

    // The text with its selection taken out; caret gets the place of the selection, or the
    // caret when nothing is selected.
    QString TextWithoutSelection(int& caret) const;

    // "Copy": the term in reading order on the clipboard, whatever the display settings, so
    // that it pastes back here and into other programs as the same word.
    void PM_HebrewTerm_CopyClick() const;
    // "Cut": as "Copy", then termCut asks the owner to empty the term.
    void PM_HebrewTerm_CutClick();
    // "Paste": the clipboard's text in place of the selection, or at the caret.
    void PM_HebrewTerm_PasteClick();
    // Backspace takes the selection or the character before the caret, Delete the selection
    // or the character after it.
    void DeleteCharacter(bool backspace);

signals:
    // The text the user made of the box's text; the owner converts it into the term.
    void termEdited(const QString& text);
    void termCut();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QMenu* PopupMenu_HebrewTerm = nullptr;
    bool typingAccepted_ = false;
};

}  // namespace qelui
