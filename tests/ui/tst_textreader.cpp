// The "Text Reader" page driven through the window: a real find in Genesis (משה with אהרן and
// לוי, skips -100..100) displayed, its chapter read with the matrix letters coloured, verses
// aligned in both boxes at two widths, scrolling together, navigation bounds and New search.
#include <QAction>
#include <QGroupBox>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include "MatrixRender.h"
#include "QEL_ElsSearchPage.h"
#include "QEL_Main.h"
#include "QEL_MatrixSearchPage.h"
#include "QEL_MatrixViewPage.h"
#include "QEL_TextReaderPage.h"
#include "UiTestSupport.h"
#include "corpus/Positions.h"
#include "corpus/VerseIndex.h"

using qelui::MainWindow;
using qelui::TextReaderPage;

class TestTextReader : public QObject {
    Q_OBJECT

private:
    QTemporaryDir root;
    std::unique_ptr<MainWindow> form;
    TextReaderPage* reader = nullptr;

    template <typename T>
    T* Find(const char* name) {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no widget %s", name);
        return w;
    }
    const qel::Book& Corpus() { return *form->State().Book; }
    QTabWidget* Pages() { return Find<QTabWidget>("PageControl"); }
    bool ReaderTabVisible() { return Pages()->isTabVisible(Pages()->indexOf(reader)); }
    QString Caption() { return Find<QGroupBox>("GroupBox_TextReader")->title(); }
    QString Reference(std::int32_t v) {
        return QString::fromStdString(qel::VerseReference(Corpus(), v));
    }
    QString Reference(int book, int chapter, int verse) {
        return Reference(qel::FindVerse(Corpus(), book, chapter, verse));
    }

    // The top of each block's first line in the box's viewport.
    static std::vector<int> BlockTops(QTextEdit* box) {
        std::vector<int> tops;
        for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next()) {
            QTextCursor c(b);
            tops.push_back(box->cursorRect(c).top());
        }
        return tops;
    }

    // The character of the box showing letter i (0-based) of the verse in block b: the i-th
    // Hebrew letter after the label and its space.
    static int LetterCharacter(const QTextBlock& b, int i) {
        const QString text = b.text();
        for (int k = 4; k < text.size(); ++k) {
            if (text[k].unicode() >= 0x05D0 && text[k].unicode() <= 0x05EA && i-- == 0)
                return b.position() + k;
        }
        return -1;
    }
    static QTextCharFormat FormatAt(QTextDocument* doc, int position) {
        QTextCursor c(doc);
        c.setPosition(position + 1);
        return c.charFormat();
    }

private slots:
    void initTestCase() {
        QVERIFY(root.isValid());
        uitest::SearchMosesInGenesis(root.path(), QSize(1366, 768), form);
        if (QTest::currentTestFailed()) return;
        reader = form->findChild<TextReaderPage*>();
        QVERIFY(reader);
    }

    // Before a matrix is displayed the reader has nothing to show and stays hidden.
    void nothingBeforeAMatrixIsDisplayed() {
        QVERIFY(!Find<QToolButton>("ToolButton_TextReader")->isEnabled());
        form->ToolButton_TextReaderClick();
        reader->PM_TextReader_MatrixChapterClick();
        reader->PM_TextReader_NextChapterClick();
        QVERIFY(!ReaderTabVisible());
        QCOMPARE(reader->ReaderVerse(), 0);
        QCOMPARE(Caption(), QStringLiteral("TextReader"));
        QVERIFY(reader->HebrewBox()->document()->isEmpty());
        QVERIFY(reader->TranslationBox()->document()->isEmpty());
    }

    // The reader opens on the chapter of the view's selected cell, from its verse on, with the
    // matrix letters in their words' colours.
    void opensOnTheSelectedCellsChapterWithMatrixColours() {
        qel::Session& s = form->State().Session;
        auto* tree =
            form->MatrixPage()->findChild<QTreeView*>(QStringLiteral("JvTreeView_MatricesByWRR"));
        const std::int32_t shown = s.Matrix.BestDistanceMatrix;
        QVERIFY(form->MatrixPage()->SelectMatrixNode(tree, shown));
        Find<QAction>("Action_Display")->trigger();
        QVERIFY(Find<QToolButton>("ToolButton_TextReader")->isEnabled());
        // Display filled the reader already, on the chapter of the view's selected cell.
        QCOMPARE(reader->ReaderVerse(), reader->SelectedCellVerse());
        QVERIFY(!reader->HebrewBox()->document()->isEmpty());
        QVERIFY(!reader->TranslationBox()->document()->isEmpty());

        // Select the cell of the MasterWord's first letter.
        const qel::MatrixDisplay& d = form->ViewPage()->Shown();
        const qel::T_MS_ELS& master = d.Matrix.Words[1];
        int column = -1;
        int row = -1;
        for (int r = 0; r <= d.LastRow && column < 0; ++r)
            for (int c = 0; c <= d.LastCol; ++c)
                if (qel::WrapPosition(d.PositionAt(c, r), form->State().Text) == master.Start) {
                    column = c;
                    row = r;
                    break;
                }
        QVERIFY(column >= 0);
        form->ViewPage()->Grid()->SelectCell(column, row);
        const std::int32_t v = qel::VerseOfPosition(Corpus(), form->State().Text, master.Start);
        QCOMPARE(reader->SelectedCellVerse(), v);

        Find<QToolButton>("ToolButton_TextReader")->click();
        QCOMPARE(Pages()->currentWidget(), static_cast<QWidget*>(reader));
        QCOMPARE(Caption(), Reference(v));
        QCOMPARE(reader->ReaderVerse(), v);
        const qel::VerseRecord& rec = Corpus().VerseIndex[static_cast<std::size_t>(v)];
        const int count = qel::VersesInChapter(Corpus(), rec.Book, rec.Chapter) - rec.Verse + 1;
        QCOMPARE(reader->HebrewBox()->document()->blockCount(), count);
        QCOMPARE(reader->TranslationBox()->document()->blockCount(), count);
        const QString label = QStringLiteral("%1 ").arg(rec.Verse, 3);
        QVERIFY(reader->HebrewBox()->document()->begin().text().startsWith(label));
        QVERIFY(reader->TranslationBox()->document()->begin().text().startsWith(label));
        // Labels are red, bold in the translation only.
        QTextCharFormat f = FormatAt(reader->TranslationBox()->document(), 2);
        QCOMPARE(f.foreground().color(), QColor(Qt::red));
        QCOMPARE(f.fontWeight(), int(QFont::Bold));
        f = FormatAt(reader->HebrewBox()->document(), 2);
        QCOMPARE(f.foreground().color(), QColor(Qt::red));
        QVERIFY(f.fontWeight() != int(QFont::Bold));

        // Every letter of the first verse: matrix letters in their first word's colours, the
        // others plain.
        const QTextBlock first = reader->HebrewBox()->document()->begin();
        int painted = 0;
        for (int i = 0; i < rec.LetterCount; ++i) {
            const int at = LetterCharacter(first, i);
            QVERIFY(at >= 0);
            const std::int32_t w =
                qel::WordAtPosition(d.Matrix, rec.FirstLetter + i, form->State().Text);
            const QTextCharFormat letter = FormatAt(reader->HebrewBox()->document(), at);
            if (w == 0) {
                QVERIFY(!letter.hasProperty(QTextFormat::BackgroundBrush));
                continue;
            }
            const qel::T_MS_ELS& word = d.Matrix.Words[static_cast<std::size_t>(w)];
            QCOMPARE(letter.background().color(), qelrender::ToQColor(word.CellColour));
            QCOMPARE(letter.foreground().color(), qelrender::ToQColor(word.FontColour));
            ++painted;
        }
        QVERIFY(painted >= 1);
    }

    // Each verse starts on the same line in both boxes, at two window widths, though the
    // Hebrew and the translation wrap into different numbers of lines.
    void versesStayAlignedAtAnyWidth() {
        reader->PM_TextReader_PreviousBookClick();  // Genesis 1: 31 verses
        QCOMPARE(Caption(), Reference(1, 1, 1));
        QTextEdit* hebrew = reader->HebrewBox();
        QTextEdit* english = reader->TranslationBox();
        for (const int width : {1366, 760}) {
            form->resize(width, 700);
            QTRY_VERIFY(BlockTops(hebrew) == BlockTops(english));
            const std::vector<int> tops = BlockTops(hebrew);
            QCOMPARE(int(tops.size()), 31);
            int padded = 0;
            QTextBlock h = hebrew->document()->begin();
            for (QTextBlock t = english->document()->begin(); t.isValid();
                 t = t.next(), h = h.next()) {
                padded += h.layout()->lineCount() != t.layout()->lineCount();
                QVERIFY(h.layout()->lineCount() >= 1);
            }
            QVERIFY2(padded > 0, "no verse wraps differently in the two boxes");
            // Nothing is cut off: both texts end within the same scroll range.
            QCOMPARE(hebrew->verticalScrollBar()->maximum(),
                     english->verticalScrollBar()->maximum());
        }
        form->resize(1366, 768);
    }

    void boxesScrollTogether() {
        QTextEdit* hebrew = reader->HebrewBox();
        QTextEdit* english = reader->TranslationBox();
        QVERIFY(hebrew->verticalScrollBar()->maximum() > 0);
        hebrew->verticalScrollBar()->setValue(hebrew->verticalScrollBar()->maximum() / 2);
        QCOMPARE(english->verticalScrollBar()->value(), hebrew->verticalScrollBar()->value());
        english->verticalScrollBar()->setValue(10);
        QCOMPARE(hebrew->verticalScrollBar()->value(), 10);
    }

    void navigationStaysWithinTheBooks() {
        reader->PM_TextReader_PreviousBookClick();
        QCOMPARE(Caption(), Reference(1, 1, 1));
        reader->PM_TextReader_PreviousChapterClick();  // chapter 1 again
        QCOMPARE(Caption(), Reference(1, 1, 1));
        QCOMPARE(reader->ReaderVerseNumber(), 1);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        reader->HebrewBox()->setFocus();
        // The keys of the menu: chapters with Ctrl, books with Alt.
        QTest::keyClick(reader->HebrewBox(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(Caption(), Reference(1, 2, 1));
        QTest::keyClick(reader->TranslationBox(), Qt::Key_PageDown, Qt::AltModifier);
        QCOMPARE(Caption(), Reference(2, 1, 1));
        QTest::keyClick(reader->HebrewBox(), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(Caption(), Reference(2, 1, 1));
        // The last book's last chapter, then past it: both stay.
        const int last = Corpus().BookCount;
        for (int i = 0; i < last; ++i) Find<QAction>("PM_TextReader_NextBook")->trigger();
        QCOMPARE(reader->ReaderBook(), last);
        QCOMPARE(Caption(), Reference(last, 1, 1));
        const int chapters = qel::ChapterCount(Corpus(), last);
        for (int i = 0; i < chapters; ++i) reader->PM_TextReader_NextChapterClick();
        QCOMPARE(Caption(), Reference(last, chapters, 1));
        reader->PM_TextReader_NextBookClick();
        QCOMPARE(Caption(), Reference(last, 1, 1));
    }

    // Settings ▸ Translation chooses the right box's text; a book without a translation
    // leaves it empty.
    void anotherTranslationShowsAtOnce() {
        const std::int32_t v = reader->ReaderVerse();
        QVERIFY(v > 0);
        const auto firstLine = [this, v] {
            std::string line, error;
            if (!qel::ReadTranslationText(Corpus(), form->State().Translation, v, line, error))
                return QString();
            return QString::fromStdString(line.substr(8, 3) + " " + line.substr(12));
        };
        Find<QAction>("MM_Settings_Translation_FR")->trigger();
        QCOMPARE(reader->ReaderVerse(), v);
        QCOMPARE(reader->TranslationBox()->document()->begin().text(), firstLine());
        Find<QAction>("MM_Settings_Translation_EN")->trigger();
        QCOMPARE(reader->TranslationBox()->document()->begin().text(), firstLine());
    }

    void theCurrentTranslationIsShown() {
        reader->PM_TextReader_PreviousBookClick();
        const std::int32_t v = reader->ReaderVerse();
        Find<QAction>("MM_Settings_Translation_FR")->trigger();
        reader->PM_TextReader_PreviousChapterClick();
        std::string line, error;
        QVERIFY(qel::ReadTranslationText(Corpus(), form->State().Translation, v, line, error));
        QCOMPARE(reader->TranslationBox()->document()->begin().text(),
                 QString::fromStdString(line.substr(8, 3) + " " + line.substr(12)));
        Find<QAction>("MM_Settings_Translation_EN")->trigger();

        form->State().Translation.Number = 0;
        reader->PM_TextReader_NextChapterClick();
        QVERIFY(reader->TranslationBox()->document()->isEmpty());
        QVERIFY(!reader->HebrewBox()->document()->isEmpty());
        form->State().Translation.Number = 1;
    }

    void newSearchEmptiesAndHidesTheReader() {
        QVERIFY(ReaderTabVisible());
        form->ToolButton_NewClick();
        QVERIFY(!ReaderTabVisible());
        QCOMPARE(Caption(), QStringLiteral("TextReader"));
        QVERIFY(reader->HebrewBox()->document()->isEmpty());
        QVERIFY(reader->TranslationBox()->document()->isEmpty());
        QVERIFY(!Find<QToolButton>("ToolButton_TextReader")->isEnabled());
    }
};

QTEST_MAIN(TestTextReader)
#include "tst_textreader.moc"
