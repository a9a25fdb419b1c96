// Drives the real main window by its controls' names: start-up state, opening books, the
// search lock, help errors and the single-instance hand-over.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

#include "QEL_About.h"
#include "QEL_Basics.h"
#include "QEL_ElsSearchPage.h"
#include "QEL_ItemCopy.h"
#include "QEL_Main.h"
#include "QEL_SearchListGrid.h"
#include "QEL_SingleInstance.h"
#include "QEL_StatusBar.h"
#include "lists/TableExport.h"

using qelui::MainWindow;

namespace {

// Closes every message box that comes up and remembers its text.
class MessageBoxCatcher : public QObject {
public:
    // Each text is appended in the order the boxes were closed, so tests can check both how many
    // boxes came up and what each one said.
    QStringList texts;
    // Polling starts as soon as the catcher is built and ends when it is destroyed, so a catcher
    // catches only the boxes shown while it is in scope. It must exist before the trigger, because
    // a message box blocks in its own event loop until it is closed.
    MessageBoxCatcher() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Only the topmost modal widget is looked at, so any other modal dialog is left open.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                // Closing the box with Ok returns control to the code that raised it. A second
                // box, such as in the help test, is then caught on a later tick.
                box->done(QMessageBox::Ok);
            }
        });
        timer_.start();
    }

private:
    // The timer is a member, so destroying the catcher stops the polling.
    QTimer timer_;
};

// Rejects the next file dialog that comes up, or picks fileName in it.
void AnswerFileDialog(const QString& fileName) {
    // A heap timer is used because this function returns before the dialog exists. Call it before
    // the trigger: the trigger blocks in the dialog's exec, and only this timer's ticks, run from
    // inside that loop, can answer it.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, fileName] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Until a file dialog is the active modal widget, each tick does nothing and polling goes
        // on.
        if (dialog == nullptr) return;
        // deleteLater defers the deletion until control is back in the event loop, so the timer is
        // not freed inside its own timeout handler. stop() keeps it from firing again before then.
        poll->deleteLater();
        poll->stop();
        // An empty name means cancel, for example to check that cancelling opens no book.
        if (fileName.isEmpty()) {
            dialog->reject();
        } else {
            // What the user types into the file name box; the dialog's model fills up
            // asynchronously, so selectFile alone may find nothing yet.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(fileName);
            // QFileDialog declares accept() as protected. Calling it through QDialog*, where
            // accept() is public and virtual, still runs the file dialog's own accept, which reads
            // the typed name.
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    poll->start();
}

// A QVERIFY failure here returns from WriteFile only; the caller's test records the failure and
// carries on. The QFile destructor closes the file, so the bytes are on disk before qel-cli reads
// them.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Actions are searched before widgets, so when an action and a widget share a name, the action's
// state is reported.
bool Enabled(const QObject* root, const char* name) {
    const QString objectName = QString::fromLatin1(name);
    if (auto* action = root->findChild<QAction*>(objectName)) return action->isEnabled();
    if (auto* widget = root->findChild<QWidget*>(objectName)) return widget->isEnabled();
    // A misspelt name aborts the whole run instead of passing as "disabled". qFatal does not
    // return, which is why no value follows it.
    qFatal("no control named %s", name);
}

}  // namespace

// Qt Test runs the private slots in declaration order. initTestCase runs once before the first
// test, and cleanup runs after every test.
class TestShell : public QObject {
    Q_OBJECT

private:
    // One temporary data root serves the whole run. The books built once into it are shared by
    // every test, so a test that renames files there must rename them back.
    QTemporaryDir root_;
    // The window is reset in cleanup, so each test starts with a fresh window.
    std::unique_ptr<MainWindow> form_;

    // A fresh window on the temporary data root, past its deferred initialisation.
    MainWindow* StartWindow() {
        form_ = std::make_unique<MainWindow>();
        // The data root is set before the text keys are put in and before the window is shown.
        form_->SetupDataDirectories(root_.path());
        form_->PutTextKeys();
        form_->show();
        // Start-up work is deferred to this timer. A null return tells the caller that the timer
        // was still active after 2000 ms, and each caller fails on that.
        auto* init = form_->findChild<QTimer*>(QStringLiteral("Timer_Init"));
        if (!QTest::qWaitFor([init] { return !init->isActive(); }, 2000)) return nullptr;
        return form_.get();
    }

    // Panel indices as the start-up test shows them: 0 book, 1 letters, 2 status, 3 the gauge's
    // panel, 4 statistics, 5 error, 6 unused.
    QString Panel(int panel) const { return form_->Status()->PanelText(panel); }

    // A made-up three-verse book of 42 letters with one translation, built by qel-cli as
    // the default book BERESHIT and a second book OTHER in the temporary data root.
    void BuildBooks() {
        // The table has one verse per line: book, chapter, verse and text, separated by tabs.
        const QString dir = root_.path();
        WriteFile(dir + QStringLiteral("/heb.tsv"),
                  "Genesis\t1\t1\t\u05D1\u05E8\u05D0\u05E9\u05D9\u05EA \u05D1\u05E8\u05D0 "
                  "\u05D0\u05DC\u05D4\u05D9\u05DD\n"
                  "Genesis\t1\t2\t\u05D5\u05D4\u05D0\u05E8\u05E5 \u05D4\u05D9\u05EA\u05D4 "
                  "\u05EA\u05D4\u05D5\n"
                  "Exodus\t1\t1\t\u05D5\u05D0\u05DC\u05D4 \u05E9\u05DE\u05D5\u05EA "
                  "\u05D1\u05E0\u05D9 \u05D9\u05E9\u05E8\u05D0\u05DC\n");
        WriteFile(dir + QStringLiteral("/en.tsv"),
                  "Genesis\t1\t1\tOne\nGenesis\t1\t2\tTwo\nExodus\t1\t1\tThree\n");
        // Each translation argument reads "code:name:path". Both books reuse en.tsv. Only OTHER
        // gets the second translation, so the second menu slot is on offer for OTHER alone.
        const QString english =
            QStringLiteral("EN:English test:") + dir + QStringLiteral("/en.tsv");
        const QString second = QStringLiteral("SP:Second:") + dir + QStringLiteral("/en.tsv");
        for (const QStringList& book : {QStringList{QStringLiteral("BERESHIT"), english},
                                        QStringList{QStringLiteral("OTHER"), english, second}}) {
            QStringList args{QStringLiteral("mkbook"),
                             QStringLiteral("--table"),
                             dir + QStringLiteral("/heb.tsv"),
                             QStringLiteral("--name"),
                             book[0],
                             QStringLiteral("--data-root"),
                             dir};
            // The loop starts at 1 because element 0 is the book name.
            for (int t = 1; t < book.size(); ++t)
                args << QStringLiteral("--translation") << book[t];
            QProcess mkbook;
            // QEL_CLI_PATH must name the command-line tool's executable, set when the test is
            // built.
            mkbook.start(QStringLiteral(QEL_CLI_PATH), args);
            // The tool gets 30 s to finish. A nonzero exit fails the run with the tool's standard
            // error as the message.
            QVERIFY(mkbook.waitForFinished(30000));
            QVERIFY2(mkbook.exitCode() == 0, mkbook.readAllStandardError().constData());
        }
    }

private slots:
    void initTestCase() { BuildBooks(); }
    // Dropping the window after each test keeps state from leaking from one test into the next.
    void cleanup() { form_.reset(); }

    void startUpEnablesOnlyOpeningSettingsHelpAndExit() {
        QVERIFY(StartWindow() != nullptr);
        MainWindow& form = *form_;
        const char* const enabled[] = {
            "MM_File_OpenBook",      "ToolButton_OpenBook",    "MM_File_OpenAnotherBook",
            "MM_File_LoadProject",   "ToolButton_LoadProject", "MM_File_Exit",
            "ToolButton_Exit",       "MM_Settings_Hebrew",     "MM_Settings_Matrix",
            "MM_Settings_ViewAsEng", "MM_Help_Contents",       "MM_Help_About"};
        const char* const disabled[] = {
            "MM_File_SaveProject",      "ToolButton_SaveProject", "MM_File_ExportMatrix",
            "MM_File_ExportLegend",     "MM_File_ExportReport",   "ToolButton_ExportMatrix",
            "ToolButton_New",           "ToolButton_Search",      "ToolButton_StopSearch",
            "ToolButton_Display",       "ToolButton_TextReader",  "ToolButton_Stats",
            "MM_Settings_Translation",  "MM_Tools_Dictionary",    "MM_Tools_VirtualKeyboard",
            "MM_Tools_VirtualCalendar", "ToolButton_Unk2c",       "ToolButton_Unk4b",
            "ToolButton_Unk5c"};
        // Enabled aborts on an unknown name, so these lists also check that every named control
        // exists.
        for (const char* name : enabled) QVERIFY2(Enabled(&form, name), name);
        for (const char* name : disabled) QVERIFY2(!Enabled(&form, name), name);

        auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl"));
        QVERIFY(pages != nullptr);
        QStringList visible;
        // count() includes hidden tabs, so only the tabs shown to the user are collected.
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i)) visible << pages->tabText(i);
        QCOMPARE(visible,
                 (QStringList{QStringLiteral("ELS Search"), QStringLiteral("Matrix Search")}));
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet_ELSSearch"));

        const QStringList panels{QStringLiteral("Book"),
                                 QStringLiteral("Letters"),
                                 QStringLiteral("Status"),
                                 QString(),
                                 QStringLiteral("Statistics N/A"),
                                 QStringLiteral("No error"),
                                 QString()};
        // Two panels are expected to be empty strings rather than labels: 3, which carries the
        // gauge, and 6.
        for (int i = 0; i < panels.size(); ++i) QCOMPARE(Panel(i), panels[i]);

        // Keyboard settings after start-up: QWERTY, scheme "CO", Hebrew keys.
        const qelui::AppSettings& settings = form.State().Settings;
        QVERIFY(form.State().View.KeyboardQwerty);
        QCOMPARE(settings.TranslitScheme, std::uint8_t{0});
        QVERIFY(settings.KeyboardHebrew);
        // The button shows the name of the current scheme, and scheme 0 reads "CO".
        QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("ButtonMC"))->text(),
                 QStringLiteral("CO"));
    }

    void searchLocksClosingPagesAndFileCommands() {
        QVERIFY(StartWindow() != nullptr);
        MainWindow& form = *form_;
        auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl"));
        // Emitting the page's signal directly puts the window into its search-running state
        // without running a search.
        emit form.ElsPage()->searchRunningChanged(true);

        // The close request is refused while a search is running; the window stays up and explains
        // why in the status panel.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(Panel(2), QStringLiteral("Abort the search before closing"));
        // Stop is the only way out of this state, so it is the one search control left enabled.
        QVERIFY(Enabled(&form, "ToolButton_StopSearch"));
        for (const char* name :
             {"MM_File_OpenBook", "ToolButton_OpenBook", "MM_File_LoadProject", "ToolButton_New",
              "ToolButton_Search", "ToolButton_Exit", "MM_File_Exit"})
            QVERIFY2(!Enabled(&form, name), name);
        pages->setCurrentIndex(1);  // what a click on the tab does
        // The switch to tab 1 is undone, which keeps the ELS Search page in front while the search
        // runs.
        QCOMPARE(pages->currentIndex(), 0);

        // Stop raises all three abort flags at once. The status stays at "Stopping…" until the run
        // reports through the same signal that it has ended.
        form.findChild<QToolButton*>(QStringLiteral("ToolButton_StopSearch"))->click();
        QCOMPARE(Panel(2), QStringLiteral("Stopping\u2026"));  // until the run says it stopped
        QVERIFY(form.State().Stop.ElsSearchAborted);
        QVERIFY(form.State().Stop.MatrixSearchAborted);
        QVERIFY(form.State().Stop.SimulationStop);

        // The end of the run undoes the lock: Stop turns off, tabs can change and close is
        // accepted.
        emit form.ElsPage()->searchRunningChanged(false);
        QVERIFY(!Enabled(&form, "ToolButton_StopSearch"));
        pages->setCurrentIndex(1);
        QCOMPARE(pages->currentIndex(), 1);
        QVERIFY(form.close());
    }

    void newSearchActsOnlyWhenThereIsAMasterWord() {
        QVERIFY(StartWindow() != nullptr);
        MainWindow& form = *form_;
        // Opens the default book, BERESHIT, so that a master word can be added.
        form.OpenBook();
        auto* pages = form.findChild<QTabWidget*>(QStringLiteral("PageControl"));
        auto* newSearch = form.findChild<QToolButton*>(QStringLiteral("ToolButton_New"));
        QVERIFY(!newSearch->isEnabled() && !Enabled(&form, "ToolButton_Search"));
        // New and Statistics are enabled by hand, to see that a click on New with empty lists
        // changes nothing.
        form.EnableNewSearch(true);
        form.EnableStatistics(true);
        pages->setCurrentIndex(1);

        newSearch->click();  // empty lists: nothing at all happens
        QCOMPARE(pages->currentIndex(), 1);
        QVERIFY(newSearch->isEnabled());
        QVERIFY(Enabled(&form, "ToolButton_Stats"));

        pages->setCurrentIndex(0);
        // Typing the transliteration and pressing Add gives exactly one master word, which enables
        // Search.
        QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("Edit_Transliteration")),
                         QStringLiteral("brA"));
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("JvImgBtn_AddELS1")),
                          Qt::LeftButton);
        QCOMPARE(form.State().Search.MasterWordCount, 1);
        QVERIFY(Enabled(&form, "ToolButton_Search"));
        QVERIFY(newSearch->isEnabled());

        // The gauge shows through every phase of the run; the panel under it has no text.
        QCOMPARE(Panel(3), QString());
        // A zero-interval timer fires each time the event loop is idle. It can only sample the
        // panels if the search lets events through, and matrixPhaseSeen proves that it did.
        QStringList phasesWithoutGauge;
        bool matrixPhaseSeen = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            const QString status = Panel(2);
            // Samples taken outside a run, or while the status is blank, say nothing about the
            // gauge and are skipped.
            if (!form.State().SearchRunning || status.isEmpty()) return;
            // The "Searching Ma" prefix marks the matrix phase; seeing it proves the run reached
            // that phase.
            matrixPhaseSeen = matrixPhaseSeen || status.startsWith(QStringLiteral("Searching Ma"));
            // Each distinct status seen without the gauge is recorded once, and the list is
            // printed if the check fails.
            if (!form.Status()->Gauge()->isVisible() && !phasesWithoutGauge.contains(status))
                phasesWithoutGauge << status;
        });
        watch.start(0);

        // Search ends on the Matrix Search page, with the matrices of its matrix phase.
        form.findChild<QToolButton*>(QStringLiteral("ToolButton_Search"))->click();
        watch.stop();
        QVERIFY(matrixPhaseSeen);
        QVERIFY2(phasesWithoutGauge.isEmpty(),
                 qPrintable(phasesWithoutGauge.join(QStringLiteral(", "))));
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet_MatrixSearch"));
        const qel::MatrixState& matrix = form.State().Matrix;
        QVERIFY(matrix.MatricesAvailable);
        QVERIFY(matrix.MatchLastIndex.at(1) > 0);

        // Export list: the matrix list as shown, then the ELS of the selected term.
        std::string csv;
        QString name;
        QString message;
        // ListOfPage fills csv and the list name for the current page. When the page has no list,
        // it returns false and puts the reason in message.
        QVERIFY(form.ListOfPage(csv, name, message));
        // rfind with position 0 can only match at the start, so this checks that the CSV begins
        // with the matrix-list header line.
        QVERIFY(csv.rfind(qel::CsvLine(qel::MatrixListColumns()), 0) == 0);
        QCOMPARE(name, QStringLiteral("Matrices by skip"));
        pages->setCurrentIndex(0);
        QVERIFY(form.ListOfPage(csv, name, message));
        const qel::T_SL_pELS& slot = form.State().Search.SearchLists[1][0].Slots[qel::kPlainSlot];
        // One line per ELS in the plain slot, plus one header line. std::count returns a
        // ptrdiff_t, hence the cast of Count.
        QCOMPARE(std::count(csv.begin(), csv.end(), '\n'), std::ptrdiff_t{slot.Count} + 1);
        // The letters of an ELS come last in a row, just before its newline.
        QVERIFY(csv.find(",\u05D1\u05E8\u05D0\n") != std::string::npos);  // the letters of an ELS
        pages->setCurrentWidget(form.findChild<QWidget*>(QStringLiteral("TabSheet_MatrixView")));
        // The matrix view page has no list to export, so the call fails and only the message is
        // filled in.
        QVERIFY(!form.ListOfPage(csv, name, message));
        QVERIFY(message.startsWith(QStringLiteral("Export list writes")));

        // With a master word present, New resets everything: back to the first page, no words, no
        // matrices, no requests, the search tools disabled and the plain title.
        newSearch->click();
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(form.State().Search.MasterWordCount, 0);
        // matrix is a reference into the window's state, so it shows the reset values.
        QVERIFY(matrix.MatrixCount() == 0 && matrix.MatchLastIndex.empty());
        QVERIFY(!matrix.MatricesAvailable && !matrix.MatrixSearchRequested);
        QVERIFY(!newSearch->isEnabled());
        QVERIFY(!Enabled(&form, "ToolButton_Search"));
        QVERIFY(!Enabled(&form, "ToolButton_Stats"));
        QCOMPARE(form.windowTitle(), QStringLiteral("QEL"));
    }

    // Copy out of a list or tree: the selected cells in the order shown, a row per line and tabs
    // between cells; the current cell when nothing is selected; Ctrl+C puts it on the clipboard.
    void listsAndTreesCopyWhatIsSelected() {
        // Each cell holds its row and column digits; for example, row 2, column 1 holds "21".
        QTableWidget grid(3, 2);
        grid.setObjectName(QStringLiteral("Grid"));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1%2").arg(r).arg(c)));
        grid.setSelectionMode(QAbstractItemView::MultiSelection);
        // Row 2 is selected before row 0, yet the text lists row 0 first. This shows that the
        // output follows the order shown, not the order of selection.
        grid.selectRow(2);
        grid.selectRow(0);
        QCOMPARE(qelui::SelectedItemsText(grid), QStringLiteral("00\t01\n20\t21\n"));
        grid.clearSelection();
        // NoUpdate moves the current cell without selecting it, which exercises the fallback to
        // the current cell when nothing is selected.
        grid.setCurrentCell(1, 1, QItemSelectionModel::NoUpdate);
        QCOMPARE(qelui::SelectedItemsText(grid), QStringLiteral("11\n"));

        // The tree holds "MW 1", with the child "ELS 2", followed by "MW 2".
        QStandardItemModel model;
        auto* first = new QStandardItem(QStringLiteral("MW 1"));
        first->appendRow(new QStandardItem(QStringLiteral("ELS 2")));
        model.appendRow(first);
        model.appendRow(new QStandardItem(QStringLiteral("MW 2")));
        QTreeView tree;
        tree.setModel(&model);
        tree.setSelectionMode(QAbstractItemView::MultiSelection);
        QAction* copy = qelui::AddCopyAction(&tree);
        // MW 2 is selected before ELS 2, but ELS 2 is copied first because it comes before MW 2 in
        // the tree.
        tree.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select);
        tree.selectionModel()->select(first->child(0)->index(), QItemSelectionModel::Select);
        // The clipboard is cleared first, so text left there earlier cannot pass the comparison.
        QGuiApplication::clipboard()->clear();
        copy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ELS 2\nMW 2\n"));
        QCOMPARE(copy->shortcut(), QKeySequence(QKeySequence::Copy));
    }

    void gridAndTextFileHelpers() {
        QTableWidget grid(5, 3);
        grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("kept?")));
        // Without the flag, the grid keeps one row, and that row is emptied of its items. With the
        // flag, no rows remain.
        qelui::ClearGrid(&grid, false);
        QCOMPARE(grid.rowCount(), 1);
        QVERIFY(grid.item(0, 0) == nullptr);
        qelui::ClearGrid(&grid, true);
        QCOMPARE(grid.rowCount(), 0);

        QTextEdit box;
        box.setPlainText(QStringLiteral("one\ntwo\nthree"));
        const QString path = root_.path() + QStringLiteral("/lines.txt");
        struct Case {
            int lineCount;
            QByteArray expected;
        };
        // With three lines in the box: 2 writes the first two lines; 9 asks for more than exist
        // and writes all three, each ending in a newline; 0 writes an empty file. The same path is
        // overwritten for each case.
        for (const Case& c : {Case{2, "one\ntwo\n"}, Case{9, "one\ntwo\nthree\n"}, Case{0, ""}}) {
            QVERIFY(qelui::SaveLinesToTextFile(&box, path, c.lineCount));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), c.expected);
        }
        // A directory that does not exist is not created; the save just returns false.
        QVERIFY(!qelui::SaveLinesToTextFile(
            &box, root_.path() + QStringLiteral("/no/such/dir/x.txt"), 1));
    }

    // Each case traces as remaining work times the pace so far. For 50 of 100 done in 10 s, 50
    // more steps take 10 s, giving 0:10. For 1 of 100 in 2 s, 99 × 2 s = 198 s, giving 3:18. For 1
    // of 10,000 in 1 s, 9,999 s = 2 h 46 min 39 s.
    void timeLeftIsReckonedFromThePaceSoFar() {
        const struct {
            qint64 elapsedMs;
            qint64 position, maximum;
            const char* text;
        } cases[] = {
            {999, 50, 100, ""},  // too early to tell
            {5000, 0, 100, ""},  // nothing done yet
            {10'000, 50, 100, "0:10 left"},
            {2000, 1, 100, "3:18 left"},
            {1000, 1, 10'000, "2:46:39 left"},
            {4000, 100, 100, "0:00 left"},
            {4000, 150, 100, "0:00 left"},  // past the end
        };
        for (const auto& c : cases)
            QCOMPARE(qelui::TimeLeftText(c.elapsedMs, c.position, c.maximum),
                     QString::fromLatin1(c.text));
    }

    void progressGaugeSitsOverItsPanelAndHidesAfterDone() {
        QVERIFY(StartWindow() != nullptr);
        MainWindow& form = *form_;
        qelui::StatusBarPanels* status = form.Status();
        QProgressBar* gauge = status->Gauge();
        // The total exceeds the int range that QProgressBar uses, so the gauge must scale the
        // 64-bit values down.
        status->ProgressStart(5'000'000'000LL);  // beyond the range of int
        status->ProgressStep(2'500'000'000LL);
        QVERIFY(gauge->isVisible());
        // Half of the work is done, so after scaling the bar must sit at exactly half of its
        // maximum.
        QCOMPARE(gauge->value() * 2, gauge->maximum());
        QCOMPARE(gauge->parentWidget()->objectName(), QStringLiteral("StatusBar_Panel3"));
        // The gauge is a child of status panel 3 and covers all of it; this is why panel 3 carries
        // no text.
        QCOMPARE(gauge->geometry(), gauge->parentWidget()->rect());
        status->ProgressDone();
        // When done, the bar is full and stays visible until the hide timer fires.
        QCOMPARE(gauge->value(), gauge->maximum());
        QVERIFY(gauge->isVisible());
        auto* hideTimer = status->findChild<QTimer*>(QStringLiteral("Timer_Gauge"));
        QVERIFY(hideTimer->isActive());
        QCOMPARE(hideTimer->interval(), 3000);
        hideTimer->setInterval(1);  // no need to sit through the three seconds
        // QTRY_VERIFY keeps processing events until the single hide shot has fired and the gauge
        // is gone.
        QTRY_VERIFY(!gauge->isVisible());
        QVERIFY(!hideTimer->isActive());
    }

    void missingHelpGivesTheTwoMessages() {
        QVERIFY(StartWindow() != nullptr);
        MainWindow& form = *form_;
        // The removal must succeed, so the help page is expected in the data root once the window
        // has started.
        QVERIFY(QFile::remove(root_.path() + QStringLiteral("/Help/contents.html")));
        MessageBoxCatcher catcher;
        form.findChild<QAction*>(QStringLiteral("MM_Help_Contents"))->trigger();
        // A missing help page produces two boxes in turn: first the exception's class name, then
        // its message, which names the missing file.
        QTRY_COMPARE(catcher.texts.size(), 2);
        QVERIFY(catcher.texts[0].startsWith(QStringLiteral("Exception class name = ")));
        QVERIFY(catcher.texts[1].startsWith(QStringLiteral("Exception message = ")));
        QVERIFY(catcher.texts[1].contains(QStringLiteral("contents.html")));

        // The index page is still there and opens in the viewer.
        form.findChild<QAction*>(QStringLiteral("MM_Help_Index"))->trigger();
        auto* viewer = form.findChild<QWidget*>(QStringLiteral("HelpViewer"));
        QVERIFY(viewer != nullptr && viewer->isVisible());
        // Opening the index page raises no further box.
        QCOMPARE(catcher.texts.size(), 2);
    }

    // The web page comes from QEL_WEBPAGE, else from webpage.txt in the data root, else the
    // built-in address; the About box shows the same address.
    void webpageAddressIsASetting() {
        // A separate temporary root keeps webpage.txt out of the data root that the other tests
        // share.
        QTemporaryDir root;
        const QString fallback = QStringLiteral("https://fallback.example/");
        // With no environment variable and no file, the fallback comes back unchanged.
        qunsetenv("QEL_WEBPAGE");
        QCOMPARE(qelui::WebpageAddress(root.path(), fallback), fallback);
        QFile file(root.filePath(QStringLiteral("webpage.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the first line is used, trimmed of the spaces around it.
        file.write("  https://file.example/qel  \nsecond line\n");
        file.close();
        QCOMPARE(qelui::WebpageAddress(root.path(), fallback),
                 QStringLiteral("https://file.example/qel"));
        // The environment variable takes priority over the file.
        qputenv("QEL_WEBPAGE", "https://env.example/");
        QCOMPARE(qelui::WebpageAddress(root.path(), fallback),
                 QStringLiteral("https://env.example/"));
        MainWindow form;
        form.SetupDataDirectories(root.path());
        // The variable is removed right after SetupDataDirectories, yet the state keeps its value.
        // So the address is read during that call, and it is also the one shown in the About link.
        qunsetenv("QEL_WEBPAGE");
        QCOMPARE(form.State().WebpageAddress, QStringLiteral("https://env.example/"));
        auto* link = form.findChild<QLabel*>(QStringLiteral("LinkLabel_Webpage"));
        QVERIFY(link && link->text().contains(QStringLiteral("https://env.example/")));
    }

    void openingTheDefaultBookFillsPanelsAndEnablesTools() {
        QVERIFY(StartWindow() != nullptr);
        MainWindow& form = *form_;
        // The menu action opens the default book, the same one that OpenBook opens.
        form.findChild<QAction*>(QStringLiteral("MM_File_OpenBook"))->trigger();

        // Panel 0 shows the first book of the table, and panel 1 its 42 letters.
        QCOMPARE(Panel(0), QStringLiteral("Genesis"));
        QCOMPARE(Panel(1), QStringLiteral("42"));
        QCOMPARE(Panel(2), QStringLiteral("Book(s) loaded"));
        QCOMPARE(Panel(4), QStringLiteral("Statistics loaded"));
        QCOMPARE(form.State().Text.TextLength, 42);
        QVERIFY(form.State().BookOpen);
        for (const char* name :
             {"MM_Tools_Dictionary", "MM_Tools_VirtualKeyboard", "MM_Tools_VirtualCalendar",
              "MM_Settings_Translation", "MM_File_OpenBook"})
            QVERIFY2(Enabled(&form, name), name);
        auto* first = form.findChild<QAction*>(QStringLiteral("MM_Settings_Translation_EN"));
        QCOMPARE(first->text(), QStringLiteral(" English test"));  // as the descriptor writes it
        QVERIFY(first->isEnabled() && first->isChecked());
        // BERESHIT has one translation, so the second slot stays disabled.
        QVERIFY(!Enabled(&form, "MM_Settings_Translation_FR"));
        QVERIFY(form.Status()->Gauge()->isVisible());  // full, hidden a few seconds later
        QCOMPARE(form.Status()->Gauge()->value(), form.Status()->Gauge()->maximum());
    }

    void bookErrorsNameTheFileAndKeepTheOpenBook() {
        QVERIFY(StartWindow() != nullptr);
        MainWindow& form = *form_;
        // A book is opened first, so that each failure below has an open book to keep.
        form.OpenBook();
        const QString books = root_.path() + QStringLiteral("/Books/");
        // OTHER loses its verse index and BERESHIT loses its descriptor, giving the two failures
        // below.
        QVERIFY(QFile::rename(books + QStringLiteral("OTHER.DAT"),
                              books + QStringLiteral("OTHER.DAT.away")));
        QVERIFY(QFile::rename(books + QStringLiteral("BERESHIT.Book"),
                              books + QStringLiteral("BERESHIT.away")));

        struct Case {
            const char* what;
            std::function<void()> open;
            const char* file;
            const char* status;
        };
        const Case cases[] = {
            {"missing descriptor", [&form] { form.OpenBook(); }, "BERESHIT.Book",
             "Opening BERESHIT failed; BERESHIT stays open"},
            {"missing verse index",
             [&form] { QVERIFY(!form.OpenBookNamed(QStringLiteral("OTHER"))); }, "OTHER.DAT",
             "Opening OTHER failed; BERESHIT stays open"},
        };
        for (const Case& c : cases) {
            // A fresh catcher per case lets each case count exactly its own box.
            MessageBoxCatcher catcher;
            c.open();
            QTRY_COMPARE(catcher.texts.size(), 1);
            QVERIFY2(catcher.texts[0].contains(QString::fromLatin1(c.file)),
                     qPrintable(catcher.texts[0]));
            QCOMPARE(form.State().Text.TextLength, 42);
            QCOMPARE(Panel(0), QStringLiteral("Genesis"));
            QCOMPARE(Panel(1), QStringLiteral("42"));
            QCOMPARE(Panel(2), QString::fromLatin1(c.status));
            QVERIFY2(Enabled(&form, "MM_File_OpenBook"), c.what);
            QVERIFY2(Enabled(&form, "MM_Tools_VirtualKeyboard"), c.what);
            // A failed open leaves the gauge hidden rather than stuck on screen.
            QVERIFY2(!form.Status()->Gauge()->isVisible(), c.what);
        }
        // The names are restored because the tests that follow open both books from the shared
        // root.
        QVERIFY(QFile::rename(books + QStringLiteral("OTHER.DAT.away"),
                              books + QStringLiteral("OTHER.DAT")));
        QVERIFY(QFile::rename(books + QStringLiteral("BERESHIT.away"),
                              books + QStringLiteral("BERESHIT.Book")));
    }

    void openAnotherBookOpensTheChosenDescriptorAndCancelChangesNothing() {
        QVERIFY(StartWindow() != nullptr);
        MainWindow& form = *form_;
        // The book dialog starts in the Books folder of the data root.
        QCOMPARE(form.OpenDialogBook()->directory().absolutePath(),
                 root_.path() + QStringLiteral("/Books"));
        QAction* another = form.findChild<QAction*>(QStringLiteral("MM_File_OpenAnotherBook"));
        // Without the native dialog, the active modal widget is a QFileDialog with the line edit
        // that AnswerFileDialog fills in.
        form.OpenDialogBook()->setOption(QFileDialog::DontUseNativeDialog);

        // The answer is set up before the trigger, because the trigger blocks in the dialog.
        AnswerFileDialog(QString());
        another->trigger();
        // Cancelling leaves no book open, and the book panel keeps its label.
        QVERIFY(!form.State().BookOpen);
        QCOMPARE(Panel(0), QStringLiteral("Book"));

        AnswerFileDialog(root_.path() + QStringLiteral("/Books/OTHER.Book"));
        MessageBoxCatcher catcher;
        another->trigger();
        // The chosen descriptor opens without a single message box.
        QCOMPARE(catcher.texts, QStringList());
        QVERIFY(form.State().BookOpen);
        QCOMPARE(form.State().Book->DescriptorName, std::string("OTHER"));
        QCOMPARE(Panel(1), QStringLiteral("42"));
    }

    void translationMenuFollowsTheLoadedTranslation() {
        QVERIFY(StartWindow() != nullptr);
        MainWindow& form = *form_;
        // OTHER was built with two translations, so both menu slots are on offer.
        QVERIFY(form.OpenBookNamed(QStringLiteral("OTHER")));
        auto* first = form.findChild<QAction*>(QStringLiteral("MM_Settings_Translation_EN"));
        auto* second = form.findChild<QAction*>(QStringLiteral("MM_Settings_Translation_FR"));
        QCOMPARE(second->text(), QStringLiteral(" Second"));
        QVERIFY(second->isEnabled() && !second->isChecked());

        // SP.DAT belongs to the second translation, whose code is SP, and hiding it makes
        // switching to that translation fail.
        const QString index = root_.path() + QStringLiteral("/Books/SP.DAT");
        QVERIFY(QFile::rename(index, index + QStringLiteral(".away")));
        {
            MessageBoxCatcher catcher;
            second->trigger();
            QTRY_COMPARE(catcher.texts.size(), 1);
            QVERIFY2(catcher.texts[0].contains(QStringLiteral("SP.DAT")),
                     qPrintable(catcher.texts[0]));
        }
        // A failed switch leaves translation 1 checked and current.
        QVERIFY(first->isChecked() && !second->isChecked());
        QCOMPARE(form.State().Translation.Number, 1);

        QVERIFY(QFile::rename(index + QStringLiteral(".away"), index));
        // With the index back in place, the switch succeeds and translation number 2 becomes
        // current.
        second->trigger();
        QVERIFY(!first->isChecked() && second->isChecked());
        QCOMPARE(form.State().Translation.Number, 2);

        // A book with fewer translations leaves no slot of the previous book on offer.
        QVERIFY(form.OpenBookNamed(QStringLiteral("BERESHIT")));
        QVERIFY(first->isEnabled() && first->isVisible() && first->isChecked());
        QVERIFY(!second->isEnabled() && !second->isVisible() && !second->isChecked());
        // Reopening OTHER offers the second slot again.
        QVERIFY(form.OpenBookNamed(QStringLiteral("OTHER")));
        QVERIFY(second->isEnabled() && second->isVisible());
    }

    void keyboardSchemeSwitchRedrawsTheSchemeGrids() {
        QVERIFY(StartWindow() != nullptr);
        MainWindow& form = *form_;
        auto* latin = form.findChild<qelui::SearchListGrid*>(QStringLiteral("JvStringGrid_TS"));
        QCOMPARE(latin->Cell(1, 0), QStringLiteral("A"));  // alef in the scheme "CO"
        auto* scheme = form.findChild<QPushButton*>(QStringLiteral("ButtonMC"));
        // The button moves to scheme 1, "MC", and the same grid cell is redrawn in the new scheme.
        scheme->click();
        QCOMPARE(form.State().Settings.TranslitScheme, std::uint8_t{1});
        QCOMPARE(latin->Cell(1, 0), QStringLiteral(")"));
        QCOMPARE(scheme->text(), QStringLiteral("MC"));
        // SelectSchemeCO goes back to scheme 0 and redraws the grid and the button text to match.
        form.SelectSchemeCO();
        QCOMPARE(latin->Cell(1, 0), QStringLiteral("A"));
        QCOMPARE(scheme->text(), QStringLiteral("CO"));
    }

    void secondInstanceHandsOverAndExits() {
        QVERIFY(StartWindow() != nullptr);
        MainWindow& form = *form_;
        // The listener is keyed on the data root, and the second process is started with the same
        // root.
        qelui::SingleInstance first(root_.path());
        QVERIFY(first.Listen());
        QSignalSpy activated(&first, &qelui::SingleInstance::activationRequested);
        // The hand-over is wired to the window slot that brings it forward.
        QObject::connect(&first, &qelui::SingleInstance::activationRequested, &form,
                         &MainWindow::ActivateFromAnotherInstance);

        QProcess second;
        // QEL_APP_PATH must name the application's executable, set when the test is built.
        second.start(QStringLiteral(QEL_APP_PATH), {QStringLiteral("--data-root"), root_.path()});
        QVERIFY(second.waitForStarted());
        // The second instance must request activation once within 10 s and then exit on its own,
        // normally and with code 0.
        QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        // A start naming a project hands the project's absolute path over instead.
        QSignalSpy requested(&first, &qelui::SingleInstance::projectRequested);
        // Loading a project lets events through for a long time, as this wait does.
        QObject::connect(&first, &qelui::SingleInstance::projectRequested, &form,
                         [] { QTest::qWait(300); });
        QProcess third;
        // The working directory is the data root, so the relative name "my find.prj" must reach
        // the first instance as root/my find.prj.
        third.setWorkingDirectory(root_.path());
        third.start(QStringLiteral(QEL_APP_PATH),
                    {QStringLiteral("--data-root"), root_.path(), QStringLiteral("my find.prj")});
        QVERIFY(third.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 1, 10000);
        QCOMPARE(requested.at(0).at(0).toString(), root_.path() + QStringLiteral("/my find.prj"));
        // A start that names a project asks for the project only, so no second activation is
        // counted.
        QCOMPARE(activated.count(), 1);
        // The third process must still end, with code 0, even though the receiving side spends a
        // while processing events.
        QTRY_COMPARE_WITH_TIMEOUT(third.state(), QProcess::NotRunning, 10000);
        QCOMPARE(third.exitCode(), 0);
    }
};

// QTEST_MAIN creates the application object and runs the private slots of TestShell.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
