// The "Books Selection" dialog: the stretch of the open book that the searches work on, from
// a book, chapter and verse to another, or the whole Torah or Tanach with one click.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "corpus/QEL_const.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace qelui {

class BooksSelectionDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the book list and verse index of the book open, and the range of the window's
    // text, each time it is shown; never writes them.
    BooksSelectionDialog(const std::shared_ptr<const qel::Book>& book, const qel::Text& text,
                         QWidget* parent = nullptr);

    // After "Select" (the dialog was accepted): the letters chosen and the range's name,
    // "TORAH", "TANACH" or "Selection". The caller makes them the range.
    std::int64_t SelectedFirst() const { return selectedFirst_; }
    std::int64_t SelectedLast() const { return selectedLast_; }
    const std::string& SelectedName() const { return selectedName_; }

    // Selection state: 1-based numbers as in the verse index, 0 before a choice.
    int FromBook = 0;
    int FromChapter = 0;
    int FromVerse = 0;
    int ToBook = 0;
    int ToChapter = 0;
    int ToVerse = 0;
    bool PresetRunning = false;  // a radio button is filling the combos
    bool SelectionDone = false;  // "Select" succeeded

public slots:
    // Fills the lists; each showing starts afresh on the window's current range.
    void TimerInitTimer();
    // The combos' handlers read the combo's current item.
    void ComboBox_FromBChange();
    void ComboBox_FromCChange();
    void ComboBox_FromVChange();
    void ComboBox_ToBChange();
    void ComboBox_ToCChange();
    void ComboBox_ToVChange();
    void RadioButton_TorahClick();
    void RadioButton_TanachClick();
    // Does nothing unless all six combos hold a choice; on success accepts the dialog.
    void Button_BookSelectClick();

public:
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;  // FormShow

private:
    void FillChapters(QComboBox* combo, int book);
    void FillVerses(QComboBox* combo, int book, int chapter);
    void FillBooks(QComboBox* combo);
    // Selects the last item and returns its number (0 when the combo is empty).
    static int SelectLast(QComboBox* combo);
    static void Select(QComboBox* combo, int number);
    void ClearPresets();
    // The combos and presets as the window's range: its first and last verses.
    void ShowCurrentRange();
    // Before each showing: the combos' widths for this book's names and numbers, and which
    // presets the book holds.
    void PrepareForBook();

    const std::shared_ptr<const qel::Book>& book_;
    const qel::Text& text_;
    std::int64_t selectedFirst_ = 0;
    std::int64_t selectedLast_ = 0;
    std::string selectedName_;

    QComboBox* ComboBox_FromB = nullptr;
    QComboBox* ComboBox_FromC = nullptr;
    QComboBox* ComboBox_FromV = nullptr;
    QComboBox* ComboBox_ToB = nullptr;
    QComboBox* ComboBox_ToC = nullptr;
    QComboBox* ComboBox_ToV = nullptr;
    QRadioButton* RadioButton_Torah = nullptr;
    QRadioButton* RadioButton_Tanach = nullptr;
    QPushButton* Button_BookSelect = nullptr;
    QLabel* Label_FromV = nullptr;  // hidden: the first letter selected
    QLabel* Label_ToV = nullptr;    // hidden: the last letter selected
    QTimer* TimerInit = nullptr;
};

}  // namespace qelui
