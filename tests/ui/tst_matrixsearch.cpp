// The "Matrix Search" page: its parameter controls, the two matrix trees over a real run on
// Genesis, the selection and the matrix monitor.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeView>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "QEL_ElsSearchPage.h"
#include "QEL_Main.h"
#include "QEL_MatrixMonitor.h"
#include "QEL_MatrixSearchPage.h"
#include "QEL_MatrixTreeModel.h"
#include "QEL_MatrixViewPage.h"
#include "QEL_StatusBar.h"
#include "UiTestSupport.h"
#include "corpus/Alphabet.h"
#include "corpus/Positions.h"
#include "corpus/VerseTable.h"
#include "lists/ListCells.h"
#include "search/Expected.h"
#include "session/Session.h"

using qelui::AppState;
using qelui::MatrixSearchPage;

namespace {

// Lets events run at every step, as the window's status bar does.
struct EventProgress : qel::Progress {
    // Runs the hook before processing events. The hook therefore sees the trees as they stood
    // before this step's queued updates, and the page's timers still get to fire during the
    // search. The step value is ignored.
    void ProgressStep(std::int64_t) override {
        if (onStep) onStep();
        QCoreApplication::processEvents();
    }
    // Empty by default; ProgressStep checks for that before calling it.
    std::function<void()> onStep;
};

using uitest::AddTerm;

QString Text(const QModelIndex& i) {
    return i.data(Qt::DisplayRole).toString();
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// One search runs in initTestCase, and every test then reads its result through the shared state
// and page. The test functions run in the order they are declared. parameterControls puts the
// parameters back to their defaults, and newSearchEmptiesTheTrees, which empties the trees, comes
// last.
class TestMatrixSearch : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppState> state;
    std::unique_ptr<MatrixSearchPage> page;
    // These three values are recorded by Search's progress hook while the run is going and checked
    // later in treesShowTheRunByItsTwoOrders.
    int splitsSeenLive = 0;
    bool matricesShownLive = false;
    bool distanceWaitsForItsSplit = false;

    // qFatal stops the whole run at once, so a renamed widget stops every later test too, not just
    // the current one.
    template <typename T>
    T* Find(const char* name) {
        T* w = page->findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no widget %s", name);
        return w;
    }
    QTreeView* Tree(const char* name) { return Find<QTreeView>(name); }

    // משה with the SlaveWords אהרן and לוי, skips -100..100, two row splits.
    void Search() {
        qel::Session& s = state->Session;
        AddTerm(s, "mch", "Moses", 0, -100, 100);
        AddTerm(s, "ahrn", "Aaron", 1, -100, 100);
        AddTerm(s, "lvy", "Levi", 1, -100, 100);
        // The parameters are set before RefreshParameters so the page's controls show them. Split
        // = 2 is the reason two split rows are expected under the MasterWord.
        state->MatrixParams.Split = 2;
        state->MatrixParams.L2Auto = false;
        state->MatrixParams.F2Auto = true;
        page->RefreshParameters();
        EventProgress progress;
        auto* bySkip = Tree("JvTreeView_MatricesBySkip")->model();
        auto* byDistance = Tree("JvTreeView_MatricesByWRR")->model();
        bool waited = false;
        progress.onStep = [&] {
            // Does nothing until the by-skip tree has its single MasterWord row.
            if (bySkip->rowCount() != 1) return;
            const QModelIndex mw = bySkip->index(0, 0);
            // Keeps the largest number of split rows seen during the run.
            splitsSeenLive = std::max(splitsSeenLive, bySkip->rowCount(mw));
            // waited limits the check below to a single pause, and it waits until at least one
            // matrix has been found.
            if (waited || state->Matrix.MatrixCount() == 0) return;
            // Once the trees had time to look, the "by skip" tree shows every matrix found so
            // far; the "by distance" tree waits until the split being searched is complete.
            waited = true;
            // Waiting one and a half grow periods lets at least one full growth tick pass,
            // whatever point in the period the wait starts.
            QTest::qWait(3 * MatrixSearchPage::kGrowMilliseconds / 2);
            int shown = 0;
            // Adds up the matrices under every split of the MasterWord, to compare with the count
            // the search holds.
            for (int k = 0; k < bySkip->rowCount(mw); ++k)
                shown += bySkip->rowCount(bySkip->index(k, 0, mw));
            matricesShownLive = shown == state->Matrix.MatrixCount();
            const QModelIndex mwd = byDistance->index(0, 0);
            // The last split row in the distance tree is the split being searched now.
            const QModelIndex current = byDistance->index(byDistance->rowCount(mwd) - 1, 0, mwd);
            distanceWaitsForItsSplit = byDistance->rowCount(current) == 0;
        };
        // The page is told the search is running before RunSearch starts, and told it has stopped
        // once it returns.
        page->OnSearchRunningChanged(true);
        qel::SearchDriverObserver driver;
        // The page's TreeObserver receives the search's node events; that is how the trees fill
        // during the run.
        qel::RunSearch(s, progress, page->TreeObserver(), driver, 1);
        page->OnSearchRunningChanged(false);
    }

private slots:
    void initTestCase() {
        state = std::make_unique<AppState>();
        uitest::Genesis genesis = uitest::LoadGenesis();
        state->Book = genesis.Book;
        state->Text = std::move(genesis.Text);
        // A length this small would mean the text was only partly loaded.
        QVERIFY(state->Text.TextLength > 70000);
        page = std::make_unique<MatrixSearchPage>(*state);
        // The page is sized and shown so that later isVisible checks and the monitor image have
        // real geometry.
        page->resize(1000, 480);
        page->show();
        Search();
        QVERIFY(state->Matrix.MatricesAvailable);
        QVERIFY(state->Matrix.MatrixCount() > 20);
    }

    void parameterControls() {
        qel::MatrixParameters& p = state->MatrixParams;
        auto* f2 = Find<QSpinBox>("JvSpinEdit_sMf2");
        auto* l2 = Find<QSpinBox>("JvSpinEdit_sMl2");
        // After a run with auto f² the spin edit shows the value the run found.
        QVERIFY(p.F2 < qel::kSpinMaximum);
        // F2 may not be a whole number, so the spin box shows it rounded.
        QCOMPARE(f2->value(), int(std::llround(double(p.F2))));
        QVERIFY(!f2->isEnabled());

        Find<QCheckBox>("CheckBox_MS_f2auto")->setChecked(false);
        QVERIFY(!p.F2Auto && f2->isEnabled());
        Find<QCheckBox>("CheckBox_MS_l2auto")->setChecked(true);
        QVERIFY(p.L2Auto && !l2->isEnabled());
        Find<QCheckBox>("CheckBox_MS_l2auto")->setChecked(false);
        QVERIFY(!p.L2Auto && l2->isEnabled());

        // Turning Compact on sets f² to 5, and turning it off sets it back to 25, in both the spin
        // box and the parameters.
        auto* compact = Find<QCheckBox>("CheckBox_MS_Compact");
        compact->setChecked(true);
        QCOMPARE(f2->value(), 5);
        QVERIFY(p.F2 == 5 && p.CompactWordsOnly);
        compact->setChecked(false);
        QCOMPARE(f2->value(), 25);
        QVERIFY(p.F2 == 25);

        // Rows and columns are held at 300 whatever arrives.
        page->JvSpinEdit_sMcChange(350);
        page->JvSpinEdit_sMrChange(301);
        QCOMPARE(p.Columns, 300);
        QCOMPARE(p.Rows, 300);
        // setValue goes through the same change handlers as the direct calls above.
        Find<QSpinBox>("JvSpinEdit_sMc")->setValue(30);
        Find<QSpinBox>("JvSpinEdit_sMr")->setValue(20);
        QCOMPARE(p.Columns, 30);
        QCOMPARE(p.Rows, 20);
        // The spin box stops at 199 even though the handlers accept values up to 300.
        QCOMPARE(Find<QSpinBox>("JvSpinEdit_sMc")->maximum(), 199);

        Find<QCheckBox>("CheckBox_MS_Toroidal")->setChecked(false);
        QVERIFY(!p.ToroidalMatrix);
        // InText also sets DisableSkipOne and keeps the toroidal option off.
        Find<QCheckBox>("CheckBox_MS_InText")->setChecked(true);
        QVERIFY(p.DisableSkipOne && !p.ToroidalMatrix);
        Find<QCheckBox>("CheckBox_MS_l2")->setChecked(true);
        QVERIFY(p.DisableSharingLetters);
        Find<QCheckBox>("CheckBox_MS_f2inRow")->setChecked(false);
        QVERIFY(!p.DisableF2InRows);
        auto* limit = Find<QSpinBox>("JvSpinEdit_sMlimit");
        // The limit spin box allows the full int range, and 0 is accepted as a value.
        QCOMPARE(limit->maximum(), 2147483647);
        limit->setValue(0);
        QCOMPARE(p.MatrixLimit, 0);

        // A fresh page shows the defaults.
        AppState fresh;
        MatrixSearchPage other(fresh);
        const auto spin = [&](const char* n) {
            return other.findChild<QSpinBox*>(QString::fromLatin1(n));
        };
        QCOMPARE(spin("JvSpinEdit_sMc")->value(), 40);
        QCOMPARE(spin("JvSpinEdit_sMsplit")->maximum(), 10);
        QCOMPARE(spin("JvSpinEdit_sMf2")->value(), 25);
        QVERIFY(!spin("JvSpinEdit_sMl2")->isEnabled());
        QCOMPARE(spin("JvSpinEdit_sMlimit")->value(), qel::DefaultMatrixLimit());
        QCOMPARE(spin("JvSpinEdit_sMsplit")->toolTip(), QStringLiteral("Row spliting"));
        // Resets the shared parameters and redraws the controls, so later tests start from the
        // defaults.
        state->MatrixParams = qel::MatrixParameters{};
        page->RefreshParameters();
    }

    // Both trees must have one MasterWord row with two split rows under it. A split row numbered k
    // holds only matrices whose header says Split k. In the skip tree matrices follow the order
    // they were found; in the distance tree they follow DistanceOrder. Across both splits the
    // matrix count must add up to MatrixCount.
    void treesShowTheRunByItsTwoOrders() {
        const qel::MatrixState& st = state->Matrix;
        const qel::MatrixStore& store = st.Matches;
        QCOMPARE(splitsSeenLive, 2);
        QVERIFY(matricesShownLive);
        QVERIFY(distanceWaitsForItsSplit);
        for (const char* name : {"JvTreeView_MatricesBySkip", "JvTreeView_MatricesByWRR"}) {
            const bool bySkip = QByteArray(name).contains("BySkip");
            QAbstractItemModel* model = Tree(name)->model();
            QCOMPARE(model->rowCount(), 1);
            const QModelIndex mw = model->index(0, 0);
            QCOMPARE(Text(mw), QStringLiteral("MW 1 : Moses"));
            QCOMPARE(model->rowCount(mw), 2);
            std::int32_t total = 0;
            for (int k = 0; k < 2; ++k) {
                const QModelIndex split = model->index(k, 0, mw);
                QCOMPARE(Text(split), QStringLiteral("Split %1").arg(k + 1));
                QCOMPARE(split.parent(), mw);
                const int n = model->rowCount(split);
                total += n;
                // An empty split has no row 0 to read the first number from, so it is skipped.
                if (n == 0) continue;
                const std::int32_t first = qelui::MatrixNumberOf(Text(model->index(0, 0, split)));
                // Only the distance tree needs the expected order, so the skip tree gets an empty
                // vector.
                const std::vector<std::int32_t> order =
                    bySkip ? std::vector<std::int32_t>{}
                           : qel::DistanceOrder(store, 1, st.MatchLastIndex[1], k + 1);
                // Not read at r = 0; the first score only sets it.
                qel::MatrixScore previous{};
                for (int r = 0; r < n; ++r) {
                    const QModelIndex node = model->index(r, 0, split);
                    const std::int32_t e = qelui::MatrixNumberOf(Text(node));
                    QCOMPARE(node.parent(), split);
                    QCOMPARE(Text(node), Q(qel::MatrixNodeText(e, store.Header(e).RowLen)));
                    QCOMPARE(int(store.Header(e).Split), k + 1);
                    if (bySkip) {
                        QCOMPARE(e, first + r);  // in the order found
                    } else {
                        QCOMPARE(e, order[static_cast<std::size_t>(r)]);
                        // Closer matrices (larger Closeness) first; ties: more words first.
                        const qel::MatrixScore score = store.Score(e);
                        if (r > 0) {
                            QVERIFY(score.Closeness <= previous.Closeness);
                            if (score.Closeness == previous.Closeness)
                                QVERIFY(store.Header(e).WordCount <=
                                        store
                                            .Header(qelui::MatrixNumberOf(
                                                Text(model->index(r - 1, 0, split))))
                                            .WordCount);
                        }
                        previous = score;
                    }
                    // Only rows 0..3 and the last three have their words checked; with n = 10,
                    // that is rows 0–3 and 7–9.
                    if (r > 3 && r < n - 3) continue;  // words of the first and last few
                    const qel::T_MS_MATCHES full = st.Matrix(e);
                    QCOMPARE(model->rowCount(node), full.WordCount);
                    // Words starts at index 1 while tree rows start at 0, so word w sits on row w
                    // - 1.
                    for (int w = 1; w <= full.WordCount; ++w) {
                        const QModelIndex els = model->index(w - 1, 0, node);
                        QCOMPARE(els.parent(), node);
                        const qel::T_MS_ELS& word = full.Words[static_cast<std::size_t>(w)];
                        QCOMPARE(Text(els),
                                 Q(qel::ElsNodeText(word.Start, word.Skip, word.Length)));
                    }
                }
            }
            // Checked for each tree, so both must hold every matrix.
            QCOMPARE(total, st.MatrixCount());
        }
    }

    void comboSwitchesTheTrees() {
        auto* combo = Find<QComboBox>("ComboBox_ML");
        QCOMPARE(combo->currentText(), QStringLiteral("Matrices sorted by skip"));
        QVERIFY(Tree("JvTreeView_MatricesBySkip")->isVisible());
        QVERIFY(!Tree("JvTreeView_MatricesByWRR")->isVisible());
        combo->setCurrentIndex(1);
        QCOMPARE(combo->currentText(), QStringLiteral("Matrices sorted by distance"));
        QVERIFY(!Tree("JvTreeView_MatricesBySkip")->isVisible());
        QVERIFY(Tree("JvTreeView_MatricesByWRR")->isVisible());
        // A negative index falls back to the skip order at index 0.
        page->ComboBox_MLChange(-1);
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(Tree("JvTreeView_MatricesBySkip")->isVisible());
    }

    void nodeTextsReadBack_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("master");
        QTest::addColumn<int>("matrix");
        // Each parser returns 0 for text that is not its own kind of node. In "Matrix 1234 (40)"
        // only 1234 is read; the number in brackets is ignored.
        QTest::newRow("MasterWord") << QStringLiteral("MW 12 : Moses") << 12 << 0;
        QTest::newRow("split") << QStringLiteral("Split 2") << 0 << 0;
        QTest::newRow("matrix") << QStringLiteral("Matrix 1234 (40)") << 0 << 1234;
        QTest::newRow("ELS") << QStringLiteral("5210 -97 3") << 0 << 0;
    }
    void nodeTextsReadBack() {
        QFETCH(QString, text);
        QFETCH(int, master);
        QFETCH(int, matrix);
        QCOMPARE(qelui::MasterWordNumberOf(text), master);
        QCOMPARE(qelui::MatrixNumberOf(text), matrix);
    }

    void selectingNodesDrawsTheMonitor() {
        const qel::MatrixState& st = state->Matrix;
        // The spy's last emission shows whether the display was enabled or disabled by the latest
        // selection.
        QSignalSpy display(page.get(), &MatrixSearchPage::displayEnabledChanged);
        auto* description = Find<QTextEdit>("RichEdit_MatrixMonitor");
        QTreeView* tree = Tree("JvTreeView_MatricesByWRR");
        // The best matrix by distance, from the distance tree.
        const std::int32_t e = st.BestDistanceMatrix;
        QVERIFY(page->SelectMatrixNode(tree, e));
        QCOMPARE(Text(tree->currentIndex()),
                 Q(qel::MatrixNodeText(e, st.Matches.Header(e).RowLen)));
        QCOMPARE(page->CurrentMatrix(), e);
        QCOMPARE(st.CurrentMasterWord, 1);
        QCOMPARE(display.last().at(0).toBool(), true);

        const qel::T_MS_MATCHES m = st.Matrix(e);
        // The row length is the absolute circular distance of the matrix skip over the text
        // length.
        const std::int32_t rowLen =
            std::abs(qel::CircularDistance(m.MatrixSkip, state->Text.TextLength));
        // The distance is rounded to a whole number, and closeness is printed by FormatReal using
        // the system's decimal point, so the text matches on any locale.
        const QString expected =
            QStringLiteral(
                "Matrix %1\nThe skip of the matrix is %2\nThe distance of the matrix "
                "is %3\nThe normalized distance is %4")
                .arg(e)
                .arg(rowLen)
                .arg(qlonglong(std::llrint(m.Distance)))
                .arg(Q(qel::FormatReal(3, 3, 1, m.Closeness,
                                       QLocale::system().decimalPoint().at(0).toLatin1())));
        QCOMPARE(description->toPlainText(), expected);
        // The letters fill the picture: the MasterWord's red squares are large, not specks,
        // and the letters' box spans at least half the picture one way or the other.
        const QImage& image = page->MonitorImage();
        QCOMPARE(image.size(), QSize(400, 400));
        int red = 0;
        QRect lit;
        // Scans all 400×400 pixels. It counts the pure red ones and grows a rectangle around every
        // pixel that is not black.
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x) {
                red += image.pixelColor(x, y) == QColor(255, 0, 0);
                if (image.pixelColor(x, y) != QColor(Qt::black)) lit |= QRect(x, y, 1, 1);
            }
        // Needs at least 16 red pixels for each MasterWord letter; a 3-letter word needs 48.
        QVERIFY2(red >= m.Words[1].Length * 16, qPrintable(QString::number(red)));
        // 200 is half of the 400-pixel picture.
        QVERIFY2(std::max(lit.width(), lit.height()) >= 200,
                 qPrintable(QString::number(lit.width())));

        // An ELS node selects its matrix; a split node clears the monitor.
        const QModelIndex els = tree->model()->index(1, 0, tree->currentIndex());
        tree->setCurrentIndex(els);
        QCOMPARE(page->CurrentMatrix(), e);
        QCOMPARE(description->toPlainText(), expected);
        // The ELS's parent is its matrix, and that matrix's parent is the split.
        tree->setCurrentIndex(tree->currentIndex().parent().parent());
        QVERIFY(Text(tree->currentIndex()).startsWith(QStringLiteral("Split")));
        QCOMPARE(display.last().at(0).toBool(), false);
        QVERIFY(!st.MatrixDisplayed);
        // A pixel near the centre turns black once the monitor is cleared.
        QCOMPARE(page->MonitorImage().pixelColor(198, 198), QColor(Qt::black));

        // Another matrix from the skip tree; a number that is not there.
        QVERIFY(page->SelectMatrixNode(Tree("JvTreeView_MatricesBySkip"), 1));
        QCOMPARE(page->CurrentMatrix(), 1);
        // A number one past the last matrix is not in the tree, so selecting it fails.
        QVERIFY(!page->SelectMatrixNode(tree, st.MatrixCount() + 1));
    }

    void monitorLayout() {
        // Rows of 10: positions 15, 25, 35 sit in column 10 - 5 + 1 = 6 of rows 2..4;
        // position 20 ends row 2 and lands in column 1.
        qel::T_MS_MATCHES m;
        m.Words.resize(3);
        m.Words[1].MatrixStart = 15;
        m.Words[1].Skip = 10;
        m.Words[1].Length = 3;
        m.Words[1].CellColour = 0x0000FF;
        m.Words[2].MatrixStart = 20;
        m.Words[2].Skip = -1;
        m.Words[2].Length = 2;
        m.Words[2].CellColour = 0x00FFFF;
        const qelui::MonitorLayout layout = qelui::LayOutMonitor(m, 10, 0, 1000, 1000);
        QCOMPARE(layout.Words[0][0].Row, 2);
        QCOMPARE(layout.Words[0][0].Col, 6);
        QCOMPARE(layout.Words[0][2].Row, 4);
        QCOMPARE(layout.Words[1][0].Row, 2);
        QCOMPARE(layout.Words[1][0].Col, 1);
        QCOMPARE(layout.Words[1][1].Col, 2);  // 19: column 9 from the left
        QCOMPARE(layout.CentreCol, 6);
        QCOMPARE(layout.CentreRow, 3);
        QImage image;
        QVERIFY(qelui::DrawMonitor(layout, image));
        // The box is columns 1..6 by rows 2..4, drawn as if 12 cells wide: 33-pixel squares,
        // centred; column 1 is the box's left edge.
        const QRect master = qelui::MonitorCellRect(layout, 6, 2);
        const QRect slave = qelui::MonitorCellRect(layout, 1, 2);
        // Integer division: 400 / 12 = 33 pixels per square.
        QCOMPARE(master.width(), 400 / 12);
        // The master cell is in column 6 and the slave cell in column 1, five squares or 165
        // pixels apart.
        QCOMPARE(master.topLeft() - slave.topLeft(), QPoint(5 * master.width(), 0));
        // Six squares take 198 pixels, so the left edge is (400 - 198) / 2 = 101.
        QCOMPARE(slave.left(), (400 - 6 * master.width()) / 2);
        QCOMPARE(image.pixelColor(master.center()), QColor(255, 0, 0));
        // The second word's CellColour 0x00FFFF is expected to show as (255, 255, 0).
        QCOMPARE(image.pixelColor(slave.center()), QColor(255, 255, 0));
        QCOMPARE(image.pixelColor(qelui::MonitorCellRect(layout, 6, 4).center()),
                 QColor(255, 0, 0));
        // A letter 300 rows away does not fit.
        m.Words[2].MatrixStart = 3000;
        QVERIFY(!qelui::DrawMonitor(qelui::LayOutMonitor(m, 10, 0, 1000, 1000), image));
    }

    void wordAtPosition() {
        const qel::MatrixState& st = state->Matrix;
        const qel::Text& corpus = state->Text;
        const std::int32_t e = st.BestDistanceMatrix;
        const qel::T_MS_MATCHES m = st.Matrix(e);
        for (int w = 1; w <= m.WordCount; ++w) {
            const qel::T_MS_ELS& word = m.Words[static_cast<std::size_t>(w)];
            // The arithmetic is done in 64 bits so that Start + (Length - 1) × Skip cannot
            // overflow before WrapPosition brings it back into the text.
            const std::int32_t last = qel::WrapPosition(
                std::int64_t{word.Start} + std::int64_t{word.Length - 1} * word.Skip, corpus);
            const std::int32_t found = qelui::WordAtPosition(st, corpus, 1, e, last);
            // A word listed earlier may claim the same letter, so any number from 1 to w is
            // accepted.
            QVERIFY(found >= 1 && found <= w);
        }
        // Passing 2 instead of 1, or a matrix number past the last, returns 0.
        QCOMPARE(qelui::WordAtPosition(st, corpus, 2, e, m.Words[1].Start), 0);
        QCOMPARE(qelui::WordAtPosition(st, corpus, 1, st.MatrixCount() + 1, 1), 0);
    }

    // The window hands the search's node events to the page and shows the matrices at its end;
    // a double click on the monitor asks for the display.
    void windowWiring() {
        // This window is separate from the shared page. It gets its own copies of Book and Text,
        // so running the search here leaves the shared run alone.
        qelui::MainWindow form;
        AppState& st = form.State();
        st.Book = state->Book;
        st.Text = state->Text;
        st.MatrixParams.L2Auto = false;
        AddTerm(st.Session, "mch", "Moses", 0, -100, 100);
        AddTerm(st.Session, "ahrn", "Aaron", 1, -100, 100);
        // OnSettingsChanged is called before Action_SearchExecute, and the matrices are counted as
        // soon as it returns.
        form.ElsPage()->OnSettingsChanged();
        form.ElsPage()->Action_SearchExecute();
        QVERIFY(st.Matrix.MatrixCount() > 0);
        MatrixSearchPage* matrixPage = form.MatrixPage();
        auto* tree = matrixPage->findChild<QTreeView*>(QStringLiteral("JvTreeView_MatricesBySkip"));
        // Here every matrix sits under the first split of the first MasterWord.
        QCOMPARE(tree->model()->rowCount(tree->model()->index(0, 0, tree->model()->index(0, 0))),
                 st.Matrix.MatrixCount());
        auto* display = form.findChild<QAction*>(QStringLiteral("Action_Display"));
        // The Display action stays disabled until a matrix is selected.
        QVERIFY(!display->isEnabled());
        QVERIFY(matrixPage->SelectMatrixNode(tree, 1));
        QVERIFY(display->isEnabled());
        QTest::mouseDClick(matrixPage->findChild<QWidget*>(QStringLiteral("JvImage_MatrixMonitor")),
                           Qt::LeftButton);
        QVERIFY(form.ViewPage()->MatrixViewFilled());
        // New empties the trees and disables Display again.
        form.ToolButton_NewClick();
        QCOMPARE(tree->model()->rowCount(), 0);
        QVERIFY(!display->isEnabled());
    }

    void newSearchEmptiesTheTrees() {
        // Runs last, because emptying the trees would take away the run that the earlier tests
        // read.
        page->NewSearch();
        QCOMPARE(Tree("JvTreeView_MatricesBySkip")->model()->rowCount(), 0);
        QCOMPARE(Tree("JvTreeView_MatricesByWRR")->model()->rowCount(), 0);
        QVERIFY(Find<QTextEdit>("RichEdit_MatrixMonitor")->toPlainText().isEmpty());
    }
};

QTEST_MAIN(TestMatrixSearch)
#include "tst_matrixsearch.moc"
