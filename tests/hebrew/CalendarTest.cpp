// Calendar conversions on the dates that mark their boundaries, and every failure path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hebrew/Calendar.h"

namespace {

using qel::CalendarError;
using qel::CalendarErrorKind;
using qel::CivilDate;

// Every Switched case and each JulianDayToDate call pass this value. Dates up to 4 October 1582
// then convert as Julian and dates from 15 October 1582 as Gregorian: Julian days 2299159.5 and
// 2299160.5 are those two consecutive midnights.
constexpr long double kSwitch = qel::CalendarSwitch;

// Wraps EncodeCalendarDate for dates expected to be valid; a failure is reported through
// EXPECT_TRUE, but 0 is still returned so the calling test carries on.
double Encode(int y, int m, int d) {
    double t = 0;
    CalendarError error;
    EXPECT_TRUE(qel::EncodeCalendarDate(y, m, d, t, error)) << error.Message;
    return t;
}

// Fields are written unpadded, so expected strings read "1582-10-4", not "1582-10-04".
std::string Civil(const CivilDate& c) {
    return std::to_string(c.Year) + "-" + std::to_string(c.Month) + "-" + std::to_string(c.Day);
}

// Civil midnights fall on Julian days ending in .5, since the Julian day begins at noon. Months
// outside 1 to 12 roll into neighbouring years: month 13 of 2000 is 2451544.5 + 366 = 2451910.5,
// month 0 is 2451544.5 - 31 = 2451513.5, and 1999 month 14 day 29 lands on 29 February 2000.
TEST(Calendar, CivilDatesToJulianDays) {
    enum Which { Julian, Gregorian, Switched };
    struct Case {
        Which which;
        int y, m, d;
        long double j;
    };
    const Case cases[] = {
        {Julian, 1582, 10, 4, 2299159.5L},     {Gregorian, 1582, 10, 15, 2299160.5L},
        {Switched, 1582, 10, 4, 2299159.5L},   {Switched, 1582, 10, 15, 2299160.5L},
        {Switched, 2000, 1, 1, 2451544.5L},    {Gregorian, 2000, 2, 29, 2451603.5L},
        {Julian, 1900, 2, 29, 2415091.5L},     {Switched, 1, 1, 1, 1721423.5L},
        {Gregorian, 2000, 13, 1, 2451910.5L},   // month 13: January 2001
        {Gregorian, 2000, 0, 1, 2451513.5L},    // month 0: December 1999
        {Gregorian, 1999, 14, 29, 2451603.5L},  // month 14: February of the year after
        {Julian, 1899, 14, 29, 2415091.5L},
    };
    for (const Case& c : cases) {
        long double j = 0;
        CalendarError error;
        bool ok = false;
        if (c.which == Julian) ok = qel::JulianCalendarToJulianDay(c.y, c.m, c.d, j, error);
        if (c.which == Gregorian) ok = qel::GregorianToJulianDay(c.y, c.m, c.d, j, error);
        if (c.which == Switched) ok = qel::DateToJulianDay(c.y, c.m, c.d, kSwitch, j, error);
        EXPECT_TRUE(ok) << c.y << "-" << c.m << "-" << c.d << ": " << error.Message;
        // Exact comparison works because each expected value is a whole number plus one half,
        // which long double holds exactly.
        EXPECT_EQ(j, c.j) << c.y << "-" << c.m << "-" << c.d << " kind " << c.which;
    }
}

TEST(Calendar, JulianDaysToCivilDatesAcrossTheSwitch) {
    struct Case {
        long double j;
        const char* date;
    };
    // Each civil day runs from one .5 to the next, so 2299160.0 is noon of 4 October 1582 and
    // 2451544.49 still falls on 31 December 1999.
    const Case cases[] = {
        {2299159.5L, "1582-10-4"}, {2299160.5L, "1582-10-15"}, {2299160.0L, "1582-10-4"},
        {2451544.5L, "2000-1-1"},  {2451545.0L, "2000-1-1"},   {2451544.49L, "1999-12-31"},
        {2415091.5L, "1900-3-13"},  // 29 February 1900 of the Julian calendar
        {1721423.5L, "1-1-1"},
    };
    for (const Case& c : cases) {
        CivilDate date;
        CalendarError error;
        ASSERT_TRUE(qel::JulianDayToDate(c.j, kSwitch, date, error)) << error.Message;
        EXPECT_EQ(Civil(date), c.date) << static_cast<double>(c.j);
    }
    // The date-time scale starts at 30 December 1899.
    EXPECT_EQ(Encode(2000, 1, 1), 36526.0);
    // Day 0 of the date-time scale is Julian day 2451544.5 - 36526 = 2415018.5.
    EXPECT_EQ(Encode(1899, 12, 30), 0.0);
    CivilDate next;
    CalendarError error;
    // One day after 4 October 1582 decodes to 15 October, so the scale counts days without a gap
    // across the ten dates the switch skips.
    ASSERT_TRUE(qel::DecodeCalendarDate(Encode(1582, 10, 4) + 1, next, error));
    EXPECT_EQ(Civil(next), "1582-10-15");
}

TEST(Calendar, FailuresCarryTheirMessagesAndChangeNothing) {
    struct Case {
        int y, m, d;
        const char* message;
    };
    // Years run from 1 to 9999. Months 0, 13 and 14 roll over as in the first test, and the day is
    // then checked against the month they land in: 1899 month 14 is February 1900, which is
    // Gregorian and not a leap year, so day 29 fails, as it does for February 2001.
    const Case dates[] = {
        {0, 1, 1, "Invalid year"},
        {10000, 1, 1, "Invalid year"},
        {-1, 1, 1, "Invalid year"},
        {2000, 15, 1, "Invalid month"},
        {2000, -1, 1, "Invalid month"},
        {2000, 4, 31, "Invalid day"},
        {2000, 1, 0, "Invalid day"},
        {2001, 2, 29, "Invalid day"},
        {1900, 2, 29, "Invalid day"},
        {2000, 1, 32, "Invalid day"},
        {1899, 14, 29, "Invalid day"},
        {2000, 14, 29, "Invalid day"},
        {1582, 10, 5, "Date invalid due to calendar change"},
        {1582, 10, 10, "Date invalid due to calendar change"},
        {1582, 10, 14, "Date invalid due to calendar change"},
    };
    for (const Case& c : dates) {
        // The -7 sentinel shows that a failed encode leaves its output untouched.
        double t = -7;
        CalendarError error;
        EXPECT_FALSE(qel::EncodeCalendarDate(c.y, c.m, c.d, t, error)) << c.y << "-" << c.m;
        EXPECT_EQ(error.Message, c.message) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(error.Kind, CalendarErrorKind::ConvertError);
        EXPECT_EQ(t, -7);
    }

    // All three decoders refuse a negative Julian day with the same message and leave the 7-7-7
    // date as it was.
    for (const long double j : {-0.5L, -1.0e6L}) {
        CivilDate date{7, 7, 7};
        CalendarError e1, e2, e3;
        EXPECT_FALSE(qel::JulianDayToJulianCalendar(j, date, e1));
        EXPECT_FALSE(qel::JulianDayToGregorian(j, date, e2));
        EXPECT_FALSE(qel::JulianDayToDate(j, kSwitch, date, e3));
        for (const CalendarError* e : {&e1, &e2, &e3})
            EXPECT_EQ(e->Message, "Negative julian dates not supported");
        EXPECT_EQ(Civil(date), "7-7-7");
    }

    double t = -7;
    CalendarError error;
    // 358 lies just below the accepted range; 359 succeeds in the PassoverDates test.
    EXPECT_FALSE(qel::PesachDate(358, t, error));
    EXPECT_EQ(error.Kind, CalendarErrorKind::E_OutOfAlgorithmRange);
    EXPECT_EQ(error.Message, "Out of range of the algorithm");
    EXPECT_EQ(t, -7);
    // Years that need a Passover before 359 fail the same way, whole conversions included.
    qel::HebrewDate date;
    // 1 March 359 comes before that year's Passover, so its Hebrew year reaches back to Passover
    // of 358. The conversion fails with the same error kind and leaves Year at 0.
    EXPECT_FALSE(qel::DateTimeToHebrew(Encode(359, 3, 1), date, error));
    EXPECT_EQ(error.Kind, CalendarErrorKind::E_OutOfAlgorithmRange);
    EXPECT_EQ(date.Year, 0);
    // Julian days no civil year can hold are refused instead of overflowing.
    CivilDate civil;
    EXPECT_FALSE(qel::DecodeCalendarDate(1e300, civil, error));
    EXPECT_FALSE(qel::DateTimeToHebrew(std::nan(""), date, error));
}

// Each result is decoded through the switched calendar, so 1582 is checked as a Julian date and
// 1583 as a Gregorian one; 359 and 9999 are the ends of the accepted range.
TEST(Calendar, PassoverDates) {
    struct Case {
        int year;
        int m, d;  // civil date of 15 Nisan
    };
    const Case cases[] = {
        {2000, 4, 20}, {2010, 3, 30}, {1582, 4, 7},   // Julian calendar
        {1583, 4, 7},  {359, 3, 30},  {9999, 5, 25},  // Passover drifts into May from 3430 on
    };
    for (const Case& c : cases) {
        double t = 0;
        CalendarError error;
        ASSERT_TRUE(qel::PesachDate(c.year, t, error)) << c.year << " " << error.Message;
        CivilDate date;
        ASSERT_TRUE(qel::DecodeCalendarDate(t, date, error));
        EXPECT_EQ(Civil(date),
                  std::to_string(c.year) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    }
}

// hour / 24 adds a fraction of a day: cases at 20:00 take the next Hebrew day, while 0:00 and 8:00
// keep the civil one. Months count from Nisan = 1, so Tishri is 7, Adar 12 and Adar2 13. YearType
// indexes HebrewYearLengths, as the last test shows.
TEST(Calendar, HebrewDates) {
    struct Case {
        int y, m, d;
        double hour;
        int hy, hm, hd, type;
    };
    const Case cases[] = {
        {2000, 1, 1, 8, 5760, 10, 23, 5},  {2008, 9, 30, 8, 5769, 7, 1, 1},
        {2008, 9, 29, 8, 5768, 6, 29, 3},  {2010, 3, 30, 8, 5770, 1, 15, 2},
        {2010, 3, 29, 20, 5770, 1, 15, 2},  // after sunset: the next Hebrew day
        {2008, 9, 29, 20, 5769, 7, 1, 1},   // the evening of 29 Elul begins the new year
        {2000, 1, 1, 0, 5760, 10, 23, 5},  {1582, 10, 15, 8, 5343, 7, 19, 2},
        {1582, 10, 4, 8, 5343, 7, 18, 2},  {2024, 3, 11, 8, 5784, 13, 1, 3},  // Adar2
        {2023, 2, 22, 8, 5783, 12, 1, 2},  // common year: Adar follows Shevat
        {2023, 3, 23, 8, 5783, 1, 1, 2},   // and Nisan follows Adar
    };
    for (const Case& c : cases) {
        qel::HebrewDate h;
        CalendarError error;
        ASSERT_TRUE(qel::DateTimeToHebrew(Encode(c.y, c.m, c.d) + c.hour / 24, h, error))
            << error.Message;
        EXPECT_EQ(std::to_string(h.Day) + "/" + std::to_string(h.Month) + "/" +
                      std::to_string(h.Year) + " type " + std::to_string(h.YearType),
                  std::to_string(c.hd) + "/" + std::to_string(c.hm) + "/" + std::to_string(c.hy) +
                      " type " + std::to_string(c.type))
            << c.y << "-" << c.m << "-" << c.d << " " << c.hour << ":00";
    }
}

TEST(Calendar, EveryDayOfTheLastCivilYearHasAHebrewDate) {
    // The Hebrew year that begins in the autumn of 9999 ends in 10000.
    qel::HebrewDate h;
    // 9999 is not a leap year, so 365 days cover it. The 20:00 offset puts each sample after
    // sunset, and the last one, 31 December, falls in the Hebrew year that begins that autumn.
    for (int day = 0; day < 365; ++day) {
        CalendarError error;
        ASSERT_TRUE(qel::DateTimeToHebrew(Encode(9999, 1, 1) + day + 20.0 / 24, h, error))
            << "day " << day << ": " << error.Message;
    }
    EXPECT_EQ(h.Year, 13760);
    // From one Passover to the next spans Nisan to Elul of one Hebrew year and Tishri to Adar of
    // the next, which together last as long as the later year. The difference must therefore equal
    // the table length for h.YearType; llrint rounds the double difference to whole days.
    double earlier = 0, later = 0, t = 0;
    CalendarError error;
    ASSERT_TRUE(qel::PesachDate(9999, earlier, error));
    ASSERT_TRUE(qel::PesachDate(10000, later, error));
    EXPECT_EQ(qel::HebrewYearLengths[static_cast<std::size_t>(h.YearType)],
              std::llrint(later - earlier));
    // PesachDate accepts 10000, one past the last civil year, but refuses 10001.
    EXPECT_FALSE(qel::PesachDate(10001, t, error));
    EXPECT_EQ(error.Message, "Invalid year");
}

}  // namespace
