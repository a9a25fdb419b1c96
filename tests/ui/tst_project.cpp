// Projects through the window: a search with a displayed matrix saved, the window cleared and
// the project loaded again (same range, lists, matrix, colours, title, view position, caption),
// saved again to the same bytes; files the loader must refuse leave the search as it was.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include "QEL_ElsSearchPage.h"
#include "QEL_Main.h"
#include "QEL_MatrixSearchPage.h"
#include "QEL_MatrixViewPage.h"
#include "QEL_StatusBar.h"
#include "UiTestSupport.h"
#include "project/ProjectFile.h"
#include "project/ProjectReopen.h"

using qelui::MainWindow;

namespace {

// Saves a project from a real window that holds a displayed matrix, clears the window, reloads the
// project and compares the result with values captured beforehand, then checks that saving again
// gives the same bytes. The slots share one window and the projects folder: moses.prj, written by
// savedProjectComesBackWhole, is read again by the refusal, reopening and unwritable-save slots,
// so they depend on the declaration order QtTest runs them in. Damaged files are written beside it
// and loaded while MessageCatcher closes the error box, and the session must come out unchanged.
// The last slots compare the window's reopening with the command-line program's, and exercise the
// exit prompt for unsaved lists.
QByteArray ReadAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    // A failed QVERIFY here returns only from this helper; the calling slot carries on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Closes the next message box as soon as it is shown and keeps its text.
class MessageCatcher : public QObject {
public:
    // Polls every 20 ms, so a message box opened inside a blocking call is found while that box
    // runs its own event loop.
    MessageCatcher() {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                // The timer keeps running for the catcher's lifetime, so every box shown while it
                // exists is closed, and text keeps the last one.
                box->done(QMessageBox::Ok);
            }
        });
        timer_.start();
    }
    // Stays empty when no box appeared.
    QString text;

private:
    QTimer timer_;
};

}  // namespace

class TestProject : public QObject {
    Q_OBJECT

private:
    QTemporaryDir root;
    std::unique_ptr<MainWindow> form;
    std::int32_t shown = 0;

    qel::Session& S() { return form->State().Session; }
    // Project files go to the window's projects folder, the same one the loader is given.
    QString ProjectPath(const QString& name) {
        return form->State().Paths.Projects + QLatin1Char('/') + name;
    }

private slots:
    void initTestCase() {
        QVERIFY(root.isValid());
        uitest::SearchMosesInGenesis(root.path(), QSize(1366, 768), form);
        if (QTest::currentTestFailed()) return;
        qel::Session& s = S();
        shown = s.Matrix.BestDistanceMatrix;
        auto* tree =
            form->MatrixPage()->findChild<QTreeView*>(QStringLiteral("JvTreeView_MatricesByWRR"));
        QVERIFY(form->MatrixPage()->SelectMatrixNode(tree, shown));
        form->findChild<QAction*>(QStringLiteral("Action_Display"))->trigger();
        // The project slots need a displayed matrix, so the setup fails here if Display did not
        // fill the view.
        QVERIFY(form->ViewPage()->MatrixViewFilled());
    }

    void savedProjectComesBackWhole() {
        qelui::MatrixViewPage* view = form->ViewPage();
        // What the researcher changed: a word's colours, the title, the author, the cell.
        view->Grid()->SelectCell(0, 0);
        std::int32_t word = 0;
        const qel::MatrixDisplay& d = view->Shown();
        // Scans row by row from the top-left for the first cell holding a word other than the
        // master word, and stops on the first hit.
        for (int r = 0; r <= d.LastRow && word == 0; ++r)
            for (int c = 0; c <= d.LastCol && word == 0; ++c)
                if (const std::int32_t w =
                        qel::WordAtPosition(d.Matrix, d.PositionAt(c, r), S().Text);
                    w >= 2) {
                    view->Grid()->SelectCell(c, r);
                    word = w;
                }
        // The colour change must land on a slave word.
        QVERIFY(word >= 2);
        view->ApplyCellColour(0x00FF00);
        view->SetMatrixTitle(QStringLiteral("Moses and Aaron"));
        view->SetMatrixAuthor(QStringLiteral("A. Researcher"));
        // The selected cell is captured to check that loading restores the view position.
        const int col = view->Grid()->Col(), row = view->Grid()->Row();
        const std::string range = S().Text.RangeName;
        const std::int64_t last = S().Text.RangeLast;

        const QString first = ProjectPath(QStringLiteral("moses.prj"));
        QVERIFY(form->SaveProjectTo(first));
        // The caption shows the project name without its extension.
        QCOMPARE(form->windowTitle(), QStringLiteral("QEL [moses]"));
        const auto status = [this] { return form->Status()->PanelText(qelui::PanelStatus); };
        QCOMPARE(status(), QStringLiteral("Project saved: moses.prj"));

        // The saving's words go when the next command starts.
        form->ToolButton_NewClick();
        QCOMPARE(status(), QString());
        // New empties the search, so the checks after loading cannot pass on values left over.
        QCOMPARE(S().Search.MasterWordCount, 0);
        QVERIFY(form->LoadProjectNamed(first));

        QCOMPARE(form->windowTitle(), QStringLiteral("QEL [moses]"));
        QCOMPARE(S().Text.RangeName, range);
        QCOMPARE(S().Text.RangeLast, last);
        QCOMPARE(S().Search.MasterWordCount, 1);
        // The reloaded search has its master word with both of its slave words.
        QCOMPARE(S().Search.SlaveWordCounts[1], 2);
        QVERIFY(view->MatrixViewFilled());
        QCOMPARE(view->Displayed().Number(), shown);
        QCOMPARE(view->DisplayedRecord().Words[static_cast<std::size_t>(word)].CellColour,
                 0x00FF00);
        QCOMPARE(view->MatrixTitle(), QStringLiteral("Moses and Aaron"));
        QCOMPARE(view->MatrixAuthor(), QStringLiteral("A. Researcher"));
        QCOMPARE(view->Grid()->Col(), col);
        QCOMPARE(view->Grid()->Row(), row);
        // The monitor shows the loaded matrix, on screen as well as in its picture.
        auto* monitor =
            form->MatrixPage()->findChild<QWidget*>(QStringLiteral("JvImage_MatrixMonitor"));
        const QImage seen = monitor->grab().toImage();
        int lit = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x) lit += seen.pixelColor(x, y).red() > 200;
        // More than 0.5 percent must be lit: a 200 × 200 monitor needs over 200 pixels.
        QVERIFY2(lit > seen.width() * seen.height() / 200, qPrintable(QString::number(lit)));

        const QString second = ProjectPath(QStringLiteral("again.prj"));
        QVERIFY(form->SaveProjectTo(second));
        // Saving the loaded project must reproduce the first file byte for byte.
        QCOMPARE(ReadAll(second), ReadAll(first));
    }

    void refusedFilesLeaveTheSearchAlone() {
        // An empty read means the earlier save slot did not leave its file.
        const QByteArray good = ReadAll(ProjectPath(QStringLiteral("moses.prj")));
        QVERIFY(!good.isEmpty());
        const std::int32_t matrices = S().Matrix.MatrixCount();

        struct Case {
            const char* name;
            QByteArray bytes;
            const char* says;
        };
        QByteArray missingBook = good;
        // Field 2 is the book name, "TANACH": make it a book the folder does not hold.
        missingBook.replace(QByteArray("TANACH"), QByteArray("NOBOOK"));
        // A range the book does not have.
        qel::ProjectData beyond;
        std::string error;
        // Parses the good file so that only the range end changes before it is serialized again.
        QVERIFY(qel::ParseProject(std::string_view(good.constData(), std::size_t(good.size())),
                                  qel::kProjectFormat, beyond, error));
        beyond.RangeLast = 5'000'000;
        const std::string beyondBytes = qel::SerializeProject(beyond);
        // Each case pairs the bytes with a piece the error message must contain: the file name, or
        // the missing book's name.
        const std::vector<Case> cases = {
            {"short.prj", good.left(good.size() / 2), "short.prj"},
            {"empty.prj", QByteArray(), "empty.prj"},
            {"nobook.prj", missingBook, "NOBOOK"},
            {"range.prj", QByteArray::fromStdString(beyondBytes), "range.prj"},
        };
        for (const Case& c : cases) {
            const QString file = ProjectPath(QString::fromLatin1(c.name));
            WriteAll(file, c.bytes);
            // A fresh catcher for each case closes the error box shown during the load and is
            // destroyed after it.
            MessageCatcher catcher;
            QVERIFY2(!form->LoadProjectNamed(file), c.name);
            QVERIFY2(catcher.text.contains(QString::fromLatin1(c.says)), qPrintable(catcher.text));
            // The refused load leaves the master words, the matrix count and the displayed matrix
            // as they were.
            QCOMPARE(S().Search.MasterWordCount, 1);
            QCOMPARE(S().Matrix.MatrixCount(), matrices);
            QVERIFY(form->ViewPage()->MatrixViewFilled());
        }
    }

    // The same file reopened by the window and by qel-cli project gives the same matrix, the
    // same words and the same colours, a black-on-black pair included.
    void windowAndCommandLineReopenAlike() {
        const QByteArray good = ReadAll(ProjectPath(QStringLiteral("moses.prj")));
        qel::ProjectData project;
        std::string error;
        QVERIFY(qel::ParseProject(std::string_view(good.constData(), std::size_t(good.size())),
                                  qel::kProjectFormat, project, error));
        // Colour entry 2 must exist before it is made black on black; the checks at the end show
        // it applies to word 2.
        QVERIFY(project.View.Colours.size() >= 3);
        project.View.Colours[2] = {0, 0};
        const QString file = ProjectPath(QStringLiteral("black.prj"));
        QVERIFY(qel::SaveProjectFile(file.toStdString(), project, error));

        QVERIFY(form->LoadProjectNamed(file));
        qelui::MatrixViewPage* view = form->ViewPage();
        QVERIFY(view->MatrixViewFilled());
        const qel::T_MS_MATCHES shownRecord = view->DisplayedRecord();
        // The window displays the matrix that the project names as current.
        QCOMPARE(view->Displayed().Number(), project.View.CurrentMatrix);

        QProcess cli;
        cli.start(QStringLiteral(QEL_CLI_PATH),
                  {QStringLiteral("project"), file, QStringLiteral("--json"),
                   QStringLiteral("--quiet"), QStringLiteral("--data-root"), root.path()});
        // Waits up to two minutes, since the command-line program reruns the search.
        QVERIFY(cli.waitForFinished(120000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        const QJsonObject kept = QJsonDocument::fromJson(cli.readAllStandardOutput())
                                     .object()[QStringLiteral("kept_matrix")]
                                     .toObject();
        QCOMPARE(kept[QStringLiteral("number")].toInt(), view->Displayed().Number());
        const QJsonArray words =
            kept[QStringLiteral("matrix")].toObject()[QStringLiteral("words")].toArray();
        QCOMPARE(words.size(), shownRecord.WordCount);
        // JSON words are numbered from 0 and the record's from 1, hence w + 1.
        for (qsizetype w = 0; w < words.size(); ++w) {
            const qel::T_MS_ELS& word = shownRecord.Words[static_cast<std::size_t>(w + 1)];
            QCOMPARE(words[w].toObject()[QStringLiteral("start")].toInt(), word.Start);
            QCOMPARE(words[w].toObject()[QStringLiteral("skip")].toInt(), word.Skip);
        }

        // qel-cli prints no colours: its reopening, run here as it runs it, restores them.
        qel::Session cliSession;
        // The reopen steps are supplied with a search override that runs RunSearch with its own
        // progress object.
        struct Steps : qel::ReopenSteps {
            qel::SearchReport Search(qel::Session& s) override {
                return qel::RunSearch(s, progress);
            }
            qel::Progress progress;
        } steps;
        const qel::ReopenResult reopened =
            qel::ReopenProject(project, file.toStdString(), root.path().toStdString(), cliSession,
                               steps.progress, steps);
        // The kept matrix must be found again after the rerun search.
        QVERIFY(reopened.KeptFound);
        const qel::T_MS_MATCHES cliRecord = cliSession.Matrix.Matrix(reopened.KeptMatrix);
        QCOMPARE(cliRecord.WordCount, shownRecord.WordCount);
        for (std::size_t w = 1; w < cliRecord.Words.size(); ++w) {
            QCOMPARE(cliRecord.Words[w].Start, shownRecord.Words[w].Start);
            QCOMPARE(cliRecord.Words[w].CellColour, shownRecord.Words[w].CellColour);
            QCOMPARE(cliRecord.Words[w].FontColour, shownRecord.Words[w].FontColour);
        }
        // The black-on-black pair written into the file survives the reopening as zeros.
        QCOMPARE(shownRecord.Words[2].CellColour, 0);
        QCOMPARE(shownRecord.Words[2].FontColour, 0);
    }

    void unwritableSaveKeepsThePreviousFile() {
        const QString file = ProjectPath(QStringLiteral("moses.prj"));
        const QByteArray before = ReadAll(file);
        MessageCatcher catcher;
        // Saving into a folder that does not exist must fail and report the file's name.
        QVERIFY(!form->SaveProjectTo(root.path() + QStringLiteral("/no/such/folder/x.prj")));
        QVERIFY(catcher.text.contains(QStringLiteral("x.prj")));
        // The earlier project is left byte-identical.
        QCOMPARE(ReadAll(file), before);
    }

    // Exit asks before changed lists are lost: Cancel keeps the window, Save writes the
    // project it came from, Discard closes; lists as saved close without a word.
    void unsavedListsAskBeforeTheyAreLost() {
        const QString file = ProjectPath(QStringLiteral("unsaved.prj"));
        // Saving first makes the lists match a file, so the first close asks nothing.
        QVERIFY(form->SaveProjectTo(file));
        {
            // Answers any box with Cancel and records its texts; an empty list shows that no
            // question was asked.
            uitest::MessageBoxAnswer none(QMessageBox::Cancel);
            QVERIFY(form->close());
            QVERIFY(none.texts.isEmpty());
        }
        // The window is shown again after each close that went through.
        form->show();
        const QByteArray saved = ReadAll(file);
        // Adding a term changes the lists, so closing now asks.
        uitest::AddTerm(S(), "yvsp", "Joseph", 1, 1, 10);
        {
            uitest::MessageBoxAnswer cancel(QMessageBox::Cancel);
            // Cancel keeps the window open.
            QVERIFY(!form->close());
            QCOMPARE(cancel.texts, QStringList{QStringLiteral("Save changes to the project?")});
        }
        {
            uitest::MessageBoxAnswer save(QMessageBox::Save);
            QVERIFY(form->close());
            QCOMPARE(save.texts.size(), 1);
        }
        // Save wrote the project the window came from.
        QVERIFY(ReadAll(file) != saved);
        form->show();
        uitest::AddTerm(S(), "yhvdh", "Judah", 1, 1, 10);
        const QByteArray before = ReadAll(file);
        {
            uitest::MessageBoxAnswer discard(QMessageBox::Discard);
            QVERIFY(form->close());
            QCOMPARE(discard.texts.size(), 1);
        }
        // Discard closes without writing.
        QCOMPARE(ReadAll(file), before);
    }

    // Destroys the window while the application object still exists.
    void cleanupTestCase() { form.reset(); }
};

QTEST_MAIN(TestProject)
#include "tst_project.moc"
