// The "Statistics" page driven through the window: a real find in Genesis (משה with אהרן and
// לוי) displayed, its legend and report, the report menu's check items, "Compute Rank" with
// its abort, and the legend, report and "Save current matrix" exports.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include "QEL_ElsSearchPage.h"
#include "QEL_Main.h"
#include "QEL_MatrixSearchPage.h"
#include "QEL_MatrixViewPage.h"
#include "QEL_PageText.h"
#include "QEL_StatisticsPage.h"
#include "QEL_StatusBar.h"
#include "StatsRender.h"
#include "UiTestSupport.h"
#include "corpus/RangeSelection.h"
#include "corpus/VerseIndex.h"
#include "stats/Rank.h"

using qelui::MainWindow;

class TestStatistics : public QObject {
    Q_OBJECT

private:
    QTemporaryDir root;
    std::unique_ptr<MainWindow> form;
    std::int32_t shown = 0;

    template <typename T>
    T* Find(const char* name) {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no widget %s", name);
        return w;
    }
    qelui::StatisticsPage* Page() { return form->StatsPage(); }
    const qel::Text& Corpus() { return form->State().Text; }
    qel::T_MS_MATCHES Record() { return form->State().Matrix.Matrix(shown); }
    // What the page should show for the matrix record as it stands, with these options.
    qel::MatrixStatistics Expected(bool textEls) {
        qel::StatisticsOptions o = Page()->Options();
        o.TextEls = textEls;
        qel::T_MS_MATCHES m = form->ViewPage()->Shown().Matrix;
        const qel::T_MS_MATCHES r = Record();
        for (std::size_t w = 1; w < m.Words.size(); ++w) {
            m.Words[w].Rank = r.Words[w].Rank;
            m.Words[w].TextCount = r.Words[w].TextCount;
        }
        return qel::ComputeStatistics(m, form->ViewPage()->Shown(), Corpus(), o);
    }
    // The page's grids and report against `expected`, cell by cell.
    void CheckShown(const qel::MatrixStatistics& expected) {
        auto* heb = Find<QTableWidget>("JvStringGrid_StatsHeb");
        auto* grid = Find<QTableWidget>("JvStringGrid_Stats");
        const int words = static_cast<int>(expected.Rows.size()) - 1;
        QCOMPARE(grid->rowCount(), words);
        QCOMPARE(heb->rowCount(), words);
        for (int u = 1; u <= words; ++u) {
            const qel::LegendRow& row = expected.Rows[static_cast<std::size_t>(u)];
            QCOMPARE(heb->item(u - 1, 0)->text(), qelui::HebrewText(row.Hebrew));
            QCOMPARE(heb->item(u - 1, 1)->text(), qelui::HebrewText(row.ColourLetter));
            const std::vector<std::string> texts{row.Translation,  row.Skip,     row.Rank,
                                                 row.Protocol,     row.Distance, row.BookRFactor,
                                                 row.MatrixRFactor};
            for (int c = 0; c < 7; ++c)
                QCOMPARE(grid->item(u - 1, c)->text(),
                         QString::fromStdString(texts[static_cast<std::size_t>(c)]));
        }
        QStringList lines;
        for (const std::string& line : expected.Report) lines << QString::fromStdString(line);
        QCOMPARE(Find<QPlainTextEdit>("RichEdit_MatrixReport")->toPlainText().split(u'\n'), lines);
    }

    // Sum of a grid's column widths, each with its line, and the closing line.
    static int PictureWidth(QTableWidget* grid) {
        int width = 1;
        for (int c = 0; c < grid->columnCount(); ++c) width += grid->columnWidth(c) + 1;
        return width;
    }
    QString MatrixFolder() { return form->State().Paths.Matrix; }
    QString Title() { return qelrender::PictureFileStem(form->ViewPage()->MatrixTitle()); }
    // Clicks `button` and answers the first message box; returns its text (empty: none came).
    QString ClickAndAnswer(QAbstractButton* button) {
        QString text;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&text] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
            }
        });
        poll.start(20);
        button->click();
        return text;
    }

private slots:
    void initTestCase() {
        QVERIFY(root.isValid());
        uitest::SearchMosesInGenesis(root.path(), QSize(1024, 600), form);
        if (QTest::currentTestFailed()) return;
        qel::Session& s = form->State().Session;

        // Before any display the Statistics command does nothing.
        QVERIFY(!Find<QToolButton>("ToolButton_Stats")->isEnabled());
        form->ToolButton_StatsClick();
        QVERIFY(!form->findChild<QTabWidget*>(QStringLiteral("PageControl"))->isTabVisible(4));

        auto* tree =
            form->MatrixPage()->findChild<QTreeView*>(QStringLiteral("JvTreeView_MatricesByWRR"));
        shown = s.Matrix.BestDistanceMatrix;
        QVERIFY(form->MatrixPage()->SelectMatrixNode(tree, shown));
        Find<QAction>("Action_Display")->trigger();
    }

    // Display ends with the statistics of the displayed matrix on their page.
    void displayFillsTheLegendAndReport() {
        auto* pages = Find<QTabWidget>("PageControl");
        QCOMPARE(pages->currentWidget(), static_cast<QWidget*>(form->ViewPage()));
        QVERIFY(pages->isTabVisible(pages->indexOf(Page())));
        QVERIFY(Find<QToolButton>("ToolButton_Stats")->isEnabled());
        QVERIFY(Record().WordCount >= 2);
        const qel::MatrixStatistics expected = Expected(true);
        QCOMPARE(static_cast<int>(expected.Rows.size()) - 1, Record().WordCount);
        CheckShown(expected);
        QCOMPARE(expected.Report.size(), std::size_t{11});
        QCOMPARE(Find<QTableWidget>("JvStringGrid_Stats")->item(0, 2)->text(),
                 QStringLiteral("N/A"));
        // Genesis alone is not a whole text: no simulation.
        QVERIFY(!Find<QGroupBox>("GroupBox_Simulation")->isVisibleTo(Page()));

        // The tool button shows the page and computes again.
        Find<QToolButton>("ToolButton_Stats")->click();
        QCOMPARE(pages->currentWidget(), static_cast<QWidget*>(Page()));
        CheckShown(expected);
        // At 1024 × 600 all eleven report lines and the legend's columns stay in view.
        auto* report = Find<QPlainTextEdit>("RichEdit_MatrixReport");
        auto* grid = Find<QTableWidget>("JvStringGrid_Stats");
        QVERIFY(report->verticalScrollBar()->maximum() == 0 ||
                !report->verticalScrollBar()->isVisible());
        QVERIFY(form->height() <= 600);
        QVERIFY(grid->viewport()->width() >= grid->horizontalHeader()->length());
    }

    // Each check item of the report's menu toggles and runs the statistics again.
    void checkItemsRecompute() {
        auto* textEls = Find<QAction>("PM_Stats_InText");
        QVERIFY(textEls->isChecked());
        QVERIFY(Find<QAction>("PM_Stats_f2")->isChecked());
        QVERIFY(!Find<QAction>("PM_Stats_l2sup0")->isChecked());
        textEls->trigger();
        QVERIFY(!textEls->isChecked());
        QVERIFY(!Page()->Options().TextEls);
        CheckShown(Expected(false));
        textEls->trigger();
        QVERIFY(textEls->isChecked());
        CheckShown(Expected(true));
        auto* sharing = Find<QAction>("PM_Stats_l2sup0");
        sharing->trigger();
        QVERIFY(Page()->Options().DisableSharingLetters);
        sharing->trigger();
    }

    // "Abort search" during the scan: the window held its commands and offered Abort; the rank
    // stays "N/A", the item stays offered, the commands come back.
    void abortedRankStaysUncomputed() {
        auto* rank = Find<QAction>("PM_ComputeRank");
        auto* stop = Find<QAction>("Action_StopSearch");
        auto* grid = Find<QTableWidget>("JvStringGrid_Stats");
        QVERIFY(!stop->isEnabled());
        const int u = 2;
        Page()->SelectRow(u);
        bool stopOffered = false;
        bool searchHeld = false;
        QTimer::singleShot(0, this, [&] {
            stopOffered = stop->isEnabled();
            searchHeld = !Find<QToolButton>("ToolButton_ExportMatrix")->isEnabled() &&
                         !Find<QToolButton>("ToolButton_New")->isEnabled() && Page()->RankRunning();
            stop->trigger();
        });
        rank->trigger();
        QVERIFY(stopOffered);
        QVERIFY(searchHeld);
        QCOMPARE(grid->item(u - 1, 2)->text(), QStringLiteral("N/A"));
        QCOMPARE(Record().Words[u].Rank, 0);
        QCOMPARE(form->Status()->PanelText(qelui::PanelStatus),
                 QStringLiteral("Rank canceled by user"));
        QVERIFY(!stop->isEnabled());
        QVERIFY(Find<QToolButton>("ToolButton_ExportMatrix")->isEnabled());
        QVERIFY(Find<QToolButton>("ToolButton_Stats")->isEnabled());
        Page()->PopupMenu_SG_StatsPopup();
        QVERIFY(rank->isEnabled());
    }

    // "Compute Rank" is offered only for a word without rank; it fills the cell and the record.
    void computeRankFillsTheRow() {
        auto* rank = Find<QAction>("PM_ComputeRank");
        auto* grid = Find<QTableWidget>("JvStringGrid_Stats");
        const int u = 2;
        Page()->SelectRow(u);
        Page()->PopupMenu_SG_StatsPopup();
        QVERIFY(rank->isEnabled());

        qel::T_MS_ELS word = Record().Words[u];
        const qel::RankResult want = qel::ComputeRank(word.TermLetters, word.IsPalindrome,
                                                      word.Toroidal, word.Skip, Corpus());
        QVERIFY(want.Rank >= 1);
        rank->trigger();
        QCOMPARE(grid->item(u - 1, 2)->text(), QString::number(want.Rank));
        QCOMPARE(Record().Words[u].Rank, want.Rank);
        QCOMPARE(Record().Words[u].TextCount, want.TextCount);
        Page()->PopupMenu_SG_StatsPopup();
        QVERIFY(!rank->isEnabled());

        // The other rows keep theirs; the next computation uses the new rank.
        Page()->SelectRow(1);
        Page()->PopupMenu_SG_StatsPopup();
        QVERIFY(rank->isEnabled());
        form->ToolButton_StatsClick();
        QCOMPARE(grid->item(u - 1, 2)->text(), QString::number(want.Rank));
        CheckShown(Expected(true));
    }

    // "Save current matrix": report, legend and matrix as BMP and JPEG under the title, each
    // picture as the page and the view draw it; the Matrix View page ends active.
    void saveCurrentMatrixWritesSixFiles() {
        auto* pages = Find<QTabWidget>("PageControl");
        pages->setCurrentWidget(form->ElsPage());
        QCOMPARE(ClickAndAnswer(Find<QToolButton>("ToolButton_ExportMatrix")), QString());
        QCOMPARE(pages->currentWidget(), static_cast<QWidget*>(form->ViewPage()));
        const QString t = Title();
        const QStringList names{
            t + QStringLiteral(" Analysis.bmp"), t + QStringLiteral(" Analysis.jpg"),
            t + QStringLiteral(" Stats.bmp"),    t + QStringLiteral(" Stats.jpg"),
            t + QStringLiteral(".bmp"),          t + QStringLiteral(".jpg")};
        QDir folder(MatrixFolder());
        QStringList found = folder.entryList(QDir::Files);
        QStringList want = names;
        found.sort();
        want.sort();
        QCOMPARE(found, want);

        const int words = Record().WordCount;
        const QSize legend(PictureWidth(Find<QTableWidget>("JvStringGrid_StatsHeb")) +
                               PictureWidth(Find<QTableWidget>("JvStringGrid_Stats")),
                           (words + 1) * 23 + 1);
        const QFont font = Find<QPlainTextEdit>("RichEdit_MatrixReport")->font();
        const QSize report(216,
                           12 * static_cast<int>(std::lround(QFontMetrics(font).height() * 1.5)));
        const QSize matrix = form->ViewPage()->MatrixPicture().size();
        const std::array<QSize, 3> sizes{report, legend, matrix};
        for (int i = 0; i < names.size(); ++i) {
            const QImage image(folder.filePath(names[i]));
            QVERIFY2(!image.isNull(), qPrintable(names[i]));
            QCOMPARE(image.size(), sizes[static_cast<std::size_t>(i / 2)]);
        }
        // The BMP holds the picture exactly.
        QCOMPARE(QImage(folder.filePath(names[2])).convertToFormat(QImage::Format_RGB32),
                 Page()->LegendPicture().convertToFormat(QImage::Format_RGB32));
    }

    // The menu items make the Statistics page active; a file that cannot be written is named in
    // an error box and ends "Save current matrix" there.
    void exportsFromTheMenuAndUnwritableFiles() {
        auto* pages = Find<QTabWidget>("PageControl");
        QDir folder(MatrixFolder());
        for (const QString& f : folder.entryList(QDir::Files)) QVERIFY(folder.remove(f));
        Find<QAction>("MM_File_ExportReport")->trigger();
        QCOMPARE(pages->currentWidget(), static_cast<QWidget*>(Page()));
        QCOMPARE(folder.entryList(QDir::Files).size(), 2);

        // Files of the same names: "Save current matrix" asks first; No writes nothing.
        {
            uitest::MessageBoxAnswer no(QMessageBox::No);
            Find<QToolButton>("ToolButton_ExportMatrix")->click();
            QCOMPARE(no.texts.size(), 1);
            QVERIFY2(no.texts[0].contains(Title() + QStringLiteral(" Analysis.bmp")),
                     qPrintable(no.texts[0]));
            QCOMPARE(folder.entryList(QDir::Files).size(), 2);
        }

        const QString blocked = Title() + QStringLiteral(" Stats.bmp");
        QVERIFY(folder.mkdir(blocked));
        uitest::MessageBoxAnswer yes(QMessageBox::Yes);
        Find<QToolButton>("ToolButton_ExportMatrix")->click();
        QCOMPARE(yes.texts.size(), 2);
        QVERIFY2(yes.texts[1].contains(folder.filePath(blocked)), qPrintable(yes.texts[1]));
        QVERIFY(!folder.exists(Title() + QStringLiteral(".bmp")));
        QVERIFY(folder.rmdir(blocked));
    }

    // A new search empties the page and the command waits for the next display.
    void newSearchClears() {
        form->ToolButton_NewClick();
        QVERIFY(!Page()->StatsAvailable());
        QCOMPARE(Find<QPlainTextEdit>("RichEdit_MatrixReport")->toPlainText(), QString());
        QVERIFY(!Find<QToolButton>("ToolButton_Stats")->isEnabled());
    }

    void cleanupTestCase() { form.reset(); }
};

QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
