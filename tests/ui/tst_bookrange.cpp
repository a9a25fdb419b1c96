// The Books Selection dialog on the default books, alone and through File > "Books
// selection..." of the main window.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "QEL_BookSelection.h"
#include "QEL_ElsSearchPage.h"
#include "QEL_Main.h"
#include "QEL_StatusBar.h"
#include "UiTestSupport.h"
#include "corpus/RangeSelection.h"
#include "corpus/VerseIndex.h"

using qelui::BooksSelectionDialog;
using qelui::MainWindow;

// Test slots run in declaration order and share one window and one standalone dialog, so later
// tests start from what earlier ones left: reloadKeepsTheRange relies on the selection made in
// selectSetsTheWindowsRange.
class TestBookRange : public QObject {
    Q_OBJECT

private:
    // Holds the data root that mkbook fills; it is removed together with the test object.
    QTemporaryDir root;
    std::unique_ptr<MainWindow> form;
    std::unique_ptr<BooksSelectionDialog> dialog;  // on its own, over the window's corpus

    const qel::Book& Corpus() { return *form->State().Book; }
    const qel::Text& Text() { return form->State().Text; }
    QComboBox* Combo(const char* name) {
        auto* combo = dialog->findChild<QComboBox*>(QString::fromLatin1(name));
        // A missing combo aborts the run, so callers never get null; Radio has no such guard.
        if (!combo) qFatal("no combo %s", name);
        return combo;
    }
    QRadioButton* Radio(const char* name) {
        return dialog->findChild<QRadioButton*>(QString::fromLatin1(name));
    }
    // Chooses item number n (1-based) as the user does: the item, then its handler.
    void Choose(const char* combo, int n, void (BooksSelectionDialog::*handler)()) {
        // The handler is then called directly, so the dialog's reaction runs here without relying
        // on the combo's change signal.
        Combo(combo)->setCurrentIndex(n - 1);
        (dialog.get()->*handler)();
    }
    // Where the combos stand, as book, chapter, verse numbers.
    QList<int> Shown() {
        QList<int> out;
        for (const char* name : {"ComboBox_FromB", "ComboBox_FromC", "ComboBox_FromV",
                                 "ComboBox_ToB", "ComboBox_ToC", "ComboBox_ToV"})
            out << Combo(name)->currentIndex() + 1;
        return out;
    }
    QList<int> State() {
        // The dialog's own numbers, compared with Shown() to check that the combos and the state
        // agree.
        return {dialog->FromBook, dialog->FromChapter, dialog->FromVerse,
                dialog->ToBook,   dialog->ToChapter,   dialog->ToVerse};
    }
    // Runs File > "Books selection..." with `inside` acting on the dialog while it is open.
    void RunMenu(const std::function<void(BooksSelectionDialog*)>& inside) {
        bool ran = false;
        // The dialog is modal and trigger() does not return while it is shown, so the zero-delay
        // timer queues this lambda to run inside the dialog's own event loop.
        QTimer::singleShot(0, form.get(), [&] {
            auto* d = form->findChild<BooksSelectionDialog*>(QStringLiteral("TForm2"));
            QVERIFY(d && d->isVisible() && d->isModal());
            QCOMPARE(d->windowTitle(), QStringLiteral("Books Selection"));
            // Equal minimum and maximum sizes mean the dialog cannot be resized.
            QCOMPARE(d->minimumSize(), d->maximumSize());
            // The dialog's init handler is run by hand so it is set up before inside acts on it.
            d->TimerInitTimer();
            inside(d);
            ran = true;
            // Rejects a dialog that inside left open, so that trigger() can return.
            if (d->isVisible()) d->reject();
        });
        form->findChild<QAction*>(QStringLiteral("MM_File_BooksSelection"))->trigger();
        // A failed QVERIFY inside the lambda only returns from the lambda, leaving ran false; this
        // check turns that into a failure of the test.
        QVERIFY(ran);
    }
    std::int64_t Whole() { return Corpus().Length; }
    QString Panel(int panel) { return form->Status()->PanelText(panel); }

private slots:
    void initTestCase() {
        QProcess mkbook;
        // Builds the default books into the temporary root, allowing mkbook two minutes.
        mkbook.start(QStringLiteral(QEL_CLI_PATH),
                     {QStringLiteral("mkbook"), QStringLiteral("--defaults"),
                      QStringLiteral("--data-root"), root.path()});
        QVERIFY(mkbook.waitForFinished(120000));
        QVERIFY2(mkbook.exitCode() == 0, mkbook.readAllStandardError().constData());
        form = std::make_unique<MainWindow>();
        form->SetupDataDirectories(root.path());
        form->PutTextKeys();
        form->show();
        auto* init = form->findChild<QTimer*>(QStringLiteral("Timer_Init"));
        // Waits up to 2 s for the start-up timer to stop before the book is opened.
        QVERIFY(QTest::qWaitFor([init] { return !init->isActive(); }, 2000));
        auto* item = form->findChild<QAction*>(QStringLiteral("MM_File_BooksSelection"));
        QVERIFY(item && !item->isEnabled());  // no book yet
        QVERIFY(form->OpenBookNamed(QStringLiteral("BERESHIT")));
        QVERIFY(item->isEnabled());
        // The standalone dialog is built over the window's book and text as they stand once
        // BERESHIT is open.
        dialog = std::make_unique<BooksSelectionDialog>(form->State().Book, form->State().Text);
    }

    // Reruns the standalone dialog's init before each test, so each begins on the window's range
    // rather than on the previous test's choices.
    void init() { dialog->TimerInitTimer(); }

    // Each showing starts on the window's range: its first and last verses, and its preset.
    void opensOnTheCurrentRange() {
        const qel::Book& c = Corpus();
        const qel::Text& t = Text();
        // The range's first and last letters are mapped to their verses to get the book, chapter
        // and verse each combo should show.
        const qel::VerseRecord& first =
            c.VerseIndex[static_cast<std::size_t>(qel::VerseOfPosition(c, t, t.RangeFirst))];
        const qel::VerseRecord& last =
            c.VerseIndex[static_cast<std::size_t>(qel::VerseOfPosition(c, t, t.RangeLast))];
        const QList<int> expected{first.Book, first.Chapter, first.Verse,
                                  last.Book,  last.Chapter,  last.Verse};
        QCOMPARE(Shown(), expected);
        QCOMPARE(State(), expected);
        // A preset is checked exactly when the range carries its name.
        QCOMPARE(Radio("RadioButton_Tanach")->isChecked(), t.RangeName == "TANACH");
        QCOMPARE(Radio("RadioButton_Torah")->isChecked(), t.RangeName == "TORAH");
    }

    void fromBookSelectsThatWholeBook() {
        QCOMPARE(Combo("ComboBox_FromB")->count(), Corpus().BookCount);
        // Book 3 as From selects the whole book, from 1:1 through its last chapter and verse, and
        // the chapter and verse combos are refilled for book 3.
        Choose("ComboBox_FromB", 3, &BooksSelectionDialog::ComboBox_FromBChange);
        const int lastChapter = qel::ChapterCount(Corpus(), 3);
        const int lastVerse = qel::VersesInChapter(Corpus(), 3, lastChapter);
        const QList<int> expected{3, 1, 1, 3, lastChapter, lastVerse};
        QCOMPARE(Shown(), expected);
        QCOMPARE(State(), expected);
        QCOMPARE(Combo("ComboBox_ToC")->count(), lastChapter);
        QCOMPARE(Combo("ComboBox_FromV")->count(), qel::VersesInChapter(Corpus(), 3, 1));
    }

    // The To side never ends before the From side, at any of the three levels.
    void toSideNeverBeforeFrom() {
        Choose("ComboBox_FromB", 3, &BooksSelectionDialog::ComboBox_FromBChange);
        // To book 1 lies before From book 3, so the To side is pulled up to book 3.
        Choose("ComboBox_ToB", 1, &BooksSelectionDialog::ComboBox_ToBChange);
        QCOMPARE(Shown()[3], 3);
        QCOMPARE(dialog->ToBook, 3);

        Choose("ComboBox_ToC", 4, &BooksSelectionDialog::ComboBox_ToCChange);
        // From chapter 6 passes To chapter 4, so the From verse goes to 1 and the To side moves to
        // chapter 6 at its last verse; a later To chapter 2 is pulled back to 6.
        Choose("ComboBox_FromC", 6,
               &BooksSelectionDialog::ComboBox_FromCChange);  // past the To chapter
        QCOMPARE(Shown().mid(1, 2), (QList<int>{6, 1}));
        QCOMPARE(Shown()[4], 6);
        QCOMPARE(Shown()[5], qel::VersesInChapter(Corpus(), 3, 6));
        Choose("ComboBox_ToC", 2, &BooksSelectionDialog::ComboBox_ToCChange);
        QCOMPARE(Shown()[4], 6);

        Choose("ComboBox_FromV", 5, &BooksSelectionDialog::ComboBox_FromVChange);
        // To verse 3 lies before From verse 5 in the same chapter and is raised to 5; verse 7,
        // after it, is kept.
        Choose("ComboBox_ToV", 3, &BooksSelectionDialog::ComboBox_ToVChange);
        QCOMPARE(Shown(), (QList<int>{3, 6, 5, 3, 6, 5}));
        QCOMPARE(State(), Shown());
        Choose("ComboBox_ToV", 7, &BooksSelectionDialog::ComboBox_ToVChange);
        QCOMPARE(dialog->ToVerse, 7);
    }

    // Each preset fills the combos and checks only itself; a change by hand clears it. A
    // hand-picked Torah is known as "TORAH" by its book boundaries.
    void presetsAndTheirNames() {
        dialog->RadioButton_TanachClick();
        const int books = Corpus().BookCount;
        const int lastChapter = qel::ChapterCount(Corpus(), books);
        // The Tanach preset spans 1:1:1 through the last verse of the last book.
        QCOMPARE(Shown(), (QList<int>{1, 1, 1, books, lastChapter,
                                      qel::VersesInChapter(Corpus(), books, lastChapter)}));
        QVERIFY(Radio("RadioButton_Tanach")->isChecked());
        dialog->RadioButton_TorahClick();
        QVERIFY(Radio("RadioButton_Torah")->isChecked());
        QVERIFY(!Radio("RadioButton_Tanach")->isChecked());
        // The Torah preset ends in book 5.
        QCOMPARE(Shown()[3], 5);
        Choose("ComboBox_FromV", 2, &BooksSelectionDialog::ComboBox_FromVChange);
        QVERIFY(!Radio("RadioButton_Torah")->isChecked());
        dialog->Button_BookSelectClick();
        QCOMPARE(dialog->SelectedName(), std::string("Selection"));
        // Starting at verse 2 moves the first letter past verse 1, whose letter count
        // VerseIndex[1] holds.
        QCOMPARE(dialog->SelectedFirst(),
                 qel::BookFirstLetter(Corpus(), 1) + Corpus().VerseIndex[1].LetterCount);

        dialog->TimerInitTimer();
        Choose("ComboBox_FromB", 1, &BooksSelectionDialog::ComboBox_FromBChange);
        Choose("ComboBox_ToB", 5,
               &BooksSelectionDialog::ComboBox_ToBChange);  // Deuteronomy's last verse
        QVERIFY(!Radio("RadioButton_Torah")->isChecked());
        // Select, not the combo change, recognises the hand-picked books 1..5 as the Torah: it
        // checks the preset and names the range TORAH, and the To-verse label then shows the
        // range's last letter number.
        dialog->Button_BookSelectClick();
        QVERIFY(dialog->SelectionDone);
        QVERIFY(Radio("RadioButton_Torah")->isChecked());
        QCOMPARE(dialog->SelectedName(), std::string("TORAH"));
        QCOMPARE(dialog->SelectedLast(), qel::BookLastLetter(Corpus(), 5));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("Label_ToV"))->text(),
                 QString::number(qel::BookLastLetter(Corpus(), 5)));
    }

    void selectNeedsAllSixCombos() {
        Choose("ComboBox_FromB", 2, &BooksSelectionDialog::ComboBox_FromBChange);
        // Index -1 leaves the To-verse combo with no item, and Select then makes no selection.
        Combo("ComboBox_ToV")->setCurrentIndex(-1);
        dialog->Button_BookSelectClick();
        QVERIFY(!dialog->SelectionDone);
    }

    // Through the window: an empty Select keeps the dialog open and closing it keeps the
    // range; Select makes the choice the range, recounts the letters, redoes the terms'
    // expectations and shows the range in panels 0 and 1.
    void selectSetsTheWindowsRange() {
        qel::Session& s = form->State().Session;
        // Moses is added with skips 0..0 and validated on the whole text, giving the baseline
        // Expected that the smaller range is compared with.
        uitest::AddTerm(s, "mch", "Moses", 0, 0, 0);
        qel::ValidateRange(s.Search, s.Text, 1, 0, true);
        const std::int32_t wholeExpected = s.Search.SearchLists[1][0].Expected;
        // Both flags are raised so the test can see the range change clear them.
        s.Search.ElsResultsCurrent = true;
        s.Matrix.MatricesAvailable = true;  // matrices of the whole text
        auto* typed =
            form->ElsPage()->findChild<QLineEdit*>(QStringLiteral("Edit_Transliteration"));
        auto* expectedLabel = form->ElsPage()->findChild<QLabel*>(QStringLiteral("Label_eELS"));
        // Text typed in the transliteration box must survive the range change, while the
        // expectation label beside it is redone.
        typed->setText(QStringLiteral("ahrn"));
        const QString wholeLabel = expectedLabel->text();
        const QString wholePanel = Panel(qelui::PanelLetters);

        // The dialog opens on the range in force (the whole Tanach); Select keeps it. A word
        // left in the status by an earlier command goes.
        form->Status()->SetPanelText(qelui::PanelStatus,
                                     QStringLiteral("PLS search is not available yet"));
        // Select with the range unchanged keeps the letter count and clears the status panel.
        RunMenu([](BooksSelectionDialog* d) {
            QVERIFY(d->findChild<QRadioButton*>(QStringLiteral("RadioButton_Tanach"))->isChecked());
            d->Button_BookSelectClick();
            QVERIFY(!d->isVisible());
        });
        QCOMPARE(Panel(qelui::PanelLetters), wholePanel);
        QCOMPARE(Panel(qelui::PanelStatus), QString());
        QCOMPARE(s.Text.RangeName, std::string("TANACH"));
        QCOMPARE(s.Text.RangeLast, Whole());

        RunMenu([](BooksSelectionDialog* d) {
            auto* from = d->findChild<QComboBox*>(QStringLiteral("ComboBox_FromB"));
            // Index 0 with its handler makes book 1 the whole selection.
            from->setCurrentIndex(0);
            d->ComboBox_FromBChange();
            d->Button_BookSelectClick();
            QVERIFY(!d->isVisible());
        });
        QCOMPARE(s.Text.RangeFirst, 1);
        QCOMPARE(s.Text.RangeLast, qel::BookLastLetter(*s.Book, 1));
        QCOMPARE(s.Text.RangeName, std::string("Selection"));
        QCOMPARE(Panel(qelui::PanelRange), QStringLiteral("Selection"));
        QCOMPARE(Panel(qelui::PanelLetters), QString::number(s.Text.TextLength));
        std::int64_t shins = 0;
        // Counts letter code 0xF9 directly over the new range to check that the letter counts were
        // redone for it.
        for (std::int64_t i = 1; i <= s.Text.RangeLast; ++i) shins += s.Text.At(i) == 0xF9;
        QCOMPARE(s.Text.LetterCounts[0xF9], shins);
        QVERIFY(!s.Search.ElsResultsCurrent);
        QVERIFY(!s.Matrix.MatricesAvailable);
        const qel::T_SL_PLS& moses = s.Search.SearchLists[1][0];
        // A shorter text gives fewer expected ELS, and the To skip is reset to the default maximum
        // for the new length.
        QVERIFY(moses.Expected < wholeExpected);
        QCOMPARE(moses.ToSkip,
                 qel::DefaultSkipRange(moses.TermLetters, false, s.Text.TextLength).Max);
        auto* grid = form->ElsPage()->findChild<QTableWidget*>(QStringLiteral("JvStringGrid_sL"));
        QVERIFY(grid && grid->item(0, qel::ColExpected));
        // The grid's Expected cell is refreshed to the new value.
        QCOMPARE(grid->item(0, qel::ColExpected)->text(), QString::number(moses.Expected));
        QCOMPARE(typed->text(), QStringLiteral("ahrn"));
        QVERIFY(expectedLabel->text() != wholeLabel);
        QCOMPARE(expectedLabel->text(),
                 QString::fromStdString(s.Search.TermEntry.Labels.ExpectedEls));

        // Opened again, the dialog shows the selection just made, no preset checked.
        RunMenu([&s](BooksSelectionDialog* d) {
            const int chapters = qel::ChapterCount(*s.Book, 1);
            QCOMPARE(
                (QList<int>{d->FromBook, d->FromChapter, d->FromVerse, d->ToBook, d->ToChapter,
                            d->ToVerse}),
                (QList<int>{1, 1, 1, 1, chapters, qel::VersesInChapter(*s.Book, 1, chapters)}));
            QVERIFY(
                !d->findChild<QRadioButton*>(QStringLiteral("RadioButton_Tanach"))->isChecked());
        });
    }

    // Reopening the same book keeps the range; another book starts with its whole text.
    void reloadKeepsTheRange() {
        const std::int64_t last = Text().RangeLast;
        QVERIFY(last < Whole());
        // The lists hold a term, so reopening asks whether to save; Discard answers the one prompt
        // expected.
        uitest::MessageBoxAnswer discard(QMessageBox::Discard);  // the lists hold a term
        form->OpenBook();
        QCOMPARE(discard.texts, QStringList{QStringLiteral("Save changes to the project?")});
        QCOMPARE(Text().RangeLast, last);
        QCOMPARE(Panel(qelui::PanelRange), QStringLiteral("Selection"));
        // The letters panel shows the range length, which equals its last letter because the range
        // starts at 1.
        QCOMPARE(Panel(qelui::PanelLetters), QString::number(last));
    }

    // The Koren Torah: no Tanach to offer, and its Torah is its 304805 letters.
    void korenTorah() {
        QVERIFY(form->OpenBookNamed(QStringLiteral("KOREN")));
        QCOMPARE(Text().RangeLast, Whole());
        RunMenu([](BooksSelectionDialog* d) {
            auto* from = d->findChild<QComboBox*>(QStringLiteral("ComboBox_FromB"));
            // Index 1 picks the second book, so the range is no longer the whole text.
            from->setCurrentIndex(1);
            d->ComboBox_FromBChange();
            d->Button_BookSelectClick();
        });
        QCOMPARE(Text().RangeName, std::string("Selection"));
        RunMenu([](BooksSelectionDialog* d) {
            QVERIFY(
                !d->findChild<QRadioButton*>(QStringLiteral("RadioButton_Tanach"))->isEnabled());
            // With the Tanach preset disabled, the Torah preset still works and gives the name
            // TORAH.
            d->RadioButton_TorahClick();
            d->Button_BookSelectClick();
        });
        QCOMPARE(Text().RangeName, std::string("TORAH"));
        QCOMPARE(Text().TextLength, 304805);
        QCOMPARE(Panel(qelui::PanelLetters), QStringLiteral("304805"));
    }

    void menuItemFollowsTheSearchLock() {
        auto* item = form->findChild<QAction*>(QStringLiteral("MM_File_BooksSelection"));
        // The search page's running signal alone toggles the menu item; no search is started.
        emit form->ElsPage()->searchRunningChanged(true);
        QVERIFY(!item->isEnabled());
        emit form->ElsPage()->searchRunningChanged(false);
        QVERIFY(item->isEnabled());
    }

    void cleanupTestCase() {
        // The dialog goes before the window whose book and text it was built over.
        dialog.reset();
        form.reset();
    }
};

QTEST_MAIN(TestBookRange)
#include "tst_bookrange.moc"
