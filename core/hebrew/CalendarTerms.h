// A Hebrew date written as search terms: Hebrew numerals and month names, with or without
// the prefix "in", each paired with an English rendering of the same date.
#pragma once

#include <string>
#include <vector>

#include "hebrew/Calendar.h"

namespace qel {

// n in Hebrew numerals (Windows-1255 letters, no final forms): at most one letter per step
// from the thousands (6000 or more: vav, 5000 or more: he, then 4000 .. 1000) through the
// hundreds and tens down to the unit. 5770 gives he, tav, shin, ayin; 15 gives yod, he.
std::string HebrewNumeral(int n);

// The Hebrew date as Windows-1255 text: the day numeral, the month's spelling (final form
// at the word's end) and the year numeral, each optionally preceded by bet ("in"). With all
// three parts "day month year", with day and month only "day month", with the year only
// the year; any other choice gives "".
std::string HebrewDateTerm(int year, int month, int day, bool dropThousands, bool inDay,
                           bool inMonth, bool inYear, bool withDay, bool withMonth, bool withYear);

// The English rendering: "Nisan 15", "15 of Nisan", "On Nisan 15" or "On the 15 of Nisan"
// for day and month, followed by ", " and the year ("5770", "[5]770", "In 5770") when the
// year is wanted too; the year alone when only the year is wanted.
std::string EnglishDateTerm(int year, int month, int day, bool bracketThousands, bool onForm,
                            bool ofForm, bool inYear, bool withDay, bool withMonth, bool withYear);

// One Hebrew form (logical order) with its English rendering.
struct CalendarForm {
    std::string Hebrew;
    std::string English;
};

// The forms offered for a date, in list order, by the choices "Year", "Day+Month" and
// "All format": day and month forms when the year is not wanted (two, or four with all
// formats), year forms when day and month are not wanted (four), and two full forms when
// both are wanted.
std::vector<CalendarForm> CalendarDateForms(const HebrewDate& date, bool withYear,
                                            bool withDayMonth, bool allFormats);

}  // namespace qel
