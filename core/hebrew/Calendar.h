// Civil (Julian / Gregorian) and Hebrew calendar conversions.
//
// Civil dates are Julian-calendar dates up to 4 October 1582 and Gregorian dates from
// 15 October 1582 on. Every conversion goes through the Julian day number (days starting at
// noon, kept as long double). A date-time is a double counting days since 30 December 1899
// at 0:00, the fraction being the time of day.
//
// The Hebrew date comes from the date of Passover (15 Nisan) by Gauss's formula: 1 Tishri
// follows 15 Nisan by 163 days, and a Hebrew year lasts from one Passover to the next.
//
// Nothing here throws: a failing call returns false and fills a CalendarError with the
// message shown to the user; its outputs are then left as they were.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qel {

// Julian day of date-time 0: 2451544.5 (1 January 2000 at 0:00) minus 36526, the date-time
// value of 1 January 2000.
inline constexpr long double JulianOffset = 2415018.5L;
// Julian day of 15 October 1582, the first day of the Gregorian calendar.
inline constexpr long double CalendarSwitch = 2299160.5L;

enum class CalendarErrorKind {
    None,
    ConvertError,           // a civil date or Julian day that cannot be converted
    E_OutOfAlgorithmRange,  // a year before the Passover formula's range
};

struct CalendarError {
    CalendarErrorKind Kind = CalendarErrorKind::None;
    std::string Message;
};

// Year, month and day as 16-bit unsigned values. Month 0 stands for December of the year
// before, months 13 and 14 for January and February of the year after (on input only).
struct CivilDate {
    std::uint16_t Year = 0;
    std::uint16_t Month = 0;
    std::uint16_t Day = 0;
};

// Hebrew months are numbered from Nisan (1) to Adar (12) and Adar2 (13, leap years only);
// a year begins with Tishri (7).
struct HebrewDate {
    std::int32_t Year = 0;
    std::int32_t Month = 0;
    std::int32_t Day = 0;
    std::int32_t YearType = 0;  // index into HebrewYearLengths
};

// Year lengths by year type 0..5.
inline constexpr std::array<std::int32_t, 6> HebrewYearLengths = {353, 354, 355, 383, 384, 385};

// Month lengths [month 1..13][year type 0..5]; row 0 is unused. Adar2 has length 0 in a
// common year.
inline constexpr std::array<std::array<std::uint16_t, 6>, 14> HebrewMonthLengths = {{
    {0, 0, 0, 0, 0, 0},
    {30, 30, 30, 30, 30, 30},  // Nisan
    {29, 29, 29, 29, 29, 29},  // Iyar
    {30, 30, 30, 30, 30, 30},  // Sivan
    {29, 29, 29, 29, 29, 29},  // Tammuz
    {30, 30, 30, 30, 30, 30},  // Av
    {29, 29, 29, 29, 29, 29},  // Elul
    {30, 30, 30, 30, 30, 30},  // Tishri
    {29, 29, 30, 29, 29, 30},  // Heshvan
    {29, 30, 30, 29, 30, 30},  // Kislev
    {29, 29, 29, 29, 29, 29},  // Tevet
    {30, 30, 30, 30, 30, 30},  // Shevat
    {29, 29, 29, 30, 30, 30},  // Adar
    {0, 0, 0, 29, 29, 29},     // Adar2
}};

// Month names [1..13] in English, and their Hebrew spelling in transliteration scheme "CO".
inline constexpr std::array<const char*, 14> HebrewMonthNames = {
    "",       "Nisan",   "Iyar",   "Sivan", "Tammuz", "Av",   "Elul",
    "Tishri", "Heshvan", "Kislev", "Tevet", "Shevat", "Adar", "Adar2"};
inline constexpr std::array<const char*, 14> HebrewMonthLetters = {
    "",     "NYSN", "AYR",  "SYVN", "TMVZ", "AB",  "ALVL",
    "TCRY", "ICVN", "KSLV", "JBT",  "CBJ",  "ADR", "ADR"};

long double DateTimeToJulianDay(double t);
double JulianDayToDateTime(long double j);

// Civil date to Julian day (at 0:00) in the Julian or the Gregorian calendar. Fails with
// "Invalid year" (outside 1..9999), "Invalid month" (above 14) or "Invalid day".
[[nodiscard]] bool JulianCalendarToJulianDay(int year, int month, int day, long double& j,
                                             CalendarError& error);
[[nodiscard]] bool GregorianToJulianDay(int year, int month, int day, long double& j,
                                        CalendarError& error);
// The Julian calendar for days before switchDay, the Gregorian one from it on; a date in
// the gap between them fails with "Date invalid due to calendar change".
[[nodiscard]] bool DateToJulianDay(int year, int month, int day, long double switchDay,
                                   long double& j, CalendarError& error);

// Julian day to civil date. Fails with "Negative julian dates not supported".
[[nodiscard]] bool JulianDayToJulianCalendar(long double j, CivilDate& date, CalendarError& error);
[[nodiscard]] bool JulianDayToGregorian(long double j, CivilDate& date, CalendarError& error);
[[nodiscard]] bool JulianDayToDate(long double j, long double switchDay, CivilDate& date,
                                   CalendarError& error);

// Civil date <-> date-time across the 1582 switch.
[[nodiscard]] bool EncodeCalendarDate(int year, int month, int day, double& t,
                                      CalendarError& error);
[[nodiscard]] bool DecodeCalendarDate(double t, CivilDate& date, CalendarError& error);

// Date-time (0:00) of 15 Nisan in civil year `year`. Years before 359 fail with
// E_OutOfAlgorithmRange, "Out of range of the algorithm". Year 10000 is computed too (as a
// date-time past the last civil day), so that every day of 9999 has a Hebrew date.
[[nodiscard]] bool PesachDate(int year, double& t, CalendarError& error);

// Year type 0..5 of Hebrew year `hebrewYear`, from the distance between its Passover and
// the one before (0 when that distance is no known year length).
[[nodiscard]] bool HebrewYearType(int hebrewYear, int& type, CalendarError& error);

// The Hebrew date of date-time t. A time of day past noon counts as the next day (the
// Hebrew day begins at sunset); when that next day is 1 Tishri, the date carries the new
// year's number and type.
[[nodiscard]] bool DateTimeToHebrew(double t, HebrewDate& date, CalendarError& error);

}  // namespace qel
