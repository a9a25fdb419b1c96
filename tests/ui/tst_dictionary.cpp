// Drives the Dictionary window through the real main window: a lookup in the main
// dictionary sent to the term boxes, the manager adding and removing the current term in the
// personal list, and a data root without the main dictionary.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "QEL_Dictionary.h"
#include "QEL_ElsSearchPage.h"
#include "QEL_Main.h"
#include "corpus/DataRoot.h"
#include "corpus/FileIO.h"
#include "hebrew/Dictionary.h"

using qelui::MainWindow;

namespace {

// Builds the string one UTF-16 unit at a time, so the Hebrew expectations are written as code
// points and do not depend on the source file's encoding.
QString Heb(std::initializer_list<char16_t> letters) {
    QString s;
    for (char16_t c : letters) s.append(QChar(c));
    return s;
}

// An unreadable file yields the marker "<missing>" rather than an empty array, so the empty-file
// check in the manager test can only pass if the file exists.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

// root_ lives for the whole run and holds the key file and the built dictionary from initTestCase;
// each slot gets a new main window over that root, so a personal list written by one slot stays on
// disk for later slots.
class TestDictionary : public QObject {
    Q_OBJECT

private:
    QTemporaryDir root_;
    std::unique_ptr<MainWindow> form_;
    // Not owned: it points at a child of form_, is looked up again in each init(), and must not be
    // used after cleanup().
    qelui::DictionaryWindow* dico_ = nullptr;

    // Unlike a qFatal lookup, Child returns null when the name is absent, so a wrong name crashes
    // at the call that uses the result.
    template <typename T>
    T* Child(const char* name) const {
        return dico_->findChild<T*>(QString::fromLatin1(name));
    }
    QLineEdit* MainBox(const char* name) const {
        return form_->ElsPage()->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    // The status bar's current message, which each lookup replaces, so it reflects only the latest
    // search.
    QString Status() const { return Child<QStatusBar>("StatusBar_Dictionary")->currentMessage(); }
    // Returns an empty string when the cell has no item, as in the trailing empty row of the grid.
    QString Cell(const char* grid, int row) const {
        const QTableWidgetItem* item = Child<QTableWidget>(grid)->item(row, 0);
        return item != nullptr ? item->text() : QString();
    }
    // Ends with a slash so file names can be appended directly.
    QString DicoDir() const { return root_.path() + QStringLiteral("/Dictionaries/"); }

private slots:
    // The keys are generated and written to the key file before the dictionary is built, because
    // BuildDictionary takes them; the table rows are English word, Hebrew word and type separated
    // by tabs, with "light" on two rows.
    void initTestCase() {
        // Two headwords; "light" has an alef-vav-resh noun and a qof-lamed-lamed verb.
        const std::string root = root_.path().toStdString() + "/";
        qel::TextKeySet keys{};
        std::string error;
        QVERIFY(qel::GenerateTextKeys(keys, error));
        QVERIFY(qel::WriteFileAtomic(qel::KeyFilePath(root), qel::FormatKeyFile(keys), error));
        const std::string table = root + "dico.tsv";
        QVERIFY(qel::WriteFileAtomic(table,
                                     "illumination\t\xD7\x90\xD7\x95\xD7\xA8\tnoun\n"
                                     "lamp\t\xD7\xA0\xD7\xA8\xD7\x94\tnoun\n"
                                     "light\t\xD7\x90\xD7\x95\xD7\xA8\tnoun\n"
                                     "light\t\xD7\xA7\xD7\x9C\xD7\x9C\tverb\n",
                                     error));
        // QVERIFY2 prints the builder's error text when the build fails.
        QVERIFY2(qel::BuildDictionary(table, keys, root, error), error.c_str());
    }

    void init() {
        form_ = std::make_unique<MainWindow>();
        // The data root is set before show() so that the start-up work run by the timer reads this
        // test's key file and dictionary.
        form_->SetupDataDirectories(root_.path());
        form_->PutTextKeys();
        form_->show();
        auto* timer = form_->findChild<QTimer*>(QStringLiteral("Timer_Init"));
        QVERIFY(QTest::qWaitFor([timer] { return !timer->isActive(); }, 2000));
        // EnableTools(true) makes the dictionary tools usable once start-up is over; TForm7 is the
        // dictionary window the main window owns.
        form_->EnableTools(true);
        dico_ = form_->findChild<qelui::DictionaryWindow*>(QStringLiteral("TForm7"));
        QVERIFY(dico_ != nullptr);
    }
    void cleanup() { form_.reset(); }

    void lookupListsWordsAndADoubleClickSendsOneToTheTermBoxes() {
        form_->findChild<QToolButton*>(QStringLiteral("ToolButton_Dictionary"))->click();
        QVERIFY(dico_->isVisible());
        QCOMPARE(dico_->windowTitle(), QStringLiteral("Dictionary"));
        // Upper-case input is lowered in the box, and the lookup finds both "light" rows.
        QTest::keyClicks(Child<QLineEdit>("Edit_Dictionary"), QStringLiteral("LIGHT"));
        QCOMPARE(Status(), QStringLiteral("2 words found"));
        QCOMPARE(Child<QLineEdit>("Edit_Dictionary")->text(), QStringLiteral("light"));
        // Shown reversed for the left-to-right grid: resh, vav, alef.
        QCOMPARE(Cell("JvStringGrid_Dictionary", 0), Heb({u'\u05E8', u'\u05D5', u'\u05D0'}));
        QCOMPARE(Cell("JvStringGrid_Type", 0), QStringLiteral("noun"));
        QCOMPARE(Cell("JvStringGrid_Type", 1), QStringLiteral("verb"));
        // Two words plus one trailing empty row.
        QCOMPARE(Child<QTableWidget>("JvStringGrid_Dictionary")->rowCount(), 3);
        // Each word with its other English words, so that the two can be told apart.
        QCOMPARE(Cell("JvStringGrid_Gloss", 0), QStringLiteral("illumination"));
        QCOMPARE(Cell("JvStringGrid_Gloss", 1), QString());

        auto* grid = Child<QTableWidget>("JvStringGrid_Dictionary");
        // Selecting a row in the word grid moves the type grid to the same row.
        grid->setCurrentCell(1, 0);
        QCOMPARE(Child<QTableWidget>("JvStringGrid_Type")->currentRow(), 1);
        // Emitting cellDoubleClicked directly runs the window's double-click handling without a
        // synthesised mouse event; row 1, the verb, sends its English word and its
        // transliteration.
        emit grid->cellDoubleClicked(1, 0);
        QCOMPARE(MainBox("Edit_Translation")->text(), QStringLiteral("light"));
        QCOMPARE(MainBox("Edit_Transliteration")->text(), QStringLiteral("qll"));
        // The trailing empty row sends nothing.
        MainBox("Edit_Transliteration")->clear();
        grid->setCurrentCell(2, 0);
        emit grid->cellDoubleClicked(2, 0);
        QVERIFY(MainBox("Edit_Transliteration")->text().isEmpty());

        // The same word in another case is not looked up again: with the files gone, a new
        // lookup would say so.
        QVERIFY(QFile::rename(DicoDir() + QStringLiteral("DICO.IDX"),
                              DicoDir() + QStringLiteral("DICO.away")));
        // "LIGHT" lowers to the word already shown, so the status stays as before even though the
        // index file is gone, which shows no new lookup was made.
        Child<QLineEdit>("Edit_Dictionary")->setText(QStringLiteral("LIGHT"));
        QCOMPARE(Status(), QStringLiteral("2 words found"));
        // A different word starts a real lookup, and the error names the missing index file.
        Child<QLineEdit>("Edit_Dictionary")->setText(QStringLiteral("lamp"));
        QVERIFY2(Status().startsWith(QStringLiteral("Dictionary not available")) &&
                     Status().contains(QStringLiteral("DICO.IDX")),
                 qPrintable(Status()));
        // The index is put back so later slots can look words up.
        QVERIFY(QFile::rename(DicoDir() + QStringLiteral("DICO.away"),
                              DicoDir() + QStringLiteral("DICO.IDX")));

        // Escape hides the window and clears the search box and the grid down to its single empty
        // row.
        QTest::keyClick(dico_, Qt::Key_Escape);
        QVERIFY(!dico_->isVisible());
        QVERIFY(Child<QLineEdit>("Edit_Dictionary")->text().isEmpty());
        QCOMPARE(Child<QTableWidget>("JvStringGrid_Dictionary")->rowCount(), 1);
    }

    void aHebrewWordFindsItsEnglishWords() {
        form_->findChild<QToolButton*>(QStringLiteral("ToolButton_Dictionary"))->click();
        auto* edit = Child<QLineEdit>("Edit_Dictionary");
        // Hebrew letters are read as a Hebrew word, whatever the check box says.
        edit->setText(Heb({u'\u05D0', u'\u05D5', u'\u05E8'}));
        // The Hebrew word matches one noun row whose gloss joins both English words with ", ".
        QCOMPARE(Status(), QStringLiteral("1 word found"));
        QCOMPARE(Cell("JvStringGrid_Dictionary", 0), Heb({u'\u05E8', u'\u05D5', u'\u05D0'}));
        QCOMPARE(Cell("JvStringGrid_Type", 0), QStringLiteral("noun"));
        QCOMPARE(Cell("JvStringGrid_Gloss", 0), QStringLiteral("illumination, light"));
        QCOMPARE(edit->text(), Heb({u'\u05D0', u'\u05D5', u'\u05E8'}));

        // Latin letters in the transliteration once "Hebrew word" is checked.
        edit->setText(QStringLiteral("qll"));
        // With the box unchecked, Latin input is taken as English, and "qll" is no English word.
        QCOMPARE(Status(), QStringLiteral("No words found"));
        // Checking the box repeats the lookup on the text already typed, now read as a
        // transliteration in scheme CO.
        Child<QCheckBox>("CheckBox_HebrewWord")->click();
        QCOMPARE(Status(), QStringLiteral("1 word found"));
        QCOMPARE(Cell("JvStringGrid_Type", 0), QStringLiteral("verb"));
        QCOMPARE(Cell("JvStringGrid_Gloss", 0), QStringLiteral("light"));
        Child<QTableWidget>("JvStringGrid_Dictionary")->setCurrentCell(0, 0);
        emit Child<QTableWidget>("JvStringGrid_Dictionary")->cellDoubleClicked(0, 0);
        QCOMPARE(MainBox("Edit_Translation")->text(), QStringLiteral("light"));
        QCOMPARE(MainBox("Edit_Transliteration")->text(), QStringLiteral("qll"));
        // A letter the scheme does not have is left out and named.
        edit->setText(QStringLiteral("qwll"));
        // W is not a letter of scheme CO, so it is dropped, "qll" is looked up, and the status
        // names the scheme and each dropped letter.
        QCOMPARE(Status(), QStringLiteral("1 word found (Not in scheme CO, left out: W)"));
        Child<QCheckBox>("CheckBox_HebrewWord")->click();
    }

    void managerAddsAndRemovesTheTermInThePersonalList() {
        // With text in the translation box, the personal dictionary button opens the manager for
        // the current term rather than a search.
        MainBox("Edit_Transliteration")->setText(QStringLiteral("abg"));
        MainBox("Edit_Translation")->setText(QStringLiteral("first"));
        auto* myDico = form_->findChild<QToolButton*>(QStringLiteral("ToolButton_MyDictionary"));
        myDico->click();
        QCOMPARE(dico_->windowTitle(), QStringLiteral("My Dictionary Manager"));
        QVERIFY(!Child<QLineEdit>("Edit_Dictionary")->isEnabled());
        QCOMPARE(Child<QLineEdit>("Edit_Dictionary")->text(), QStringLiteral("first"));
        auto* type = Child<QComboBox>("ComboBox_Type");
        // No type is chosen yet, and Add stays hidden until one is picked.
        QVERIFY(type->isVisible() && type->currentIndex() == -1);
        QVERIFY(!Child<QPushButton>("Button_Add")->isVisible());
        type->setCurrentText(QStringLiteral("noun"));
        QVERIFY(Child<QPushButton>("Button_Add")->isVisible());
        QVERIFY(!Child<QPushButton>("Button_Remove")->isVisible());
        Child<QPushButton>("Button_Add")->click();
        // The entry written for the term, four CRLF-terminated lines ending with its type; it is
        // kept for the backup check at the end.
        const QByteArray added("first\r\n1\r\n\xE0\xE1\xE2\r\nnoun\r\n");
        QCOMPARE(ReadAll(DicoDir() + QStringLiteral("MyDICO.txt")), added);
        // Adding ends the manager mode: the type box hides and the search box is editable again.
        QVERIFY(!type->isVisible() && Child<QLineEdit>("Edit_Dictionary")->isEnabled());

        // Without a translation the window searches the personal list.
        MainBox("Edit_Translation")->clear();
        // With the translation box empty, the same button opens the personal list for searching
        // instead.
        myDico->click();
        QCOMPARE(dico_->windowTitle(), QStringLiteral("My Dictionary"));
        // "First" finds the entry stored as "first", so the search ignores case.
        Child<QLineEdit>("Edit_Dictionary")->setText(QStringLiteral("First"));
        QCOMPARE(Status(), QStringLiteral("1 word found"));
        QCOMPARE(Cell("JvStringGrid_Dictionary", 0), Heb({u'\u05D2', u'\u05D1', u'\u05D0'}));
        QCOMPARE(Cell("JvStringGrid_Type", 0), QStringLiteral("noun"));

        MainBox("Edit_Translation")->setText(QStringLiteral("first"));
        myDico->click();
        // The type "ERASE" hides Add and shows Remove for the current term.
        type->setCurrentText(QStringLiteral("ERASE"));
        QVERIFY(!Child<QPushButton>("Button_Add")->isVisible());
        // Removing leaves an empty personal list and keeps the previous contents in MyDICO.old.
        Child<QPushButton>("Button_Remove")->click();
        QCOMPARE(ReadAll(DicoDir() + QStringLiteral("MyDICO.txt")), QByteArray());
        QCOMPARE(ReadAll(DicoDir() + QStringLiteral("MyDICO.old")), added);
    }
};

QTEST_MAIN(TestDictionary)
#include "tst_dictionary.moc"
