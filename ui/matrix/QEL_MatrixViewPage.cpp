/*
 * Shows one matrix of the run and lets the user restyle and export it. The constructor builds the
 * widgets and the pop-up menu, then applies the settings. Display copies a matrix record into
 * matrix_, sets the split and skip edits and calls FillView. FillView lays the matrix out into
 * displayed_, repaints through ApplyLook and centres the selection. Selecting a cell fills the
 * cell information and the verse memos. Colour choices go to matrix_, to displayed_ for painting
 * and, through KeepColours, to the run's matrix store; the exports draw from displayed_'s layout
 * and the edits' texts.
 */
#include "QEL_MatrixViewPage.h"

#include <QAction>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "QEL_GridArea.h"
#include "QEL_PageText.h"
#include "QEL_ReferenceColumn.h"
#include "corpus/Alphabet.h"
#include "corpus/Encoding.h"
#include "corpus/Positions.h"
#include "corpus/VerseIndex.h"

namespace qelui {

namespace {

// Bound of the skip spin edit in both directions, so negative skips can be entered too.
constexpr int kSkipLimit = 9999999;
// The split spin edit runs from 1 to this value.
constexpr int kSplitMax = 10;
// Point sizes of a chosen matrix font are clamped to 8..14; pixel sizes to 8..18 (kFontSizeMax +
// 4).
constexpr int kFontSizeMin = 8;
constexpr int kFontSizeMax = 14;

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Verse lines come with their words in reverse order for a left-to-right box; the memo lays
// Hebrew out right to left itself, so the words go back into reading order.
QString HebrewLineForMemo(const std::string& line) {
    // Splits on single spaces and reverses the words, so "c b a" becomes "a b c"; an empty line
    // gives one empty word and stays empty.
    QStringList words = QString::fromStdString(qel::HebrewToUtf8(line)).split(u' ');
    std::reverse(words.begin(), words.end());
    return words.join(u' ');
}

}  // namespace

// displayed_ is parented to the page, which owns it; matrixFont_ starts at the default matrix
// font.
MatrixViewPage::MatrixViewPage(AppState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      displayed_(new DisplayedMatrix(this)),
      matrixFont_(qelrender::MatrixFont()) {
    setObjectName(QStringLiteral("TabSheet_MatrixView"));
    // The layout must come first: the pop-up menu adds its copy action to JvStringGrid, and
    // SettingsChanged calls ApplyLook, which needs the grid, the reference column and the grid
    // area.
    BuildLayout();
    BuildPopupMenu();
    SettingsChanged();
}

MatrixViewPage::~MatrixViewPage() = default;

void MatrixViewPage::BuildLayout() {
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    auto* verse = new QGroupBox(QStringLiteral("Verse"));
    verse->setObjectName(QStringLiteral("GroupBox_Verse"));
    JvEdit_VerseRef = new QLineEdit;
    named(JvEdit_VerseRef, "JvEdit_VerseRef");
    JvEdit_VerseRef->setReadOnly(true);
    Memo_Hebrew = new QPlainTextEdit;
    named(Memo_Hebrew, "Memo_Hebrew");
    Memo_Hebrew->setReadOnly(true);
    // Layout direction alone does not turn the text, so the document's default option below also
    // aligns it right and sets right-to-left direction.
    Memo_Hebrew->setLayoutDirection(Qt::RightToLeft);
    QFont hebrew(QStringLiteral("David CLM"));
    hebrew.setPixelSize(16);
    Memo_Hebrew->setFont(hebrew);
    QTextOption rightToLeft(Qt::AlignRight);
    rightToLeft.setTextDirection(Qt::RightToLeft);
    Memo_Hebrew->document()->setDefaultTextOption(rightToLeft);
    Memo_Translation = new QPlainTextEdit;
    named(Memo_Translation, "Memo_Translation");
    Memo_Translation->setReadOnly(true);
    auto* verseLayout = new QVBoxLayout(verse);
    verseLayout->addWidget(JvEdit_VerseRef);
    verseLayout->addWidget(Memo_Hebrew, 1);
    verseLayout->addWidget(Memo_Translation, 1);

    auto* info = new QGroupBox(QStringLiteral("Matrix Cell Info"));
    info->setObjectName(QStringLiteral("GroupBox_MatrixCellInfo"));
    RichEdit_MatrixCellInfo = new QTextEdit;
    named(RichEdit_MatrixCellInfo, "RichEdit_MatrixCellInfo");
    RichEdit_MatrixCellInfo->setReadOnly(true);
    RichEdit_MatrixCellInfo->setLineWrapMode(QTextEdit::NoWrap);
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->addWidget(RichEdit_MatrixCellInfo);

    auto* side = new QVBoxLayout;
    // The verse box takes three parts of the side column's height and the cell information two.
    side->addWidget(verse, 3);
    side->addWidget(info, 2);

    auto* matrix = new QGroupBox(QStringLiteral("Matrix"));
    matrix->setObjectName(QStringLiteral("GroupBox_Matrix"));
    JvEdit_MatrixTitle = new QLineEdit;
    named(JvEdit_MatrixTitle, "JvEdit_MatrixTitle");
    JvEdit_MatrixTitle->setToolTip(QStringLiteral("Matrix Title"));
    JvEdit_MatrixTitle->setPlaceholderText(QStringLiteral("Matrix Title"));
    // The author edit starts with this text, which ExportTexts passes on to the exported pictures.
    JvEdit_MatrixAuthor = new QLineEdit(QStringLiteral("Matrix found by"));
    named(JvEdit_MatrixAuthor, "JvEdit_MatrixAuthor");
    JvEdit_MatrixAuthor->setToolTip(QStringLiteral("Matrix Author"));
    JvSpinEdit_MatrixSkip = new QSpinBox;
    named(JvSpinEdit_MatrixSkip, "JvSpinEdit_MatrixSkip");
    JvSpinEdit_MatrixSkip->setToolTip(QStringLiteral("Skip"));
    JvSpinEdit_MatrixSkip->setRange(-kSkipLimit, kSkipLimit);
    // The skip value is drawn in red text.
    QPalette red = JvSpinEdit_MatrixSkip->palette();
    red.setColor(QPalette::Text, Qt::red);
    JvSpinEdit_MatrixSkip->setPalette(red);
    JvSpinEdit_MatrixSplit = new QSpinBox;
    named(JvSpinEdit_MatrixSplit, "JvSpinEdit_MatrixSplit");
    JvSpinEdit_MatrixSplit->setToolTip(QStringLiteral("Row spliting"));
    JvSpinEdit_MatrixSplit->setRange(1, kSplitMax);
    Button_RefreshMatrix = new QPushButton(QStringLiteral("Refresh"));
    named(Button_RefreshMatrix, "Button_RefreshMatrix");

    auto* edits = new QHBoxLayout;
    edits->addWidget(JvEdit_MatrixTitle, 3);
    edits->addWidget(JvEdit_MatrixAuthor, 2);
    edits->addWidget(JvSpinEdit_MatrixSkip);
    edits->addWidget(JvSpinEdit_MatrixSplit);
    edits->addWidget(Button_RefreshMatrix);

    JvStringGrid = new MatrixGrid(state_.Session);
    named(JvStringGrid, "JvStringGrid");
    JvStringGrid_Ref = new ReferenceColumn;
    named(JvStringGrid_Ref, "JvStringGrid_Ref");
    // The reference column takes no input; it only follows the grid through Align.
    JvStringGrid_Ref->setEnabled(false);
    gridArea_ = new GridArea(JvStringGrid, JvStringGrid_Ref);

    auto* matrixLayout = new QVBoxLayout(matrix);
    matrixLayout->addLayout(edits);
    matrixLayout->addWidget(gridArea_, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side, 0);
    layout->addWidget(matrix, 1);
    verse->setMinimumWidth(220);
    verse->setMaximumWidth(320);
    info->setMaximumWidth(320);

    // Every change to the title, including the setText in Display and the clear in NewSearch,
    // reaches displayed_.
    connect(JvEdit_MatrixTitle, &QLineEdit::textChanged, displayed_, &DisplayedMatrix::SetTitle);
    connect(Button_RefreshMatrix, &QPushButton::clicked, this,
            &MatrixViewPage::Button_RefreshMatrixClick);
    // Only the split edit has a handler; the skip edit's value is read when Refresh, Display or an
    // export needs it.
    connect(JvSpinEdit_MatrixSplit, &QSpinBox::valueChanged, this,
            &MatrixViewPage::JvSpinEdit_MatrixSplitChange);
    connect(JvStringGrid, &MatrixGrid::cellSelected, this, &MatrixViewPage::JvStringGridSelectCell);
    connect(JvStringGrid, &MatrixGrid::cellHovered, this, &MatrixViewPage::JvStringGridMouseMove);
    connect(JvStringGrid, &MatrixGrid::cellDoubleClicked, this,
            &MatrixViewPage::JvStringGridDblClick);
    // Scrolling keeps the reference column's rows level with the grid's top row and marks the
    // current row.
    connect(JvStringGrid, &MatrixGrid::scrolled, this,
            [this] { JvStringGrid_Ref->Align(JvStringGrid->TopRow(), JvStringGrid->Row()); });
}

void MatrixViewPage::BuildPopupMenu() {
    PopupMenu_Matrix = new QMenu(this);
    PopupMenu_Matrix->setObjectName(QStringLiteral("PopupMenu_Matrix"));
    auto item = [this](const char* name, const QString& text) {
        QAction* a = PopupMenu_Matrix->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    PM_ChangeFontMatrix = item("PM_Matrix_ChangeFont", QStringLiteral("Change Font Matrix"));
    PM_RestoreDefaultFont =
        item("PM_Matrix_RestoreDefaultFont", QStringLiteral("Restore Default Font"));
    PopupMenu_Matrix->addSeparator();
    PM_ChangeCellColor = item("PM_Matrix_ChangeCellColor", QStringLiteral("Change Cell Color"));
    PM_ChangeFontColor = item("PM_Matrix_ChangeFontColor", QStringLiteral("Change Font Color"));
    PM_ChangeMatrixColor =
        item("PM_Matrix_ChangeMatrixColor", QStringLiteral("Change Matrix Color"));
    PM_RestoreDefaultColor =
        item("PM_Matrix_RestoreDefaultColor", QStringLiteral("Restore Default Color"));
    PopupMenu_Matrix->addSeparator();
    PM_SendTerm = item("PM_Matrix_SendTerm", QStringLiteral("Send term to ELS search"));
    PopupMenu_Matrix->addSeparator();
    PM_CopyPicture = item("PM_Matrix_CopyPicture", QStringLiteral("Copy picture"));
    PM_CopyLetters = item("PM_Matrix_CopyLetters", QStringLiteral("Copy letters"));
    // Ctrl+C in the grid copies the letters, as the menu item does.
    PM_CopyLetters->setShortcut(QKeySequence::Copy);
    // Added to the grid with this context, Ctrl+C fires only while the grid or one of its children
    // has focus.
    PM_CopyLetters->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    JvStringGrid->addAction(PM_CopyLetters);

    // The dialog starts from the grid's current font; a cancelled dialog changes nothing.
    connect(PM_ChangeFontMatrix, &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont font =
            QFontDialog::getFont(&ok, JvStringGrid->Look().Font, this, QStringLiteral("Font"));
        if (ok) ApplyMatrixFont(font);
    });
    connect(PM_RestoreDefaultFont, &QAction::triggered, this,
            &MatrixViewPage::PM_RestoreDefaultFontClick);
    connect(PM_ChangeCellColor, &QAction::triggered, this, [this] {
        const std::int32_t w = CurrentWord();
        // The cell colour can be changed only where the current cell holds a matrix word (w >= 1).
        if (w < 1) return;
        const QColor c = QColorDialog::getColor(
            qelrender::ToQColor(matrix_.Words[static_cast<std::size_t>(w)].CellColour), this);
        if (c.isValid()) ApplyCellColour(qelrender::FromQColor(c));
    });
    connect(PM_ChangeFontColor, &QAction::triggered, this, [this] {
        const std::int32_t w = CurrentWord();
        if (w < 1) return;
        const QColor c = QColorDialog::getColor(
            qelrender::ToQColor(matrix_.Words[static_cast<std::size_t>(w)].FontColour), this);
        if (c.isValid()) ApplyFontColour(qelrender::FromQColor(c));
    });
    // The matrix colour needs only a current cell inside the matrix, not a word.
    connect(PM_ChangeMatrixColor, &QAction::triggered, this, [this] {
        if (!CurrentCellInWindow()) return;
        const QColor c = QColorDialog::getColor(qelrender::ToQColor(settings_.MatrixColour), this);
        if (c.isValid()) ApplyMatrixColour(qelrender::FromQColor(c));
    });
    connect(PM_RestoreDefaultColor, &QAction::triggered, this,
            &MatrixViewPage::PM_RestoreDefaultColorClick);
    connect(PM_SendTerm, &QAction::triggered, this, &MatrixViewPage::PM_SendTermClick);
    connect(PM_CopyPicture, &QAction::triggered, this, [this] {
        if (displayed_->Filled()) QGuiApplication::clipboard()->setImage(MatrixPicture());
    });
    connect(PM_CopyLetters, &QAction::triggered, this, [this] {
        // Each letter row of the layout becomes one line through HebrewText; lines are joined with
        // newlines and end with one more.
        if (!displayed_->Filled()) return;
        QStringList lines;
        for (const std::string& row : qel::MatrixLetterRows(displayed_->Layout()))
            lines << HebrewText(row);
        QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    });

    // The menu items' enabled states are set from the current cell before the menu opens at the
    // click point.
    connect(JvStringGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu_MatrixPopup();
        PopupMenu_Matrix->popup(JvStringGrid->mapToGlobal(at));
    });
}

// --- Display, Refresh, split ----------------------------------------------------------

bool MatrixViewPage::Display(std::int32_t e) {
    const qel::MatrixState& matrices = state_.Matrix;
    // Nothing changes when no matrix is displayed in the run state or e lies outside
    // 1..MatrixCount().
    if (!matrices.MatrixDisplayed || e < 1 || e > matrices.MatrixCount()) return false;
    // matrix_ is a value member, so the view keeps its own copy of the record and colour changes
    // edit that copy.
    matrix_ = matrices.Matrix(e);
    JvEdit_MatrixTitle->setText(Q(qel::MatrixTitle(matrix_)));
    {
        // Blocking the split edit keeps setValue from running JvSpinEdit_MatrixSplitChange, which
        // would recompute split and skip from the record being replaced.
        const QSignalBlocker split(JvSpinEdit_MatrixSplit);
        const QSignalBlocker skip(JvSpinEdit_MatrixSkip);
        JvSpinEdit_MatrixSplit->setValue(matrix_.SplitIndex);
        JvSpinEdit_MatrixSkip->setValue(qel::DisplaySkip(matrix_, state_.Text));
    }
    // The skip is read back from the spin edit, so a value outside ±kSkipLimit reaches FillView
    // already clamped to the edit's range.
    FillView(e, JvSpinEdit_MatrixSkip->value());
    return true;
}

QString MatrixViewPage::MatrixTitle() const {
    return JvEdit_MatrixTitle->text();
}
QString MatrixViewPage::MatrixAuthor() const {
    return JvEdit_MatrixAuthor->text();
}
void MatrixViewPage::SetMatrixTitle(const QString& title) {
    JvEdit_MatrixTitle->setText(title);
}
void MatrixViewPage::SetMatrixAuthor(const QString& author) {
    JvEdit_MatrixAuthor->setText(author);
}

void MatrixViewPage::Button_RefreshMatrixClick() {
    // Number() 0 means no matrix has been laid out since the last NewSearch.
    if (displayed_->Number() == 0) return;
    FillView(displayed_->Number(), JvSpinEdit_MatrixSkip->value());
}

void MatrixViewPage::FillView(std::int32_t number, std::int32_t skip) {
    // While false, JvStringGridSelectCell only records the cursor, so selections fired as the grid
    // takes its new display do not fill the information panes from a half-set grid.
    gridFilled_ = false;
    displayed_->SetMatrix(number, qel::BuildMatrixDisplay(matrix_, skip, state_.MatrixParams,
                                                          *state_.Book, state_.Text));
    ApplyLook();
    gridFilled_ = true;
    const qel::MatrixDisplay& display = displayed_->Layout();
    // The centre cell is selected: with LastCol 20 and LastRow 9 that is column 10, row 4.
    JvStringGrid->SelectCell(display.LastCol / 2, display.LastRow / 2);
    // Centres the view on that cell and fills the cell information and verse panes.
    JvStringGridDblClick();
    emit matrixShown();
}

void MatrixViewPage::JvSpinEdit_MatrixSplitChange(int split) {
    if (displayed_->Number() == 0) return;
    // SplitChange returns the new split and skip; with the split edit blocked, setting its value
    // back does not re-enter this handler. The grid keeps its layout until Refresh.
    const qel::SplitChangeResult r = qel::SplitChange(matrix_, state_.Matrix.MatrixCount(), split,
                                                      JvSpinEdit_MatrixSkip->value(), state_.Text);
    const QSignalBlocker splitBlock(JvSpinEdit_MatrixSplit);
    JvSpinEdit_MatrixSplit->setValue(r.Split);
    JvSpinEdit_MatrixSkip->setValue(r.Skip);
}

// The look follows the settings and the chosen font; the grid and the references repaint.
void MatrixViewPage::ApplyLook() {
    // The look comes from the page's settings, with the font chosen here in place of its own.
    qelrender::MatrixGridLook look = qelrender::MatrixGridLookFor(settings_);
    look.Font = matrixFont_;
    const bool shown = displayed_->Filled();
    const qel::MatrixDisplay& display = displayed_->Layout();
    // With no matrix filled, the grid and the reference column get null and show nothing.
    JvStringGrid->SetDisplay(shown ? &display : nullptr, settings_, look);
    JvStringGrid_Ref->SetRows(shown ? &display.RowReferences : nullptr, JvStringGrid->Pitch(),
                              settings_.MatrixColour, settings_.GridLines);
    // The grid area is laid out again before the reference column is aligned to the grid's top row
    // and current row.
    gridArea_->Relayout();
    JvStringGrid_Ref->Align(JvStringGrid->TopRow(), JvStringGrid->Row());
}

// --- Cells ----------------------------------------------------------------------------

void MatrixViewPage::JvStringGridSelectCell(int column, int row) {
    // The cursor is recorded even during a fill; everything after it needs a filled grid.
    displayed_->SetCursor(column, row);
    if (!gridFilled_) return;
    MatrixGrid* grid = JvStringGrid;
    // Scrolls only as far as needed: with 10 visible rows, top row 5 and row 17, 17 - 5 = 12 >= 10
    // gives top row 8, so row 17 is the last visible row.
    const int visible = grid->VisibleRows();
    if (row < grid->TopRow()) grid->SetTopRow(row);
    if (row - grid->TopRow() >= visible) grid->SetTopRow(row - visible + 1);
    JvStringGrid_Ref->Align(grid->TopRow(), row);

    const qel::CellInfo info = qel::CellSelectionInfo(
        displayed_->Layout(), column, row, *state_.Book, state_.Translation, state_.Text, true);
    RichEdit_MatrixCellInfo->clear();
    for (const std::string& line : info.Lines) RichEdit_MatrixCellInfo->append(Q(line));
    // For a book of a single verse the verse reference and memos keep their text.
    if (state_.Book->VerseCount == 1) return;
    JvEdit_VerseRef->setText(Q(info.VerseRef));
    QStringList hebrew;
    // Each Hebrew line goes back into reading order for the right-to-left memo.
    for (const std::string& line : info.HebrewLines) hebrew << HebrewLineForMemo(line);
    Memo_Hebrew->setPlainText(hebrew.join(u'\n'));
    QStringList translation;
    for (const std::string& line : info.TranslationLines) translation << Q(line);
    Memo_Translation->setPlainText(translation.join(u'\n'));
}

void MatrixViewPage::JvStringGridDblClick() {
    MatrixGrid* grid = JvStringGrid;
    const int c = grid->Col();
    const int r = grid->Row();
    // Centring: with 20 visible columns, half is 10; column 25 gives left column 15, while column
    // 7 is not above 9 and gives 0.
    const int halfCols = grid->VisibleColumns() / 2;
    const int halfRows = grid->VisibleRows() / 2;
    grid->SetLeftCol(c > halfCols - 1 ? c - halfCols : 0);
    grid->SetTopRow(r > halfRows - 1 ? r - halfRows : 0);
    // Selecting again aligns the reference column and refreshes the cell panes for the centred
    // view.
    JvStringGridSelectCell(c, r);
    grid->setFocus();
}

void MatrixViewPage::JvStringGridMouseMove(int column, int row) {
    const qel::MatrixDisplay& display = displayed_->Layout();
    std::int32_t w = 0;
    // Negative column or row means the mouse is off the cells; w stays 0 and the hint is cleared.
    if (displayed_->Filled() && column >= 0 && row >= 0) {
        w = qel::WordAtPosition(display.Matrix, display.PositionAt(column, row), state_.Text);
    }
    if (w >= 1) {
        gridHint_ = Q(qel::WordName(display.Matrix.Words[static_cast<std::size_t>(w)]));
        JvStringGrid->setToolTip(gridHint_);
        // The tip shows at the cell's bottom-left and is bound to the cell's rectangle, so it
        // hides once the mouse leaves that cell.
        if (JvStringGrid->isVisible()) {
            const QRect cell = JvStringGrid->CellRect(column, row);
            QToolTip::showText(JvStringGrid->mapToGlobal(cell.bottomLeft()), gridHint_,
                               JvStringGrid, cell);
        }
    } else {
        gridHint_.clear();
        JvStringGrid->setToolTip(QString());
        QToolTip::hideText();
    }
}

bool MatrixViewPage::CurrentCellInWindow() const {
    const int c = JvStringGrid->Col();
    const int r = JvStringGrid->Row();
    const qel::MatrixDisplay& display = displayed_->Layout();
    // True only for a filled matrix with the grid's current cell inside 0..LastCol and 0..LastRow.
    return displayed_->Filled() && c >= 0 && r >= 0 && c <= display.LastCol && r <= display.LastRow;
}

std::int32_t MatrixViewPage::CurrentWord() const {
    if (!CurrentCellInWindow()) return 0;
    const qel::MatrixDisplay& display = displayed_->Layout();
    // 0 outside the matrix; otherwise the word at the cell's text position, 0 when there is none.
    return qel::WordAtPosition(
        display.Matrix, display.PositionAt(JvStringGrid->Col(), JvStringGrid->Row()), state_.Text);
}

// --- Pop-up menu ----------------------------------------------------------------------

void MatrixViewPage::PopupMenu_MatrixPopup() {
    const bool inWindow = CurrentCellInWindow();
    // The two word colour items need a matrix word under the current cell; the matrix colour and
    // send-term items need only a cell inside the matrix.
    PM_ChangeCellColor->setEnabled(CurrentWord() >= 1);
    PM_ChangeFontColor->setEnabled(CurrentWord() >= 1);
    PM_ChangeMatrixColor->setEnabled(inWindow);
    PM_SendTerm->setEnabled(inWindow);
    PM_CopyPicture->setEnabled(displayed_->Filled());
    PM_CopyLetters->setEnabled(displayed_->Filled());
}

void MatrixViewPage::ApplyMatrixFont(const QFont& chosen) {
    QFont font = chosen;
    // A point size of 20 becomes 14 and a pixel size of 30 becomes 18; a font with neither size
    // positive is kept as chosen.
    if (font.pointSize() > 0) {
        font.setPointSize(std::clamp(font.pointSize(), kFontSizeMin, kFontSizeMax));
    } else if (font.pixelSize() > 0) {
        font.setPixelSize(std::clamp(font.pixelSize(), kFontSizeMin, kFontSizeMax + 4));
    }
    matrixFont_ = font;
    // Reapplying the look repaints the grid and realigns the references with the new row pitch.
    ApplyLook();
}

void MatrixViewPage::PM_RestoreDefaultFontClick() {
    matrixFont_ = qelrender::MatrixFont();
    ApplyLook();
}

void MatrixViewPage::ApplyCellColour(std::int32_t colour) {
    const std::int32_t w = CurrentWord();
    if (w < 1) return;
    qel::T_MS_ELS& word = matrix_.Words[static_cast<std::size_t>(w)];
    word.CellColour = colour;
    // Pure blue and pure red take white letters; every other colour dark ones.
    word.FontColour =
        colour == 0xFF0000 || colour == 0x0000FF ? qel::kWhite : qel::kWindowTextColour;
    // displayed_ paints with the new colours, KeepColours stores them in the record, and update
    // repaints the grid.
    displayed_->SetWordColours(w, word.CellColour, word.FontColour);
    KeepColours(w);
    JvStringGrid->update();
}

void MatrixViewPage::ApplyFontColour(std::int32_t colour) {
    const std::int32_t w = CurrentWord();
    if (w < 1) return;
    qel::T_MS_ELS& word = matrix_.Words[static_cast<std::size_t>(w)];
    word.FontColour = colour;
    displayed_->SetWordColours(w, word.CellColour, word.FontColour);
    KeepColours(w);
    JvStringGrid->update();
}

// The matrix record keeps the word's colours, so that they come back when the matrix is
// displayed again and go wherever the matrix goes.
void MatrixViewPage::KeepColours(std::int32_t w) {
    const std::int32_t number = displayed_->Number();
    // For a number outside the store's range the colours stay in the view only.
    if (number < 1 || number > state_.Matrix.MatrixCount()) return;
    const qel::T_MS_ELS& word = matrix_.Words[static_cast<std::size_t>(w)];
    state_.Matrix.Matches.SetColours(number, w, word.CellColour, word.FontColour);
}

void MatrixViewPage::ApplyMatrixColour(std::int32_t colour) {
    // The matrix colour is kept only in the page's settings, not in the matrix record.
    settings_.MatrixColour = colour;
    ApplyLook();
}

void MatrixViewPage::PM_RestoreDefaultColorClick() {
    ApplyMatrixColour(qel::kDefaultMatrixColour);
}

void MatrixViewPage::PM_SendTermClick() {
    // Outside the matrix nothing is sent.
    if (!CurrentCellInWindow()) return;
    const int scheme = state_.Settings.TranslitScheme;
    const qel::MatrixDisplay& display = displayed_->Layout();
    const std::int32_t w = CurrentWord();
    // A matrix word under the cell sends its own term letters with its translation.
    if (w >= 1) {
        const qel::T_MS_ELS& word = display.Matrix.Words[static_cast<std::size_t>(w)];
        emit termSent(Q(qel::HebrewToLatin(word.TermLetters, scheme)), Q(word.Translation));
        return;
    }
    // No matrix word here: the word of the text the letter belongs to.
    const qel::Book& book = *state_.Book;
    const qel::Text& text = state_.Text;
    // The cell's position goes through qel::WrapPosition with the text before the text word is
    // looked up.
    const std::int32_t p =
        qel::WrapPosition(display.PositionAt(JvStringGrid->Col(), JvStringGrid->Row()), text);
    const std::int32_t number = qel::WordNumberAt(book, p);
    std::int64_t first = p;
    std::int64_t last = p;
    while (first > text.RangeFirst && qel::WordNumberAt(book, first - 1) == number) --first;
    while (last < text.RangeLast && qel::WordNumberAt(book, last + 1) == number) ++last;
    std::string letters;
    // Each letter code of the text is appended as one byte.
    for (std::int64_t i = first; i <= last; ++i) letters += static_cast<char>(text.At(i));
    // A text word has no translation here, so an empty one is sent.
    emit termSent(Q(qel::HebrewToLatin(letters, scheme)), QString());
}

// --- Settings and New search ----------------------------------------------------------

void MatrixViewPage::SettingsChanged() {
    // Only grid lines and word highlighting come from the view state; the matrix colour stays the
    // page's own.
    settings_.GridLines = state_.View.GridLines;
    settings_.HighlightWords = state_.View.HighlightWords;
    ApplyLook();
}

void MatrixViewPage::NewSearch() {
    // gridFilled_ stays false until the next FillView, so cell selections only record the cursor.
    gridFilled_ = false;
    matrix_ = {};
    displayed_->Clear();
    ApplyLook();
    ClearCellTexts();
    JvEdit_MatrixTitle->clear();
    // The split edit is blocked so that resetting it does not run SplitChange on the cleared
    // record.
    const QSignalBlocker split(JvSpinEdit_MatrixSplit);
    JvSpinEdit_MatrixSplit->setValue(1);
    JvSpinEdit_MatrixSkip->setValue(0);
}

void MatrixViewPage::ClearCellTexts() {
    JvEdit_VerseRef->clear();
    Memo_Hebrew->clear();
    Memo_Translation->clear();
    RichEdit_MatrixCellInfo->clear();
}

// --- Export matrix --------------------------------------------------------------------

qelrender::MatrixExportTexts MatrixViewPage::ExportTexts() const {
    // The texts come from the edits, so the skip exported is the spin edit's value even when it
    // was changed without Refresh.
    qelrender::MatrixExportTexts texts;
    texts.Title = JvEdit_MatrixTitle->text();
    texts.Author = JvEdit_MatrixAuthor->text();
    texts.Skip = JvSpinEdit_MatrixSkip->value();
    texts.Split = JvSpinEdit_MatrixSplit->value();
    texts.CellFont = matrixFont_;
    return texts;
}

QImage MatrixViewPage::MatrixPicture() const {
    return qelrender::MatrixExportPicture(displayed_->Layout(), settings_, *state_.Book,
                                          state_.Text, ExportTexts());
}

bool MatrixViewPage::ExportMatrixFiles(const QString& folder, const QString& stem,
                                       const QString& kind, QStringList& written, QString& error) {
    // Every kind needs a laid-out matrix; the error text is the one the export message box shows.
    if (!displayed_->Filled()) {
        error = QStringLiteral("No matrix is displayed");
        return false;
    }
    if (kind == QStringLiteral("svg")) {
        const QString path =
            QDir(folder).filePath(qelrender::PictureFileStem(stem) + QStringLiteral(".svg"));
        if (!qelrender::SaveMatrixSvg(displayed_->Layout(), settings_, *state_.Book, state_.Text,
                                      ExportTexts(), path, error))
            return false;
        written << path;
        return true;
    }
    // Any kind other than "svg" and "png" writes the BMP and JPEG pair.
    const QStringList extensions = kind == QStringLiteral("png")
                                       ? QStringList{QStringLiteral("png")}
                                       : QStringList{QStringLiteral("bmp"), QStringLiteral("jpg")};
    return qelrender::WritePictureFiles(MatrixPicture(), folder, stem, extensions, written, error);
}

namespace {

// The export dialog's filters, in the order of ExportMatrixToFile's filter index.
QStringList ExportFilters() {
    // Index 0 is BMP and JPEG and 1 is PNG; index 2, SVG, exists only when SVG support is
    // available.
    QStringList filters{QStringLiteral("BMP and JPEG pictures (*.bmp *.jpg)"),
                        QStringLiteral("PNG picture (*.png)")};
    if (qelrender::SvgAvailable()) filters << QStringLiteral("SVG drawing (*.svg)");
    return filters;
}

}  // namespace

void MatrixViewPage::MM_File_ExportMatrixClick() {
    if (!displayed_->Filled()) return;
    const QStringList filters = ExportFilters();
    // Without another choice the dialog starts on the BMP and JPEG filter.
    QString selected = filters.constFirst();
    // The proposed file is named from the title, in the matrix folder, with ".bmp".
    const QString proposed = QDir(state_.Paths.Matrix)
                                 .filePath(qelrender::PictureFileStem(JvEdit_MatrixTitle->text()) +
                                           QStringLiteral(".bmp"));
    const QString file =
        QFileDialog::getSaveFileName(this, QStringLiteral("Export matrix"), proposed,
                                     filters.join(QStringLiteral(";;")), &selected);
    // A cancelled dialog gives an empty name and writes nothing.
    if (file.isEmpty()) return;
    (void)ExportMatrixToFile(file, static_cast<int>(filters.indexOf(selected)));
}

bool MatrixViewPage::ExportMatrixToFile(const QString& file, int filterIndex) {
    const QFileInfo fi(file);
    const QString suffix = fi.suffix().toLower();
    // A typed extension wins over the chosen filter; ".jpg" means the BMP and JPEG pair.
    QString kind = filterIndex == 1   ? QStringLiteral("png")
                   : filterIndex == 2 ? QStringLiteral("svg")
                                      : QStringLiteral("bmp");
    // The suffix is compared in lower case, so "a.PNG" is typed as png with stem "a"; "a.txt" is
    // not typed, and its whole name "a.txt" becomes the stem.
    bool typed = false;
    for (const QString& known : {QStringLiteral("bmp"), QStringLiteral("jpg"),
                                 QStringLiteral("png"), QStringLiteral("svg")}) {
        if (suffix != known) continue;
        typed = true;
        kind = known == QStringLiteral("jpg") ? QStringLiteral("bmp") : known;
    }
    // completeBaseName drops only the last suffix: "x.y.png" gives stem "x.y".
    const QString stem = typed ? fi.completeBaseName() : fi.fileName();
    QStringList written;
    QString error;
    if (ExportMatrixFiles(fi.absolutePath(), stem, kind, written, error)) return true;
    // The warning shows the error text from ExportMatrixFiles and waits for the user before false
    // is returned.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Export matrix"), error, QMessageBox::Ok,
                    this);
    box.setObjectName(QStringLiteral("MessageBox_Export"));
    box.exec();
    return false;
}

}  // namespace qelui
