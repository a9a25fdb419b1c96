/*
 * Builds the Text Reader page: a group box with navigation buttons above two read-only boxes,
 * Hebrew on the left and the current translation on the right. Both boxes share one pop-up menu,
 * whose actions also drive the shortcuts and buttons. Navigate records the target verse, collects
 * the displayed matrix's letter positions and calls ShowReaderVerses, which reads both texts and
 * fills each box with one block per verse, colouring matrix letters. Realign then pads block
 * bottom margins so paired verses start level. Resizes, showing the page and document size changes
 * queue it through ScheduleRealign, which runs it once after control returns to the event loop.
 */
#include "QEL_TextReaderPage.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "MatrixRender.h"
#include "QEL_DisplayedMatrix.h"
#include "QEL_SynchroScroll.h"
#include "corpus/Encoding.h"
#include "corpus/Positions.h"
#include "corpus/VerseIndex.h"

namespace qelui {

namespace {

constexpr int kHebrewPixelSize = 16;
constexpr int kTranslationPixelSize = 13;
const QColor kLabelColour(0xFF, 0x00, 0x00);

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QFont HebrewFont() {
    QFont font(QStringLiteral("David CLM"));
    font.setPixelSize(kHebrewPixelSize);
    return font;
}

QFont TranslationFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kTranslationPixelSize);
    return font;
}

// The space between two verses: half a line of the translation.
qreal VerseGap() {
    // Rounded up so the gap is a whole pixel; for example, a line spacing of 15.6 gives ceil(7.8)
    // = 8.
    return std::ceil(QFontMetricsF(TranslationFont()).lineSpacing() / 2);
}

// The document's default font is set as well as the widget's, so freshly filled text uses it. The
// custom context menu policy turns right-clicks into customContextMenuRequested, so the page can
// pop up its own menu.
QTextEdit* NewBox(const char* name, const QFont& font, QWidget* parent) {
    auto* box = new QTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setUndoRedoEnabled(false);
    box->setFont(font);
    box->document()->setDefaultFont(font);
    box->setLineWrapMode(QTextEdit::WidgetWidth);
    // A bar that never comes and goes keeps both boxes' text widths steady.
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    return box;
}

}  // namespace

TextReaderPage::TextReaderPage(AppState& state, const DisplayedMatrix& displayed, QWidget* parent)
    : QWidget(parent), state_(state), displayed_(displayed) {
    setObjectName(QStringLiteral("TabSheet_TextReader"));
    // BuildMenu must run first, because BuildLayout gives the buttons the menu's actions as their
    // default actions.
    BuildMenu();
    BuildLayout();
}

void TextReaderPage::BuildMenu() {
    PopupMenu_TextReader = new QMenu(this);
    PopupMenu_TextReader->setObjectName(QStringLiteral("PopupMenu_TextReader"));
    // Each action is added to the page as well as to the menu, so its shortcut works whenever
    // focus is in the page or its children, not only while the menu is open. The tooltip appends
    // the key in the platform's text.
    const auto item = [this](const char* name, const QString& text, const QKeySequence& key,
                             void (TextReaderPage::*handler)()) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) +
                           QStringLiteral(")"));
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
        PopupMenu_TextReader->addAction(action);
        return action;
    };
    PM_TextReader_MatrixChapter =
        item("PM_TextReader_MatrixChapter", QStringLiteral("Matrix Chapter"),
             QKeySequence(Qt::CTRL | Qt::Key_M), &TextReaderPage::PM_TextReader_MatrixChapterClick);
    PopupMenu_TextReader->addSeparator();
    PM_TextReader_PreviousChapter =
        item("PM_TextReader_PreviousChapter", QStringLiteral("Previous Chapter"),
             QKeySequence(Qt::CTRL | Qt::Key_PageUp),
             &TextReaderPage::PM_TextReader_PreviousChapterClick);
    PM_TextReader_NextChapter = item("PM_TextReader_NextChapter", QStringLiteral("Next Chapter"),
                                     QKeySequence(Qt::CTRL | Qt::Key_PageDown),
                                     &TextReaderPage::PM_TextReader_NextChapterClick);
    PopupMenu_TextReader->addSeparator();
    PM_TextReader_PreviousBook = item("PM_TextReader_PreviousBook", QStringLiteral("Previous Book"),
                                      QKeySequence(Qt::ALT | Qt::Key_PageUp),
                                      &TextReaderPage::PM_TextReader_PreviousBookClick);
    PM_TextReader_NextBook = item("PM_TextReader_NextBook", QStringLiteral("Next Book"),
                                  QKeySequence(Qt::ALT | Qt::Key_PageDown),
                                  &TextReaderPage::PM_TextReader_NextBookClick);
}

void TextReaderPage::BuildLayout() {
    auto* pageLayout = new QHBoxLayout(this);
    GroupBox_TextReader = new QGroupBox(QStringLiteral("TextReader"), this);
    GroupBox_TextReader->setObjectName(QStringLiteral("GroupBox_TextReader"));
    pageLayout->addWidget(GroupBox_TextReader);
    auto* groupLayout = new QVBoxLayout(GroupBox_TextReader);

    // The navigation commands as small buttons above the texts, in menu order.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    const std::pair<QAction*, const char*> commands[] = {
        {PM_TextReader_MatrixChapter, "ToolButton_TextReader_MatrixChapter"},
        {PM_TextReader_PreviousChapter, "ToolButton_TextReader_PreviousChapter"},
        {PM_TextReader_NextChapter, "ToolButton_TextReader_NextChapter"},
        {PM_TextReader_PreviousBook, "ToolButton_TextReader_PreviousBook"},
        {PM_TextReader_NextBook, "ToolButton_TextReader_NextBook"}};
    for (const auto& [action, name] : commands) {
        auto* button = new QToolButton(GroupBox_TextReader);
        button->setObjectName(QString::fromLatin1(name));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        buttons->addWidget(button);
        // Spacing separates Matrix Chapter from the chapter pair, and the chapter pair from the
        // book pair.
        if (action == PM_TextReader_MatrixChapter || action == PM_TextReader_NextChapter)
            buttons->addSpacing(12);
    }
    buttons->addStretch(1);
    groupLayout->addLayout(buttons);

    auto* boxes = new QHBoxLayout;
    RichEdit_Text = NewBox("RichEdit_Text", HebrewFont(), GroupBox_TextReader);
    // Right to left is set on the widget, the document's default option and later on every block,
    // with absolute right alignment so the Hebrew keeps to the right edge.
    RichEdit_Text->setLayoutDirection(Qt::RightToLeft);
    QTextOption hebrewOption = RichEdit_Text->document()->defaultTextOption();
    hebrewOption.setTextDirection(Qt::RightToLeft);
    hebrewOption.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    RichEdit_Text->document()->setDefaultTextOption(hebrewOption);
    RichEdit_xxText = NewBox("RichEdit_xxText", TranslationFont(), GroupBox_TextReader);
    boxes->addWidget(RichEdit_Text, 1);
    boxes->addWidget(RichEdit_xxText, 1);
    groupLayout->addLayout(boxes, 1);

    // For both boxes, viewport resizes reach eventFilter and layout size changes queue a
    // realignment, so either box changing shape brings the pair back into line.
    for (QTextEdit* box : {RichEdit_Text, RichEdit_xxText}) {
        connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& pos) {
            PopupMenu_TextReader->popup(box->viewport()->mapToGlobal(pos));
        });
        box->viewport()->installEventFilter(this);
        connect(box->document()->documentLayout(),
                &QAbstractTextDocumentLayout::documentSizeChanged, this,
                &TextReaderPage::ScheduleRealign);
    }
    synchro_ = new TSynchro({RichEdit_Text, RichEdit_xxText}, this);
    synchro_->Hook();
}

// --- Commands ---------------------------------------------------------------------------

void TextReaderPage::OpenTextReader() {
    Clear();
    // With one verse or fewer in the index nothing is navigated, and the boxes stay empty.
    if (state_.Book->VerseCount > 1) PM_TextReader_MatrixChapterClick();
}

void TextReaderPage::NewSearch() {
    Clear();
    readerVerse_ = 0;
    readerBook_ = 0;
    readerChapter_ = 0;
    readerVerseNumber_ = 0;
    matrixLetters_.clear();
    GroupBox_TextReader->setTitle(QStringLiteral("TextReader"));
}

void TextReaderPage::TranslationChanged() {
    // Nothing is read again before a first verse has been shown.
    if (readerVerse_ > 0) ShowReaderVerses(readerVerse_, 0);
}

std::int32_t TextReaderPage::SelectedCellVerse() const {
    if (!displayed_.Filled()) return 0;
    const qel::MatrixDisplay& display = displayed_.Layout();
    const int column = displayed_.Column();
    const int row = displayed_.Row();
    // A selected cell outside the laid-out columns or rows gives 0, which Navigate ignores.
    if (column < 0 || column > display.LastCol || row < 0 || row > display.LastRow) return 0;
    return qel::VerseOfPosition(*state_.Book, state_.Text, display.PositionAt(column, row));
}

void TextReaderPage::PM_TextReader_MatrixChapterClick() {
    if (!displayed_.Filled()) return;
    Navigate(SelectedCellVerse());
}

void TextReaderPage::PM_TextReader_PreviousChapterClick() {
    Step(qel::ReaderStep::PreviousChapter);
}
void TextReaderPage::PM_TextReader_NextChapterClick() {
    Step(qel::ReaderStep::NextChapter);
}
void TextReaderPage::PM_TextReader_PreviousBookClick() {
    Step(qel::ReaderStep::PreviousBook);
}
void TextReaderPage::PM_TextReader_NextBookClick() {
    Step(qel::ReaderStep::NextBook);
}

void TextReaderPage::Step(qel::ReaderStep step) {
    // Steps are taken from readerBook_ and readerChapter_, so they need a chapter already shown.
    if (readerVerse_ == 0) return;
    Navigate(qel::ReaderStepTarget(*state_.Book, readerBook_, readerChapter_, step));
}

void TextReaderPage::Navigate(std::int32_t target) {
    const qel::Book& corpus = *state_.Book;
    // An out-of-range target leaves the page and its state untouched. VerseIndex is indexed
    // directly by verse number from 1 to VerseCount.
    if (target < 1 || target > corpus.VerseCount) return;
    const qel::VerseRecord& r = corpus.VerseIndex[static_cast<std::size_t>(target)];
    readerVerse_ = target;
    GroupBox_TextReader->setTitle(Q(qel::VerseReference(corpus, target)));
    readerBook_ = r.Book;
    readerChapter_ = r.Chapter;
    readerVerseNumber_ = r.Verse;

    // The colours are taken afresh each time, so colours changed in the view show on the next
    // chapter.
    matrixLetters_.clear();
    if (displayed_.Filled()) {
        const qel::T_MS_MATCHES& matrix = displayed_.Layout().Matrix;
        // Words are taken from index 1. Each letter j of word w sits at Start + j * Skip, passed
        // through WrapPosition; for example, Start 100, Skip 7 and Length 3 give 100, 107 and 114.
        // emplace never overwrites, so a position shared by several words keeps the lowest word
        // index.
        for (std::size_t w = 1; w < matrix.Words.size(); ++w) {
            const qel::T_MS_ELS& word = matrix.Words[w];
            for (std::int64_t j = 0; j < word.Length; ++j) {
                matrixLetters_.emplace(qel::WrapPosition(word.Start + j * word.Skip, state_.Text),
                                       static_cast<std::int32_t>(w));
            }
        }
    }
    ShowReaderVerses(readerVerse_, 0);
}

// --- Filling the boxes ------------------------------------------------------------------

void TextReaderPage::Clear() {
    RichEdit_Text->clear();
    RichEdit_xxText->clear();
}

bool TextReaderPage::ShowReaderVerses(std::int32_t first, std::int32_t count) {
    const qel::Book& corpus = *state_.Book;
    // The requested count is first turned by ReaderVerseCount into the number of verses actually
    // read.
    count = qel::ReaderVerseCount(corpus, first, count);
    std::vector<qel::ReaderLine> translation;
    std::vector<qel::ReaderLine> hebrew;
    std::string error;
    // The translation is read before the Hebrew. If either read fails, both boxes are emptied and
    // the error is shown, so a half-filled pair never remains.
    const bool read =
        qel::ReadReaderLines(corpus, state_.Translation, first, count, false, translation, error) &&
        qel::ReadReaderLines(corpus, state_.Translation, first, count, true, hebrew, error);
    if (!read) {
        Clear();
        QMessageBox::warning(this, QStringLiteral("QEL"), Q(error));
        return false;
    }
    // A book without translations leaves the right box empty.
    if (state_.Translation.Number > 0)
        FillBox(RichEdit_xxText, translation, false);
    else
        RichEdit_xxText->clear();
    // Realign runs at once because both documents were just rebuilt; layout size changes may queue
    // it again later.
    FillBox(RichEdit_Text, hebrew, true);
    Realign();
    return true;
}

void TextReaderPage::FillBox(QTextEdit* box, const std::vector<qel::ReaderLine>& lines,
                             bool hebrew) {
    QTextDocument* doc = box->document();
    doc->clear();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    QTextBlockFormat blockFormat;
    blockFormat.setBottomMargin(VerseGap());
    if (hebrew) {
        blockFormat.setLayoutDirection(Qt::RightToLeft);
        blockFormat.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    }
    const QTextCharFormat plain;
    QTextCharFormat label;
    label.setForeground(kLabelColour);
    if (!hebrew) label.setFontWeight(QFont::Bold);

    // The first verse reuses the empty document's initial block, and each later verse opens a new
    // one. This makes block i hold verse i in both boxes, which Realign relies on.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const qel::ReaderLine& line = lines[i];
        if (i == 0)
            cursor.setBlockFormat(blockFormat);
        else
            cursor.insertBlock(blockFormat, plain);
        const int blockPosition = cursor.position();
        cursor.insertText(Q(line.Label), label);
        cursor.insertText(QStringLiteral(" "), plain);
        // textStart counts the label and the space after it; for example, label "12" gives 3, so
        // verse-text offsets land after the label in the block.
        const int textStart = cursor.position() - blockPosition;
        const QString text = Q(hebrew ? qel::HebrewToUtf8(line.Text) : line.Text);
        cursor.insertText(text, plain);
        // Every byte of a Hebrew line is one character of the box, so byte offsets are
        // character offsets.
        if (hebrew && text.size() == static_cast<qsizetype>(line.Text.size()))
            PaintMatrixLetters(box, blockPosition, textStart, line);
    }
    cursor.endEditBlock();
    box->moveCursor(QTextCursor::Start);
}

void TextReaderPage::PaintMatrixLetters(QTextEdit* box, int blockPosition, int textStart,
                                        const qel::ReaderLine& line) {
    // Without a displayed matrix the map is empty and no letter is coloured.
    if (matrixLetters_.empty()) return;
    const qel::Book& corpus = *state_.Book;
    const qel::T_MS_MATCHES& matrix = displayed_.Layout().Matrix;
    const qel::VerseRecord& r = corpus.VerseIndex[static_cast<std::size_t>(line.Verse)];
    // Entry i is the box offset of the verse's i-th letter, looked up in the map by its absolute
    // position FirstLetter + i. Negative entries have no character to colour and are skipped.
    const std::vector<std::int32_t> offsets =
        qel::VerseLetterOffsets(corpus, line.Verse, line.Text);
    QTextCursor cursor(box->document());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i] < 0) continue;
        // Matrix letters are kept at their positions in the searched range, so a letter
        // outside the range (another book, shown by navigation) never takes their colours.
        const auto found =
            matrixLetters_.find(std::int64_t{r.FirstLetter} + static_cast<std::int64_t>(i));
        if (found == matrixLetters_.end()) continue;
        const qel::T_MS_ELS& word = matrix.Words[static_cast<std::size_t>(found->second)];
        QTextCharFormat format;
        format.setBackground(qelrender::ToQColor(word.CellColour));
        format.setForeground(qelrender::ToQColor(word.FontColour));
        cursor.setPosition(blockPosition + textStart + offsets[i]);
        // Selecting the one character at that offset and merging the format keeps its plain font
        // and only adds the word's cell and font colours.
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
}

// --- Verse alignment --------------------------------------------------------------------

bool TextReaderPage::eventFilter(QObject* watched, QEvent* event) {
    // Only viewport resizes of the two boxes trigger a realignment, and every event is still
    // passed on.
    if (event->type() == QEvent::Resize &&
        (watched == RichEdit_Text->viewport() || watched == RichEdit_xxText->viewport()))
        ScheduleRealign();
    return QWidget::eventFilter(watched, event);
}

void TextReaderPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Layouts made while the page was hidden may not match its shown width, so alignment is redone
    // once the page is visible.
    ScheduleRealign();
}

// The boxes lay their text out again after a resize; aligning waits until they have.
void TextReaderPage::ScheduleRealign() {
    // Several triggers before the queued call collapse into one Realign, because the flag stays
    // set until Realign clears it.
    if (realignPending_) return;
    realignPending_ = true;
    QTimer::singleShot(0, this, &TextReaderPage::Realign);
}

// Verse i is block i of both boxes. Each block is given the bottom margin that makes it as
// tall as the taller of the pair plus the gap between verses, so verse i + 1 starts at the
// same height in both boxes, whichever text wraps into more lines. A block's own height is
// measured to where the next block starts, less its margin, so aligning twice changes nothing
// and the size changes it causes come to rest.
void TextReaderPage::Realign() {
    realignPending_ = false;
    QTextDocument* docs[2] = {RichEdit_Text->document(), RichEdit_xxText->document()};
    // With either box empty there is no pair to align.
    if (docs[0]->isEmpty() || docs[1]->isEmpty()) return;
    // Only blocks present in both documents are paired.
    const int n = std::min(docs[0]->blockCount(), docs[1]->blockCount());
    const qreal gap = VerseGap();

    std::vector<qreal> natural[2];
    for (int d = 0; d < 2; ++d) {
        QAbstractTextDocumentLayout* layout = docs[d]->documentLayout();
        QTextBlock block = docs[d]->begin();
        for (int i = 0; i < n; ++i, block = block.next()) {
            const QRectF rect = layout->blockBoundingRect(block);
            const QTextBlock next = block.next();
            // Natural height is the distance to the next block's top, less this block's current
            // margin; the last block uses its bounding height. For example, a next top of 60, this
            // top of 20 and a margin of 8 give 32, the same value as before any margin was set.
            natural[d].push_back(next.isValid()
                                     ? layout->blockBoundingRect(next).top() - rect.top() -
                                           block.blockFormat().bottomMargin()
                                     : rect.height());
        }
    }
    for (int d = 0; d < 2; ++d) {
        QTextCursor cursor(docs[d]);
        bool editing = false;
        QTextBlock block = docs[d]->begin();
        for (int i = 0; i < n; ++i, block = block.next()) {
            const auto at = static_cast<std::size_t>(i);
            // For example, Hebrew 32, translation 47.3 and gap 8 give tallest 48, a Hebrew margin
            // of 24 and a translation margin of 8.7. Both next verses then start 56 below.
            const qreal tallest = std::ceil(std::max(natural[0][at], natural[1][at]));
            const qreal margin = gap + tallest - natural[d][at];
            QTextBlockFormat format = block.blockFormat();
            // Margins already within 0.01 are left alone, so a repeat run edits nothing and sets
            // off no size change that would queue another Realign.
            if (std::abs(format.bottomMargin() - margin) < 0.01) continue;
            // All margin changes to one document go into a single edit block, opened only when the
            // first change is needed.
            if (!editing) cursor.beginEditBlock();
            editing = true;
            format.setBottomMargin(margin);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
        }
        if (editing) cursor.endEditBlock();
        // The last block's own margin does not count at the end of a document; the frame's
        // bottom margin takes its padding so both texts end at the same height.
        const auto last = static_cast<std::size_t>(n - 1);
        const qreal tallest = std::ceil(std::max(natural[0][last], natural[1][last]));
        // The document margin stays as the base, and this box's shortfall against the taller last
        // verse is added to it.
        const qreal bottom = docs[d]->documentMargin() + tallest - natural[d][last];
        QTextFrameFormat frame = docs[d]->rootFrame()->frameFormat();
        if (std::abs(frame.bottomMargin() - bottom) >= 0.01) {
            frame.setBottomMargin(bottom);
            docs[d]->rootFrame()->setFrameFormat(frame);
        }
    }
}

}  // namespace qelui
