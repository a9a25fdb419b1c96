// The Virtual Calendar window driven through its controls, alone and from the main window.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "QEL_ElsSearchPage.h"
#include "QEL_Main.h"
#include "QEL_VirtualCalendar.h"
#include "corpus/Alphabet.h"

using qelui::VirtualCalendarWindow;

namespace {

// Collects the entry texts of a combo box in index order, so a test can compare a whole list in
// one QCOMPARE; an empty box gives an empty list.
QStringList Items(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    return items;
}

// The Hebrew list shows each form reversed behind a left-to-right override.
QString Shown(const QString& logical) {
    // The buffer is sized to the input first because std::reverse_copy writes into existing
    // storage and does not append; for "ab" the result is U+202D followed by "ba".
    QString reversed(logical.size(), QChar());
    std::reverse_copy(logical.begin(), logical.end(), reversed.begin());
    return QChar(0x202D) + reversed;
}

}  // namespace

// Each test slot gets a fresh calendar window that init() builds and shows and cleanup() destroys,
// so choices made in one slot never carry into the next; state_ outlives the windows, which is why
// init() resets its settings.
class TestCalendar : public QObject {
    Q_OBJECT

private:
    // Handed to the window by reference; tests change its Settings directly and then check what
    // the window shows at its next refresh.
    qelui::AppState state_;
    std::unique_ptr<VirtualCalendarWindow> form_;

    // Aborts the whole run through qFatal when no child has that object name, so a renamed control
    // fails at once and the result is never null.
    template <typename T>
    T* Find(QObject* root, const char* name) {
        T* w = root->findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no widget %s", name);
        return w;
    }
    // Rooted at the window under test, so this overload is usable only between init() and
    // cleanup(), while form_ holds a window.
    template <typename T>
    T* Find(const char* name) {
        return Find<T>(form_.get(), name);
    }
    // The click goes through a QTest mouse event, so the control's own click and toggle handling
    // runs as it would for a user; PickDate sets only the date and leaves the time of day to the
    // window.
    void Click(const char* name) { QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton); }
    void PickDate(const QDate& date) { Find<QDateTimeEdit>("DateTimePicker")->setDate(date); }
    // Read the current entries of the English and Hebrew lists at the moment of the call.
    QStringList English() { return Items(Find<QComboBox>("ComboBox_EngDate")); }
    QStringList Hebrew() { return Items(Find<QComboBox>("ComboBox_HebDate")); }

private slots:
    // Fixes the default locale to US English so any locale-dependent text the window builds
    // compares the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The settings are reset to defaults with scheme CO before construction, because later slots
    // change state_ and the expected spellings below are CO spellings.
    void init() {
        state_.Settings = qelui::AppSettings{};
        state_.Settings.TranslitScheme = qel::SchemeCO;
        form_ = std::make_unique<VirtualCalendarWindow>(state_);
        form_->show();
        // Waiting until the window is exposed lets its first-showing setup run before any slot
        // asserts on the picker or the lists.
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    void cleanup() { form_.reset(); }

    void firstShowingTakesTodayAtEightInTheMorning() {
        QVERIFY(form_->CalendarReady);
        const auto* picker = Find<QDateTimeEdit>("DateTimePicker");
        QCOMPARE(picker->date(), QDate::currentDate());
        QCOMPARE(picker->time(), QTime(8, 0));
        // Four Hebrew forms by default, one for each of the four English forms listed in
        // dayAndMonthFormsOfPassover.
        QCOMPARE(Hebrew().size(), 4);
        QVERIFY(Find<QComboBox>("ComboBox_HebDate")->isVisible());
        QVERIFY(!Find<QComboBox>("ComboBox_EngDate")->isVisible());
        QVERIFY(!Find<QPushButton>("Button_DateTime")->isVisible());
        // A later showing keeps the chosen date.
        PickDate(QDate(2010, 3, 30));
        // Hiding and showing again must not send the picker back to today.
        form_->hide();
        form_->show();
        QCOMPARE(picker->date(), QDate(2010, 3, 30));
    }

    void dayAndMonthFormsOfPassover() {
        PickDate(QDate(2010, 3, 30));
        QCOMPARE(English(), (QStringList{QStringLiteral("Nisan 15"), QStringLiteral("On Nisan 15"),
                                         QStringLiteral("15 of Nisan"),
                                         QStringLiteral("On the 15 of Nisan")}));
        // value() returns an empty string for an index past the end, so a short list fails the
        // comparison instead of asserting; indexes 0 and 3 pair with the first and last English
        // forms.
        QCOMPARE(Hebrew().value(0), Shown(QStringLiteral("\u05D9\u05D4 \u05E0\u05D9\u05E1\u05DF")));
        QCOMPARE(Hebrew().value(3), Shown(QStringLiteral("\u05D1\u05D9\u05D4 "
                                                         "\u05D1\u05E0\u05D9\u05E1\u05DF")));

        // The evening before is the same Hebrew day.
        const QStringList morning = English() + Hebrew();
        // The previous day at the 8:00 default gives a different Hebrew date, so both lists differ
        // from the snapshot.
        PickDate(QDate(2010, 3, 29));
        QVERIFY(English() + Hebrew() != morning);
        // Ticking the sunset box moves the time to 20:00, and 29 March in the evening then counts
        // as the same Hebrew day as 30 March in the morning, so both lists must equal the snapshot
        // exactly.
        Click("CheckBox_Calendar_Sunset");
        QCOMPARE(Find<QDateTimeEdit>("DateTimePicker")->time(), QTime(20, 0));
        QCOMPARE(English() + Hebrew(), morning);
        // Unticking restores the 8:00 default.
        Click("CheckBox_Calendar_Sunset");
        QCOMPARE(Find<QDateTimeEdit>("DateTimePicker")->time(), QTime(8, 0));

        // The new setting is only picked up when the lists are rebuilt, here on the date change;
        // the text then keeps logical order but still starts with the override.
        state_.Settings.ReverseHebrewWords = false;
        PickDate(QDate(2010, 3, 30));
        QCOMPARE(Hebrew().value(0), QChar(0x202D) + QStringLiteral("\u05D9\u05D4 "
                                                                   "\u05E0\u05D9\u05E1\u05DF"));
    }

    // After the click on CheckBox_AllDateFormat only two day-month forms remain; checking the year
    // appends ", 5770" and its bracketed form, and unchecking day-month leaves four year-only
    // forms.
    void checkBoxesChooseTheFormsAndOneStaysChecked() {
        PickDate(QDate(2010, 3, 30));
        auto* year = Find<QCheckBox>("CheckBox_Year");
        auto* dayMonth = Find<QCheckBox>("CheckBox_DayMonth");
        Click("CheckBox_AllDateFormat");
        QCOMPARE(English(),
                 (QStringList{QStringLiteral("Nisan 15"), QStringLiteral("15 of Nisan")}));
        Click("CheckBox_Year");
        QCOMPARE(English(), (QStringList{QStringLiteral("Nisan 15, 5770"),
                                         QStringLiteral("Nisan 15, [5]770")}));
        Click("CheckBox_DayMonth");
        QCOMPARE(English(), (QStringList{QStringLiteral("5770"), QStringLiteral("[5]770"),
                                         QStringLiteral("In [5]770"), QStringLiteral("In 5770")}));
        QCOMPARE(Hebrew().value(2), Shown(QStringLiteral("\u05D1\u05EA\u05E9\u05E2")));
        // The year is then the only checked part, so unchecking it makes the window check
        // day-month again, and the list goes back to the two short forms.
        Click("CheckBox_Year");  // unchecking the last one checks the other again
        QVERIFY(!year->isChecked());
        QVERIFY(dayMonth->isChecked());
        QCOMPARE(English().size(), 2);
    }

    // Moving the current index in either list moves the other to the same index, which keeps each
    // Hebrew form paired with its English one.
    void listsFollowEachOtherAndHeEnSwitchesThem() {
        PickDate(QDate(2010, 3, 30));
        auto* hebrew = Find<QComboBox>("ComboBox_HebDate");
        auto* english = Find<QComboBox>("ComboBox_EngDate");
        english->setCurrentIndex(2);
        QCOMPARE(hebrew->currentIndex(), 2);
        hebrew->setCurrentIndex(3);
        QCOMPARE(english->currentIndex(), 3);

        auto* he = Find<QPushButton>("Button_Calendar_HE");
        // The HE button swaps which list is visible and relabels itself with the other language;
        // the English list keeps all four forms while shown.
        Click("Button_Calendar_HE");
        QCOMPARE(he->text(), QStringLiteral("EN"));
        QVERIFY(english->isVisible() && !hebrew->isVisible());
        QCOMPARE(english->count(), 4);
        Click("Button_Calendar_HE");
        QCOMPARE(he->text(), QStringLiteral("HE"));
        QVERIFY(hebrew->isVisible() && !english->isVisible());
    }

    // termSelected carries two strings: the chosen form spelled in the current scheme, then the
    // English form followed by the picked date as month_day_two-digit-year.
    void selectSendsTheChosenForm() {
        PickDate(QDate(2010, 3, 30));
        Find<QComboBox>("ComboBox_HebDate")->setCurrentIndex(3);
        QSignalSpy spy(form_.get(), &VirtualCalendarWindow::termSelected);
        Click("Button_Calendar");
        QCOMPARE(spy.count(), 1);
        // Hebrew index 3 was chosen and the English list followed it, so the second argument is
        // the fourth English form.
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("BYH BNYSN"));
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("On the 15 of Nisan (3_30_10)"));
        // The current scheme spells it.
        Click("CheckBox_Year");
        Click("CheckBox_DayMonth");
        Find<QComboBox>("ComboBox_EngDate")->setCurrentIndex(3);
        // The scheme is changed only just before Select, so the spelling is worked out when the
        // button is pressed, not when the list was filled.
        state_.Settings.TranslitScheme = qel::SchemeMC;
        Click("Button_Calendar");
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("BHT$("));
        QCOMPARE(spy.at(1).at(1).toString(), QStringLiteral("In 5770 (3_30_10)"));
    }

    // Tools > "Virtual Calendar" and the page's "Calendar" button open the window, and
    // "Select" fills the term boxes of the search page.
    void mainWindowOpensItAndReceivesTheTerm() {
        // This slot uses the main window's own calendar, so the window from init() is dropped
        // first.
        form_.reset();
        QTemporaryDir root;
        qelui::MainWindow main;
        main.SetupDataDirectories(root.path());
        main.show();
        auto* timer = Find<QTimer>(&main, "Timer_Init");
        // Waits up to two seconds for the start-up timer to stop, so start-up work has finished
        // before the menus are checked.
        QVERIFY(QTest::qWaitFor([timer] { return !timer->isActive(); }, 2000));
        auto* calendar = Find<VirtualCalendarWindow>(&main, "TForm5");
        QVERIFY(!calendar->isVisible());
        auto* item = Find<QAction>(&main, "MM_Tools_VirtualCalendar");
        // The menu item starts disabled; EnableVirtualCalendar(true) enables it before it is
        // triggered.
        QVERIFY(!item->isEnabled());  // no book yet
        main.EnableVirtualCalendar(true);
        item->trigger();
        QVERIFY(calendar->isVisible());
        // Hidden again so the next check shows that the search page button opens it on its own.
        calendar->hide();
        QTest::mouseClick(main.ElsPage()->ToolButton_Calendar, Qt::LeftButton);
        QVERIFY(calendar->isVisible());

        Find<QDateTimeEdit>(calendar, "DateTimePicker")->setDate(QDate(2010, 3, 30));
        QTest::mouseClick(Find<QPushButton>(calendar, "Button_Calendar"), Qt::LeftButton);
        // Select fills three term boxes of the search page from the default first form, and the
        // cursor of the translation box is left at the end of its text.
        QCOMPARE(Find<QLineEdit>(&main, "Edit_Transliteration")->text(), QStringLiteral("yh nysn"));
        QCOMPARE(Find<QLineEdit>(&main, "TntEdit_Hebrew")->text(),
                 QStringLiteral("\u05D9\u05D4 \u05E0\u05D9\u05E1\u05DF"));
        auto* translation = Find<QLineEdit>(&main, "Edit_Translation");
        QCOMPARE(translation->text(), QStringLiteral("Nisan 15 (3_30_10)"));
        QCOMPARE(translation->cursorPosition(), translation->text().size());

        // "View as english" lists the open calendar's forms again: here the word order that
        // "Reverse hebrew words" set meanwhile shows once it is toggled.
        auto* hebrew = Find<QComboBox>(calendar, "ComboBox_HebDate");
        // Toggling the word-order setting leaves the open calendar's list as it was; only "View as
        // english" refills it, and the new order then shows.
        const QString before = hebrew->itemText(0);
        // QAction::trigger does nothing on a disabled action, so the action is enabled first.
        Find<QAction>(&main, "MM_Settings_RevHebWords")->setEnabled(true);
        Find<QAction>(&main, "MM_Settings_RevHebWords")->trigger();
        QCOMPARE(hebrew->itemText(0), before);
        Find<QAction>(&main, "MM_Settings_ViewAsEng")->trigger();
        QVERIFY(hebrew->itemText(0) != before);
    }
};

QTEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
