/*
 * The Virtual Calendar dialog turns the picked civil date and time into a Hebrew date and lists
 * its written forms, in Hebrew and in English, in two combo boxes that share one index per form.
 * The path is fixed: PickerDateTime gives a day count with a fractional time,
 * qel::DateTimeToHebrew converts it, CalendarDateForms fills forms_, and DateTimePickerChange
 * rebuilds both lists from forms_. Only one list is shown at a time, as set by
 * CalendarShowsEnglish, and each list's index change is mirrored into the other. Select emits the
 * chosen form's transliteration and its English text as a search term.
 */
#include "QEL_VirtualCalendar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <cmath>

#include "QEL_PageText.h"
#include "corpus/Alphabet.h"
#include "hebrew/Calendar.h"

namespace qelui {
namespace {

// Julian day number of 30 December 1899, day 0 of the date-time scale.
constexpr qint64 kDateTimeEpoch = 2415019;
// Divides a time of day into a fraction of a day, so 12:00 adds 0.5 to the day count.
constexpr double kMsecsPerDay = 86400000.0;
// Hebrew items keep the letter order they are given, as the search lists do.
constexpr QChar kLeftToRightOverride(0x202D);

// Dates whose conversion needs no Passover outside the formula's range (359 .. 9999).
const QDate kFirstDate(360, 1, 1);
const QDate kLastDate(9999, 8, 31);

// The locale's short date, always with a four-digit year: the picker reaches back to 360.
QString PickerDateFormat() {
    // A short format like "d/M/yy" becomes "d/M/yyyy". The contains test keeps an existing "yyyy"
    // from turning into "yyyyyyyy".
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

}  // namespace

// The English list and the Date/Time button start hidden. The Hebrew list is shown until HE is
// toggled to EN.
VirtualCalendarWindow::VirtualCalendarWindow(const AppState& state, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Virtual Calendar"));

    DateTimePicker = new QDateTimeEdit(this);
    DateTimePicker->setObjectName(QStringLiteral("DateTimePicker"));
    DateTimePicker->setCalendarPopup(true);
    DateTimePicker->setDisplayFormat(PickerDateFormat());
    DateTimePicker->setDateRange(kFirstDate, kLastDate);

    Button_DateTime = new QPushButton(QStringLiteral("Date"), this);
    Button_DateTime->setObjectName(QStringLiteral("Button_DateTime"));
    Button_DateTime->hide();

    CheckBox_Calendar_Sunset = new QCheckBox(QStringLiteral("After sunset"), this);
    CheckBox_Calendar_Sunset->setObjectName(QStringLiteral("CheckBox_Calendar_Sunset"));

    ComboBox_HebDate = new QComboBox(this);
    ComboBox_HebDate->setObjectName(QStringLiteral("ComboBox_HebDate"));
    ComboBox_HebDate->setFont(HebrewFont(20));
    ComboBox_HebDate->setLayoutDirection(Qt::RightToLeft);
    // A plain item delegate honours the items' right alignment in the drop-down list.
    ComboBox_HebDate->setItemDelegate(new QStyledItemDelegate(ComboBox_HebDate));
    ComboBox_EngDate = new QComboBox(this);
    ComboBox_EngDate->setObjectName(QStringLiteral("ComboBox_EngDate"));
    ComboBox_EngDate->hide();
    // Both lists sit in the same grid cell and get the same width, so swapping which one is
    // visible does not resize the fixed-size dialog.
    for (QComboBox* list : {ComboBox_HebDate, ComboBox_EngDate}) {
        list->setMinimumWidth(280);
        list->setMinimumContentsLength(22);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }

    CheckBox_Year = new QCheckBox(QStringLiteral("Year"), this);
    CheckBox_Year->setObjectName(QStringLiteral("CheckBox_Year"));
    CheckBox_DayMonth = new QCheckBox(QStringLiteral("Day+Month"), this);
    CheckBox_DayMonth->setObjectName(QStringLiteral("CheckBox_DayMonth"));
    // Day+Month and All format start checked. The Year and Day+Month handlers keep at least one of
    // those two checked.
    CheckBox_DayMonth->setChecked(true);
    CheckBox_AllDateFormat = new QCheckBox(QStringLiteral("All format"), this);
    CheckBox_AllDateFormat->setObjectName(QStringLiteral("CheckBox_AllDateFormat"));
    CheckBox_AllDateFormat->setChecked(true);

    Button_Calendar_HE = new QPushButton(QStringLiteral("HE"), this);
    Button_Calendar_HE->setObjectName(QStringLiteral("Button_Calendar_HE"));
    Button_Calendar_HE->setToolTip(QStringLiteral("Hebrew or English forms"));
    Button_Calendar = new QPushButton(QStringLiteral("Select"), this);
    Button_Calendar->setObjectName(QStringLiteral("Button_Calendar"));
    Button_Calendar->setToolTip(QStringLiteral("Put the chosen form into the search term"));
    // Without this, a focused button would take the dialog's Enter key and fire on its own.
    Button_Calendar->setAutoDefault(false);
    Button_Calendar_HE->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(DateTimePicker, 0, 0, 1, 2);
    layout->addWidget(Button_DateTime, 0, 2);
    layout->addWidget(CheckBox_Calendar_Sunset, 0, 3);
    layout->addWidget(Button_Calendar_HE, 1, 0);
    layout->addWidget(ComboBox_HebDate, 1, 1, 1, 3);
    layout->addWidget(ComboBox_EngDate, 1, 1, 1, 3);
    layout->addWidget(CheckBox_Year, 2, 0);
    layout->addWidget(CheckBox_DayMonth, 2, 1);
    layout->addWidget(CheckBox_AllDateFormat, 2, 2);
    layout->addWidget(Button_Calendar, 2, 3);
    layout->setColumnStretch(1, 1);
    // The dialog's size follows the layout's size hint instead of being resizable by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(DateTimePicker, &QDateTimeEdit::dateTimeChanged, this,
            &VirtualCalendarWindow::DateTimePickerChange);
    connect(CheckBox_Calendar_Sunset, &QCheckBox::clicked, this,
            &VirtualCalendarWindow::CheckBox_Calendar_SunsetClick);
    connect(CheckBox_Year, &QCheckBox::clicked, this, &VirtualCalendarWindow::CheckBox_YearClick);
    connect(CheckBox_DayMonth, &QCheckBox::clicked, this,
            &VirtualCalendarWindow::CheckBox_DayMonthClick);
    connect(CheckBox_AllDateFormat, &QCheckBox::clicked, this,
            &VirtualCalendarWindow::CheckBox_AllDateFormatClick);
    // The two handlers only copy the index across. Setting the index a list already has emits
    // nothing, so the pair does not loop.
    connect(ComboBox_HebDate, &QComboBox::currentIndexChanged, this,
            &VirtualCalendarWindow::ComboBox_HebDateChange);
    connect(ComboBox_EngDate, &QComboBox::currentIndexChanged, this,
            &VirtualCalendarWindow::ComboBox_EngDateChange);
    connect(Button_Calendar_HE, &QPushButton::clicked, this,
            &VirtualCalendarWindow::Button_Calendar_HEClick);
    connect(Button_Calendar, &QPushButton::clicked, this,
            &VirtualCalendarWindow::Button_CalendarClick);
    connect(Button_DateTime, &QPushButton::clicked, this,
            &VirtualCalendarWindow::Button_DateTimeClick);
}

// Counts days from the epoch, plus the fraction of the day. For example, 31 December 1899 at 12:00
// has Julian day 2415020, so it gives 2415020 − 2415019 + 0.5 = 1.5.
double VirtualCalendarWindow::PickerDateTime() const {
    const QDateTime value = DateTimePicker->dateTime();
    return static_cast<double>(value.date().toJulianDay() - kDateTimeEpoch) +
           value.time().msecsSinceStartOfDay() / kMsecsPerDay;
}

void VirtualCalendarWindow::SetPickerDateTime(double t) {
    // Flooring, rather than truncating, keeps the fraction non-negative for dates before the
    // epoch. For example, −1.25 splits into day −2 and fraction 0.75, which is 18:00 on 28
    // December 1899.
    const double whole = std::floor(t);
    const QDate date = QDate::fromJulianDay(static_cast<qint64>(whole) + kDateTimeEpoch);
    const QTime time =
        QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::lround((t - whole) * kMsecsPerDay)));
    // The lists are rebuilt by the caller, once.
    const QSignalBlocker quiet(DateTimePicker);
    DateTimePicker->setDateTime(QDateTime(date, time));
}

void VirtualCalendarWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Runs its set-up only on the first show. Later shows keep the date the user picked.
void VirtualCalendarWindow::FormShow() {
    if (CalendarReady) return;
    DateTimePicker->setDateTime(QDateTime::currentDateTime());
    // Snaps the current time to 08:00 or 20:00 and builds the lists.
    CheckBox_Calendar_SunsetClick();
    CalendarReady = true;
}

// Rebuilds the lists with the new settings, but only when the window is already set up and on
// screen. The settings used are the word-reversal flag and the transliteration scheme used by
// Select.
void VirtualCalendarWindow::SettingsChanged() {
    if (CalendarReady && isVisible()) DateTimePickerChange();
}

void VirtualCalendarWindow::CheckBox_Calendar_SunsetClick() {
    const double whole = std::floor(PickerDateTime());
    // The time becomes 20/24 of a day (20:00) when After sunset is checked, or 8/24 (08:00) when
    // it is not. The date part is kept.
    SetPickerDateTime(whole + (CheckBox_Calendar_Sunset->isChecked() ? 20.0 : 8.0) / 24);
    DateTimePickerChange();
}

void VirtualCalendarWindow::DateTimePickerChange() {
    qel::HebrewDate date;
    qel::CalendarError error;
    const bool ok = qel::DateTimeToHebrew(PickerDateTime(), date, error);
    // A failed conversion leaves forms_ empty, so both lists come out empty before the warning
    // shows.
    forms_.clear();
    if (ok) {
        forms_ =
            qel::CalendarDateForms(date, CheckBox_Year->isChecked(), CheckBox_DayMonth->isChecked(),
                                   CheckBox_AllDateFormat->isChecked());
    }
    {
        // Blocking signals stops clear() and addItem from firing the mirror handlers halfway
        // through a rebuild.
        const QSignalBlocker quietHebrew(ComboBox_HebDate);
        const QSignalBlocker quietEnglish(ComboBox_EngDate);
        ComboBox_HebDate->clear();
        ComboBox_EngDate->clear();
        const bool reverse = state_.Settings.ReverseHebrewWords;
        for (const qel::CalendarForm& form : forms_) {
            // The override mark makes each Hebrew item keep the letter order DisplayOrder gives
            // it.
            ComboBox_HebDate->addItem(kLeftToRightOverride +
                                      HebrewText(qel::DisplayOrder(form.Hebrew, reverse)));
            // Right-aligned in the drop-down list too, as Hebrew is read.
            ComboBox_HebDate->setItemData(
                ComboBox_HebDate->count() - 1,
                QVariant::fromValue(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter),
                Qt::TextAlignmentRole);
            // Keeps both lists in step with forms_: item i in either list is forms_[i].
            ComboBox_EngDate->addItem(FromStd(form.English));
        }
    }
    // Hides the list that is not in use, and focus then goes to the one that is shown.
    ComboBox_HebDate->setVisible(!CalendarShowsEnglish);
    ComboBox_EngDate->setVisible(CalendarShowsEnglish);
    (CalendarShowsEnglish ? ComboBox_EngDate : ComboBox_HebDate)->setFocus();
    if (!ok) {
        // Uses the conversion's message as the warning text.
        QMessageBox::warning(this, windowTitle(), FromStd(error.Message));
    }
}

void VirtualCalendarWindow::CheckBox_YearClick() {
    // Unchecking Year while Day+Month is off turns Day+Month back on, so the forms always include
    // one of the two.
    if (!CheckBox_Year->isChecked() && !CheckBox_DayMonth->isChecked())
        CheckBox_DayMonth->setChecked(true);
    DateTimePickerChange();
}

void VirtualCalendarWindow::CheckBox_DayMonthClick() {
    // The mirror of the Year rule: Year comes back on if both would be off.
    if (!CheckBox_DayMonth->isChecked() && !CheckBox_Year->isChecked())
        CheckBox_Year->setChecked(true);
    DateTimePickerChange();
}

void VirtualCalendarWindow::CheckBox_AllDateFormatClick() {
    DateTimePickerChange();
}

void VirtualCalendarWindow::ComboBox_HebDateChange(int index) {
    // Mirrors the index so both lists always point at the same form.
    ComboBox_EngDate->setCurrentIndex(index);
}

void VirtualCalendarWindow::ComboBox_EngDateChange(int index) {
    ComboBox_HebDate->setCurrentIndex(index);
}

void VirtualCalendarWindow::Button_Calendar_HEClick() {
    // Toggles the language, relabels the button, and rebuilds the lists so the right list is shown
    // and focused.
    CalendarShowsEnglish = !CalendarShowsEnglish;
    Button_Calendar_HE->setText(CalendarShowsEnglish ? QStringLiteral("EN") : QStringLiteral("HE"));
    DateTimePickerChange();
}

void VirtualCalendarWindow::Button_CalendarClick() {
    // The Hebrew list's index also stands for the English one. It is −1 when the lists are empty,
    // which gives an empty transliteration.
    const int index = ComboBox_HebDate->currentIndex();
    const bool chosen = index >= 0 && index < static_cast<int>(forms_.size());
    const QString latin =
        chosen ? FromStd(qel::HebrewToLatin(forms_[index].Hebrew, state_.Settings.TranslitScheme))
               : QString();
    // Slashes in the locale's short date become underscores, so "d/M/yyyy" reads "d_M_yyyy" in the
    // term.
    const QString date = QLocale()
                             .toString(DateTimePicker->date(), QLocale::ShortFormat)
                             .replace(QLatin1Char('/'), QLatin1Char('_'));
    // Emits the chosen transliteration and the shown English text followed by the date in
    // parentheses.
    emit termSelected(
        latin, ComboBox_EngDate->currentText() + QStringLiteral(" (") + date + QStringLiteral(")"));
}

void VirtualCalendarWindow::Button_DateTimeClick() {
    // Switches only how the picker is displayed, between its date format and the locale's short
    // time format. The picked value is not changed.
    const bool showsDate = Button_DateTime->text() == QStringLiteral("Date");
    Button_DateTime->setText(showsDate ? QStringLiteral("Time") : QStringLiteral("Date"));
    DateTimePicker->setDisplayFormat(showsDate ? QLocale().timeFormat(QLocale::ShortFormat)
                                               : PickerDateFormat());
}

}  // namespace qelui
