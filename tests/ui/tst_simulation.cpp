// The simulation group of the Statistics page driven through the window on the Torah: its
// controls, the run with the file dialog and the folder rule, the held commands, Abort, the
// report in the group and in its file, snapshots numbered across runs, and the text unchanged.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include "QEL_ElsSearchPage.h"
#include "QEL_Main.h"
#include "QEL_MatrixSearchPage.h"
#include "QEL_StatisticsPage.h"
#include "QEL_StatusBar.h"
#include "UiTestSupport.h"
#include "corpus/RangeSelection.h"
#include "corpus/VerseIndex.h"

using qelui::MainWindow;

// The private slots run in declaration order against one shared window, and each test depends on
// the state the one before it leaves. For example, abortStopsARealRun reads the snapshots that
// fastRunWithTheFolderRule wrote into the "first" folder, and the Test WRR and Test area boxes
// stay unchecked after the fast run.
class TestSimulation : public QObject {
    Q_OBJECT

private:
    // Holds the window's folders for the whole run; initTestCase refuses to go on unless it was
    // created.
    QTemporaryDir root;
    std::unique_ptr<MainWindow> form;
    // Because takeFirst removes each answer as it is used, the number of names left afterwards
    // shows how many times the dialog was asked.
    QStringList chosen;  // what the dialog answers, in turn
    // Collects every text passed to the page's warning call, so a test can compare the warnings
    // with an exact list.
    QStringList warnings;

    template <typename T>
    T* Find(const char* name) {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        // qFatal stops the whole run rather than failing one test, so no caller ever dereferences
        // a null widget.
        if (!w) qFatal("no widget %s", name);
        return w;
    }
    qelui::StatisticsPage* Page() { return form->StatsPage(); }
    // The folder for a simulation is named after the chosen file up to its first dot, so
    // "first.run.sim" gives "<Simulation path>/first".
    QString Folder(const QString& name) { return form->State().Paths.Simulation + u'/' + name; }
    QStringList Snapshots(const QString& name) {
        // Only the top level of the folder is listed, and only .bmp files, which are the matrix
        // snapshots named by number.
        return QDir(Folder(name)).entryList({QStringLiteral("*.bmp")}, QDir::Files);
    }
    QString Status() { return form->Status()->PanelText(qelui::PanelStatus); }
    // A test indexes the report by line number, so a stray or missing line breaks those checks.
    QStringList ReportLines() {
        return Find<QPlainTextEdit>("RichEdit_SimReport")->toPlainText().split(u'\n');
    }

private slots:
    void initTestCase() {
        QVERIFY(root.isValid());
        uitest::OpenGenesisWindow(root.path(), QSize(1024, 700), form);
        // OpenGenesisWindow reports failure through QtTest, so the rest of the setup is skipped
        // rather than run on a window that may be missing.
        if (QTest::currentTestFailed()) return;
        qel::Session& s = form->State().Session;
        std::string error;
        // Sets the range from the first letter of book 1 to the last letter of book 5, which the
        // next check expects to be named TORAH.
        QVERIFY(qel::ApplyRange(*s.Book, s.Text, qel::BookFirstLetter(*s.Book, 1),
                                qel::BookLastLetter(*s.Book, 5), "FIVE", error));
        QCOMPARE(QString::fromStdString(s.Text.RangeName), QStringLiteral("TORAH"));
        uitest::AddTerm(s, "mch", "Moses", 0, -12, 12);
        uitest::AddTerm(s, "ahrn", "Aaron", 1, -100, 100);
        uitest::AddTerm(s, "lvy", "Levi", 1, -100, 100);
        form->State().MatrixParams.L2Auto = false;
        form->ElsPage()->OnSettingsChanged();
        form->ElsPage()->Action_SearchExecute();
        QVERIFY(s.Matrix.MatrixCount() > 0);
        auto* tree =
            form->MatrixPage()->findChild<QTreeView*>(QStringLiteral("JvTreeView_MatricesByWRR"));
        // The loosest matrix with both SlaveWords: monkey texts match it now and then.
        std::int32_t loosest = 0;
        // Matrices are numbered from 1 to MatrixCount inclusive, and WordCount 3 keeps only
        // matches with the MasterWord and both SlaveWords. Ties keep the earliest: with distances
        // 5, 9 and 9, record 2 is chosen.
        for (std::int32_t e = 1; e <= s.Matrix.MatrixCount(); ++e) {
            const qel::T_MS_MATCHES m = s.Matrix.Matrix(e);
            if (m.WordCount != 3) continue;
            if (loosest == 0 || m.Distance > s.Matrix.Matrix(loosest).Distance) loosest = e;
        }
        QVERIFY(loosest > 0);
        QVERIFY(form->MatrixPage()->SelectMatrixNode(tree, loosest));
        Find<QAction>("Action_Display")->trigger();
        // Display must come first, because the Statistics command does nothing until a matrix is
        // displayed.
        Find<QToolButton>("ToolButton_Stats")->click();

        // The hooks stand in for interaction. The dialog answers with an empty string unless it is
        // asked in the simulation folder with the "Simulation (*.sim)" filter, so a wrong folder
        // or filter shows up as no run at all. For example, with chosen {"a.sim"} it answers
        // Paths.Simulation + "/a.sim" and leaves chosen empty. The fixed seed 2026 reappears as
        // the report's last line.
        Page()->SetSimulationCalls({nullptr,
                                    [this](const QString& folder, const QString& filter) {
                                        if (folder != form->State().Paths.Simulation ||
                                            filter != QStringLiteral("Simulation (*.sim)"))
                                            return QString();
                                        return chosen.isEmpty()
                                                   ? QString()
                                                   : folder + u'/' + chosen.takeFirst();
                                    },
                                    [this](const QString& text) { warnings << text; },
                                    [] { return std::uint64_t{2026}; }});
    }

    void controlsAndSwitching() {
        QVERIFY(Find<QGroupBox>("GroupBox_Simulation")->isVisibleTo(Page()));
        struct Control {
            const char* name;
            const char* caption;
            bool checked, enabled;
            const char* hint;
        };
        // Each entry gives a widget's default caption, checked state, enabled state and tooltip,
        // where an empty hint means no tooltip.
        for (const Control& c : std::vector<Control>{
                 {"RadioButton_FastSim", "Fast Simulation", true, true, ""},
                 {"RadioButton_RealSim", "Real Simulation", false, true, ""},
                 {"CheckBox_Sim_MWskip", "Limit MW skip", true, false, ""},
                 {"CheckBox_Sim_f2", "Limit SW f²", false, true,
                  "Limit intra-word distance of SlaveWord(s)"},
                 {"CheckBox_Sim_l2sup0", "Disable sharing letters", false, true, ""},
                 {"CheckBox_Sim_TestWRR", "Test WRR", true, true,
                  "Simulation based on WRR comparaison"},
                 {"CheckBox_Sim_TestArea", "Test area", true, true,
                  "Simulation based on Area comparaison"},
                 {"CheckBox_SimMatrixSnapshot", "Take snapshots of the matrices", true, true,
                  ""}}) {
            auto* b = Find<QAbstractButton>(c.name);
            QCOMPARE(b->text(), QString::fromUtf8(c.caption));
            QCOMPARE(b->isChecked(), c.checked);
            QCOMPARE(b->isEnabled(), c.enabled);
            QCOMPARE(b->toolTip(), QString::fromUtf8(c.hint));
        }
        QCOMPARE(Find<QLabel>("Label_SimBooks")->text(), QStringLiteral("Number of monkey texts"));
        QCOMPARE(Find<QLineEdit>("Edit_SimCount")->text(), QStringLiteral("1000"));
        QCOMPARE(Find<QLineEdit>("Edit_FastSimCount")->text(), QStringLiteral("0"));
        QVERIFY(!Find<QLineEdit>("Edit_FastSimCount")->isVisibleTo(Page()));
        QCOMPARE(Find<QPushButton>("Button_Sim")->text(), QStringLiteral("Run"));
        QCOMPARE(Find<QLabel>("Label_Sim_Time0")->text(), QStringLiteral("Remaining time :"));
        QCOMPARE(Find<QLabel>("Label_Sim_pvalue0")->text(), QStringLiteral("p-value"));
        QVERIFY(Find<QPlainTextEdit>("RichEdit_SimReport")->isReadOnly());

        auto* mwSkip = Find<QCheckBox>("CheckBox_Sim_MWskip");
        Find<QRadioButton>("RadioButton_RealSim")->click();
        QVERIFY(!Find<QRadioButton>("RadioButton_FastSim")->isChecked());
        QVERIFY(mwSkip->isEnabled());
        // Unchecking MW skip while Real is selected shows that returning to Fast checks it again
        // and disables it, rather than keeping the user's choice.
        mwSkip->setChecked(false);
        Find<QRadioButton>("RadioButton_FastSim")->click();
        QVERIFY(!Find<QRadioButton>("RadioButton_RealSim")->isChecked());
        QVERIFY(mwSkip->isChecked());
        QVERIFY(!mwSkip->isEnabled());
    }

    // A count that is no positive whole number is refused before the dialog.
    void refusedBeforeAnything() {
        warnings.clear();
        // A single name is queued so that, if it is still there after the click, the dialog was
        // never asked.
        chosen = QStringList{QStringLiteral("never.sim")};
        Find<QLineEdit>("Edit_SimCount")->setText(QStringLiteral("12x"));
        Find<QPushButton>("Button_Sim")->click();
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.front().contains(QStringLiteral("'12x'")));
        QCOMPARE(chosen.size(), 1);  // the dialog never came
        QVERIFY(!QFileInfo::exists(Folder(QStringLiteral("never"))));
        // Cleared so the unused answer is not given to the dialog in a later test.
        chosen.clear();
    }

    void fastRunWithTheFolderRule() {
        const std::vector<std::uint8_t> before = form->State().Text.Letters;
        const bool display = Find<QAction>("Action_Display")->isEnabled();
        // Creating "taken" beforehand makes the first answer hit the folder rule. The page then
        // warns and asks the dialog again, which uses up the second name and leaves chosen empty.
        QVERIFY(QDir().mkpath(Folder(QStringLiteral("taken"))));
        warnings.clear();
        chosen = QStringList{QStringLiteral("taken.sim"), QStringLiteral("first.run.sim")};
        // One monkey text keeps the run short, and the report's count line must say exactly 1.
        Find<QLineEdit>("Edit_SimCount")->setText(QStringLiteral("1"));
        // Without the tests every trial counts: snapshots come wherever a matrix was found.
        Find<QCheckBox>("CheckBox_Sim_TestArea")->setChecked(false);
        Find<QCheckBox>("CheckBox_Sim_TestWRR")->setChecked(false);
        Find<QPushButton>("Button_Sim")->click();
        QCOMPARE(warnings, QStringList{QStringLiteral("Directory already exists")});
        QVERIFY(chosen.isEmpty());

        const QString folder = Folder(QStringLiteral("first"));
        QCOMPARE(Page()->SimulationFolder(), folder);
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Simulation.tmp")));
        QCOMPARE(Status(), QStringLiteral("Simulation done"));
        QVERIFY(Find<QLineEdit>("Edit_FastSimCount")->text().toInt() > 0);
        const QStringList lines = ReportLines();
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines[0], QStringLiteral("Simulation Report : "));
        QCOMPARE(lines[2], QStringLiteral("Fast Simulation performed on 1 monkey texts"));
        QCOMPARE(lines[10], QStringLiteral("Seed: 2026"));
        QCOMPARE(lines[9], QStringLiteral("p-value ") + Find<QLabel>("Label_Sim_pvalue")->text());
        QFile report(folder + QStringLiteral("/Simulation Report.txt"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(report.readAll()),
                 lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        // The spread of the trials beside the report, on the page and in the folder.
        QVERIFY(Find<QLabel>("Label_SimDistribution")->isVisibleTo(Page()));
        QVERIFY(!Find<QLabel>("Label_SimDistribution")->pixmap().isNull());
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Simulation Distribution.png")));
        // The window is as it was, and usable.
        QCOMPARE(form->State().Text.Letters, before);
        QVERIFY(!form->State().SearchRunning);
        QVERIFY(Find<QPushButton>("Button_Sim")->isEnabled());
        QCOMPARE(Find<QAction>("Action_Display")->isEnabled(), display);
        QVERIFY(!Find<QAction>("Action_StopSearch")->isEnabled());
        QVERIFY(Find<QToolButton>("ToolButton_Stats")->isEnabled());
    }

    // Abort during a real run: the commands are held while it runs, it stops after the current
    // trials, and the report states the monkey texts done.
    void abortStopsARealRun() {
        const std::vector<std::uint8_t> before = form->State().Text.Letters;
        // Saved before the second run because its snapshot numbers must continue past this count.
        const int earlier = static_cast<int>(Snapshots(QStringLiteral("first")).size());
        QVERIFY(earlier > 0);
        chosen = QStringList{QStringLiteral("second.sim")};
        Find<QRadioButton>("RadioButton_RealSim")->click();
        // The count is large enough that the run is still going when the timer aborts it.
        Find<QLineEdit>("Edit_SimCount")->setText(QStringLiteral("100000"));
        bool held = false;
        QTimer abort;
        abort.setInterval(50);
        // The timer can fire inside click() only if the run keeps processing events. The held
        // state is read before Abort is triggered, because afterwards the commands return.
        connect(&abort, &QTimer::timeout, this, [&] {
            if (!Page()->SimulationRunning()) return;
            // Waits until the first trial has posted a p-value, so at least one monkey text is
            // counted.
            if (Find<QLabel>("Label_Sim_pvalue")->text().isEmpty()) return;  // no trial yet
            held = form->State().SearchRunning && !Find<QPushButton>("Button_Sim")->isEnabled() &&
                   !Find<QAction>("Action_Display")->isEnabled() &&
                   Status() == QStringLiteral("Real Simulation in progress...");
            Find<QAction>("Action_StopSearch")->trigger();
            // Stopped at once so Abort is triggered only a single time.
            abort.stop();
        });
        abort.start();
        Find<QPushButton>("Button_Sim")->click();
        QVERIFY(held);
        QCOMPARE(Status(), QStringLiteral("Simulation canceled by user"));
        const QStringList lines = ReportLines();
        QCOMPARE(lines.size(), 11);
        // Words are counted from 0, so in "Real Simulation performed on 37 monkey texts" field 4
        // is "37".
        const QString done = lines[2].section(u' ', 4, 4);
        QVERIFY(done.toInt() > 0 && done.toInt() < 100000);
        QCOMPARE(lines[2], QStringLiteral("Real Simulation performed on ") + done +
                               QStringLiteral(" monkey texts"));
        QVERIFY(lines[9].endsWith(u'/' + done));
        QCOMPARE(form->State().Text.Letters, before);
        QVERIFY(!form->State().SearchRunning);
        QVERIFY(Find<QPushButton>("Button_Sim")->isEnabled());
        // Snapshot numbers go on from the first run.
        const QStringList second = Snapshots(QStringLiteral("second"));
        // A name such as "12.bmp" gives 12, which must be above the snapshot count left by the
        // first run.
        for (const QString& file : second) QVERIFY(file.section(u'.', 0, 0).toInt() > earlier);
    }

    // Destroys the window while the temporary folder it writes into still exists.
    void cleanupTestCase() { form.reset(); }
};

// QTEST_MAIN creates the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSimulation)
#include "tst_simulation.moc"
