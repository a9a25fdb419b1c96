/*
 * Converts between civil dates, Julian day numbers and date-times, and derives Hebrew dates from
 * the date of Passover. A civil date goes through ShiftedDate, which validates it and moves
 * January and February to the end of the year before; the Julian or Gregorian formula then
 * applies. The way back computes a calendar-specific value B and finishes in CivilFromB.
 * DateToJulianDay and JulianDayToDate choose the calendar against a switch day, and
 * Encode/DecodeCalendarDate fix that day at CalendarSwitch and add the date-time offset.
 * PesachDate is built on EncodeCalendarDate, and HebrewYearType and DateTimeToHebrew are built on
 * PesachDate, so every failure reaches the caller through the one CalendarError.
 */
#include "hebrew/Calendar.h"

#include <cmath>

namespace qel {
namespace {

// Julian days beyond this hold no civil date of 16-bit years; they are refused before any
// conversion to integers.
constexpr long double kLargestJulianDay = 1.0e9L;
// The civil years a date can be given in.
constexpr int kLastCivilYear = 9999;

// Every failure path ends here, so the kind and the message are always set together and a caller
// can return the result directly.
bool Fail(CalendarError& error, CalendarErrorKind kind, const char* message) {
    error.Kind = kind;
    error.Message = message;
    return false;
}

bool ConvertFail(CalendarError& error, const char* message) {
    return Fail(error, CalendarErrorKind::ConvertError, message);
}

// std::trunc rounds toward zero, which is the integer part the Meeus-style formulas below rely on.
std::int64_t Trunc(long double x) {
    return static_cast<std::int64_t>(std::trunc(x));
}

bool JulianLeap(int year) {
    return year % 4 == 0;
}

bool GregorianLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Shared checks and shifted year/month of both civil calendars: months 1 and 2 count as
// months 13 and 14 of the year before.
bool ShiftedDate(int year, int month, int day, bool gregorian, int& y, int& m,
                 CalendarError& error) {
    // The year is checked before the shift, so January or February of year 1 passes with y = 0,
    // and month 0 is accepted as December of the year before.
    if (year < 1 || year > kLastCivilYear) return ConvertFail(error, "Invalid year");
    if (month < 0 || month > 14) return ConvertFail(error, "Invalid month");
    // Example: 1 February 2000 gives m = 14 and y = 1999, and the February length then comes from
    // the leap test on y + 1 = 2000, giving 29.
    if (month < 3) {
        m = month + 12;
        y = year - 1;
    } else {
        m = month;
        y = year;
    }
    if (m > 14) return ConvertFail(error, "Invalid month");
    // Month 12 (December, also reached from input month 0) and month 13 (January) keep 31 days.
    int lastDay = 31;
    if (m == 4 || m == 6 || m == 9 || m == 11) {
        lastDay = 30;
    } else if (m == 14) {
        lastDay = (gregorian ? GregorianLeap(y + 1) : JulianLeap(y + 1)) ? 29 : 28;
    }
    if (day < 1 || day > lastDay) return ConvertFail(error, "Invalid day");
    return true;
}

// Written as !(j <= ...) so that a NaN fails here as well, before Trunc turns it into an integer.
bool CheckJulianDay(long double j, CalendarError& error) {
    if (j < 0) return ConvertFail(error, "Negative julian dates not supported");
    if (!(j <= kLargestJulianDay)) return ConvertFail(error, "Julian day out of range");
    return true;
}

// The common tail of both calendars, from Meeus's B.
CivilDate CivilFromB(std::int64_t b) {
    // Traced for Julian day 2451544.5 on the Gregorian path: B = 2453082, c = 6715, d = 2452653, e
    // = 14, day = 429 - 428 = 1, and e > 13 gives month 1 of year 6715 - 4715 = 2000.
    const std::int64_t c = Trunc((static_cast<long double>(b) - 122.1L) / 365.25L);
    const std::int64_t d = Trunc(365.25L * static_cast<long double>(c));
    const std::int64_t e = Trunc(static_cast<long double>(b - d) / 30.6001L);
    CivilDate date;
    date.Day = static_cast<std::uint16_t>(b - d - Trunc(30.6001L * static_cast<long double>(e)));
    // An e of 14 or 15 stands for January or February, which belong to the civil year after the
    // shifted year c counts.
    if (e > 13) {
        date.Month = static_cast<std::uint16_t>(e - 13);
        date.Year = static_cast<std::uint16_t>(c - 4715);
    } else {
        date.Month = static_cast<std::uint16_t>(e - 1);
        date.Year = static_cast<std::uint16_t>(c - 4716);
    }
    return date;
}

}  // namespace

// A plain offset with no checks; JulianDayToDateTime subtracts the same constant, so a round trip
// loses only the rounding from long double back to double.
long double DateTimeToJulianDay(double t) {
    return JulianOffset + static_cast<long double>(t);
}

double JulianDayToDateTime(long double j) {
    return static_cast<double>(j - JulianOffset);
}

bool JulianCalendarToJulianDay(int year, int month, int day, long double& j, CalendarError& error) {
    int y = 0;
    int m = 0;
    if (!ShiftedDate(year, month, day, false, y, m, error)) return false;
    // The trailing 0.5 moves the result to midnight, because Julian days begin at noon.
    j = static_cast<long double>(Trunc(365.25L * (y + 4716)) + Trunc(30.6001L * (m + 1)) + day) -
        1524.5L;
    return true;
}

bool GregorianToJulianDay(int year, int month, int day, long double& j, CalendarError& error) {
    int y = 0;
    int m = 0;
    if (!ShiftedDate(year, month, day, true, y, m, error)) return false;
    // Example, 1 January 2000: m = 13, y = 1999, a = 19, b = -13, and 2452653 + 428 + 1 - 13 -
    // 1524.5 = 2451544.5; b removes the century years the Gregorian rule does not count as leap.
    const int a = y / 100;
    const int b = 2 - a + a / 4;
    j = static_cast<long double>(Trunc(365.25L * (y + 4716)) + Trunc(30.6001L * (m + 1)) + day +
                                 b) -
        1524.5L;
    return true;
}

bool DateToJulianDay(int year, int month, int day, long double switchDay, long double& j,
                     CalendarError& error) {
    // The Julian reading comes first; a date is read again as Gregorian only when its Julian
    // reading lands on or after the switch day.
    long double julian = 0;
    if (!JulianCalendarToJulianDay(year, month, day, julian, error)) return false;
    if (switchDay > julian) {
        j = julian;
        return true;
    }
    long double gregorian = 0;
    if (!GregorianToJulianDay(year, month, day, gregorian, error)) return false;
    // A date whose Julian reading falls on or after the switch while its Gregorian reading falls
    // before it lies in the skipped days: 10 October 1582 gives 2299165.5 as Julian and 2299155.5
    // as Gregorian, below 2299160.5.
    if (switchDay > gregorian) return ConvertFail(error, "Date invalid due to calendar change");
    j = gregorian;
    return true;
}

bool JulianDayToJulianCalendar(long double j, CivilDate& date, CalendarError& error) {
    if (!CheckJulianDay(j, error)) return false;
    // Truncating j + 0.5 turns the midnight-based Julian day into a whole day number; the Julian
    // calendar needs no century correction, so B is that number plus 1524.
    date = CivilFromB(Trunc(j + 0.5L) + 1524);
    return true;
}

bool JulianDayToGregorian(long double j, CivilDate& date, CalendarError& error) {
    if (!CheckJulianDay(j, error)) return false;
    const std::int64_t z = Trunc(j + 0.5L);
    // alpha counts the Gregorian century corrections up to day z; adding alpha - alpha/4 turns the
    // Gregorian day into the B that the shared tail expects.
    const std::int64_t alpha = Trunc((static_cast<long double>(z) - 1867216.25L) / 36524.25L);
    date = CivilFromB(z + alpha - Trunc(static_cast<long double>(alpha) / 4) + 1525);
    return true;
}

bool JulianDayToDate(long double j, long double switchDay, CivilDate& date, CalendarError& error) {
    // The same strict comparison as DateToJulianDay, so the switch day itself decodes as
    // Gregorian.
    return switchDay > j ? JulianDayToJulianCalendar(j, date, error)
                         : JulianDayToGregorian(j, date, error);
}

bool EncodeCalendarDate(int year, int month, int day, double& t, CalendarError& error) {
    long double j = 0;
    if (!DateToJulianDay(year, month, day, CalendarSwitch, j, error)) return false;
    t = JulianDayToDateTime(j);
    return true;
}

bool DecodeCalendarDate(double t, CivilDate& date, CalendarError& error) {
    return JulianDayToDate(DateTimeToJulianDay(t), CalendarSwitch, date, error);
}

bool PesachDate(int year, double& t, CalendarError& error) {
    if (year < 359) {
        return Fail(error, CalendarErrorKind::E_OutOfAlgorithmRange,
                    "Out of range of the algorithm");
    }
    const std::int64_t y = year;
    // s carries the Gregorian century drift and stays zero for the years read in the Julian
    // calendar.
    const std::int64_t s = y < 1583 ? 0 : (3 * (y / 100) - 5) / 4;
    const std::int64_t a = (12 * y + 12) % 19;
    const std::int64_t b = y % 4;
    const long double h = 1.554241796621L * a - 1.904412361576L + 0.25L * b - 0.003177794022L * y +
                          static_cast<long double>(s);
    // The whole part is taken downwards: before 1583 h is often negative, and truncating it
    // toward zero would put Passover a day or two late in those years.
    const auto m = static_cast<std::int64_t>(std::floor(h));
    const long double f = h - static_cast<long double>(m);
    // The residue c and the fraction f choose between m + 22 and the later days: one day later for
    // c of 2, 4 or 6, and the two narrower cases depend on a and f as well.
    const std::int64_t c = (m + 3 * y + 5 * b + 2 - s) % 7;
    std::int64_t day = m + 22;
    if (c == 2 || c == 4 || c == 6) {
        day = m + 23;
    } else if (c == 1 && a > 6 && f >= 0.63287037L) {
        day = m + 24;
    } else if (c == 0 && a > 11 && f >= 0.897723765L) {
        day = m + 23;
    }
    // Counted from 1 March: the Hebrew year drifts against the Gregorian one, and from 3430
    // on Passover can fall in May.
    // The Hebrew year that begins in the autumn of the last civil year ends at the Passover
    // after it, whose 1 March is counted on from the year before.
    double firstOfMarch = 0;
    // EncodeCalendarDate refuses year 10000, so 1 March 9999 is encoded and 366 days are added,
    // because the February in between belongs to 10000, a Gregorian leap year.
    if (year == kLastCivilYear + 1) {
        if (!EncodeCalendarDate(year - 1, 3, 1, firstOfMarch, error)) return false;
        firstOfMarch += GregorianLeap(year) ? 366 : 365;
    } else if (!EncodeCalendarDate(year, 3, 1, firstOfMarch, error)) {
        return false;
    }
    // day 1 is 1 March itself; for example, day = 32 lands on 1 April.
    t = firstOfMarch + static_cast<double>(day - 1);
    return true;
}

bool HebrewYearType(int hebrewYear, int& type, CalendarError& error) {
    double later = 0;
    double earlier = 0;
    // Hebrew year H ends at the Passover of civil year H - 3760 and runs from the one in H - 3761,
    // so the distance between them in days is the year's length.
    if (!PesachDate(hebrewYear - 3760, later, error)) return false;
    if (!PesachDate(hebrewYear - 3761, earlier, error)) return false;
    const long long length = std::llrint(later - earlier);  // halves to even
    type = 0;
    // The six lengths differ from one another, so at most one index can match; for example, a
    // distance of 383 gives type 3.
    for (std::size_t i = 0; i < HebrewYearLengths.size(); ++i) {
        if (HebrewYearLengths[i] == length) type = static_cast<int>(i);
    }
    return true;
}

bool DateTimeToHebrew(double t, HebrewDate& date, CalendarError& error) {
    CivilDate civil;
    if (!DecodeCalendarDate(t, civil, error)) return false;
    const int civilYear = civil.Year;
    double roshHashana = 0;
    // Adding 163 gives the New Year that follows this civil year's Passover; a date before that
    // day belongs to the Hebrew year that began the autumn before.
    if (!PesachDate(civilYear, roshHashana, error)) return false;
    roshHashana += 163;
    int year = civilYear + 3761;
    if (roshHashana > t) {
        if (!PesachDate(civilYear - 1, roshHashana, error)) return false;
        roshHashana += 163;
        year = civilYear + 3760;
    }
    int type = 0;
    if (!HebrewYearType(year, type, error)) return false;
    int month = 7;
    // Rounding makes midnight of 1 Tishri day 1, and a time past noon counts as the next day;
    // exactly noon rounds half to even.
    auto day = static_cast<int>(std::llrint(t - roshHashana + 1));
    // At most one pass over the thirteen months: past noon on the year's last day the day
    // count runs one beyond the year.
    for (int steps = 0; steps < 14 && HebrewMonthLengths[month][type] < day; ++steps) {
        day -= HebrewMonthLengths[month][type];
        month = month % 13 + 1;
        // Reaching Tishri again means the count has run past the year's last day, so the year
        // number and its type move on together.
        if (month == 7) {
            ++year;
            if (!HebrewYearType(year, type, error)) return false;
        }
    }
    date.Year = year;
    date.Month = month;
    date.Day = day;
    date.YearType = type;
    return true;
}

}  // namespace qel
