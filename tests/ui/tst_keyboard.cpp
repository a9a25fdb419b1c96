// Drives the Virtual Keyboard through the real main window: the start-up switches, composing
// a term with the keys, the switches emptying it, and handing it to the term boxes.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "QEL_ElsSearchPage.h"
#include "QEL_Main.h"
#include "QEL_VirtualKeyboard.h"

using qelui::MainWindow;

namespace {

// Appends each UTF-16 code unit as one QChar, so a Hebrew term can be written as escapes in
// reading order. An empty list gives an empty string.
QString Heb(std::initializer_list<char16_t> letters) {
    QString s;
    for (char16_t c : letters) s.append(QChar(c));
    return s;
}

}  // namespace

// init builds a new main window before each test and cleanup destroys it after. A layout, scheme
// or key mode chosen in one test therefore never reaches the next one. root_ lives as long as the
// test object, so every window uses the same data directory.
class TestKeyboard : public QObject {
    Q_OBJECT

private:
    QTemporaryDir root_;
    std::unique_ptr<MainWindow> form_;
    // Not owned. It points into form_'s children, so it is left dangling after cleanup until the
    // next init sets it again.
    qelui::VirtualKeyboardWindow* keyboard_ = nullptr;

    // Finds a keyboard button by object name and returns nullptr when no child has that name.
    QPushButton* Key(const char* name) const {
        return keyboard_->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QString Hebrew() const {
        return keyboard_->findChild<QLineEdit*>(QStringLiteral("TntEdit_Hebrew"))->text();
    }
    // The ELS page has a box with the same object name, so this search is limited to keyboard_ to
    // reach the keyboard's own box.
    QLineEdit* Latin() const {
        return keyboard_->findChild<QLineEdit*>(QStringLiteral("Edit_Transliteration"));
    }
    // Searches the same object name under the ELS page instead, to read the term that Select
    // handed over.
    QString MainLatin() const {
        return form_->ElsPage()
            ->findChild<QLineEdit*>(QStringLiteral("Edit_Transliteration"))
            ->text();
    }

private slots:
    // The order matters. Data directories are set before show, start-up must finish before the
    // tools are enabled, and the keyboard button is only clicked once the tools are enabled. The
    // keyboard is then found among the window's children as TForm4.
    void init() {
        form_ = std::make_unique<MainWindow>();
        form_->SetupDataDirectories(root_.path());
        form_->show();
        auto* timer = form_->findChild<QTimer*>(QStringLiteral("Timer_Init"));
        // qWaitFor gives up after 2000 ms and returns false, which fails init, so the test
        // function does not run.
        QVERIFY(QTest::qWaitFor([timer] { return !timer->isActive(); }, 2000));
        form_->EnableTools(true);
        form_->findChild<QToolButton*>(QStringLiteral("ToolButton_Keyboard"))->click();
        keyboard_ = form_->findChild<qelui::VirtualKeyboardWindow*>(QStringLiteral("TForm4"));
        QVERIFY(keyboard_ != nullptr && keyboard_->isVisible());
        QCOMPARE(keyboard_->windowTitle(), QStringLiteral("Virtual Keyboard"));
    }
    // Deleting the window also deletes the keyboard, since the keyboard was found as one of its
    // children.
    void cleanup() { form_.reset(); }

    void startsWithQwertySchemeCoAndHebrewKeys() {
        QCOMPARE(Key("ButtonQW")->text(), QStringLiteral("QW"));
        QCOMPARE(Key("ButtonMC")->text(), QStringLiteral("CO"));
        QCOMPARE(Key("ButtonHE")->text(), QStringLiteral("HE"));
        int shown = 0;
        // Each isVisible adds 0 or 1; of the 27 letter keys, 22 are shown at start-up.
        for (int k = 1; k <= 27; ++k)
            shown += Key(QByteArray("Button") + QByteArray::number(k))->isVisible();
        QCOMPARE(shown, 22);
        QCOMPARE(Key("Button23")->text(), Heb({u'\u05E9'}));  // C place: shin
        // The transliteration box stays hidden while the Hebrew keys are in use.
        QVERIFY(!Latin()->isVisible());
    }

    void keysComposeTheTermWithFinalFormsAndEnterHandsItOver() {
        Key("Button18")->click();  // K
        Key("Button18")->click();
        QCOMPARE(Hebrew(), Heb({u'\u05DB', u'\u05DA'}));  // kaf, final kaf
        // After the space the single K ends a word as well, so it also takes the final form.
        Key("Button28")->click();                         // space
        Key("Button18")->click();
        QCOMPARE(Hebrew(), Heb({u'\u05DB', u'\u05DA', u' ', u'\u05DA'}));
        // The Latin box keeps plain letters, with no final forms: kaf and final kaf both read "k".
        QCOMPARE(Latin()->text(), QStringLiteral("kk k"));
        Key("Button29")->click();  // DEL takes the last letter in reading order
        QCOMPARE(Latin()->text(), QStringLiteral("kk "));
        Key("Button_VK_Select")->click();
        QCOMPARE(MainLatin(), QStringLiteral("kk "));
        QCOMPARE(Latin()->text(), QStringLiteral("kk "));  // the keyboard keeps its term
    }

    void everySwitchEmptiesTheTermButTheSchemeAlreadyInForce() {
        const char* const switches[] = {"ButtonQW", "ButtonMC", "ButtonHE"};
        for (const char* name : switches) {
            Key("Button4")->click();  // R in either layout and scheme
            QVERIFY(!Latin()->text().isEmpty());
            Key(name)->click();
            QVERIFY2(Latin()->text().isEmpty() && Hebrew().isEmpty(), name);
        }
        Key("Button4")->click();
        form_->SelectSchemeMC();  // already MC after the loop
        // Selecting the scheme already in force leaves the term alone, so the R typed after the
        // loop is still there.
        QCOMPARE(Latin()->text(), QStringLiteral("r"));
    }

    void schemeMcOnAzertyShowsItsTwentyTwoKeys() {
        form_->SelectAzerty();
        form_->SelectSchemeMC();
        form_->SelectLatinKeys();
        QString shown;
        for (int k = 1; k <= 27; ++k) {
            QPushButton* key = Key(QByteArray("Button") + QByteArray::number(k));
            if (key->isVisible()) shown += key->text();
        }
        // The captions of the visible keys, read in button order 1..27, give exactly 22
        // characters.
        QCOMPARE(shown, QStringLiteral("ZRTY()PQSD+GHKLMWXCBN$"));
        // With Latin keys selected, the HE switch reads TR.
        QCOMPARE(Key("ButtonHE")->text(), QStringLiteral("TR"));
        Key("Button23")->click();  // C: tsadi in this scheme
        QCOMPARE(Hebrew(), Heb({u'\u05E5'}));
    }

    // In Latin mode the caret is put at 0, so DEL has nothing to its left and the term stays "r".
    void deleteClearCutAndPasteInBothModes() {
        form_->SelectLatinKeys();
        Key("Button4")->click();
        Latin()->setCursorPosition(0);
        Key("Button29")->click();  // nothing before the caret (the key keeps the focus away)
        QCOMPARE(Latin()->text(), QStringLiteral("r"));
        Key("JvImgBtn_ClearELS")->click();
        QVERIFY(Latin()->text().isEmpty() && Hebrew().isEmpty());

        // In Hebrew mode Cut empties both boxes and puts the Hebrew letter on the clipboard.
        // Select then hands an empty term to the ELS page.
        form_->SelectHebrewKeys();
        Key("Button4")->click();
        keyboard_->findChild<QAction*>(QStringLiteral("PM_HebrewTerm_Cut"))->trigger();
        QVERIFY(Latin()->text().isEmpty() && Hebrew().isEmpty());
        QCOMPARE(QApplication::clipboard()->text(), Heb({u'\u05E8'}));
        Key("Button_VK_Select")->click();
        QVERIFY(MainLatin().isEmpty());

        QApplication::clipboard()->setText(QStringLiteral("ab") + Heb({u'\u05D1'}));
        keyboard_->findChild<QAction*>(QStringLiteral("PM_HebrewTerm_Paste"))->trigger();
        // Characters on the clipboard that are not Hebrew become spaces: "ab" plus one Hebrew
        // letter pastes as "  b".
        QCOMPARE(Latin()->text(), QStringLiteral("  b"));
    }

    // The keyboard's Hebrew box and the ELS page's copy the term in reading order whether or
    // not Hebrew words are shown reversed, so that Cut and Paste give back the same term.
    void bothHebrewBoxesCopyTheTermInReadingOrder() {
        // The tests expect "mch" to transliterate to these three letters.
        const QString moshe = Heb({u'\u05DE', u'\u05E9', u'\u05D4'});
        for (const bool reversed : {true, false}) {
            // The setting is written straight into the window state, so both owners see it without
            // any dialog.
            form_->State().Settings.ReverseHebrewWords = reversed;
            for (QWidget* owner :
                 {static_cast<QWidget*>(keyboard_), static_cast<QWidget*>(form_->ElsPage())}) {
                // Labels failures, for example "ELS page, reversed".
                const QByteArray where = (owner == keyboard_ ? "keyboard" : "ELS page") +
                                         QByteArray(reversed ? ", reversed" : "");
                auto* latin = owner->findChild<QLineEdit*>(QStringLiteral("Edit_Transliteration"));
                auto action = [owner](const char* name) {
                    return owner->findChild<QAction*>(QString::fromLatin1(name));
                };
                // Clearing first means a copy left over from an earlier pass cannot satisfy the
                // compare.
                QApplication::clipboard()->clear();
                latin->setText(QStringLiteral("mch"));
                action("PM_HebrewTerm_Copy")->trigger();
                QVERIFY2(QApplication::clipboard()->text() == moshe, where.constData());
                action("PM_HebrewTerm_Cut")->trigger();
                QVERIFY2(latin->text().isEmpty(), where.constData());
                // Paste must give back exactly the text that Cut took, which shows Copy and Paste
                // use the same order.
                action("PM_HebrewTerm_Paste")->trigger();
                QVERIFY2(latin->text() == QStringLiteral("mch"), where.constData());
            }
        }
    }
};

// QTEST_MAIN creates the application object here; the window and the clipboard need it.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
