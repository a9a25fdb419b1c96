// The calendar checked day by day against a reference built from the fixed-day (rata die)
// arithmetic of the civil calendars and the molad arithmetic of the Hebrew calendar
// (19-year cycle, molad of Tishri, the postponements), which shares nothing with Gauss's
// Passover formula that the code under test uses.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hebrew/Calendar.h"

namespace {

using std::int64_t;

// Rounds toward negative infinity instead of toward zero. For FloorDiv(-7, 2), q starts at -3, the
// remainder is nonzero and the signs differ, so q becomes -4.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Gives a result with the sign of b. For Mod(-7, 2), the result is -7 - 2 * (-4) = 1.
int64_t Mod(int64_t a, int64_t b) {
    return a - b * FloorDiv(a, b);
}

// ---- Civil calendars: fixed day 1 is 1 January of year 1 (Gregorian).

bool GregorianLeapYear(int64_t y) {
    // Leap when divisible by 4, unless the year is 100, 200 or 300 mod 400. So 1900 is not leap
    // and 2000 is.
    return Mod(y, 4) == 0 && !(Mod(y, 400) == 100 || Mod(y, 400) == 200 || Mod(y, 400) == 300);
}

bool JulianLeapYear(int64_t y) {
    return Mod(y, 4) == 0;
}

// Counts whole days before year y, then days before month m: FloorDiv(367m - 362, 12) assumes
// February has 30 days, and shift takes back 1 or 2 days. For 1 March of a common year, 61 - 2 + 1
// gives day 60 of the year. FixedFromGregorian(1, 1, 1) is 1.
int64_t FixedFromGregorian(int64_t y, int64_t m, int64_t d) {
    const int64_t shift = m <= 2 ? 0 : (GregorianLeapYear(y) ? -1 : -2);
    return 365 * (y - 1) + FloorDiv(y - 1, 4) - FloorDiv(y - 1, 100) + FloorDiv(y - 1, 400) +
           FloorDiv(367 * m - 362, 12) + shift + d;
}

// The same count with the plain 4-year rule. The -2 puts Julian 1 January of year 1 at fixed day
// -1.
int64_t FixedFromJulian(int64_t y, int64_t m, int64_t d) {
    const int64_t shift = m <= 2 ? 0 : (JulianLeapYear(y) ? -1 : -2);
    return -2 + 365 * (y - 1) + FloorDiv(y - 1, 4) + FloorDiv(367 * m - 362, 12) + shift + d;
}

int DaysInCivilMonth(int64_t y, int m, bool gregorian) {
    // Index 0 is unused, so months are 1-based.
    static const int lengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && (gregorian ? GregorianLeapYear(y) : JulianLeapYear(y))) return 29;
    return lengths[m];
}

constexpr int64_t kFixedOfDateTimeZero = 693594;  // 30 December 1899
// Adding this offset to a fixed day gives the Julian day the code under test should return for
// that date.
constexpr long double kJulianDayOfFixedZero = 1721424.5L;

// ---- Hebrew calendar.

constexpr int64_t kHebrewEpoch = -1373427;  // fixed day of 1 Tishri of year 1

bool HebrewLeapYear(int64_t y) {
    // True for 7 of the 19 residues, so each 19-year cycle has 7 leap years.
    return Mod(7 * y + 1, 19) < 7;
}

// Counts the months before year y, then converts the molad into days and parts at 25920 parts a
// day. The result moves one day later when 3 * (days + 1) mod 7 is below 3. For y = 1, months is
// 0, parts 12084, days 0, and 3 mod 7 is not below 3, so the result is 0.
int64_t ElapsedDays(int64_t y) {
    const int64_t months = FloorDiv(235 * y - 234, 19);
    const int64_t parts = 12084 + 13753 * months;
    const int64_t days = 29 * months + FloorDiv(parts, 25920);
    return Mod(3 * (days + 1), 7) < 3 ? days + 1 : days;
}

// Adds days only when the molad arithmetic would give a year of 356 days (delay of 2) or a
// previous year of 382 days (delay of 1).
int64_t NewYearDelay(int64_t y) {
    const int64_t ny0 = ElapsedDays(y - 1);
    const int64_t ny1 = ElapsedDays(y);
    const int64_t ny2 = ElapsedDays(y + 1);
    if (ny2 - ny1 == 356) return 2;
    if (ny1 - ny0 == 382) return 1;
    return 0;
}

int64_t HebrewNewYear(int64_t y) {
    return kHebrewEpoch + ElapsedDays(y) + NewYearDelay(y);
}

int64_t DaysInHebrewYear(int64_t y) {
    return HebrewNewYear(y + 1) - HebrewNewYear(y);
}

// Months are numbered with 7 as the first of the year, and month 13 exists only in leap years.
// Month 8 has 30 days only when the year length ends in 5, and month 9 has 29 days only when it
// ends in 3. For example, a 354-day year gives month 8 29 days and month 9 30 days.
int DaysInHebrewMonth(int64_t y, int m) {
    const int64_t length = DaysInHebrewYear(y);
    if (m == 13 && !HebrewLeapYear(y)) return 0;
    if (m == 2 || m == 4 || m == 6 || m == 10 || m == 13) return 29;
    if (m == 12 && !HebrewLeapYear(y)) return 29;
    if (m == 8 && Mod(length, 10) != 5) return 29;
    if (m == 9 && Mod(length, 10) == 3) return 29;
    return 30;
}

struct ReferenceDay {
    int64_t Fixed;
    int Year, Month, Day;
};

// Every day of Hebrew years first..last, in order.
std::vector<ReferenceDay> HebrewDays(int first, int last) {
    // Days are numbered consecutively from each new year, through months 7-13, then 1-6. A month
    // of length 0 adds nothing, so month 13 drops out of common years.
    std::vector<ReferenceDay> days;
    for (int y = first; y <= last; ++y) {
        int64_t fixed = HebrewNewYear(y);
        for (int m : {7, 8, 9, 10, 11, 12, 13, 1, 2, 3, 4, 5, 6}) {
            for (int d = 1; d <= DaysInHebrewMonth(y, m); ++d) days.push_back({fixed++, y, m, d});
        }
        // Checks that the month lengths add up to the year, so a wrong month rule shows up here,
        // not as a shifted date.
        EXPECT_EQ(fixed, HebrewNewYear(y + 1)) << "reference year " << y;
    }
    return days;
}

double DateTimeOfFixed(int64_t fixed, double hour) {
    // Day 0 of the date-time scale is fixed day kFixedOfDateTimeZero, and the hour becomes the
    // fraction of the day.
    return static_cast<double>(fixed - kFixedOfDateTimeZero) + hour / 24.0;
}

// ---- The tests.

// Civil dates to Julian days and back, each calendar on its own and across the switch.
TEST(CalendarReference, CivilDatesAndJulianDaysAgree) {
    struct Span {
        int firstYear, lastYear;
        bool gregorian;
    };
    // The Julian calendar is checked up to 1582 and the Gregorian from 1583, plus the first and
    // last years of the range.
    for (const Span span : {Span{360, 1582, false}, Span{1583, 2400, true}, Span{9990, 9999, true},
                            Span{1, 10, false}}) {
        int failures = 0;
        // failures < 5 is checked once per year, so at most one extra year of failures is reported
        // for each span.
        for (int y = span.firstYear; y <= span.lastYear && failures < 5; ++y) {
            for (int m = 1; m <= 12; ++m) {
                for (int d = 1; d <= DaysInCivilMonth(y, m, span.gregorian); ++d) {
                    const int64_t fixed =
                        span.gregorian ? FixedFromGregorian(y, m, d) : FixedFromJulian(y, m, d);
                    const long double expected = fixed + kJulianDayOfFixedZero;
                    long double j = 0;
                    qel::CalendarError error;
                    const bool ok = span.gregorian
                                        ? qel::GregorianToJulianDay(y, m, d, j, error)
                                        : qel::JulianCalendarToJulianDay(y, m, d, j, error);
                    qel::CivilDate back;
                    // The way back starts from the reference value expected, not from j, so an
                    // error one way does not hide an error the other way.
                    const bool backOk = span.gregorian
                                            ? qel::JulianDayToGregorian(expected, back, error)
                                            : qel::JulianDayToJulianCalendar(expected, back, error);
                    if (!ok || j != expected || !backOk || back.Year != y || back.Month != m ||
                        back.Day != d) {
                        ADD_FAILURE()
                            << y << "-" << m << "-" << d << (span.gregorian ? " G" : " J") << ": "
                            << static_cast<double>(j) << " vs " << static_cast<double>(expected)
                            << ", back " << back.Year << "-" << back.Month << "-" << back.Day;
                        ++failures;
                    }
                }
            }
        }
    }
}

// Every day from 1600 to 2400, at 08:00 and after sunset at 20:00 (the next Hebrew day).
TEST(CalendarReference, EveryDayFrom1600To2400) {
    // Hebrew years 5360-6161 more than cover 1600-2400, and days outside that span are skipped
    // below.
    const std::vector<ReferenceDay> days = HebrewDays(5360, 6161);
    const int64_t first = FixedFromGregorian(1600, 1, 1);
    const int64_t last = FixedFromGregorian(2400, 12, 31);
    int failures = 0;
    int checked = 0;
    // Stopping at i + 1 < size keeps days[i + 1] valid for the evening check.
    for (std::size_t i = 0; i + 1 < days.size() && failures < 10; ++i) {
        if (days[i].Fixed < first || days[i].Fixed > last) continue;
        for (const double hour : {8.0, 20.0}) {
            // At 20:00 the Hebrew day has already turned, so the expected date is the next
            // reference day.
            const ReferenceDay& want = hour < 12 ? days[i] : days[i + 1];
            qel::HebrewDate got;
            qel::CalendarError error;
            const bool ok = qel::DateTimeToHebrew(DateTimeOfFixed(days[i].Fixed, hour), got, error);
            ++checked;
            if (!ok || got.Year != want.Year || got.Month != want.Month || got.Day != want.Day ||
                qel::HebrewYearLengths[got.YearType] != DaysInHebrewYear(want.Year)) {
                ADD_FAILURE() << "fixed day " << days[i].Fixed << " at " << hour << ":00: got "
                              << got.Day << "/" << got.Month << "/" << got.Year << " type "
                              << got.YearType << " (" << error.Message << "), want " << want.Day
                              << "/" << want.Month << "/" << want.Year;
                ++failures;
            }
        }
    }
    // About 801 years of 365 days, checked twice each, is more than 580000 checks. A lower count
    // would mean days were skipped.
    EXPECT_GT(checked, 2 * 290000);
}

// The other direction: 15 Nisan, 1 Tishri and the year type of every Hebrew year whose
// Passover falls in 360..9999, and the month lengths each year type stands for.
TEST(CalendarReference, PassoverAndYearTypeOfEveryYear) {
    int failures = 0;
    // The Hebrew year number is civilYear + 3760, and its Nisan falls in the spring of civilYear.
    for (int civilYear = 360; civilYear <= 9998; ++civilYear) {
        const int hebrewYear = civilYear + 3760;
        // 15 Nisan lies 163 days before the next 1 Tishri.
        const int64_t nisan15 = HebrewNewYear(hebrewYear + 1) - 163;
        double t = 0;
        qel::CalendarError error;
        int type = -1;
        // The year type checked is that of the year beginning at the 1 Tishri after that Passover,
        // so it must be compared with hebrewYear + 1.
        const bool ok = qel::PesachDate(civilYear, t, error) &&
                        qel::HebrewYearType(hebrewYear + 1, type, error);
        bool monthsAgree = ok;
        // Every month length in the table for this type must equal the reference length, including
        // 0 for month 13 in a common year.
        for (int m = 1; ok && m <= 13; ++m) {
            monthsAgree = monthsAgree &&
                          qel::HebrewMonthLengths[m][type] == DaysInHebrewMonth(hebrewYear + 1, m);
        }
        if (!ok || t != DateTimeOfFixed(nisan15, 0) ||
            qel::HebrewYearLengths[type] != DaysInHebrewYear(hebrewYear + 1) || !monthsAgree) {
            // After 10 failures the rest are still counted but no longer reported.
            if (++failures > 10) continue;
            ADD_FAILURE() << "civil year " << civilYear << ": Passover "
                          << static_cast<int64_t>(t) + kFixedOfDateTimeZero << " want " << nisan15
                          << ", type " << type << " want length "
                          << DaysInHebrewYear(hebrewYear + 1) << " " << error.Message;
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
