// The "ELS Search" page driven through its widgets, on the letters of Genesis.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "QEL_Clipboard.h"
#include "QEL_ElsSearchPage.h"
#include "QEL_SynchroScroll.h"
#include "UiTestSupport.h"
#include "corpus/VerseTable.h"
#include "search/ElsEngine.h"
#include "search/Expected.h"

using qelui::AppState;
using qelui::ElsSearchPage;

namespace {

// Records what the page reports and, like the window's status bar, lets events run.
class RecordingProgress : public qel::Progress {
public:
    // Each report is kept as a (phase, text) pair in arrival order, and events are then processed
    // so that queued page updates run before the call returns; tests later read the pairs through
    // Saw, Last and Count.
    void ShowPhase(qel::Phase phase, const std::string& message) override {
        statuses.emplace_back(phase, message);
        QCoreApplication::processEvents();
    }
    // The hook runs before events are processed. Abort tests set it to call Stop.AbortAll at a
    // chosen point inside a running phase.
    void ProgressStep(std::int64_t position) override {
        if (onStep) onStep(position);
        QCoreApplication::processEvents();
    }
    // Matches the whole text exactly against every report so far, so a note that was shown and
    // later replaced still counts; Last only sees the newest one.
    bool Saw(const std::string& text) const {
        for (const auto& s : statuses)
            if (s.second == text) return true;
        return false;
    }
    // The last text shown, as a QString so that a failing comparison prints it.
    QString Last() const {
        return statuses.empty() ? QString() : QString::fromStdString(statuses.back().second);
    }
    // Counts exact matches over the whole run. Tests use it to count how often a phase began, e.g.
    // one "Searching ELS ..." for each MasterWord searched.
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& s : statuses) n += s.second == text;
        return n;
    }
    // Tests clear this between two searches so that Saw and Count only see the second one.
    std::vector<std::pair<qel::Phase, std::string>> statuses;
    // Empty unless a test sets it, which is why ProgressStep checks it before calling.
    std::function<void(std::int64_t)> onStep;
};

// A function-local static, so the book is loaded once for the whole run and every test slot shares
// that single instance.
const uitest::Genesis& GenesisBook() {
    static const uitest::Genesis genesis = uitest::LoadGenesis();
    return genesis;
}

// Shorthand for the letter text; its TextLength feeds the default skip ranges and expectations
// that the tests compare against.
const qel::Text& Genesis() {
    return GenesisBook().Text;
}

}  // namespace

// Every test slot gets a new AppState, recorder and page from init, and the page is reset in
// cleanup. The helpers reach widgets and actions only through their objectName, so renaming one in
// the page makes Find stop the run.
class TestElsSearch : public QObject {
    Q_OBJECT

private:
    // Declared before page: members are destroyed in reverse order, so the page, which is built
    // from *state and *progress, goes before both.
    std::unique_ptr<AppState> state;
    std::unique_ptr<RecordingProgress> progress;
    std::unique_ptr<ElsSearchPage> page;

    // Searches the page's children recursively by objectName. A missing widget calls qFatal and
    // ends the whole run, not just the current test.
    template <typename T>
    T* Find(const char* name) {
        T* w = page->findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no widget %s", name);
        return w;
    }
    QTableWidget* Grid(const char* name) { return Find<QTableWidget>(name); }
    // Rows are 1-based here, as in the test bodies, and columns 0-based. An empty cell with no
    // item reads as an empty string, just like a cleared one.
    QString Cell(const char* grid, int row, int column) {
        const QTableWidgetItem* it = Grid(grid)->item(row - 1, column);
        return it ? it->text() : QString();
    }
    QString Label(const char* name) { return Find<QLabel>(name)->text(); }

    // Clears the box and then types key by key, so the page filters each keystroke as it would for
    // a user; Type(QString()) only empties the box.
    void Type(const QString& latin) {
        auto* edit = Find<QLineEdit>("Edit_Transliteration");
        edit->clear();
        QTest::keyClicks(edit, latin);
    }
    void AddMaster(const QString& latin) {
        Type(latin);
        QTest::mouseClick(Find<QPushButton>("JvImgBtn_AddELS1"), Qt::LeftButton);
    }
    void AddSlave(const QString& latin) {
        Type(latin);
        QTest::mouseClick(Find<QPushButton>("JvImgBtn_AddELS2"), Qt::LeftButton);
    }
    // Takes a 1-based row and moves the current cell there, which also moves the table's current
    // row.
    void SelectRow(const char* grid, int row, int column = 0) {
        Grid(grid)->setCurrentCell(row - 1, column);
    }
    // Mouse events go to the viewport, so the cell's visual rect, already in viewport coordinates,
    // gives the click point; the cell has to be scrolled into view for this to land.
    void DoubleClick(const char* grid, int row, int column) {
        QTableWidget* g = Grid(grid);
        const QRect r = g->visualRect(g->model()->index(row - 1, column));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Opens the cell editor by double click, types text and commits it with Enter.
    void EditCell(const char* grid, int row, int column, const QString& text) {
        DoubleClick(grid, row, column);
        QTableWidget* g = Grid(grid);
        // indexWidget at the same index returns the editor that the double click opened. QVERIFY
        // returns only from this helper, so the calling test keeps running after the failure is
        // recorded.
        auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->model()->index(row - 1, column)));
        QVERIFY(editor);
        // Selecting first makes the typed text replace the cell's old value instead of being added
        // to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // Enter commits through a queued call
    }
    // Selects the row and sends a context-menu event at its centre so the page can enable its
    // actions for that row. The action is then found by name and triggered directly rather than
    // clicked in the menu, and every open menu is hidden so popups do not pile up over later
    // steps.
    void Trigger(const char* menuGrid, int row, const char* action) {
        QTableWidget* g = Grid(menuGrid);
        SelectRow(menuGrid, row);
        const QRect r = g->visualRect(g->model()->index(row - 1, 0));
        QContextMenuEvent event(QContextMenuEvent::Mouse, r.center(),
                                g->viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(g->viewport(), &event);
        auto* item = page->findChild<QAction*>(QString::fromLatin1(action));
        QVERIFY(item);
        // A disabled action fails the test with the action's name as the message.
        QVERIFY2(item->isEnabled(), action);
        item->trigger();
        for (QMenu* m : page->findChildren<QMenu*>()) m->hide();
    }
    // m is the 1-based MasterWord number, as in the grid rows; k = 0 is the MasterWord itself and
    // k = 1, 2, … are its SlaveWords, so Entry(3, 1) is the first SlaveWord of MasterWord 3.
    qel::T_SL_PLS& Entry(int m, int k = 0) { return state->Search.SearchLists[m][k]; }
    // The skip range the page should propose for a term over the whole of Genesis; tests compare
    // grid cells and labels to its Min and Max.
    qel::SkipRange Default(const std::string& letters, bool toroidal) {
        return qel::DefaultSkipRange(letters, toroidal, Genesis().TextLength);
    }
    // Gives the single-byte letters the engine works on. A failed conversion returns an empty
    // string, and the rejected character left in bad is ignored.
    static std::string Letters(const char* utf8) {
        std::string out;
        char32_t bad = 0;
        if (!qel::Utf8HebrewToWindows1255(utf8, out, bad)) return {};
        return out;
    }

private slots:
    // Runs before every test slot, so each one starts with an empty search list.
    void init() {
        state = std::make_unique<AppState>();
        state->Book = GenesisBook().Book;
        state->Text = Genesis();
        // Scheme 0 is the spelling every test term assumes, e.g. "tvrh" for תורה and "mch" for
        // משה.
        state->Settings.TranslitScheme = 0;
        state->View.KeyboardQwerty = true;
        state->Settings.KeyboardHebrew = true;
        state->BookOpen = true;
        // Every Search ends with a matrix search around each MasterWord ELS; a small box
        // keeps it quick where the default skip ranges give thousands of them.
        state->MatrixParams.Columns = 5;
        state->MatrixParams.Rows = 5;
        progress = std::make_unique<RecordingProgress>();
        page = std::make_unique<ElsSearchPage>(*state, *progress);
        page->resize(1000, 640);
        page->show();
        // Waits until the window is mapped so that visualRect and synthetic clicks use real
        // geometry.
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        // The page learns the settings and the open book before any test touches it.
        page->OnSettingsChanged();
        page->OnBookOpened();
    }
    // Only the page is reset; state and progress are replaced by the next init, after the page
    // that was built on them is gone.
    void cleanup() { page.reset(); }

    void typingATermFillsTheBoxesAndLabels() {
        // Pins the numbers below. The skip labels are ±(78069 − 1) / 3 with integer division:
        // 78068 / 3 = 26022, so they read -26022 and 26022.
        QVERIFY(Genesis().TextLength == 78069);
        // "O" is no letter of the scheme and "1" no letter at all: both are dropped, and
        // the status panel says so.
        Type(QStringLiteral("TVO1RH"));
        // T, V, R and H are kept, shown in lower case; O and 1 are dropped as they are typed.
        QCOMPARE(Find<QLineEdit>("Edit_Transliteration")->text(), QStringLiteral("tvrh"));
        // QTRY waits for the note to appear. The note grows as keys arrive: first it names only O,
        // and after 1 is typed it reads "O 1".
        QTRY_VERIFY(progress->Saw("Not in scheme CO, left out: O"));
        QVERIFY(progress->Saw("Not in scheme CO, left out: O 1"));
        QCOMPARE(Find<QLineEdit>("TntEdit_Hebrew")->text(), QString::fromUtf8("תורה"));
        const std::string torh = Letters("תורה");
        const qel::SkipRange range = Default(torh, false);
        QCOMPARE(Label("Label_SkipMin"), QString::number(-(78069 - 1) / 3));
        QCOMPARE(Label("Label_SkipMax"), QString::number((78069 - 1) / 3));
        const qel::TermExpectation e = qel::ComputeExpectation(torh, false, range, Genesis());
        // The label shows the engine's expectation for the default range, rounded half to even.
        QCOMPARE(Label("Label_eELS"), QString::number(qel::RoundHalfEven(e.Expected)));
        QVERIFY(Label("Label_Odds").endsWith(QLatin1Char('%')));
        QVERIFY(!Label("Label_RFactor").isEmpty());

        // The O is dropped, so only "t" remains; a term this short resets all five labels to 0.
        Type(QStringLiteral("to"));
        for (const char* l :
             {"Label_SkipMin", "Label_SkipMax", "Label_eELS", "Label_Odds", "Label_RFactor"})
            QCOMPARE(Label(l), QStringLiteral("0"));

        // Pasted at once, everything left out is named in one note.
        auto* edit = Find<QLineEdit>("Edit_Transliteration");
        edit->clear();
        // insert delivers the whole string in one change: the box keeps "mch", and one note names
        // F, U, W, 1 and ! in the order they were typed.
        edit->insert(QStringLiteral("fuw1!mch"));
        QCOMPARE(edit->text(), QStringLiteral("mch"));
        QCOMPARE(Find<QLineEdit>("TntEdit_Hebrew")->text(), QString::fromUtf8("משה"));
        QTRY_VERIFY(progress->Saw("Not in scheme CO, left out: F U W 1 !"));
    }

    // Typed key by key, every letter dropped from the term is named, not only the last; a
    // cleared box or an added term starts afresh.
    void leftOutLettersGatherUntilTheBoxEmpties() {
        // Of "fmoucf" only m and c are letters of the scheme. The second f is not named again, so
        // the note reads "F O U".
        Type(QStringLiteral("fmoucf"));
        QCOMPARE(Find<QLineEdit>("Edit_Transliteration")->text(), QStringLiteral("mc"));
        QTRY_COMPARE(progress->Last(), QStringLiteral("Not in scheme CO, left out: F O U"));
        QTest::keyClicks(Find<QLineEdit>("Edit_Transliteration"), QStringLiteral("h"));
        // Adding the term empties the box, so the gathered names start over.
        QTest::mouseClick(Find<QPushButton>("JvImgBtn_AddELS1"), Qt::LeftButton);
        QCOMPARE(state->Search.MasterWordCount, 1);
        QTest::keyClicks(Find<QLineEdit>("Edit_Transliteration"), QStringLiteral("wu"));
        // Only W and U are named; the F, O and U from the added term are gone.
        QTRY_COMPARE(progress->Last(), QStringLiteral("Not in scheme CO, left out: W U"));
        // Clearing the box also starts the names afresh, so typing "o" names only O.
        QTest::mouseClick(Find<QPushButton>("JvImgBtn_ClearELS"), Qt::LeftButton);
        QTest::keyClicks(Find<QLineEdit>("Edit_Transliteration"), QStringLiteral("o"));
        QTRY_COMPARE(progress->Last(), QStringLiteral("Not in scheme CO, left out: O"));
        // Emptied with Backspace, the box starts a new term too.
        QTest::keyClicks(Find<QLineEdit>("Edit_Transliteration"), QStringLiteral("m"));
        // Backspace empties the box, so the next dropped letter starts a new note with only U.
        QTest::keyClick(Find<QLineEdit>("Edit_Transliteration"), Qt::Key_Backspace);
        QTest::keyClicks(Find<QLineEdit>("Edit_Transliteration"), QStringLiteral("u"));
        QTRY_COMPARE(progress->Last(), QStringLiteral("Not in scheme CO, left out: U"));
    }

    // A translation that came with a term (the calendar's Select) goes when the term is edited
    // in either box; one the user typed stays.
    void translationOfAToolsTermGoesWithIt() {
        auto* latin = Find<QLineEdit>("Edit_Transliteration");
        auto* translation = Find<QLineEdit>("Edit_Translation");
        // PutTerm fills the term and its translation together, as a tool does when it hands a term
        // over.
        page->PutTerm(QStringLiteral("mch"), QStringLiteral("On Tevet 14"));
        QCOMPARE(translation->text(), QStringLiteral("On Tevet 14"));
        latin->setFocus();
        latin->selectAll();
        // Replacing the Latin term by typing clears the translation that came with it.
        QTest::keyClicks(latin, QStringLiteral("ahrn"));
        QCOMPARE(translation->text(), QString());
        QTest::mouseClick(Find<QPushButton>("JvImgBtn_AddELS1"), Qt::LeftButton);
        QCOMPARE(state->Search.MasterWordCount, 1);
        // The MasterWord is stored with the translation already cleared.
        QCOMPARE(state->Search.SearchLists[1][0].Translation, std::string());

        page->PutTerm(QStringLiteral("mch"), QStringLiteral("Moses"));
        auto* hebrew = Find<QLineEdit>("TntEdit_Hebrew");
        hebrew->setCursorPosition(hebrew->text().size());
        // An edit in the Hebrew box clears a tool's translation as well.
        QTest::keyClick(hebrew, Qt::Key_Backspace);
        QCOMPARE(translation->text(), QString());

        // Type empties the box first, which starts a new term; the translation the user then types
        // stays while the term grows to "tvrh".
        Type(QStringLiteral("tvr"));
        QTest::keyClicks(translation, QStringLiteral("Torah"));
        QTest::keyClicks(latin, QStringLiteral("h"));
        QCOMPARE(latin->text(), QStringLiteral("tvrh"));
        QCOMPARE(translation->text(), QStringLiteral("Torah"));
    }

    void hebrewBoxKeys() {
        Type(QStringLiteral("tvrh"));
        auto* box = Find<QLineEdit>("TntEdit_Hebrew");
        box->setCursorPosition(box->text().size());
        // Backspace at the end removes ה, and the Latin box follows as "tvr".
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(Find<QLineEdit>("Edit_Transliteration")->text(), QStringLiteral("tvr"));
        box->setCursorPosition(0);
        // Delete at the start removes ת, leaving two letters.
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(box->text(), QString::fromUtf8("ור"));
        // Typing with a Hebrew keyboard layout goes in at the caret.
        box->setCursorPosition(0);
        // A key event whose key code is 0 and which carries only text, as a Hebrew layout delivers
        // a letter; ש goes in at the caret and the Latin box reads "cvr".
        QKeyEvent shin(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("ש"));
        QApplication::sendEvent(box, &shin);
        QCOMPARE(Find<QLineEdit>("Edit_Transliteration")->text(), QStringLiteral("cvr"));
        // Enter moves between the two Latin boxes.
        Find<QLineEdit>("Edit_Transliteration")->setFocus();
        // Return in the Latin term box moves focus to the translation box.
        QTest::keyClick(Find<QLineEdit>("Edit_Transliteration"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), Find<QLineEdit>("Edit_Translation"));
    }

    void hebrewBoxCutCopyPaste() {
        Type(QStringLiteral("mch"));
        // The page's actions are triggered directly, without opening the menu.
        page->findChild<QAction*>(QStringLiteral("PM_HebrewTerm_Copy"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8("משה"));

        Type(QString());
        // Pasting Hebrew text fills both boxes: the Hebrew box gets the text and the Latin box its
        // spelling in the scheme.
        QApplication::clipboard()->setText(QString::fromUtf8("שלום"));
        page->findChild<QAction*>(QStringLiteral("PM_HebrewTerm_Paste"))->trigger();
        QCOMPARE(Find<QLineEdit>("Edit_Transliteration")->text(), QStringLiteral("clvm"));
        QCOMPARE(Find<QLineEdit>("TntEdit_Hebrew")->text(), QString::fromUtf8("שלום"));

        // An 8-bit program's text (Windows-1255 bytes) still pastes as Hebrew.
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/plain;charset=windows-1255"),
                      QByteArray("\xf9\xec\xe5\xed"));
        // The clipboard takes ownership of the QMimeData, so it is not deleted here.
        QApplication::clipboard()->setMimeData(mime);
        QCOMPARE(qelui::PasteWideText(false), std::u16string(u"שלום"));
        // With true, PasteWideText gives the same letters in reverse order.
        QCOMPARE(qelui::PasteWideText(true), std::u16string(u"םולש"));
        // The same bytes, now offered as plain Latin-1 text with no charset, are still expected to
        // paste as that word.
        QApplication::clipboard()->setText(QString::fromLatin1("\xf9\xec\xe5\xed"));
        QCOMPARE(qelui::PasteWideText(false), std::u16string(u"שלום"));

        Find<QLineEdit>("Edit_Translation")->setText(QStringLiteral("peace"));
        // Cut empties both Latin boxes, translation included, and leaves the Hebrew on the
        // clipboard.
        page->findChild<QAction*>(QStringLiteral("PM_HebrewTerm_Cut"))->trigger();
        QCOMPARE(Find<QLineEdit>("Edit_Transliteration")->text(), QString());
        QCOMPARE(Find<QLineEdit>("Edit_Translation")->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8("שלום"));
    }

    void addingMasterAndSlaveWords() {
        Type(QStringLiteral("tvrh"));
        // The labels are read before adding, because adding empties the term box.
        const QString min = Label("Label_SkipMin");
        const QString max = Label("Label_SkipMax");
        const QString expected = Label("Label_eELS");
        Find<QLineEdit>("Edit_Translation")->setText(QStringLiteral("Torah"));
        QTest::mouseClick(Find<QPushButton>("JvImgBtn_AddELS1"), Qt::LeftButton);
        QCOMPARE(state->Search.MasterWordCount, 1);
        // The columns are translation, From skip, To skip, mode, toroidal, and/or, expectation,
        // then two "N/A" cells that a search fills with the ELS count and a value containing ':'.
        const QStringList row = {QStringLiteral("Torah"),
                                 min,
                                 max,
                                 QStringLiteral("ELS"),
                                 QStringLiteral("No"),
                                 QStringLiteral("and"),
                                 expected,
                                 QStringLiteral("N/A"),
                                 QStringLiteral("N/A")};
        for (int c = 0; c < 9; ++c) QCOMPARE(Cell("JvStringGrid_sL", 1, c), row[c]);
        // Drawn left to right, the side grid holds the word reversed.
        QCOMPARE(Cell("JvStringGrid_sLHeb", 1, 0), QString::fromUtf8("הרות"));
        // One row for each MasterWord plus one empty row; after NewSearch only the empty row is
        // left.
        QCOMPARE(Grid("JvStringGrid_sL")->rowCount(), 2);
        QVERIFY(Find<QLineEdit>("Edit_Transliteration")->text().isEmpty());
        QVERIFY(Find<QPushButton>("JvImgBtn_AddELS2")->isVisible());

        AddSlave(QStringLiteral("mch"));
        AddSlave(QStringLiteral("ahrn"));
        // Both SlaveWords belong to MasterWord 1, the only one there is.
        QCOMPARE(state->Search.SlaveWordCounts[1], 2);
        QCOMPARE(Cell("JvStringGrid_sLHeb2", 2, 0), QString::fromUtf8("ןרהא"));
        QCOMPARE(Cell("JvStringGrid_sL2", 1, 7), QStringLiteral("N/A"));
        const qel::SkipRange r = Default(Letters("משה"), false);
        // SlaveWords get the same default range a MasterWord of those letters would get.
        QCOMPARE(Cell("JvStringGrid_sL2", 1, 1), QString::number(r.Min));
        QCOMPARE(Cell("JvStringGrid_sL2", 1, 2), QString::number(r.Max));

        // Too short a term is refused, and the status panel says why.
        for (const char* typed : {"ab", ""}) {
            AddMaster(QString::fromLatin1(typed));
            QCOMPARE(state->Search.MasterWordCount, 1);
            QCOMPARE(progress->Last(), QStringLiteral("A term needs at least 3 letters (it has %1)")
                                           .arg(std::strlen(typed)));
            QVERIFY(progress->statuses.back().first == qel::Phase::Note);
        }
        AddMaster(QStringLiteral("ahrn"));
        // A successful add replaces the refusal note with an empty text.
        QCOMPARE(progress->Last(), QString());  // the note no longer applies
    }

    void editingSkipCells() {
        AddMaster(QStringLiteral("tvrh"));
        const qel::SkipRange def = Default(Letters("תורה"), false);
        // The non-toroidal default for a four-letter term over 78069 letters, as in
        // typingATermFillsTheBoxesAndLabels.
        QCOMPARE(def.Min, -26022);
        // Each value that is not kept as typed is said in the status panel.
        struct Case {
            int column;
            const char* text;
            int from, to;
            const char* note;
        };
        // Traced in order: "abc" is not a number, so From goes to -26022 with a note; "5" and
        // "100" are kept silently; From 200 is above To 100, so From goes back to -26022 while To
        // stays 100; To 99999 is above the highest skip, so it is lowered to 26022; the last two
        // rows bring the range back to 5..100.
        const Case cases[] = {
            {1, "abc", def.Min, def.Max, "Not a whole number: From skip set to default -26022"},
            {1, "5", 5, def.Max, nullptr},
            {2, "100", 5, 100, nullptr},
            {1, "200", def.Min, 100,  // above To: back to the default bound
             "From skip above To skip: back to default -26022"},
            {2, "99999", def.Min, def.Max, "To skip lowered to 26022, the highest skip"},
            {1, "5", 5, def.Max, nullptr},
            {2, "100", 5, 100, nullptr},
        };
        for (const Case& c : cases) {
            // A value kept as typed must add no status at all, so the count before the edit is
            // compared.
            const std::size_t before = progress->statuses.size();
            EditCell("JvStringGrid_sL", 1, c.column, QString::fromLatin1(c.text));
            QCOMPARE(Entry(1).FromSkip, c.from);
            QCOMPARE(Entry(1).ToSkip, c.to);
            QCOMPARE(Cell("JvStringGrid_sL", 1, 1), QString::number(c.from));
            if (c.note == nullptr) {
                QCOMPARE(progress->statuses.size(), before);
            } else {
                QCOMPARE(progress->Last(), QString::fromLatin1(c.note));
            }
        }
        // The expectation column follows the edited range 5..100 and is rounded with RoundToInt32
        // here, not half to even as the label is.
        const auto expected = qel::RoundToInt32(
            qel::ComputeExpectation(Letters("תורה"), false, {5, 100}, Genesis()).Expected);
        QCOMPARE(Cell("JvStringGrid_sL", 1, 6), QString::number(expected));

        // A wanted expectation gives its range.
        EditCell("JvStringGrid_sL", 1, 6, QStringLiteral("10"));
        // Typing a wanted expectation in the expectation column sets a symmetric range −T..T, with
        // T between 0 and the default maximum.
        QVERIFY(Entry(1).ToSkip > 0 && Entry(1).ToSkip < def.Max);
        QCOMPARE(Entry(1).FromSkip, -Entry(1).ToSkip);
    }

    void modeTorAndOrToggles() {
        AddMaster(QStringLiteral("tvrh"));
        AddSlave(QStringLiteral("mch"));
        AddMaster(QStringLiteral("ahrn"));
        // Both MasterWords start as "and", so the and-count is 2.
        QCOMPARE(state->Search.AndMasterWordCount, 2);

        // Toggling the mode on row 2 switches every MasterWord to PLS, each with an expectation of
        // 10.
        DoubleClick("JvStringGrid_sL", 2, 3);
        for (int m : {1, 2}) {
            QCOMPARE(Cell("JvStringGrid_sL", m, 3), QStringLiteral("PLS"));
            QCOMPARE(Entry(m).Expected, 10);
        }
        // Toggling back to ELS also restores the default range, shown here by row 2's From skip.
        DoubleClick("JvStringGrid_sL", 1, 3);
        QCOMPARE(Cell("JvStringGrid_sL", 2, 3), QStringLiteral("ELS"));
        QCOMPARE(Entry(2).FromSkip, Default(Letters("אהרן"), false).Min);

        SelectRow("JvStringGrid_sL", 1);
        DoubleClick("JvStringGrid_sL", 1, 4);
        // Toroidal mode changes the range to 1..TextLength − 1, and the MasterWord's SlaveWords
        // become toroidal with it.
        QCOMPARE(Cell("JvStringGrid_sL", 1, 4), QStringLiteral("Yes"));
        QCOMPARE(Cell("JvStringGrid_sL", 1, 1), QStringLiteral("1"));
        QCOMPARE(Cell("JvStringGrid_sL", 1, 2), QString::number(Genesis().TextLength - 1));
        QCOMPARE(Cell("JvStringGrid_sL2", 1, 4), QStringLiteral("Yes"));
        QVERIFY(Entry(1, 1).Toroidal);

        // Toggling row 2 moves it between "and" and "or", and AndMasterWordCount follows each
        // toggle, going from 2 to 1 and back.
        DoubleClick("JvStringGrid_sL", 1, 5);  // row 1 always "and"
        QCOMPARE(Cell("JvStringGrid_sL", 1, 5), QStringLiteral("and"));
        DoubleClick("JvStringGrid_sL", 2, 5);
        QCOMPARE(Cell("JvStringGrid_sL", 2, 5), QStringLiteral("or"));
        QCOMPARE(state->Search.AndMasterWordCount, 1);
        DoubleClick("JvStringGrid_sL", 2, 5);
        QCOMPARE(state->Search.AndMasterWordCount, 2);
    }

    void moveRemoveSwapCreate() {
        AddMaster(QStringLiteral("tvrh"));
        AddSlave(QStringLiteral("mch"));
        AddSlave(QStringLiteral("ahrn"));
        AddMaster(QStringLiteral("ycral"));
        AddMaster(QStringLiteral("abrhm"));
        AddSlave(QStringLiteral("crh"));

        // Moving row 2 down swaps it with row 3; the selection follows the moved word to row 3,
        // which is index 2 in the grid.
        Trigger("JvStringGrid_sL", 2, "PM_SL_MoveDown");
        QCOMPARE(Entry(3).Transliteration, std::string("YCRAL"));
        QCOMPARE(Grid("JvStringGrid_sL")->currentRow(), 2);
        QCOMPARE(Cell("JvStringGrid_sLHeb", 2, 0), QString::fromUtf8("םהרבא"));
        // Row 2 now holds ABRHM; removing it leaves YCRAL in row 2.
        Trigger("JvStringGrid_sL", 2, "PM_SL_RemoveWord");
        QCOMPARE(state->Search.MasterWordCount, 2);
        QCOMPARE(Entry(2).Transliteration, std::string("YCRAL"));

        // Create from SlaveWord 2: the new MasterWord is it, its SlaveWords are the first
        // SlaveWord and the old MasterWord in their places.
        SelectRow("JvStringGrid_sL", 1);
        // SlaveWord row 2 of MasterWord 1 is AHRN. It becomes MasterWord 3 and is selected, which
        // is grid row index 2.
        Trigger("JvStringGrid_sL2", 2, "PM_SL2_Create");
        QCOMPARE(state->Search.MasterWordCount, 3);
        QCOMPARE(Entry(3).Transliteration, std::string("AHRN"));
        QCOMPARE(Entry(3, 1).Transliteration, std::string("MCH"));
        QCOMPARE(Entry(3, 2).Transliteration, std::string("TVRH"));
        QCOMPARE(Grid("JvStringGrid_sL")->currentRow(), 2);
        // The SlaveWords list now shows the new MasterWord's.
        QCOMPARE(Cell("JvStringGrid_sLHeb2", 1, 0), QString::fromUtf8("השמ"));
        QCOMPARE(Cell("JvStringGrid_sLHeb2", 2, 0), QString::fromUtf8("הרות"));
        QCOMPARE(Cell("JvStringGrid_sL2", 2, 7), QStringLiteral("N/A"));

        SelectRow("JvStringGrid_sL", 1);
        // Swap exchanges SlaveWord 1 with its MasterWord: MCH becomes MasterWord 1 and TVRH its
        // first SlaveWord, and the side grid shows the new MasterWord.
        Trigger("JvStringGrid_sL2", 1, "PM_SL2_Swap");
        QCOMPARE(Entry(1).Transliteration, std::string("MCH"));
        QCOMPARE(Entry(1, 1).Transliteration, std::string("TVRH"));
        QCOMPARE(Cell("JvStringGrid_sLHeb", 1, 0), QString::fromUtf8("השמ"));

        // Backspace removes the selected SlaveWord.
        SelectRow("JvStringGrid_sL2", 2);
        // Removes SlaveWord 2, leaving MasterWord 1 with one SlaveWord.
        QTest::keyClick(Grid("JvStringGrid_sL2"), Qt::Key_Backspace);
        QCOMPARE(state->Search.SlaveWordCounts[1], 1);
    }

    void contextMenuEnabling() {
        AddMaster(QStringLiteral("tvrh"));
        AddSlave(QStringLiteral("mch"));
        AddSlave(QStringLiteral("ahrn"));
        struct Case {
            int row;
            bool up, down, other;
        };
        // Two SlaveWords plus the empty row: row 1 cannot move up, row 2 cannot move down, and on
        // row 3, the empty row, all four actions are off.
        const Case cases[] = {
            {1, false, true, true}, {2, true, false, true}, {3, false, false, false}};
        QTableWidget* g = Grid("JvStringGrid_sL2");
        for (const Case& c : cases) {
            const QRect r = g->visualRect(g->model()->index(c.row - 1, 0));
            QContextMenuEvent event(QContextMenuEvent::Mouse, r.center(),
                                    g->viewport()->mapToGlobal(r.center()));
            QApplication::sendEvent(g->viewport(), &event);
            auto enabled = [this](const char* name) {
                return page->findChild<QAction*>(QString::fromLatin1(name))->isEnabled();
            };
            QCOMPARE(enabled("PM_SL2_MoveUp"), c.up);
            QCOMPARE(enabled("PM_SL2_MoveDown"), c.down);
            QCOMPARE(enabled("PM_SL2_EditWord"), c.other);
            QCOMPARE(enabled("PM_SL2_Swap"), c.other);
            for (QMenu* m : page->findChildren<QMenu*>()) m->hide();
        }
    }

    void editWordWritesBackIntoItsRow() {
        AddMaster(QStringLiteral("tvrh"));
        AddMaster(QStringLiteral("mch"));
        // Editing loads the word into the term box, disables the search list and hides the
        // SlaveWord button until the word is written back.
        Trigger("JvStringGrid_sL", 1, "PM_SL_EditWord");
        QCOMPARE(Find<QLineEdit>("Edit_Transliteration")->text(), QStringLiteral("tvrh"));
        QVERIFY(page->IsEditingWord());
        QVERIFY(!Find<QGroupBox>("GroupBox_SearchList")->isEnabled());
        QVERIFY(!Find<QPushButton>("JvImgBtn_AddELS2")->isVisible());
        Type(QStringLiteral("ahrn"));
        // While editing, the MasterWord button overwrites row 1 instead of adding a row, so the
        // count stays 2.
        QTest::mouseClick(Find<QPushButton>("JvImgBtn_AddELS1"), Qt::LeftButton);
        QCOMPARE(state->Search.MasterWordCount, 2);
        QCOMPARE(Entry(1).Transliteration, std::string("AHRN"));
        QVERIFY(!page->IsEditingWord());
        QVERIFY(Find<QGroupBox>("GroupBox_SearchList")->isEnabled());
    }

    void searchFindsWhatTheEngineFinds() {
        AddMaster(QStringLiteral("tvrh"));
        AddMaster(QStringLiteral("mch"));
        // Narrows MasterWord 2's range to To skip 500.
        EditCell("JvStringGrid_sL", 2, 2, QStringLiteral("500"));
        // The spy records the running flag going true at the start of the search and false at the
        // end, exactly once each.
        QSignalSpy running(page.get(), &ElsSearchPage::searchRunningChanged);
        page->Action_SearchExecute();
        QCOMPARE(running.count(), 2);
        QCOMPARE(running[0][0].toBool(), true);
        QCOMPARE(running[1][0].toBool(), false);
        for (int m : {1, 2}) {
            // The engine runs on a copy, so the page's entry stays as the search left it for the
            // comparisons below.
            qel::T_SL_PLS copy = Entry(m);
            const auto report =
                qel::LinearElsSearch(copy, Genesis(), qel::SilentProgress(), state->Stop);
            QVERIFY(report.Count > 0);
            QCOMPARE(Cell("JvStringGrid_sL", m, 7), QString::number(report.Count));
            QCOMPARE(Entry(m).Slots[qel::kPlainSlot].Count, report.Count);
            QVERIFY(Cell("JvStringGrid_sL", m, 8).contains(QLatin1Char(':')));
        }
        QVERIFY(state->Search.ElsResultsCurrent);
        QVERIFY(Find<QGroupBox>("GroupBox_ELS")->isEnabled());
        QVERIFY(Find<QPushButton>("JvImgBtn_AddELS2")->isVisible());
        QVERIFY(Find<QPushButton>("JvImgBtn_AddELS2")->isEnabled());
        // One ELS phase status for each of the two MasterWords.
        QCOMPARE(progress->Count("Searching ELS ..."), 2);

        // Nothing edited: the ELS phase is skipped.
        page->Action_SearchExecute();
        QCOMPARE(progress->Count("Searching ELS ..."), 2);
        // A new To skip makes it run again.
        EditCell("JvStringGrid_sL", 2, 2, QStringLiteral("400"));
        QVERIFY(!state->Search.ElsResultsCurrent);
        page->Action_SearchExecute();
        QCOMPARE(progress->Count("Searching ELS ..."), 4);
    }

    void abortKeepsTheFirstMasterWordsResults() {
        AddMaster(QStringLiteral("mch"));
        AddMaster(QStringLiteral("tvrh"));
        // Press "Abort search" while the second MasterWord is being searched.
        progress->onStep = [this](std::int64_t) {
            if (progress->Count("Searching ELS ...") == 2) state->Stop.AbortAll();
        };
        page->Action_SearchExecute();
        QCOMPARE(progress->statuses.back().second, std::string("ELS search canceled by user"));
        QVERIFY(Entry(1).Slots[qel::kPlainSlot].Count > 0);
        QCOMPARE(Cell("JvStringGrid_sL", 1, 7),
                 QString::number(Entry(1).Slots[qel::kPlainSlot].Count));
        QCOMPARE(Entry(2).Slots[qel::kPlainSlot].Count, 0);
        // The stopped MasterWord gets no results, and its count cell stays "N/A".
        QCOMPARE(Cell("JvStringGrid_sL", 2, 7), QStringLiteral("N/A"));
        QVERIFY(!state->Search.ElsResultsCurrent);
        QVERIFY(!state->SearchRunning);
        QVERIFY(Find<QGroupBox>("GroupBox_SearchList")->isEnabled());
        // Only the completed MasterWord reached sorting.
        QCOMPARE(progress->Count("Sorting ELS by skip..."), 1);  // the first MasterWord only
        // The stopped term stays "not searched" when the grids are drawn again.
        page->OnSettingsChanged();
        QCOMPARE(Cell("JvStringGrid_sL", 2, 7), QStringLiteral("N/A"));
        QCOMPARE(Cell("JvStringGrid_sL", 2, 8), QStringLiteral("N/A"));
    }

    void searchEndsWithTheMatrixPhase() {
        // Default matrix parameters replace the small 5 × 5 box that init set, and the narrow
        // range 2..60 keeps the ELS count low.
        state->MatrixParams = qel::MatrixParameters{};
        AddMaster(QStringLiteral("tvrh"));
        EditCell("JvStringGrid_sL", 1, 1, QStringLiteral("2"));
        EditCell("JvStringGrid_sL", 1, 2, QStringLiteral("60"));
        AddSlave(QStringLiteral("mch"));
        // The matrix phase is announced once the ELS are in and before any matrix is made.
        bool announcedInOrder = false;
        // Runs when the page announces the matrix phase: by then MasterWord 1's plain results must
        // be sorted and no matrix status may have been shown yet.
        connect(page.get(), &ElsSearchPage::matrixPhaseStarting, this, [&] {
            announcedInOrder =
                Entry(1).Slots[qel::kPlainSlot].Sorted && !progress->Saw("Searching Matrices ...");
        });
        page->Action_SearchExecute();
        QVERIFY(announcedInOrder);
        const qel::MatrixState& matrix = state->Matrix;
        // The matrix count for MasterWord 1. The final status must start with that number, which
        // rfind at position 0 checks.
        const std::int32_t found = matrix.MatchLastIndex.at(1);
        QVERIFY(found > 1);
        QVERIFY(progress->statuses.back().second.rfind(
                    std::to_string(found) + " Matrices found in ", 0) == 0);
        QVERIFY(progress->statuses.back().first == qel::Phase::Finished);
        QVERIFY(matrix.MatricesAvailable && !matrix.MatrixSearchRequested);
        const qel::T_MS_MATCHES first = matrix.Matrix(1);
        QVERIFY(first.WordCount >= 1);
        QCOMPARE(first.Words[1].TermLetters, Entry(1).TermLetters);
        QVERIFY(state->Search.ElsResultsCurrent);

        // "Abort search" during the matrix phase of a repeated search (no ELS phase now).
        progress->onStep = [this](std::int64_t) {
            if (progress->Saw("Searching Matrices ...")) state->Stop.AbortAll();
        };
        // Cleared so that Saw only sees this second run.
        progress->statuses.clear();
        page->Action_SearchExecute();
        QCOMPARE(progress->statuses.back().second, std::string("Matrix search canceled by user"));
        QVERIFY(!progress->Saw("Searching ELS ..."));
        QVERIFY(!state->Matrix.MatricesAvailable);
        QVERIFY(!state->SearchRunning);
    }

    // MasterWord 1 in PLS mode shows the "PLS Results" group; Search runs the experiment over
    // the real text and N monkey texts, and an abort leaves every letter and label as it was.
    void plsRunFromTheGroup() {
        auto* group = Find<QGroupBox>("GroupBox_PLS");
        AddMaster(QStringLiteral("tvrh"));
        AddSlave(QStringLiteral("ahrn"));
        AddSlave(QStringLiteral("yhvh"));
        // The PLS group is hidden while the MasterWord is in ELS mode. It appears once both the
        // MasterWord and SlaveWord 1 are switched to PLS, each by its own toggle.
        QVERIFY(group->isHidden());
        DoubleClick("JvStringGrid_sL", 1, 3);
        DoubleClick("JvStringGrid_sL2", 1, 3);
        QVERIFY(!group->isHidden());
        // One MasterWord: the group says why Search waits.
        auto* hint = Find<QLabel>("Label_PLS_Hint");
        QVERIFY(!hint->isHidden());
        QVERIFY(!page->SearchAllowed());
        // Snapshots of the letters and of SlaveWord 1's TermLetters; the checks below show that
        // neither a completed nor an aborted run leaves them changed.
        const std::vector<std::uint8_t> letters = state->Text.Letters;
        const std::string aharon = state->Search.SearchLists[1][1].TermLetters;
        auto* n = Find<QLineEdit>("JvEdit_N");
        n->setText(QStringLiteral("3"));
        QStringList shown;
        // Called after each text. The N box counts texts done, 0 for the real text and then 1..3,
        // and shows 3 again afterwards.
        page->PlsTextDone = [&](std::int64_t) { shown << n->text(); };
        page->Action_SearchExecute();
        QCOMPARE(page->LastPlsOutcome(), qel::PlsOutcome::Done);
        QCOMPARE(shown.join(QLatin1Char(',')),
                 QStringLiteral("0,1,2,3"));  // the texts done, as they come
        QCOMPARE(n->text(), QStringLiteral("3"));
        QVERIFY(!state->SearchRunning);
        QVERIFY(Find<QLabel>("Label_P1_0")->text().startsWith(QStringLiteral("P1= ")));
        QVERIFY(Find<QLabel>("Label_R2_0")->text().startsWith(QStringLiteral("R2= ")));
        QVERIFY(Find<QLabel>("Label_pvalue")->text().startsWith(QStringLiteral("p-value")));
        QVERIFY(progress->Saw("Searching PLS ..."));
        QVERIFY(progress->Last().contains(QStringLiteral(" PLS found in ")));
        QVERIFY(!progress->Saw("Searching Matrices ..."));
        const qel::T_SL_PLS& slave = state->Search.SearchLists[1][1];
        // The rank cell is only checked when the SlaveWord has valid slots.
        if (slave.ValidSlots != 0) {
            QCOMPARE(Cell("JvStringGrid_sL2", 1, 3),
                     QStringLiteral("%1/%2").arg(slave.ScoreRank).arg(slave.ValidSlots));
        }
        QVERIFY(state->Text.Letters == letters);

        // Stopped after the real text: nothing changes, the labels stay.
        const QString p1 = Find<QLabel>("Label_P1_0")->text();
        // With N = 40, the hook aborts after the real text; the outcome is Aborted, the P1 label
        // keeps its old text and N reads 40 again.
        Find<QCheckBox>("CheckBox_PLS_GenerateBook")->setChecked(false);
        n->setText(QStringLiteral("40"));
        page->PlsTextDone = [this](std::int64_t) { state->Stop.AbortAll(); };
        page->Action_SearchExecute();
        QCOMPARE(page->LastPlsOutcome(), qel::PlsOutcome::Aborted);
        QCOMPARE(progress->Last(), QStringLiteral("PLS search canceled by user"));
        QCOMPARE(Find<QLabel>("Label_P1_0")->text(), p1);
        QCOMPARE(n->text(), QStringLiteral("40"));
        QVERIFY(state->Text.Letters == letters);
        QCOMPARE(state->Search.SearchLists[1][1].TermLetters, aharon);
        QVERIFY(!state->SearchRunning);

        // N = 0 and a three-letter term are refused before anything runs.
        page->PlsTextDone = nullptr;
        {
            // Each refusal says why in a message box.
            uitest::MessageBoxAnswer ok(QMessageBox::Ok);
            n->setText(QStringLiteral("0"));
            page->Action_SearchExecute();
            QCOMPARE(page->LastPlsOutcome(), qel::PlsOutcome::Refused);
            QVERIFY(page->LastPlsMessage().find("above 0") != std::string::npos);
            n->setText(QStringLiteral("1"));
            // Adding a three-letter SlaveWord makes PLS refuse, and this second refusal is the
            // second box counted below.
            AddSlave(QStringLiteral("mch"));
            page->Action_SearchExecute();
            QCOMPARE(page->LastPlsOutcome(), qel::PlsOutcome::Refused);
            QVERIFY(page->LastPlsMessage().find("fewer than 4 letters") != std::string::npos);
            QCOMPARE(ok.texts.size(), 2);
            QVERIFY(ok.texts[1].contains(QStringLiteral("fewer than 4 letters")));
        }
        QCOMPARE(Find<QLabel>("Label_P1_0")->text(), p1);
        // A second MasterWord hides the hint and allows Search.
        AddMaster(QStringLiteral("ycrl"));
        QVERIFY(hint->isHidden());
        QVERIFY(page->SearchAllowed());
    }

    // A SlaveWord left in ELS mode keeps its wide ELS range: Search asks first, and No runs
    // nothing.
    void plsAsksAboutTermsLeftInElsMode() {
        AddMaster(QStringLiteral("tvrh"));
        AddSlave(QStringLiteral("ahrn"));
        // Only the MasterWord is switched to PLS; SlaveWord AHRN stays in ELS mode, and the "No"
        // answer stops the search before the PLS phase.
        DoubleClick("JvStringGrid_sL", 1, 3);
        uitest::MessageBoxAnswer no(QMessageBox::No);
        page->Action_SearchExecute();
        QCOMPARE(no.texts.size(), 1);
        QVERIFY2(no.texts[0].contains(QStringLiteral("ELS mode")), qPrintable(no.texts[0]));
        QVERIFY(!progress->Saw("Searching PLS ..."));
        QCOMPARE(Find<QLabel>("Label_P1_0")->text(), QStringLiteral("P1= N/A"));
        QVERIFY(!state->SearchRunning);
    }

    // A MasterWord without SlaveWords past the matrix limit is asked about first: "No" leaves
    // everything as it was, "Yes" with "Don't ask again" searches and turns the question off.
    void heavySearchIsAskedAboutFirst() {
        // A limit of 10 makes a MasterWord with no SlaveWords call for the question before
        // searching.
        state->MatrixParams.MatrixLimit = 10;
        AddMaster(QStringLiteral("tvrh"));
        QStringList asked;
        bool answer = false;
        // Replaces the dialog: each question is recorded, and "Don't ask again" is set to the same
        // value as the answer.
        page->HeavySearchAnswer = [&](const QString& question, bool& dontAsk) {
            asked << question;
            dontAsk = answer;
            return answer;
        };
        page->Action_SearchExecute();
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].startsWith(QChar(0x200E)) &&
                asked[0].contains(QStringLiteral("MasterWord 1 has no SlaveWords")));
        QVERIFY(!progress->Saw("Searching ELS ..."));
        QVERIFY(!state->Search.ElsResultsCurrent);

        // "Yes" with "Don't ask again" runs the search and turns AskBeforeHeavySearch off.
        answer = true;
        page->Action_SearchExecute();
        QCOMPARE(asked.size(), 2);
        QVERIFY(progress->Saw("Searching ELS ..."));
        QVERIFY(!state->View.AskBeforeHeavySearch);
        // Marking the results stale makes the ELS phase due again; no third question shows that
        // the setting was turned off.
        state->Search.ElsResultsCurrent = false;
        page->Action_SearchExecute();
        QCOMPARE(asked.size(), 2);
    }

    void companionGridsScrollTogether() {
        // Twelve MasterWords are enough to make the list scroll.
        for (const char* w : {"tvrh", "mch", "ahrn", "abrhm", "ycxq", "yeqv", "ysmeal", "crh",
                              "rvbn", "lvy", "yhvdh", "dvd"})
            AddMaster(QString::fromLatin1(w));
        QScrollBar* list = Grid("JvStringGrid_sL")->verticalScrollBar();
        QScrollBar* side = Grid("JvStringGrid_sLHeb")->verticalScrollBar();
        QVERIFY(list->maximum() > 2);
        // Scrolling either grid moves the other to the same value.
        list->setValue(3);
        QCOMPARE(side->value(), 3);
        side->setValue(1);
        QCOMPARE(list->value(), 1);
        // Ctrl+End scrolls the list to the end, and the side grid follows.
        QTest::keyClick(Grid("JvStringGrid_sL"), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(side->value(), list->value());
        QVERIFY(list->value() > 1);
    }

    void newSearchEmptiesTheLists() {
        AddMaster(QStringLiteral("tvrh"));
        AddSlave(QStringLiteral("mch"));
        page->NewSearch();
        QCOMPARE(state->Search.MasterWordCount, 0);
        QCOMPARE(Grid("JvStringGrid_sL")->rowCount(), 1);
        QCOMPARE(Grid("JvStringGrid_sL2")->rowCount(), 1);
        QVERIFY(Cell("JvStringGrid_sL", 1, 0).isEmpty());
        // With the lists empty, NewSearch is no longer offered.
        QVERIFY(!page->NewSearchAllowed());
    }

    void settingsRedrawThePage() {
        AddMaster(QStringLiteral("tvrh"));
        // Without reversing, the side grid shows the word in its stored order.
        state->Settings.ReverseHebrewWords = false;
        page->OnSettingsChanged();
        QCOMPARE(Cell("JvStringGrid_sLHeb", 1, 0), QString::fromUtf8("תורה"));

        // The scheme table shows each letter beside its spelling in the current scheme, so both
        // cells change when the scheme changes.
        QCOMPARE(Cell("JvStringGrid_TS_Heb", 1, 0), QString::fromUtf8("א"));
        QCOMPARE(Cell("JvStringGrid_TS", 1, 0), QStringLiteral("A"));
        QCOMPARE(Cell("JvStringGrid_TS", 1, 7), QStringLiteral("I"));
        Type(QStringLiteral("ixr"));
        // Switching to scheme 1 keeps the term's Hebrew letters and re-spells the Latin box, so
        // "ixr" becomes "xcr".
        state->Settings.TranslitScheme = 1;
        page->OnSettingsChanged();
        QCOMPARE(Cell("JvStringGrid_TS", 1, 0), QStringLiteral(")"));
        QCOMPARE(Cell("JvStringGrid_TS", 1, 7), QStringLiteral("X"));
        // The term keeps its letters in the new scheme.
        QCOMPARE(Find<QLineEdit>("TntEdit_Hebrew")->text(), QString::fromUtf8("חצר"));
        QCOMPARE(Find<QLineEdit>("Edit_Transliteration")->text(), QStringLiteral("xcr"));
    }
};

// QTEST_MAIN creates the QApplication that widgets need and runs the private slots in order, with
// init before and cleanup after each.
QTEST_MAIN(TestElsSearch)
#include "tst_elssearch.moc"
