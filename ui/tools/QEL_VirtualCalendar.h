// The "Virtual Calendar" window: a civil date turned into Hebrew date terms for the search.
#pragma once

#include <QDialog>
#include <vector>

#include "QEL_AppState.h"
#include "hebrew/CalendarTerms.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QPushButton;

namespace qelui {

class VirtualCalendarWindow : public QDialog {
    Q_OBJECT
public:
    // Reads the scheme and "Reverse hebrew words" from state's settings when it needs them.
    explicit VirtualCalendarWindow(const AppState& state, QWidget* parent = nullptr);

    // The picker's value as a date-time (days since 30 December 1899, time as fraction).
    double PickerDateTime() const;

    // A setting changed: an open calendar lists its forms again.
    void SettingsChanged();

    bool CalendarShowsEnglish = false;
    bool CalendarReady = false;  // the first showing has happened

signals:
    // "Select": the chosen Hebrew form transliterated (reading order) and its English form
    // followed by the civil date, for the term boxes of the search page.
    void termSelected(const QString& transliteration, const QString& translation);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void DateTimePickerChange();
    void CheckBox_Calendar_SunsetClick();
    void CheckBox_YearClick();
    void CheckBox_DayMonthClick();
    void CheckBox_AllDateFormatClick();
    void ComboBox_HebDateChange(int index);
    void ComboBox_EngDateChange(int index);
    void Button_Calendar_HEClick();
    void Button_CalendarClick();
    void Button_DateTimeClick();

    void SetPickerDateTime(double t);

    const AppState& state_;
    std::vector<qel::CalendarForm> forms_;  // the listed forms, Hebrew in logical order

    QDateTimeEdit* DateTimePicker = nullptr;
    QCheckBox* CheckBox_Calendar_Sunset = nullptr;
    QComboBox* ComboBox_HebDate = nullptr;
    QComboBox* ComboBox_EngDate = nullptr;
    QCheckBox* CheckBox_Year = nullptr;
    QCheckBox* CheckBox_DayMonth = nullptr;
    QCheckBox* CheckBox_AllDateFormat = nullptr;
    QPushButton* Button_Calendar_HE = nullptr;
    QPushButton* Button_Calendar = nullptr;
    QPushButton* Button_DateTime = nullptr;
};

}  // namespace qelui
