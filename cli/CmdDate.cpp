// qel-cli date: the Hebrew date of a civil date and the search terms that write it.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "CliCommon.h"
#include "Commands.h"
#include "corpus/Alphabet.h"
#include "hebrew/Calendar.h"
#include "hebrew/CalendarTerms.h"

namespace qelcli {
namespace {

constexpr const char* kCommand = "date";

constexpr const char* kHelp =
    "usage: qel-cli date YYYY-MM-DD [--after-sunset] [--scheme CO|MC] [--json]\n"
    "\n"
    "Prints the Hebrew date of a civil date (Julian calendar up to 1582-10-04, Gregorian\n"
    "from 1582-10-15 on) and the terms that write it: day and month, year, and both, each\n"
    "in Hebrew (UTF-8, logical order), transliterated, and in English.\n"
    "  --after-sunset  the date's evening (20:00), which belongs to the next Hebrew day\n"
    "  --scheme        transliteration scheme of the terms (default CO)\n"
    "  --json          one JSON object instead of text\n";

// Which parts of the Hebrew date one group of terms writes; the two flags go straight to
// CalendarDateForms.
struct TermGroup {
    const char* name;
    bool withYear, withDayMonth;
};

// The groups in the order they are printed, in the text and in the JSON "terms" array, where each
// row carries the group's name as "kind".
constexpr TermGroup kGroups[] = {
    {"day-month", false, true},
    {"year", true, false},
    {"full", true, true},
};

// Splits at the first two hyphens and parses the three parts with ParseInt, e.g. "2010-03-30"
// gives a = 4, b = 7, year 2010, month 3, day 30. No range is checked here: out-of-range values
// reach the calendar calls in CmdDate, whose failure is reported there.
bool ParseCivilDate(const std::string& text, int& year, int& month, int& day) {
    const std::size_t a = text.find('-');
    // When the first hyphen is missing, npos carries over to b, so a text with fewer than two
    // hyphens is refused by the next line.
    const std::size_t b = a == std::string::npos ? a : text.find('-', a + 1);
    if (b == std::string::npos) return false;
    std::int32_t y = 0, m = 0, d = 0;
    if (!ParseInt(text.substr(0, a), y) || !ParseInt(text.substr(a + 1, b - a - 1), m) ||
        !ParseInt(text.substr(b + 1), d)) {
        return false;
    }
    year = y;
    month = m;
    day = d;
    return true;
}

// Zero-pads to at least two digits, e.g. 3 becomes "03"; the buffer has room for any int.
std::string TwoDigits(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

}  // namespace

// Takes the options first, so an unknown option or a missing or extra date is a usage error before
// any calendar work is done.
int CmdDate(const Args& argsIn) {
    Args args = argsIn;
    if (TakeHelp(args, kHelp)) return 0;
    std::string error;
    int scheme = qel::SchemeCO;
    if (!TakeScheme(args, scheme, error)) return UsageError(kCommand, error);
    const bool afterSunset = TakeFlag(args, "after-sunset");
    const bool json = TakeFlag(args, "json");
    if (!RejectUnknownOptions(args, error)) return UsageError(kCommand, error);
    if (args.size() != 1) return UsageError(kCommand, "give one date, e.g. 2010-03-30");
    int year = 0, month = 0, day = 0;
    if (!ParseCivilDate(args[0], year, month, day)) {
        return UsageError(kCommand, "a date is written YYYY-MM-DD, not '" + args[0] + "'");
    }

    qel::CalendarError calendarError;
    double t = 0;
    qel::CivilDate civil;
    qel::HebrewDate hebrew;
    // The civil date becomes a day count t, is read back into civil for printing, and the Hebrew
    // date is taken at 08:00, or at 20:00 with --after-sunset (t + 20/24, about t + 0.833), so
    // that the evening falls in the next Hebrew day. The first failing call fills calendarError.
    if (!qel::EncodeCalendarDate(year, month, day, t, calendarError) ||
        !qel::DecodeCalendarDate(t, civil, calendarError) ||
        !qel::DateTimeToHebrew(t + (afterSunset ? 20.0 : 8.0) / 24, hebrew, calendarError)) {
        return Failure(kCommand, calendarError.Message);
    }
    // Built from the decoded date, not the typed text, so the printed date is the calendar's own
    // reading of t.
    const std::string civilText =
        std::to_string(civil.Year) + "-" + TwoDigits(civil.Month) + "-" + TwoDigits(civil.Day);
    // The calendar is named by comparing t's Julian day with CalendarSwitch.
    const char* calendar =
        qel::DateTimeToJulianDay(t) < qel::CalendarSwitch ? "Julian" : "Gregorian";
    const std::string hebrewText = std::to_string(hebrew.Day) + " " +
                                   qel::HebrewMonthNames[hebrew.Month] + " " +
                                   std::to_string(hebrew.Year);
    // Days in the Hebrew year, looked up by the year type the conversion returned.
    const int yearLength = qel::HebrewYearLengths[hebrew.YearType];

    // The JSON output is one pretty-printed document with an indent of 2, fields in the order they
    // are set.
    if (json) {
        nlohmann::ordered_json out;
        out["date"] = civilText;
        out["calendar"] = calendar;
        out["afterSunset"] = afterSunset;
        // Cast to double so that the value can be stored as a JSON number.
        out["julianDay"] = static_cast<double>(qel::DateTimeToJulianDay(t));
        out["hebrew"] = {{"year", hebrew.Year},
                         {"month", hebrew.Month},
                         {"monthName", qel::HebrewMonthNames[hebrew.Month]},
                         {"day", hebrew.Day},
                         {"yearType", hebrew.YearType},
                         {"yearLength", yearLength}};
        out["terms"] = nlohmann::ordered_json::array();
        for (const TermGroup& group : kGroups) {
            for (const auto& form :
                 qel::CalendarDateForms(hebrew, group.withYear, group.withDayMonth, true)) {
                out["terms"].push_back(
                    {{"kind", group.name},
                     {"hebrew", qel::HebrewToUtf8(form.Hebrew)},
                     {"transliteration", qel::HebrewToLatin(form.Hebrew, scheme)},
                     {"english", form.English}});
            }
        }
        std::printf("%s\n", out.dump(2).c_str());
        return 0;
    }
    // Text output: the civil and Hebrew date lines, then each group's name followed by
    // tab-separated Hebrew, transliteration and English rows.
    std::printf("%s%s (%s calendar)\n%s (year of %d days)\n", civilText.c_str(),
                afterSunset ? " after sunset" : "", calendar, hebrewText.c_str(), yearLength);
    for (const TermGroup& group : kGroups) {
        std::printf("\n%s:\n", group.name);
        for (const auto& form :
             qel::CalendarDateForms(hebrew, group.withYear, group.withDayMonth, true)) {
            std::printf("  %s\t%s\t%s\n", qel::HebrewToUtf8(form.Hebrew).c_str(),
                        qel::HebrewToLatin(form.Hebrew, scheme).c_str(), form.English.c_str());
        }
    }
    return 0;
}

}  // namespace qelcli
