// The "Matrix View" page driven through the window: a real find in Genesis (משה with אהרן and
// לוי, skips -100..100) displayed, its cells, cell information, Refresh, the split rules, the
// pop-up menu, the Settings ▸ Matrix items and the picture export.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include "MatrixRender.h"
#include "QEL_ElsSearchPage.h"
#include "QEL_Main.h"
#include "QEL_MatrixSearchPage.h"
#include "QEL_MatrixViewPage.h"
#include "QEL_PageText.h"
#include "UiTestSupport.h"
#include "corpus/Alphabet.h"
#include "corpus/Positions.h"
#include "corpus/RangeSelection.h"
#include "corpus/VerseIndex.h"
#include "lists/ListCells.h"

using qelui::MainWindow;
using qelui::MatrixViewPage;

// Drives the matrix view page of a real main window. initTestCase runs the shared Genesis search,
// selects the best-distance matrix in the matrix tree and triggers Display. Every later slot reads
// or changes that same displayed matrix. QtTest runs the slots in declaration order, so each one
// inherits the skip, colours, scroll position and window size left by the previous ones, and
// newSearchEmptiesTheView clears the view at the end. The helpers find widgets by object name, map
// a word's letter to its grid cell, and sample pixels grabbed from the grid inside a cell, one
// pixel in from its top-left grid line.
class TestMatrixView : public QObject {
    Q_OBJECT

private:
    // Data root handed to SearchMosesInGenesis; it must outlive the window, so it is declared
    // before form.
    QTemporaryDir root;
    std::unique_ptr<MainWindow> form;
    // Non-owning pointer into form's view page, set once in initTestCase.
    MatrixViewPage* view = nullptr;
    std::int32_t shown = 0;  // the matrix displayed by initTestCase

    template <typename T>
    T* Find(const char* name) {
        // A missing widget aborts the whole run with qFatal, so callers never receive a null
        // pointer.
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no widget %s", name);
        return w;
    }
    QWidget* CurrentPage() { return Find<QTabWidget>("PageControl")->currentWidget(); }
    // Text() and Book() read the window's live session, so they reflect whatever search is
    // current.
    const qel::Text& Text() { return form->State().Text; }
    const qel::Book& Book() { return *form->State().Book; }
    // Returns a snapshot; tests call it again after each action because an older copy would not
    // show a Refresh or a colour change.
    qel::MatrixDisplay Shown() { return view->Shown(); }

    // The grid cell holding letter j of word w; false when outside the window.
    bool CellOf(std::int32_t w, std::int32_t j, int& column, int& row) {
        // The lookup goes by text position rather than by arithmetic on the layout, so it works
        // for any skip or split the display currently uses.
        const qel::MatrixDisplay d = Shown();
        const qel::T_MS_ELS& word = d.Matrix.Words[static_cast<std::size_t>(w)];
        // The position is computed in 64 bits before wrapping, so a long negative skip cannot
        // overflow. For example, Start 100, Skip -40 and j 2 give 20.
        const std::int32_t p =
            qel::WrapPosition(std::int64_t{word.Start} + std::int64_t{j} * word.Skip, Text());
        // Both sides are wrapped before comparing, so a window that runs past either end of the
        // text still matches. When the scan ends without a match, column and row are left one past
        // the last cell and must not be used.
        for (row = 0; row <= d.LastRow; ++row)
            for (column = 0; column <= d.LastCol; ++column)
                if (qel::WrapPosition(d.PositionAt(column, row), Text()) == p) return true;
        return false;
    }

    // Selects through the grid widget itself, the same entry point the page's info panels follow.
    void Select(int column, int row) { view->Grid()->SelectCell(column, row); }
    QStringList InfoLines() {
        return Find<QTextEdit>("RichEdit_MatrixCellInfo")->toPlainText().split(u'\n');
    }
    // grab() renders only the grid's visible area, so pixel checks must stay inside VisibleColumns
    // and VisibleRows.
    QImage GridImage() { return view->Grid()->grab().toImage(); }
    QColor Pixel(const QImage& image, int column, int row, int x, int y) {
        const QRect cell = view->Grid()->CellRect(column, row);
        // The +1 skips the grid line drawn on the cell rectangle's top and left edges, so x and y
        // are offsets into the cell's painted interior.
        return image.pixelColor(cell.left() + 1 + x, cell.top() + 1 + y);
    }

private slots:
    void initTestCase() {
        QVERIFY(root.isValid());
        uitest::SearchMosesInGenesis(root.path(), QSize(1366, 768), form);
        // A failed check inside the support helper only marks the test as failed; returning here
        // keeps the rest from dereferencing a window that was never built.
        if (QTest::currentTestFailed()) return;
        qel::Session& s = form->State().Session;
        view = form->ViewPage();

        // The best matrix by distance, displayed from the tool button.
        auto* tree =
            form->MatrixPage()->findChild<QTreeView*>(QStringLiteral("JvTreeView_MatricesByWRR"));
        shown = s.Matrix.BestDistanceMatrix;
        QVERIFY(form->MatrixPage()->SelectMatrixNode(tree, shown));
        // Before Display, Display is enabled and export is not; displayShowsTheMatrix checks the
        // reverse.
        QVERIFY(Find<QAction>("Action_Display")->isEnabled());
        QVERIFY(!Find<QAction>("MM_File_ExportMatrix")->isEnabled());
        Find<QAction>("Action_Display")->trigger();
    }

    void displayShowsTheMatrix() {
        const qel::T_MS_MATCHES m = form->State().Matrix.Matrix(shown);
        // Display must switch the tab control to the view page.
        QCOMPARE(CurrentPage(), static_cast<QWidget*>(view));
        QVERIFY(view->MatrixViewFilled());
        QCOMPARE(Find<QLineEdit>("JvEdit_MatrixTitle")->text(),
                 QString::fromStdString(qel::MatrixTitle(m)));
        QVERIFY(Find<QLineEdit>("JvEdit_MatrixTitle")->text().startsWith(QStringLiteral("Moses(")));
        QCOMPARE(Find<QSpinBox>("JvSpinEdit_MatrixSplit")->value(), m.SplitIndex);
        // The skip box shows the matrix skip reduced by CircularSkip against the text length, not
        // the raw stored value.
        QCOMPARE(Find<QSpinBox>("JvSpinEdit_MatrixSkip")->value(),
                 qel::CircularSkip(m.MatrixSkip, Text().TextLength));
        // Display is done; the exports, the reader and the statistics may follow.
        QVERIFY(!Find<QAction>("Action_Display")->isEnabled());
        QVERIFY(Find<QAction>("MM_File_ExportMatrix")->isEnabled());
        QVERIFY(Find<QToolButton>("ToolButton_ExportMatrix")->isEnabled());
        QVERIFY(Find<QToolButton>("ToolButton_Stats")->isEnabled());

        // The centre cell is selected and its position is the first info line.
        const qel::MatrixDisplay d = Shown();
        // Integer halving picks the centre. A LastCol of 39 gives column 19.
        QCOMPARE(view->Grid()->Col(), d.LastCol / 2);
        QCOMPARE(view->Grid()->Row(), d.LastRow / 2);
        QCOMPARE(InfoLines().at(0),
                 QStringLiteral("Current position: %1")
                     .arg(qel::WrapPosition(d.PositionAt(d.LastCol / 2, d.LastRow / 2), Text())));
        // Every letter of every word shows in its cell; letters are the text's.
        for (std::int32_t w = 1; w <= m.WordCount; ++w) {
            const qel::T_MS_ELS& word = m.Words[static_cast<std::size_t>(w)];
            for (std::int32_t j = 0; j < word.Length; ++j) {
                int c = 0;
                int r = 0;
                QVERIFY2(CellOf(w, j, c, r), qPrintable(QStringLiteral("word %1").arg(w)));
                const auto& cell =
                    d.CellWords[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
                // Each letter's cell must list the word in WordIndices, including cells shared by
                // several words.
                QVERIFY(std::find(cell.WordIndices.begin(), cell.WordIndices.end(), w) !=
                        cell.WordIndices.end());
            }
        }
        // Row references: book:chapter:verse of each row's right-most letter.
        QCOMPARE(int(d.RowReferences.size()), d.RowCount());
        // The first row's reference must begin with book 1, leading space included.
        QVERIFY(QString::fromStdString(d.RowReferences[0]).startsWith(QStringLiteral(" 1:")));
    }

    void cellsArePaintedInTheirWordsColours() {
        const qel::MatrixDisplay d = Shown();
        // Selecting the corner cell moves the selection colour onto a cell that the loop below
        // skips.
        Select(0, 0);  // away from the words
        const QImage image = GridImage();
        int checked = 0;
        // Only visible cells are painted in the grab, hence the second bound on each loop.
        for (int r = 0; r <= d.LastRow && r < view->Grid()->VisibleRows(); ++r) {
            for (int c = 0; c <= d.LastCol && c < view->Grid()->VisibleColumns(); ++c) {
                if (c == 0 && r == 0) continue;
                const auto& cell =
                    d.CellWords[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
                const auto colourOf = [&](int i) {
                    return qelrender::ToQColor(
                        d.Matrix
                            .Words[static_cast<std::size_t>(
                                cell.WordIndices[static_cast<std::size_t>(i)])]
                            .CellColour);
                };
                // An empty cell shows the matrix background; a single-word cell shows that word's
                // cell colour.
                if (cell.Count == 0) {
                    QCOMPARE(Pixel(image, c, r, 0, 0),
                             qelrender::ToQColor(qel::kDefaultMatrixColour));
                } else if (cell.Count == 1) {
                    QCOMPARE(Pixel(image, c, r, 0, 0), colourOf(0));
                    // Only single-word cells are counted, and at least four must be visible for
                    // the check to mean anything.
                    ++checked;
                } else {
                    // 2 × 2 squares, nine to a row of the 17-pixel cell: the square below the
                    // first is square 10.
                    QCOMPARE(Pixel(image, c, r, 0, 0), colourOf(0));
                    QCOMPARE(Pixel(image, c, r, 1, 1), colourOf(0));
                    // Pixel y 2 lies in square 10. For a cell of two words, 9 mod 2 picks the
                    // second colour; for three, 9 mod 3 returns to the first.
                    QCOMPARE(Pixel(image, c, r, 0, 2), colourOf(9 % cell.Count));
                }
            }
        }
        QVERIFY(checked > 3);
        // The selected cell.
        QCOMPARE(Pixel(image, 0, 0, 0, 0), qelrender::ToQColor(qel::kSelectedCellColour));
        // Grid lines between cells.
        QCOMPARE(image.pixelColor(view->Grid()->CellRect(1, 1).topLeft()),
                 qelrender::ToQColor(qel::kSilver));
    }

    // Words crossing at two cells, painted by the grid widget: a cell of three words cycles
    // their colours over its 2 × 2 squares, a cell of two alternates them.
    void sharedCellsAreTiled() {
        const qel::Text& corpus = Text();
        // The centre of the text is used so that no position in the window wraps around the text
        // ends.
        const std::int32_t p = corpus.TextLength / 2;
        qel::T_MS_MATCHES m;
        m.CentrePos = p;
        m.MatrixSkip = 40;
        m.SplitIndex = 1;
        const auto add = [&m](std::int32_t start, std::int32_t skip, std::int32_t length,
                              std::int32_t colour) {
            qel::T_MS_ELS w;
            w.Start = start;
            w.Skip = skip;
            w.Length = length;
            w.CellColour = colour;
            w.FontColour = qel::kWindowTextColour;
            m.Words.push_back(w);
        };
        // Index 0 stays a placeholder so that the four words added below take indices 1 to 4.
        m.Words.resize(1);
        // Position p+1 is shared by words 1, 2 and 3, and p+2 by words 1 and 4; the colours listed
        // in check follow word-index order.
        add(p, 1, 3, 0x0000FF);        // p, p+1, p+2
        add(p + 1, 40, 3, 0x00FF00);   // p+1, p+41, p+81
        add(p + 1, -40, 2, 0xFF0000);  // p+1, p-39
        add(p + 2, 40, 1, 0x00FFFF);   // p+2
        m.WordCount = 4;
        qel::MatrixParameters params;
        // Builds the display directly, without the window, with a matrix skip of 40 and default
        // parameters.
        const qel::MatrixDisplay d = qel::BuildMatrixDisplay(m, 40, params, Book(), corpus);
        // A separate grid not shown in the window, given the view's own settings and look so that
        // its painting matches the page's grid.
        qelui::MatrixGrid grid(form->State().Session);
        grid.SetDisplay(&d, view->ViewSettings(), view->Grid()->Look());
        // Sizing to maximumSize makes every row and column visible, so each tested position is
        // painted in the grab.
        grid.resize(grid.maximumSize());
        const QImage image = grid.grab().toImage();
        const auto check = [&](std::int32_t position, const std::vector<std::int32_t>& colours) {
            for (int r = 0; r <= d.LastRow; ++r) {
                for (int c = 0; c <= d.LastCol; ++c) {
                    if (d.PositionAt(c, r) != position) continue;
                    // Inset by one pixel on every side to drop the grid lines.
                    const QRect cell = grid.CellRect(c, r).adjusted(1, 1, -1, -1);
                    const auto at = [&](int x, int y) {
                        return image.pixelColor(cell.left() + x, cell.top() + y);
                    };
                    // Square t (1-based, nine to a row) takes colour (t - 1) mod count.
                    for (int t : {1, 10, 19}) {
                        const auto expected = qelrender::ToQColor(
                            colours[static_cast<std::size_t>(t - 1) % colours.size()]);
                        QCOMPARE(at(0, ((t - 1) / 9) * 2), expected);
                    }
                    // Only the first cell holding the position is checked.
                    return;
                }
            }
            QFAIL("position not in the window");
        };
        check(p + 1, {0x0000FF, 0x00FF00, 0xFF0000});
        check(p + 2, {0x0000FF, 0x00FFFF});
    }

    void selectingAWordCellTellsAboutTheWord() {
        int c = 0;
        int r = 0;
        // Letter 0 of word 1, the master word.
        QVERIFY(CellOf(1, 0, c, r));
        Select(c, r);
        const QStringList lines = InfoLines();
        // A word cell gives exactly four lines: position, word, probability and intra-word
        // distance.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(1), QStringLiteral("ELS of the word: Moses"));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("ELS Probability: ")));
        QVERIFY(lines.at(3).startsWith(QStringLiteral("ELS Intra-word distance: ")));
        QVERIFY(Find<QLineEdit>("JvEdit_VerseRef")->text().startsWith(QStringLiteral("Genesis ")));
        const QStringList hebrew = Find<QPlainTextEdit>("Memo_Hebrew")->toPlainText().split(u'\n');
        const QStringList english =
            Find<QPlainTextEdit>("Memo_Translation")->toPlainText().split(u'\n');
        QVERIFY(!hebrew.at(0).isEmpty() && !english.at(0).isEmpty());
        // The Hebrew verse memo wraps at 24 characters; an English line may exceed 33 only when it
        // is a single unbreakable word.
        for (const QString& line : hebrew) QVERIFY(line.size() <= 24);
        for (const QString& line : english) QVERIFY(line.size() <= 33 || !line.contains(u' '));
        // The hint names the word under the pointer, and nothing elsewhere.
        view->JvStringGridMouseMove(c, r);
        QCOMPARE(view->GridHint(), QStringLiteral("Moses"));
        view->JvStringGridMouseMove(-1, -1);
        QVERIFY(view->GridHint().isEmpty());
    }

    void doubleClickCentresTheCell() {
        const qel::MatrixDisplay d = Shown();
        qelui::MatrixGrid* grid = view->Grid();
        Select(d.LastCol, d.LastRow);
        view->JvStringGridDblClick();
        // Centring is clamped at the far edge: 40 columns with 30 visible leave LeftCol at 10, not
        // past it.
        QCOMPARE(grid->LeftCol(), std::max(0, d.ColumnCount() - grid->VisibleColumns()));
        QCOMPARE(grid->TopRow(), std::max(0, d.RowCount() - grid->VisibleRows()));
        Select(0, 0);
        view->JvStringGridDblClick();
        // At the first cell the clamp holds the view at the origin.
        QCOMPARE(grid->LeftCol(), 0);
        QCOMPARE(grid->TopRow(), 0);
    }

    void refreshLaysOutAnotherSkip_data() {
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("columns");
        // The expected widths mean a skip magnitude below 40 gives that many columns, a larger one
        // gives 40, and 0 falls back to 40.
        QTest::newRow("shorter than Columns") << 7 << 7;
        QTest::newRow("negative") << -60 << 40;
        QTest::newRow("zero takes Columns") << 0 << 40;
    }
    void refreshLaysOutAnotherSkip() {
        QFETCH(int, skip);
        QFETCH(int, columns);
        const QString title = Find<QLineEdit>("JvEdit_MatrixTitle")->text();
        Find<QSpinBox>("JvSpinEdit_MatrixSkip")->setValue(skip);
        QTest::mouseClick(Find<QPushButton>("Button_RefreshMatrix"), Qt::LeftButton);
        const qel::MatrixDisplay d = Shown();
        // The display keeps the skip's sign as entered, so -60 stays negative.
        QCOMPARE(d.Skip, skip);
        QCOMPARE(d.ColumnCount(), columns);
        // Refresh relays the matrix without touching the title.
        QCOMPARE(Find<QLineEdit>("JvEdit_MatrixTitle")->text(), title);
        // Consecutive cells of a row are consecutive letters, growing to the left.
        QCOMPARE(d.PositionAt(0, 0), d.PositionAt(1, 0) + 1);
        // Rows step by the skip's magnitude; zero is not checked. The last data row leaves the
        // skip at 0 for the next slot.
        if (skip != 0) QCOMPARE(d.PositionAt(0, 1) - d.PositionAt(0, 0), std::abs(skip));
    }

    void splitChangesTheSkip() {
        qel::MatrixState& st = form->State().Matrix;
        const qel::T_MS_MATCHES m = st.Matrix(shown);
        auto* split = Find<QSpinBox>("JvSpinEdit_MatrixSplit");
        auto* skip = Find<QSpinBox>("JvSpinEdit_MatrixSkip");
        // The split divides the master word's own skip (word 1), reduced circularly, and not the
        // matrix skip.
        const std::int32_t mw = qel::CircularSkip(m.Words[1].Skip, Text().TextLength);
        split->setValue(2);
        // Integer division truncates toward zero: -7 split by 2 gives -3.
        QCOMPARE(skip->value(), mw / 2);
        QCOMPARE(split->value(), 2);
        split->setValue(3);
        QCOMPARE(skip->value(), mw / 3);
        // A split beyond the MasterWord's skip goes back to the matrix's own split.
        if (std::abs(mw) < 10) {
            const int before = skip->value();
            split->setValue(std::abs(mw) + 1);
            // An out-of-range split reverts to the matrix's stored split and leaves the skip as it
            // was.
            QCOMPARE(split->value(), m.SplitIndex);
            QCOMPARE(skip->value(), before);
        }
        split->setValue(1);
        QCOMPARE(skip->value(), mw);
        // Split 1 and Refresh leave the display at the master skip for the slots that follow.
        QTest::mouseClick(Find<QPushButton>("Button_RefreshMatrix"), Qt::LeftButton);
        QCOMPARE(Shown().Skip, mw);
    }

    void settingsTakeEffect() {
        const qel::MatrixDisplay d = Shown();
        Select(0, 0);
        const QPoint line = view->Grid()->CellRect(1, 1).topLeft();
        QCOMPARE(GridImage().pixelColor(line), qelrender::ToQColor(qel::kSilver));
        Find<QAction>("MM_Settings_Matrix_GridLines")->trigger();
        QVERIFY(!view->ViewSettings().GridLines);
        // Turning the lines off keeps the pitch at cell size plus one; the line pixel is then
        // painted in the background colour instead.
        QCOMPARE(view->Grid()->Pitch(), qel::kMatrixCellSize + 1);  // cells keep their pitch
        QCOMPARE(GridImage().pixelColor(line), qelrender::ToQColor(qel::kDefaultMatrixColour));
        Find<QAction>("MM_Settings_Matrix_GridLines")->trigger();
        QVERIFY(view->ViewSettings().GridLines);

        const QImage on = GridImage();
        Find<QAction>("MM_Settings_Matrix_HighlightWords")->trigger();
        QVERIFY(!view->ViewSettings().HighlightWords);
        const QImage off = GridImage();
        // Only letters outside the words change (alternate words no longer stand out).
        QVERIFY(on != off);
        int c = 0;
        int r = 0;
        QVERIFY(CellOf(1, 1, c, r));
        // CellOf gives absolute grid coordinates. Comparing them with the visible counts relies on
        // LeftCol and TopRow being 0, as doubleClickCentresTheCell leaves them.
        if (c < view->Grid()->VisibleColumns() && r < view->Grid()->VisibleRows()) {
            const QRect cell = view->Grid()->CellRect(c, r);
            QCOMPARE(on.copy(cell), off.copy(cell));
        }
        Find<QAction>("MM_Settings_Matrix_HighlightWords")->trigger();
        // Toggling back must reproduce the first image exactly.
        QCOMPARE(GridImage(), on);
    }

    void popupMenuColours() {
        int c = 0;
        int r = 0;
        // Letter 0 of word 2, a slave word.
        QVERIFY(CellOf(2, 0, c, r));
        Select(c, r);
        // Runs the menu's pre-show handler directly, which sets the enabled state of the menu
        // items.
        view->PopupMenu_MatrixPopup();
        QVERIFY(Find<QAction>("PM_Matrix_ChangeCellColor")->isEnabled());
        const qel::MatrixDisplay d = Shown();
        const auto& cell = d.CellWords[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
        // The colour goes to the first word listed in the selected cell.
        const std::int32_t w = cell.WordIndices[0];
        view->ApplyCellColour(0xFF0000);  // blue takes white letters
        QCOMPARE(Shown().Matrix.Words[static_cast<std::size_t>(w)].CellColour, 0xFF0000);
        QCOMPARE(Shown().Matrix.Words[static_cast<std::size_t>(w)].FontColour, qel::kWhite);
        // A light cell colour puts the letters back to the window text colour.
        view->ApplyCellColour(0x00FF00);
        QCOMPARE(Shown().Matrix.Words[static_cast<std::size_t>(w)].FontColour,
                 qel::kWindowTextColour);
        // Refresh keeps the colour; the export paints with it; the matrix record keeps it
        // for the next time the matrix is displayed.
        QTest::mouseClick(Find<QPushButton>("Button_RefreshMatrix"), Qt::LeftButton);
        QCOMPARE(Shown().Matrix.Words[static_cast<std::size_t>(w)].CellColour, 0x00FF00);
        // The session's matrix record is updated as well, not only the displayed copy.
        const qel::T_MS_MATCHES kept = form->State().Matrix.Matrix(shown);
        QCOMPARE(kept.Words[static_cast<std::size_t>(w)].CellColour, 0x00FF00);
        QCOMPARE(kept.Words[static_cast<std::size_t>(w)].FontColour, qel::kWindowTextColour);

        Select(0, 0);
        // The disabled-item check applies only when the corner cell holds no word.
        if (Shown().CellWords[0][0].Count == 0) {
            view->PopupMenu_MatrixPopup();
            QVERIFY(!Find<QAction>("PM_Matrix_ChangeCellColor")->isEnabled());
        }
        view->ApplyMatrixColour(0xFFFFFF);
        // Moving the selection off the corner lets its pixel show the new background rather than
        // the selection colour.
        Select(1, 1);
        if (Shown().CellWords[0][0].Count == 0)
            QCOMPARE(Pixel(GridImage(), 0, 0, 0, 0), QColor(Qt::white));
        Find<QAction>("PM_Matrix_RestoreDefaultColor")->trigger();
        QCOMPARE(view->ViewSettings().MatrixColour, qel::kDefaultMatrixColour);
    }

    void sendTermFillsTheElsSearchBoxes() {
        int c = 0;
        int r = 0;
        // Letter 1 of the master word.
        QVERIFY(CellOf(1, 1, c, r));
        Select(c, r);
        Find<QAction>("PM_Matrix_SendTerm")->trigger();
        QCOMPARE(CurrentPage(), static_cast<QWidget*>(form->ElsPage()));
        // The term sent is the whole word, not the single letter selected.
        QCOMPARE(Find<QLineEdit>("Edit_Transliteration")->text(), QStringLiteral("mch"));
        QCOMPARE(Find<QLineEdit>("Edit_Translation")->text(), QStringLiteral("Moses"));

        // Outside the words: the word of the text the letter belongs to.
        form->findChild<QTabWidget*>(QStringLiteral("PageControl"))->setCurrentWidget(view);
        const qel::MatrixDisplay d = Shown();
        // Looks for the first cell in row 0 that holds no word.
        for (int col = 0; col <= d.LastCol; ++col) {
            if (d.CellWords[static_cast<std::size_t>(col)][0].Count != 0) continue;
            Select(col, 0);
            const std::int32_t p = qel::WrapPosition(d.PositionAt(col, 0), Text());
            Find<QAction>("PM_Matrix_SendTerm")->trigger();
            const QString latin = Find<QLineEdit>("Edit_Transliteration")->text();
            QVERIFY(!latin.isEmpty());
            // A letter outside the words has no translation, so that box stays empty.
            QVERIFY(Find<QLineEdit>("Edit_Translation")->text().isEmpty());
            // As many letters as the text's word at p.
            const std::int32_t number = qel::WordNumberAt(Book(), p);
            int letters = 0;
            // Counts the positions within 30 of p, from position 1 upwards, whose word number
            // matches p's. The expected length is right only for text words shorter than that
            // window.
            for (std::int64_t i = p - 30; i <= p + 30; ++i)
                letters += i >= 1 && qel::WordNumberAt(Book(), i) == number;
            QCOMPARE(int(latin.size()), letters);
            // Only the first such cell is checked.
            break;
        }
        // Leaves the view page current for the slots that follow.
        form->findChild<QTabWidget*>(QStringLiteral("PageControl"))->setCurrentWidget(view);
    }

    // The pop-up menu copies the picture as exported and the letters as text; Ctrl+C in the
    // grid copies the letters too.
    void copyPutsThePictureAndTheLettersOnTheClipboard() {
        QClipboard* clipboard = QGuiApplication::clipboard();
        Find<QAction>("PM_Matrix_CopyPicture")->trigger();
        QCOMPARE(clipboard->image().size(), view->MatrixPicture().size());

        const qel::MatrixDisplay d = Shown();
        // Clearing first keeps leftover text from satisfying the row count.
        clipboard->clear();
        view->Grid()->setFocus();
        QTest::keySequence(view->Grid(), QKeySequence::Copy);
        // SkipEmptyParts drops the empty piece after a trailing newline.
        const QStringList rows = clipboard->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), d.RowCount());
        // Rows are compared as Hebrew letters of the display's first letter row.
        QCOMPARE(rows[0], qelui::HebrewText(qel::MatrixLetterRows(d)[0]));
    }

    void exportWritesThePictures() {
        QTemporaryDir out;
        const QImage picture = view->MatrixPicture();
        // The exported picture is wider than the bare matrix size that MatrixPictureSize reports.
        QVERIFY(picture.width() >
                qelrender::MatrixPictureSize(Shown(), view->ViewSettings(), view->Grid()->Look())
                    .width());
        QStringList written;
        QString error;
        QVERIFY2(view->ExportMatrixFiles(out.path(), QStringLiteral("Moses"), QStringLiteral("bmp"),
                                         written, error),
                 qPrintable(error));
        QVERIFY(view->ExportMatrixFiles(out.path(), QStringLiteral("Moses"), QStringLiteral("png"),
                                        written, error));
        // written accumulates across calls: the BMP and PNG exports together leave three paths.
        QCOMPARE(written.size(), 3);
        for (const QString& path : written) {
            QImageReader reader(path);
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(path));
            QCOMPARE(image.size(), picture.size());
        }
        // The first file written matches the on-screen picture pixel for pixel once both are in
        // RGB32.
        QCOMPARE(QImage(written.at(0)).convertToFormat(QImage::Format_RGB32),
                 picture.convertToFormat(QImage::Format_RGB32));
        // SVG is tried only when the rendering library supports it, and its file is the last path
        // written.
        if (qelrender::SvgAvailable()) {
            QVERIFY(view->ExportMatrixFiles(out.path(), QStringLiteral("Moses"),
                                            QStringLiteral("svg"), written, error));
            QFile svg(written.last());
            QVERIFY(svg.open(QIODevice::ReadOnly));
            QVERIFY(svg.readAll().contains("<svg"));
        }
        // A folder that does not exist: the error names the file.
        written.clear();
        const QString missing = out.path() + QStringLiteral("/none");
        QVERIFY(!view->ExportMatrixFiles(missing, QStringLiteral("Moses"), QStringLiteral("bmp"),
                                         written, error));
        // The error names the full path of the first file that could not be written.
        QVERIFY(error.contains(missing + QStringLiteral("/Moses.bmp")));
    }

    void chosenFontReachesTheExport() {
        const QImage before = view->MatrixPicture();
        QFont bigger = qelrender::MatrixFont();
        // The font's pixel size is reduced by 4.
        bigger.setPixelSize(qelrender::MatrixFont().pixelSize() - 4);
        view->ApplyMatrixFont(bigger);
        const QImage after = view->MatrixPicture();
        view->PM_RestoreDefaultFontClick();
        // A font change alters the letters but not the picture's dimensions.
        QCOMPARE(after.size(), before.size());
        QVERIFY(after != before);
        // Restoring the default font must give back the original picture exactly.
        QCOMPARE(view->MatrixPicture(), before);
    }

    void exportNamesFollowTheDialog_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("files");
        const QStringList pair{QStringLiteral("M.bmp"), QStringLiteral("M.jpg")};
        // With filter 0, a missing extension or a typed .jpg both write the BMP and JPG pair.
        QTest::newRow("no extension, BMP filter") << QStringLiteral("M") << 0 << pair;
        QTest::newRow("jpg") << QStringLiteral("M.jpg") << 0 << pair;
        // A typed .png overrides filter 0 and writes a single PNG.
        QTest::newRow("png typed")
            << QStringLiteral("M.png") << 0 << QStringList{QStringLiteral("M.png")};
        QTest::newRow("PNG filter")
            << QStringLiteral("M") << 1 << QStringList{QStringLiteral("M.png")};
        // "a.b" is not treated as having an extension; the PNG filter appends .png.
        QTest::newRow("dotted title")
            << QStringLiteral("a.b") << 1 << QStringList{QStringLiteral("a.b.png")};
    }
    void exportNamesFollowTheDialog() {
        QFETCH(QString, chosen);
        QFETCH(int, filter);
        QFETCH(QStringList, files);
        // A fresh folder for each data row, so the listing holds only that row's files, sorted by
        // name.
        QTemporaryDir out;
        QVERIFY(view->ExportMatrixToFile(QDir(out.path()).filePath(chosen), filter));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), files);
    }

    void unwritablePictureIsReported() {
        QTemporaryDir out;
        const QString file = out.path() + QStringLiteral("/none/M.bmp");
        QString message;
        // The zero-delay timer fires inside the message box's own event loop, reads its text and
        // accepts it; with no modal box it does nothing.
        QTimer::singleShot(0, this, [&message] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            message = box->text();
            box->accept();
        });
        // The failing export returns false after the box is closed.
        QVERIFY(!view->ExportMatrixToFile(file, 0));
        QVERIFY2(message.contains(file), qPrintable(message));
    }

    void layoutFollowsTheWindow() {
        // Returns the name of the first widget that leaves the page or is narrower than half its
        // minimum size hint, and an empty string when all of them fit.
        const auto fits = [this] {
            const QRect page = view->rect();
            for (const char* name :
                 {"JvEdit_MatrixTitle", "JvEdit_MatrixAuthor", "JvSpinEdit_MatrixSkip",
                  "JvSpinEdit_MatrixSplit", "Button_RefreshMatrix", "RichEdit_MatrixCellInfo",
                  "Memo_Hebrew", "Memo_Translation", "JvStringGrid_Ref"}) {
                QWidget* w = Find<QWidget>(name);
                const QRect r(w->mapTo(view, QPoint(0, 0)), w->size());
                if (!page.contains(r) || w->width() < w->minimumSizeHint().width() / 2)
                    return QString::fromLatin1(name);
            }
            return QString();
        };
        form->resize(1024, 600);
        // The short wait lets the relayout after the resize take place.
        QTest::qWait(20);
        QCOMPARE(fits(), QString());
        QVERIFY(view->Grid()->VisibleRows() >= 12);
        // The visible cell count at the small size, compared again after enlarging.
        const int small = view->Grid()->VisibleColumns() * view->Grid()->VisibleRows();
        form->resize(1600, 900);
        QTest::qWait(20);
        QCOMPARE(fits(), QString());
        QVERIFY(view->Grid()->VisibleRows() >= 30);
        QVERIFY(view->Grid()->VisibleColumns() * view->Grid()->VisibleRows() > small);
        // The window goes back to the size initTestCase used.
        form->resize(1366, 768);
    }

    void rowsThatDoNotFitAreReachedByTheScrollBars() {
        // The window's first size shows part of the matrix; the bars reach the rest.
        form->resize(1000, 620);
        QTest::qWait(20);
        qelui::MatrixGrid* grid = view->Grid();
        auto* rows = Find<QScrollBar>("ScrollBar_MatrixRows");
        QVERIFY(grid->VisibleRows() < grid->RowCount());
        QVERIFY(rows->isVisible());
        // The bar's range ends where the last row reaches the bottom: 60 rows with 25 visible give
        // 35.
        QCOMPARE(rows->maximum(), grid->RowCount() - grid->VisibleRows());
        const QRect bar(rows->mapTo(view, QPoint(0, 0)), rows->size());
        QVERIFY(view->rect().contains(bar));
        rows->setValue(rows->maximum());
        QCOMPARE(grid->TopRow(), rows->maximum());
        // At the bar's maximum the last row is on screen.
        QVERIFY(grid->rect().contains(grid->CellRect(0, grid->RowCount() - 1).topLeft()));
        // Scrolling the grid itself moves the bar.
        grid->SetTopRow(0);
        QCOMPARE(rows->value(), 0);
        auto* columns = Find<QScrollBar>("ScrollBar_MatrixColumns");
        // The column bar shows exactly when some columns are hidden.
        QCOMPARE(columns->isVisible(), grid->VisibleColumns() < grid->ColumnCount());
        // With room for the whole matrix, no bars.
        form->resize(2400, 1400);
        QTest::qWait(20);
        // The size checks are skipped if even this window cannot show the whole matrix.
        if (grid->VisibleRows() >= grid->RowCount() &&
            grid->VisibleColumns() >= grid->ColumnCount()) {
            QVERIFY(!rows->isVisible());
            QVERIFY(!columns->isVisible());
        }
        form->resize(1366, 768);
        QTest::qWait(20);
    }

    void newSearchEmptiesTheView() {
        // Starting a new search must empty the view. Being the last slot, it leaves nothing for
        // the others to depend on.
        form->ToolButton_NewClick();
        QVERIFY(!view->MatrixViewFilled());
        QVERIFY(!Find<QAction>("MM_File_ExportMatrix")->isEnabled());
        QVERIFY(Find<QLineEdit>("JvEdit_MatrixTitle")->text().isEmpty());
        QCOMPARE(Find<QSpinBox>("JvSpinEdit_MatrixSplit")->value(), 1);
        QCOMPARE(Find<QSpinBox>("JvSpinEdit_MatrixSkip")->value(), 0);
        QVERIFY(InfoLines().join(QString()).isEmpty());
        auto* pages = Find<QTabWidget>("PageControl");
        // The view's tab is hidden until a matrix is displayed again.
        QVERIFY(!pages->isTabVisible(pages->indexOf(view)));
    }
};

QTEST_MAIN(TestMatrixView)
#include "tst_matrixview.moc"
