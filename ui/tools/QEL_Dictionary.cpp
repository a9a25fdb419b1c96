/*
 * Looks words up and shows them in three one-column grids kept in line (Hebrew word, word type,
 * English words): by English word in the main dictionary, by Hebrew word typed in letters or in
 * transliteration, or by English word in the personal list. Search picks the source from the
 * hidden personal check box and the query; each lookup clears the grids, fills them through
 * ShowWords and returns the count the status bar reports. Opened from My Dictionary with a term in
 * the main window's boxes, the window is in manager mode: row 0 holds the term's Hebrew word, the
 * type box chooses Add or Remove, and a successful edit resets it to lookup. A double-click sends
 * a row's word back to the main window's term boxes, and the glossary read from the main
 * dictionary is kept until the dictionary's Ciphertext changes.
 */
#include "QEL_Dictionary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>

#include "QEL_ItemCopy.h"
#include "QEL_PageText.h"
#include "QEL_SynchroScroll.h"
#include "corpus/Alphabet.h"
#include "corpus/DataRoot.h"
#include "hebrew/Dictionary.h"
#include "hebrew/DictionaryPersonal.h"
#include "lists/ListCells.h"

namespace qelui {

namespace {

// Row height in pixels, fixed for all three grids so their rows stay aligned; a grid's minimum
// height is eight rows plus its frames.
constexpr int kRowHeight = 21;
// Column widths in pixels of the Hebrew, type and English grids; each grid is made exactly this
// wide plus its frames.
constexpr int kWordColumn = 134;
constexpr int kTypeColumn = 75;
constexpr int kGlossColumn = 260;
// Index of "ERASE" in the type box: items 0 to 10 are word types and show Add, item 11 shows
// Remove (see ComboBox_TypeChange).
constexpr int kEraseItem = 11;

// Hebrew cells hold their letters in display order and are drawn strictly left to right.
class LeftToRightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // U+202D is the Unicode left-to-right override; prepending it only to the drawn text makes the
    // stored letters appear in stored order, while the item's own text, read back by CellText,
    // stays unchanged. Empty cells get nothing.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!option->text.isEmpty()) option->text.prepend(QChar(0x202D));
    }
};

// One row and one column to start; the settings make it read-only with whole-row single selection,
// no horizontal scrolling and scrolling by whole rows, so the three grids move in the same steps.
QTableWidget* NewGrid(const char* name, int width, QWidget* parent) {
    auto* grid = new QTableWidget(1, 1, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setColumnWidth(0, width);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setWordWrap(false);
    grid->setFixedWidth(width + 2 * grid->frameWidth());
    grid->setMinimumHeight(kRowHeight * 8 + 2 * grid->frameWidth());
    AddCopyAction(grid);
    return grid;
}

// A new item on every call; the grid takes ownership of it.
void SetCell(QTableWidget* grid, int row, const QString& text, bool hebrew) {
    auto* item = new QTableWidgetItem(text);
    // Right-aligned so that a word too long for the cell keeps its first letters.
    if (hebrew) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->setItem(row, 0, item);
}

// Empty for a cell with no item, such as the trailing empty row or any cell after ClearGrids.
QString CellText(const QTableWidget* grid, int row) {
    const QTableWidgetItem* item = grid->item(row, 0);
    return item != nullptr ? item->text() : QString();
}

// Only the Unicode Hebrew letters alef to tav count; points, accents and Latin letters do not.
bool HasHebrewLetters(const QString& s) {
    return std::any_of(s.begin(), s.end(),
                       [](QChar c) { return c.unicode() >= 0x05D0 && c.unicode() <= 0x05EA; });
}

// The personal list is written in UTF-8; Hebrew words are Windows-1255 letters.
std::string Utf8(const QString& s) {
    // QString::toStdString gives the UTF-8 bytes.
    return s.toStdString();
}

}  // namespace

// The main window's term boxes are found by object name under termBoxes; with termBoxes null or a
// box not found the pointer stays null, and the double-click and manager mode then do nothing.
DictionaryWindow::DictionaryWindow(AppState& state, QWidget* termBoxes, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(QStringLiteral("Dictionary"));
    setModal(false);
    if (termBoxes != nullptr) {
        mainTransliteration_ =
            termBoxes->findChild<QLineEdit*>(QStringLiteral("Edit_Transliteration"));
        mainHebrew_ = termBoxes->findChild<QLineEdit*>(QStringLiteral("TntEdit_Hebrew"));
        mainTranslation_ = termBoxes->findChild<QLineEdit*>(QStringLiteral("Edit_Translation"));
    }

    Edit_Dictionary = new QLineEdit(this);
    Edit_Dictionary->setObjectName(QStringLiteral("Edit_Dictionary"));
    JvStringGrid_Dictionary = NewGrid("JvStringGrid_Dictionary", kWordColumn, this);
    // Only the Hebrew grid takes focus and has the delegate; its row changes drive the other two
    // grids through JvStringGrid_DictionarySelectCell.
    JvStringGrid_Dictionary->setFont(HebrewFont(18));
    JvStringGrid_Dictionary->setItemDelegate(new LeftToRightDelegate(JvStringGrid_Dictionary));
    JvStringGrid_Dictionary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    JvStringGrid_Type = NewGrid("JvStringGrid_Type", kTypeColumn, this);
    JvStringGrid_Type->setFocusPolicy(Qt::NoFocus);
    JvStringGrid_Type->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The English words of each row; the last grid carries the scroll bar of all three.
    JvStringGrid_Gloss = NewGrid("JvStringGrid_Gloss", kGlossColumn, this);
    JvStringGrid_Gloss->setFocusPolicy(Qt::NoFocus);
    // The always-on scroll bar takes its width from the viewport, so it is added here to keep the
    // full gloss column visible.
    JvStringGrid_Gloss->setFixedWidth(kGlossColumn + 2 * JvStringGrid_Gloss->frameWidth() +
                                      JvStringGrid_Gloss->verticalScrollBar()->sizeHint().width());
    JvStringGrid_Gloss->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CheckBox_HebrewWord = new QCheckBox(QStringLiteral("Hebrew word"), this);
    CheckBox_HebrewWord->setObjectName(QStringLiteral("CheckBox_HebrewWord"));
    CheckBox_HebrewWord->setToolTip(
        QStringLiteral("Read the query as a Hebrew word (typed in transliteration or in Hebrew "
                       "letters) and list its English words"));

    ComboBox_Type = new QComboBox(this);
    ComboBox_Type->setObjectName(QStringLiteral("ComboBox_Type"));
    ComboBox_Type->addItems(
        {QStringLiteral("abbreviation"), QStringLiteral("adjective"), QStringLiteral("adverb"),
         QStringLiteral("conjunction"), QStringLiteral("interjection"), QStringLiteral("noun"),
         QStringLiteral("pronoun"), QStringLiteral("prefix"), QStringLiteral("preposition"),
         QStringLiteral("verb"), QStringLiteral("suffix"), QStringLiteral("ERASE")});
    // No type chosen at start; Add and Remove begin hidden and appear only once
    // ComboBox_TypeChange sees an index.
    ComboBox_Type->setCurrentIndex(-1);
    // autoDefault is off so that Enter in the query box does not press a button of the dialog.
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->hide();
        return b;
    };
    Button_Add = button("Button_Add", "Add");
    Button_Remove = button("Button_Remove", "Remove");
    Button_Search = button("Button_Search", "Search");
    CheckBox_PersonalDico = new QCheckBox(QStringLiteral("My words"), this);
    CheckBox_PersonalDico->setObjectName(QStringLiteral("CheckBox_PersonalDico"));
    CheckBox_PersonalDico->hide();  // the switch between the two sources, never shown
    StatusBar_Dictionary = new QStatusBar(this);
    StatusBar_Dictionary->setObjectName(QStringLiteral("StatusBar_Dictionary"));
    StatusBar_Dictionary->setSizeGripEnabled(false);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->setSpacing(4);
    layout->addWidget(Edit_Dictionary, 0, 0);
    layout->addWidget(CheckBox_HebrewWord, 0, 1);
    auto* grids = new QHBoxLayout;
    grids->setSpacing(0);
    grids->addWidget(JvStringGrid_Dictionary);
    grids->addWidget(JvStringGrid_Type);
    grids->addWidget(JvStringGrid_Gloss);
    layout->addLayout(grids, 1, 0, 1, 2);
    layout->addWidget(ComboBox_Type, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button_Add);
    buttons->addWidget(Button_Remove);
    buttons->addWidget(Button_Search);
    buttons->addWidget(CheckBox_PersonalDico);
    layout->addLayout(buttons, 3, 0, 1, 2);
    layout->addWidget(StatusBar_Dictionary, 4, 0, 1, 2);
    // The dialog's size follows the layout, so showing or hiding the type box and the buttons
    // resizes the window.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ComboBox_Type->hide();

    // All three grids are handed over together so that scrolling one scrolls the others.
    synchro_ = new TSynchro({JvStringGrid_Dictionary, JvStringGrid_Type, JvStringGrid_Gloss}, this);
    synchro_->Hook();

    // Every edit of the query, typed or set by code, reaches Edit_DictionaryChange, which searches
    // unless the text is unchanged apart from letter case or the window is in manager mode.
    connect(Edit_Dictionary, &QLineEdit::textChanged, this,
            &DictionaryWindow::Edit_DictionaryChange);
    connect(Button_Search, &QPushButton::clicked, this, &DictionaryWindow::Button_SearchClick);
    connect(Button_Add, &QPushButton::clicked, this, &DictionaryWindow::Button_AddClick);
    connect(Button_Remove, &QPushButton::clicked, this, &DictionaryWindow::Button_RemoveClick);
    connect(ComboBox_Type, &QComboBox::currentIndexChanged, this,
            &DictionaryWindow::ComboBox_TypeChange);
    connect(CheckBox_PersonalDico, &QCheckBox::clicked, this,
            &DictionaryWindow::CheckBox_PersonalDicoClick);
    connect(CheckBox_HebrewWord, &QCheckBox::clicked, this,
            &DictionaryWindow::CheckBox_HebrewWordClick);
    connect(JvStringGrid_Dictionary, &QTableWidget::cellDoubleClicked, this,
            &DictionaryWindow::JvStringGrid_DictionaryDblClick);
    // currentCellChanged passes the new row first; the other arguments are dropped.
    connect(JvStringGrid_Dictionary, &QTableWidget::currentCellChanged, this,
            [this](int row) { JvStringGrid_DictionarySelectCell(row); });
}

// The dictionaries folder with a trailing slash, the form passed to the dictionary and
// personal-list calls.
QString DictionaryWindow::DictionariesDir() const {
    return state_.Paths.Dictionaries + QLatin1Char('/');
}

// --- Opening and closing --------------------------------------------------------------

void DictionaryWindow::ToolButton_DictionaryClick() {
    // Lookup in the main dictionary: unchecking the personal box and running its handler clears
    // the query and shows the Hebrew word check box.
    DictionaryManagerMode = false;
    setWindowTitle(QStringLiteral("Dictionary"));
    show();
    raise();
    activateWindow();
    Edit_Dictionary->setEnabled(true);
    JvStringGrid_Dictionary->setEnabled(true);
    CheckBox_PersonalDico->setChecked(false);
    CheckBox_PersonalDicoClick();
    ComboBox_Type->hide();
}

void DictionaryWindow::ToolButton_MyDictionaryClick() {
    // Manager mode needs both a transliteration and a translation in the main window; otherwise
    // the window opens as a plain lookup in the personal list.
    const bool haveTerm = mainTransliteration_ != nullptr && mainTranslation_ != nullptr &&
                          !mainTransliteration_->text().isEmpty() &&
                          !mainTranslation_->text().isEmpty();
    if (!haveTerm) {
        DictionaryManagerMode = false;
        setWindowTitle(QStringLiteral("My Dictionary"));
        show();
        raise();
        activateWindow();
        Edit_Dictionary->setEnabled(true);
        JvStringGrid_Dictionary->setEnabled(true);
        CheckBox_PersonalDico->setChecked(true);
        CheckBox_PersonalDicoClick();
        ComboBox_Type->hide();
        return;
    }
    // The mode is set before the query is written so that the textChanged from setText below is
    // ignored and no search replaces the prepared row.
    DictionaryManagerMode = true;
    CheckBox_HebrewWord->hide();
    setWindowTitle(QStringLiteral("My Dictionary Manager"));
    show();
    raise();
    activateWindow();
    CheckBox_PersonalDico->setChecked(true);
    ComboBox_Type->setCurrentIndex(-1);
    ComboBox_Type->show();
    ClearGrids();
    // Two rows: row 0 for the term's Hebrew word and the usual empty row after it.
    for (QTableWidget* grid : {JvStringGrid_Dictionary, JvStringGrid_Type, JvStringGrid_Gloss})
        grid->setRowCount(2);
    Edit_Dictionary->setText(mainTranslation_->text());
    // The term box reads right to left and holds the letters in reading order.
    const std::string word = qel::WideToHebrew(ToU16(mainHebrew_->text()));
    SetCell(JvStringGrid_Dictionary, 0,
            HebrewText(qel::DisplayOrder(word, state_.Settings.ReverseHebrewWordsDictionary)),
            true);
    // Query and Hebrew grid are locked so that the pair to add or remove cannot change; only the
    // type is picked.
    Edit_Dictionary->setEnabled(false);
    JvStringGrid_Dictionary->setEnabled(false);
}

// Every way of closing (the title bar, Escape) ends here.
void DictionaryWindow::done(int result) {
    // Leaves the window in lookup state for the next opening: manager controls hidden, grids at
    // one empty row, query empty.
    DictionaryManagerMode = false;
    Button_Add->hide();
    Button_Remove->hide();
    ComboBox_Type->hide();
    Edit_Dictionary->setEnabled(true);
    JvStringGrid_Dictionary->setEnabled(true);
    ClearGrids();
    Edit_Dictionary->clear();
    QDialog::done(result);
}

void DictionaryWindow::CheckBox_PersonalDicoClick() {
    Edit_Dictionary->clear();
    // Clearing the query leaves the grids to the next search from the chosen source.
    Edit_Dictionary->setEnabled(true);
    Edit_Dictionary->setFocus();
    // The personal list is looked up by its English words only.
    CheckBox_HebrewWord->setVisible(!CheckBox_PersonalDico->isChecked());
}

void DictionaryWindow::CheckBox_HebrewWordClick() {
    Edit_Dictionary->setFocus();
    // Reads the same query again under the other setting of the check box; nothing happens with an
    // empty query or in manager mode.
    if (DictionaryManagerMode || Edit_Dictionary->text().isEmpty()) return;
    LastDictionaryQuery = Edit_Dictionary->text();
    Search();
}

// --- Searching ------------------------------------------------------------------------

void DictionaryWindow::Edit_DictionaryChange() {
    if (DictionaryManagerMode) return;
    const QString text = Edit_Dictionary->text();
    // Case-insensitive: after "water" has been searched, typing "Water" runs no new search.
    if (text.toUpper() == LastDictionaryQuery.toUpper()) return;
    LastDictionaryQuery = text;
    Search();
}

void DictionaryWindow::Button_SearchClick() {
    LastDictionaryQuery = Edit_Dictionary->text();
    Search();
}

// The source is chosen in this order: personal list if checked, then a Hebrew query, otherwise
// English; queryNote_ is cleared first so no note of an earlier query is shown.
void DictionaryWindow::Search() {
    QString error;
    queryNote_.clear();
    const QString word = Edit_Dictionary->text();
    const int n = CheckBox_PersonalDico->isChecked() ? PersonalLookup(word, error)
                  : IsHebrewQuery(word)              ? ShowHebrewMatches(word, error)
                                                     : ShowDictionaryMatches(word, error);
    // An error wins over the count; otherwise 0 gives "No words found", 1 gives "1 word found" and
    // 3 gives "3 words found", each followed by any note of left-out letters.
    if (!error.isEmpty())
        StatusBar_Dictionary->showMessage(error);
    else if (n <= 0)
        StatusBar_Dictionary->showMessage(QStringLiteral("No words found") + queryNote_);
    else
        StatusBar_Dictionary->showMessage(
            QString::number(n) +
            (n == 1 ? QStringLiteral(" word found") : QStringLiteral(" words found")) + queryNote_);
}

// Works on a copy of the book's text keys: when the book has not loaded them, they are loaded from
// the data root into the copy only, and key 0 opens the main dictionary.
bool DictionaryWindow::LoadDictionary(qel::MainDictionary& dictionary, QString& error) {
    std::string message;
    qel::TextKeySet keys = state_.Book->TextKeys;
    if ((!state_.Book->TextKeysLoaded &&
         !qel::LoadTextKeys(state_.DataRoot.toStdString(), keys, message)) ||
        !qel::LoadMainDictionary(Utf8(DictionariesDir()), keys[0], dictionary, message)) {
        error = QStringLiteral("Dictionary not available: ") + FromStd(message);
        return false;
    }
    return true;
}

const qel::DictionaryGlossary* DictionaryWindow::Glossary(const qel::MainDictionary& dictionary,
                                                          QString& error) {
    // The cached glossary is reused while the dictionary's Ciphertext equals the one it was read
    // from; otherwise it is dropped before reading, so a failed read leaves no cache.
    if (glossary_ && glossarySource_ == dictionary.Ciphertext) return &*glossary_;
    glossary_.reset();
    qel::DictionaryGlossary glossary;
    std::string message;
    if (!qel::ReadGlossary(dictionary, glossary, message)) {
        error = QStringLiteral("Dictionary not available: ") + FromStd(message);
        return nullptr;
    }
    glossary_ = std::move(glossary);
    glossarySource_ = dictionary.Ciphertext;
    return &*glossary_;
}

bool DictionaryWindow::IsHebrewQuery(const QString& word) const {
    // Any Hebrew letter in the query is enough, even with the check box off.
    return CheckBox_HebrewWord->isChecked() || HasHebrewLetters(word);
}

int DictionaryWindow::ShowHebrewMatches(const QString& word, QString& error) {
    ClearGrids();
    qel::MainDictionary dictionary;
    if (!LoadDictionary(dictionary, error)) return 0;
    const qel::DictionaryGlossary* glossary = Glossary(dictionary, error);
    if (glossary == nullptr) return 0;
    // Hebrew letters are converted directly; a Latin query goes through the transliteration scheme
    // of the settings.
    const bool hebrewLetters = HasHebrewLetters(word);
    std::string letters;
    if (hebrewLetters) {
        letters = qel::WideToHebrew(ToU16(word));
    } else {
        // Letters the scheme does not have are left out, and the status says which.
        const int scheme = state_.Settings.TranslitScheme;
        const qel::FilteredTerm filtered = qel::FilterTerm(ToU16(word), scheme, false);
        letters = qel::LatinToHebrew(filtered.Latin, scheme, true);
        const std::string note = qel::LeftOutNote(filtered, scheme);
        if (!note.empty()) queryNote_ = QStringLiteral(" (") + FromStd(note) + QLatin1Char(')');
    }
    const bool reverse = state_.Settings.ReverseHebrewWordsDictionary;
    QStringList hebrew, types, glosses;
    for (const qel::GlossEntry* e : qel::HebrewLookup(*glossary, letters)) {
        hebrew << HebrewText(qel::DisplayOrder(e->Hebrew, reverse));
        types << FromStd(qel::TypeNameOfMark(qel::DisplayOrder(e->Mark, reverse)));
        glosses << FromStd(qel::GlossText(*e, {}));
        // Kept per row so that a double-click sends this row's first English word instead of the
        // Hebrew query.
        rowTranslations_ << FromStd(e->English.front());
    }
    ShowWords(hebrew, types, glosses);
    return static_cast<int>(hebrew.size());
}

// Entries come back numbered from 1 to EntryCount, so index 0 of Words is skipped.
int DictionaryWindow::ShowDictionaryMatches(const QString& word, QString& error) {
    ClearGrids();
    std::string message;
    qel::MainDictionary dictionary;
    if (!LoadDictionary(dictionary, error)) return 0;
    qel::DictionaryMatch match;
    if (!qel::LookupWord(dictionary, Utf8(word), match, message)) {
        error = QStringLiteral("Dictionary not available: ") + FromStd(message);
        return 0;
    }
    if (!match.Found) return 0;
    // Without its other English words a row still shows its Hebrew word and type.
    QString glossError;
    // A glossary failure is not reported: glossary stays null and every gloss cell stays empty.
    const qel::DictionaryGlossary* glossary = Glossary(dictionary, glossError);
    const bool reverse = state_.Settings.ReverseHebrewWordsDictionary;
    QStringList hebrew, types, glosses;
    for (int i = 1; i <= match.Words.EntryCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        hebrew << HebrewText(qel::DisplayOrder(match.Words.HebrewWords[at], reverse));
        types << FromStd(
            qel::TypeNameOfMark(qel::DisplayOrder(match.Words.WordTypes[at], reverse)));
        const qel::GlossEntry* gloss =
            glossary == nullptr
                ? nullptr
                : qel::GlossOf(*glossary, match.Words.HebrewWords[at], match.Words.WordTypes[at]);
        glosses << (gloss != nullptr ? FromStd(qel::GlossText(*gloss, match.Spelling)) : QString());
    }
    ShowWords(hebrew, types, glosses);
    const QString spelling = FromStd(match.Spelling);
    // The query is replaced by the dictionary's spelling; LastDictionaryQuery is set first so that
    // the textChanged this causes finds an unchanged query and searches no more.
    if (spelling != Edit_Dictionary->text()) {
        LastDictionaryQuery = spelling;
        Edit_Dictionary->setText(spelling);
    }
    Edit_Dictionary->setEnabled(true);
    Edit_Dictionary->setFocus();
    // The cursor goes to the end so that typing continues the word.
    Edit_Dictionary->setCursorPosition(static_cast<int>(spelling.size()));
    // rowTranslations_ stays empty here, so a double-click sends the query text as the
    // translation.
    return match.Words.EntryCount;
}

// The personal list is read from disk on every lookup; its entries have no glosses and their types
// are shown as stored.
int DictionaryWindow::PersonalLookup(const QString& word, QString& error) {
    ClearGrids();
    std::vector<qel::PersonalEntry> entries;
    std::string message;
    if (!qel::ReadPersonalList(Utf8(DictionariesDir()), entries, message)) {
        error = FromStd(message);
        return 0;
    }
    const qel::T_DICO_HE found = qel::PersonalLookup(entries, Utf8(word));
    const bool reverse = state_.Settings.ReverseHebrewWordsDictionary;
    QStringList hebrew, types;
    for (int i = 1; i <= found.EntryCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        hebrew << HebrewText(qel::DisplayOrder(found.HebrewWords[at], reverse));
        types << FromStd(found.WordTypes[at]);
    }
    ShowWords(hebrew, types, {});
    return found.EntryCount;
}

// types must be at least as long as hebrew; a shorter glosses list, as in the personal lookup,
// leaves the remaining gloss cells empty. Three words give four rows, rows 0 to 2 filled and row 3
// empty.
void DictionaryWindow::ShowWords(const QStringList& hebrew, const QStringList& types,
                                 const QStringList& glosses) {
    // One empty row always follows the words.
    for (QTableWidget* grid : {JvStringGrid_Dictionary, JvStringGrid_Type, JvStringGrid_Gloss})
        grid->setRowCount(static_cast<int>(hebrew.size()) + 1);
    for (int i = 0; i < hebrew.size(); ++i) {
        SetCell(JvStringGrid_Dictionary, i, hebrew[i], true);
        SetCell(JvStringGrid_Type, i, types[i], false);
        if (i < glosses.size()) {
            SetCell(JvStringGrid_Gloss, i, glosses[i], false);
            // The tooltip shows the whole gloss, which the cell may cut off.
            JvStringGrid_Gloss->item(i, 0)->setToolTip(glosses[i]);
        }
    }
}

// rowTranslations_ is cleared with the grids so that no translation of earlier results is sent for
// a new row.
void DictionaryWindow::ClearGrids() {
    for (QTableWidget* grid : {JvStringGrid_Dictionary, JvStringGrid_Type, JvStringGrid_Gloss}) {
        grid->clearContents();
        grid->setRowCount(1);
    }
    rowTranslations_.clear();
}

// --- The personal list ----------------------------------------------------------------

void DictionaryWindow::ComboBox_TypeChange(int index) {
    // Index -1 hides both buttons, 0 to 10 show only Add, 11 shows only Remove.
    Button_Add->setVisible(index >= 0 && index < kEraseItem);
    Button_Remove->setVisible(index == kEraseItem);
}

// Reads back the word of row 0 as shown and passes it through DisplayOrder with the same setting
// that produced the cell.
std::string DictionaryWindow::FirstRowWord() const {
    const std::string shown = qel::WideToHebrew(ToU16(CellText(JvStringGrid_Dictionary, 0)));
    return qel::DisplayOrder(shown, state_.Settings.ReverseHebrewWordsDictionary);
}

void DictionaryWindow::Button_AddClick() {
    std::string error;
    // The entry is the query text as English word, the row-0 Hebrew word and the type's name; on
    // failure the message is shown and manager mode stays as it was.
    if (!qel::AddToPersonalList(Utf8(DictionariesDir()), Utf8(Edit_Dictionary->text()),
                                FirstRowWord(), Utf8(ComboBox_Type->currentText()), error)) {
        QMessageBox::critical(this, windowTitle(), FromStd(error));
        return;
    }
    ResetAfterEdit(Button_Add);
}

void DictionaryWindow::Button_RemoveClick() {
    std::string error;
    if (!qel::RemoveFromPersonalList(Utf8(DictionariesDir()), Utf8(Edit_Dictionary->text()),
                                     FirstRowWord(), error)) {
        QMessageBox::critical(this, windowTitle(), FromStd(error));
        return;
    }
    ResetAfterEdit(Button_Remove);
}

// Ends manager mode and returns to lookup with empty grids and query; shown is the button that was
// used.
void DictionaryWindow::ResetAfterEdit(QPushButton* shown) {
    DictionaryManagerMode = false;
    shown->hide();
    ComboBox_Type->hide();
    Edit_Dictionary->setEnabled(true);
    JvStringGrid_Dictionary->setEnabled(true);
    ClearGrids();
    Edit_Dictionary->clear();
    Edit_Dictionary->setFocus();
}

// --- The grid -------------------------------------------------------------------------

void DictionaryWindow::JvStringGrid_DictionaryDblClick() {
    const int row = JvStringGrid_Dictionary->currentRow();
    // The last row is the empty one after the words, so a double-click on it, or with no current
    // row, does nothing.
    if (row < 0 || row >= JvStringGrid_Dictionary->rowCount() - 1) return;
    if (mainTransliteration_ == nullptr || mainTranslation_ == nullptr) return;
    const std::string word =
        qel::DisplayOrder(qel::WideToHebrew(ToU16(CellText(JvStringGrid_Dictionary, row))),
                          state_.Settings.ReverseHebrewWordsDictionary);
    // A row found for a Hebrew word sends its first English word.
    mainTranslation_->setText(row < rowTranslations_.size() ? rowTranslations_[row]
                                                            : Edit_Dictionary->text());
    // The transliteration is written in lower case in the settings' scheme; focus then goes to the
    // main window's translation box with the cursor at its end.
    mainTransliteration_->setText(
        FromStd(qel::HebrewToLatin(word, state_.Settings.TranslitScheme)).toLower());
    if (QWidget* main = mainTranslation_->window()) main->activateWindow();
    mainTranslation_->setFocus();
    mainTranslation_->setCursorPosition(static_cast<int>(mainTranslation_->text().size()));
}

void DictionaryWindow::JvStringGrid_DictionarySelectCell(int row) {
    // A row of -1 comes when there is no current cell; otherwise the other two grids take the
    // Hebrew grid's scroll position and the same row, keeping them aligned when the keyboard moves
    // the selection.
    if (row < 0) return;
    JvStringGrid_Type->verticalScrollBar()->setValue(
        JvStringGrid_Dictionary->verticalScrollBar()->value());
    JvStringGrid_Type->setCurrentCell(row, 0);
    JvStringGrid_Gloss->verticalScrollBar()->setValue(
        JvStringGrid_Dictionary->verticalScrollBar()->value());
    JvStringGrid_Gloss->setCurrentCell(row, 0);
}

}  // namespace qelui
