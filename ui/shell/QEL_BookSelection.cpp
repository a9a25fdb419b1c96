/*
 * Lets the user pick the stretch of the open book that searches run on, and turns it into first
 * and last letter positions. On each showing, setVisible calls PrepareForBook to size the combos
 * and enable the presets the book supports; showEvent then starts the single-shot TimerInit, whose
 * timeout resets the public From/To fields, fills the From book list and loads the window's
 * current range through ShowCurrentRange. The combo handlers keep the From/To fields in step with
 * the combos and stop the To side from falling before the From side. The radio buttons drive those
 * same handlers with PresetRunning set. "Select" converts the six numbers with VerseRangeLetters
 * and accepts.
 */
#include "QEL_BookSelection.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "QEL_PageText.h"
#include "corpus/RangeSelection.h"
#include "corpus/VerseIndex.h"

namespace qelui {

namespace {

// Delay between the dialog appearing and its lists being filled.
constexpr int kInitDelayMs = 250;
// Minimum width, in characters, of the chapter and verse combos.
constexpr int kNumberDigits = 3;  // Psalms has 150 chapters, Psalm 119 has 176 verses

QComboBox* NewCombo(const char* name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    // The width follows setMinimumContentsLength rather than the longest item.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A book's 150 chapters open as a scrolled list under the combo, not over the screen.
    combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    combo->setMaxVisibleItems(20);
    return combo;
}

QRadioButton* NewRadio(const char* name, const QString& text, QWidget* parent) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::fromLatin1(name));
    // Both may be cleared at once: a hand-made range is neither.
    radio->setAutoExclusive(false);
    return radio;
}

// Items are "1" to count, and a count of 0 or less leaves the combo empty; signals stay blocked
// until the blocker goes out of scope at return.
void FillNumbers(QComboBox* combo, int count) {
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (int n = 1; n <= count; ++n) combo->addItem(QString::number(n));
}

// The number the combo's item stands for (its index + 1), 0 when none is chosen.
int Chosen(const QComboBox* combo) {
    // An empty combo or one with nothing chosen has index -1 and gives 0; the item "7" at index 6
    // gives 7.
    return combo->currentIndex() + 1;
}

}  // namespace

// book_ and text_ are held as references, so the caller's objects must outlive the dialog; because
// book_ refers to the shared_ptr itself, a book reopened by the caller is seen at the next
// showing.
BooksSelectionDialog::BooksSelectionDialog(const std::shared_ptr<const qel::Book>& book,
                                           const qel::Text& text, QWidget* parent)
    : QDialog(parent), book_(book), text_(text) {
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Books Selection"));
    setModal(true);

    auto* group = new QGroupBox(QStringLiteral("Book / Chapter / Verse"), this);
    group->setObjectName(QStringLiteral("GroupBox_BookSelection"));
    ComboBox_FromB = NewCombo("ComboBox_FromB", group);
    ComboBox_FromC = NewCombo("ComboBox_FromC", group);
    ComboBox_FromV = NewCombo("ComboBox_FromV", group);
    ComboBox_ToB = NewCombo("ComboBox_ToB", group);
    ComboBox_ToC = NewCombo("ComboBox_ToC", group);
    ComboBox_ToV = NewCombo("ComboBox_ToV", group);
    for (QComboBox* number : {ComboBox_FromC, ComboBox_FromV, ComboBox_ToC, ComboBox_ToV})
        number->setMinimumContentsLength(kNumberDigits);
    RadioButton_Torah = NewRadio("RadioButton_Torah", QStringLiteral("Torah"), group);
    RadioButton_Tanach = NewRadio("RadioButton_Tanach", QStringLiteral("Tanach"), group);
    Button_BookSelect = new QPushButton(QStringLiteral("Select"), group);
    Button_BookSelect->setObjectName(QStringLiteral("Button_BookSelect"));
    // Enter in the dialog presses "Select".
    Button_BookSelect->setDefault(true);
    Label_FromV = new QLabel(group);
    Label_FromV->setObjectName(QStringLiteral("Label_FromV"));
    // Hidden: after "Select" these hold the chosen first and last letter positions.
    Label_FromV->hide();
    Label_ToV = new QLabel(group);
    Label_ToV->setObjectName(QStringLiteral("Label_ToV"));
    Label_ToV->hide();

    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("From :"), group), 0, 0);
    grid->addWidget(ComboBox_FromB, 0, 1);
    grid->addWidget(ComboBox_FromC, 0, 2);
    grid->addWidget(ComboBox_FromV, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("To :"), group), 1, 0);
    grid->addWidget(ComboBox_ToB, 1, 1);
    grid->addWidget(ComboBox_ToC, 1, 2);
    grid->addWidget(ComboBox_ToV, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RadioButton_Torah);
    buttons->addWidget(RadioButton_Tanach);
    buttons->addStretch(1);
    buttons->addWidget(Button_BookSelect);
    grid->addLayout(buttons, 2, 0, 1, 4);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // no resizing

    TimerInit = new QTimer(this);
    TimerInit->setObjectName(QStringLiteral("TimerInit"));
    // Restarted by showEvent on every showing.
    TimerInit->setSingleShot(true);
    TimerInit->setInterval(kInitDelayMs);

    connect(TimerInit, &QTimer::timeout, this, &BooksSelectionDialog::TimerInitTimer);
    // Only the user's choices run the handlers; the handlers' own selections do not.
    connect(ComboBox_FromB, &QComboBox::activated, this,
            &BooksSelectionDialog::ComboBox_FromBChange);
    connect(ComboBox_FromC, &QComboBox::activated, this,
            &BooksSelectionDialog::ComboBox_FromCChange);
    connect(ComboBox_FromV, &QComboBox::activated, this,
            &BooksSelectionDialog::ComboBox_FromVChange);
    connect(ComboBox_ToB, &QComboBox::activated, this, &BooksSelectionDialog::ComboBox_ToBChange);
    connect(ComboBox_ToC, &QComboBox::activated, this, &BooksSelectionDialog::ComboBox_ToCChange);
    connect(ComboBox_ToV, &QComboBox::activated, this, &BooksSelectionDialog::ComboBox_ToVChange);
    connect(RadioButton_Torah, &QRadioButton::clicked, this,
            &BooksSelectionDialog::RadioButton_TorahClick);
    connect(RadioButton_Tanach, &QRadioButton::clicked, this,
            &BooksSelectionDialog::RadioButton_TanachClick);
    connect(Button_BookSelect, &QPushButton::clicked, this,
            &BooksSelectionDialog::Button_BookSelectClick);
}

void BooksSelectionDialog::setVisible(bool visible) {
    // The size must be right before the dialog is placed over the main window.
    if (visible && !isVisible()) PrepareForBook();
    if (!visible) TimerInit->stop();
    QDialog::setVisible(visible);
}

void BooksSelectionDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Starting after the show lets the dialog paint before its lists are filled.
    TimerInit->start();
}

void BooksSelectionDialog::PrepareForBook() {
    // The longest book name sets both book combos' widths, with at least 8 characters.
    int longest = 0;
    for (int b = 1; b <= book_->BookCount; ++b)
        longest = std::max(longest,
                           static_cast<int>(book_->BookList[static_cast<std::size_t>(b)].size()));
    for (QComboBox* book : {ComboBox_FromB, ComboBox_ToB})
        book->setMinimumContentsLength(std::max(longest, 8));
    // A Torah-only book has no Tanach; a book list that does not start with the five books
    // of Moses has no Torah either.
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::string ignored;
    RadioButton_Torah->setEnabled(qel::TorahLetters(*book_, first, last, ignored));
    RadioButton_Tanach->setEnabled(qel::TanachLetters(*book_, first, last, ignored));
    // Applies the new minimum widths before the dialog is placed.
    adjustSize();
}

void BooksSelectionDialog::TimerInitTimer() {
    // Stopped explicitly because the radio handlers call this directly while the timer may still
    // be pending.
    TimerInit->stop();
    SelectionDone = false;
    FromBook = FromChapter = FromVerse = ToBook = ToChapter = ToVerse = 0;
    ClearPresets();
    FillBooks(ComboBox_FromB);
    // No book is shown as chosen, so Chosen gives 0 until a book is picked or ShowCurrentRange
    // selects one.
    ComboBox_FromB->setCurrentIndex(-1);
    for (QComboBox* combo :
         {ComboBox_FromC, ComboBox_FromV, ComboBox_ToB, ComboBox_ToC, ComboBox_ToV})
        combo->clear();
    Label_FromV->clear();
    Label_ToV->clear();
    ShowCurrentRange();
}

void BooksSelectionDialog::ShowCurrentRange() {
    const qel::Book& c = *book_;
    const qel::Text& t = text_;
    // With no verses or an empty or reversed range, the combos stay blank apart from the From book
    // list.
    if (c.VerseCount < 1 || t.RangeFirst < 1 || t.RangeLast < t.RangeFirst) return;
    // Letter positions map to verse numbers, whose records give book, chapter and verse.
    const std::int32_t first = qel::VerseOfPosition(c, t, t.RangeFirst);
    const std::int32_t last = qel::VerseOfPosition(c, t, t.RangeLast);
    if (first < 1 || last < first || last > c.VerseCount) return;
    const qel::VerseRecord& from = c.VerseIndex[static_cast<std::size_t>(first)];
    const qel::VerseRecord& to = c.VerseIndex[static_cast<std::size_t>(last)];
    // Records whose book lies outside the book list leave the combos blank.
    if (from.Book < 1 || to.Book > c.BookCount) return;
    FromBook = from.Book;
    FromChapter = from.Chapter;
    FromVerse = from.Verse;
    ToBook = to.Book;
    ToChapter = to.Chapter;
    ToVerse = to.Verse;
    // The order matters: each list is filled from the number selected just before it. Select does
    // not emit activated, so no handler runs here and no clamping happens.
    Select(ComboBox_FromB, FromBook);
    FillChapters(ComboBox_FromC, FromBook);
    Select(ComboBox_FromC, FromChapter);
    FillVerses(ComboBox_FromV, FromBook, FromChapter);
    Select(ComboBox_FromV, FromVerse);
    FillBooks(ComboBox_ToB);
    Select(ComboBox_ToB, ToBook);
    FillChapters(ComboBox_ToC, ToBook);
    Select(ComboBox_ToC, ToChapter);
    FillVerses(ComboBox_ToV, ToBook, ToChapter);
    Select(ComboBox_ToV, ToVerse);
    // A radio stays checked only when the range matches that preset exactly; otherwise both are
    // cleared.
    const std::string canonical = qel::CanonicalRangeName(c, t.RangeFirst, t.RangeLast);
    RadioButton_Torah->setChecked(canonical == "TORAH");
    RadioButton_Tanach->setChecked(canonical == "TANACH");
}

void BooksSelectionDialog::FillBooks(QComboBox* combo) {
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (int b = 1; b <= book_->BookCount; ++b)
        combo->addItem(FromStd(book_->BookList[static_cast<std::size_t>(b)]));
}

void BooksSelectionDialog::FillChapters(QComboBox* combo, int book) {
    FillNumbers(combo, qel::ChapterCount(*book_, book));
}

void BooksSelectionDialog::FillVerses(QComboBox* combo, int book, int chapter) {
    FillNumbers(combo, qel::VersesInChapter(*book_, book, chapter));
}

int BooksSelectionDialog::SelectLast(QComboBox* combo) {
    // On an empty combo this selects index -1 and returns 0.
    combo->setCurrentIndex(combo->count() - 1);
    return combo->count();
}

void BooksSelectionDialog::Select(QComboBox* combo, int number) {
    // A number of 0 selects index -1, which shows nothing chosen.
    combo->setCurrentIndex(number - 1);
}

void BooksSelectionDialog::ClearPresets() {
    RadioButton_Torah->setChecked(false);
    RadioButton_Tanach->setChecked(false);
}

// Picking book 3 sets From to 3:1:1 and To to the last verse of book 3's last chapter; for
// example, with 27 chapters and 34 verses in the last, To is 3:27:34.
void BooksSelectionDialog::ComboBox_FromBChange() {
    if (Chosen(ComboBox_FromB) == 0) return;
    FromBook = Chosen(ComboBox_FromB);
    FillChapters(ComboBox_FromC, FromBook);
    Select(ComboBox_FromC, 1);
    FromChapter = 1;
    FillVerses(ComboBox_FromV, FromBook, FromChapter);
    Select(ComboBox_FromV, 1);
    FromVerse = 1;
    // The To side starts as the whole From book.
    FillBooks(ComboBox_ToB);
    Select(ComboBox_ToB, FromBook);
    ToBook = FromBook;
    FillChapters(ComboBox_ToC, ToBook);
    ToChapter = SelectLast(ComboBox_ToC);
    FillVerses(ComboBox_ToV, ToBook, ToChapter);
    ToVerse = SelectLast(ComboBox_ToV);
    // A hand change means the range is no longer a preset; the radio handlers skip this step
    // through PresetRunning.
    if (!PresetRunning) ClearPresets();
}

void BooksSelectionDialog::ComboBox_FromCChange() {
    if (FromBook == 0 || Chosen(ComboBox_FromC) == 0) return;
    FromChapter = Chosen(ComboBox_FromC);
    // Keeps To from falling before From in the same book: with From moved to chapter 5 and To at
    // chapter 3, To becomes chapter 5 and its last verse.
    if (FromBook == ToBook && ToChapter < FromChapter) {
        ToChapter = FromChapter;
        Select(ComboBox_ToC, ToChapter);
        FillVerses(ComboBox_ToV, ToBook, ToChapter);
        ToVerse = SelectLast(ComboBox_ToV);
    }
    // The From verse resets to 1 on every chapter change.
    FillVerses(ComboBox_FromV, FromBook, FromChapter);
    Select(ComboBox_FromV, 1);
    FromVerse = 1;
    if (!PresetRunning) ClearPresets();
}

void BooksSelectionDialog::ComboBox_FromVChange() {
    if (FromBook == 0 || Chosen(ComboBox_FromV) == 0) return;
    FromVerse = Chosen(ComboBox_FromV);
    // An order clash is only possible within the same book and chapter: with From at 5:10 and To
    // at 5:4, To becomes 5:10.
    if (FromBook == ToBook && FromChapter == ToChapter && ToVerse < FromVerse) {
        ToVerse = FromVerse;
        Select(ComboBox_ToV, ToVerse);
    }
    if (!PresetRunning) ClearPresets();
}

void BooksSelectionDialog::ComboBox_ToBChange() {
    if (FromBook == 0 || Chosen(ComboBox_ToB) == 0) return;
    // A To book before the From book is raised to it and selected again; for example, From book 4
    // with book 2 picked gives To book 4.
    ToBook = std::max(Chosen(ComboBox_ToB), FromBook);
    Select(ComboBox_ToB, ToBook);
    FillChapters(ComboBox_ToC, ToBook);
    ToChapter = SelectLast(ComboBox_ToC);
    FillVerses(ComboBox_ToV, ToBook, ToChapter);
    ToVerse = SelectLast(ComboBox_ToV);
    if (!PresetRunning) ClearPresets();
}

void BooksSelectionDialog::ComboBox_ToCChange() {
    if (FromBook == 0 || Chosen(ComboBox_ToC) == 0) return;
    // Any chapter change moves To to the last verse of that chapter, after the same clamp against
    // From.
    ToChapter = Chosen(ComboBox_ToC);
    if (ToBook == FromBook && ToChapter < FromChapter) {
        ToChapter = FromChapter;
        Select(ComboBox_ToC, ToChapter);
    }
    FillVerses(ComboBox_ToV, ToBook, ToChapter);
    ToVerse = SelectLast(ComboBox_ToV);
    if (!PresetRunning) ClearPresets();
}

void BooksSelectionDialog::ComboBox_ToVChange() {
    if (FromBook == 0 || Chosen(ComboBox_ToV) == 0) return;
    ToVerse = Chosen(ComboBox_ToV);
    if (ToBook == FromBook && ToChapter == FromChapter && ToVerse < FromVerse) {
        ToVerse = FromVerse;
        Select(ComboBox_ToV, ToVerse);
    }
    if (!PresetRunning) ClearPresets();
}

void BooksSelectionDialog::RadioButton_TorahClick() {
    if (TimerInit->isActive()) TimerInitTimer();  // clicked before the lists were filled
    PresetRunning = true;
    // Select alone does not emit activated, so each handler is called by hand to act as the user's
    // choice.
    Select(ComboBox_FromB, 1);
    ComboBox_FromBChange();
    // From book 1 through to the end of book 5.
    Select(ComboBox_ToB, 5);
    ComboBox_ToBChange();
    PresetRunning = false;
    RadioButton_Torah->setChecked(true);
    RadioButton_Tanach->setChecked(false);
}

void BooksSelectionDialog::RadioButton_TanachClick() {
    if (TimerInit->isActive()) TimerInitTimer();
    PresetRunning = true;
    Select(ComboBox_FromB, 1);
    ComboBox_FromBChange();
    // From book 1 through to the last book in the list.
    Select(ComboBox_ToB, book_->BookCount);
    ComboBox_ToBChange();
    PresetRunning = false;
    RadioButton_Tanach->setChecked(true);
    RadioButton_Torah->setChecked(false);
}

void BooksSelectionDialog::Button_BookSelectClick() {
    for (const QComboBox* combo :
         {ComboBox_FromB, ComboBox_FromC, ComboBox_FromV, ComboBox_ToB, ComboBox_ToC, ComboBox_ToV})
        if (Chosen(combo) == 0) return;
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::string error;
    // Converts the six numbers to letter positions; on failure the error text is shown and the
    // dialog stays open.
    if (!qel::VerseRangeLetters(*book_, FromBook, FromChapter, FromVerse, ToBook, ToChapter,
                                ToVerse, first, last, error)) {
        QMessageBox::warning(this, windowTitle(), FromStd(error));
        return;
    }
    Label_FromV->setText(QString::number(first));
    Label_ToV->setText(QString::number(last));
    // Known by its book boundaries, whichever way it was picked.
    const std::string canonical = qel::CanonicalRangeName(*book_, first, last);
    RadioButton_Torah->setChecked(canonical == "TORAH");
    RadioButton_Tanach->setChecked(canonical == "TANACH");
    selectedFirst_ = first;
    selectedLast_ = last;
    // A range that is neither preset exactly is named kSelectionRangeName.
    selectedName_ = canonical.empty() ? std::string(qel::kSelectionRangeName) : canonical;
    // Set before accept so the caller sees it once exec returns.
    SelectionDone = true;
    accept();
}

}  // namespace qelui
