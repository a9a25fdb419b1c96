/*
 * Writes a Hebrew date both as Windows-1255 search text and as English text. HebrewNumeral spells
 * numbers greedily from a fixed table of values. HebrewDateTerm and EnglishDateTerm assemble day,
 * month and year parts under the same set of flags. CalendarDateForms chooses rows of those flags
 * and passes each row unchanged to both builders, so each Hebrew form is paired with the English
 * form of the same choice.
 */
#include "hebrew/CalendarTerms.h"

#include <array>

#include "corpus/Alphabet.h"

namespace qel {
namespace {

constexpr char kBet = '\xE1';

// One letter of the greedy numeral, together with the value it takes off the rest.
struct NumeralStep {
    int Value;
    char Letter;
};

// Each step takes its letter, at most once, when the rest is at least its value.
constexpr std::array<NumeralStep, 28> kNumeralSteps = {{
    {6000, '\xE5'}, {5000, '\xE4'}, {4000, '\xE3'}, {3000, '\xE2'}, {2000, '\xE1'}, {1000, '\xE0'},
    {400, '\xFA'},  {300, '\xF9'},  {200, '\xF8'},  {100, '\xF7'},  {90, '\xF6'},   {80, '\xF4'},
    {70, '\xF2'},   {60, '\xF1'},   {50, '\xF0'},   {40, '\xEE'},   {30, '\xEC'},   {20, '\xEB'},
    {10, '\xE9'},   {9, '\xE8'},    {8, '\xE7'},    {7, '\xE6'},    {6, '\xE5'},    {5, '\xE4'},
    {4, '\xE3'},    {3, '\xE2'},    {2, '\xE1'},    {1, '\xE0'},
}};

std::string WithPrefix(bool in, std::string text) {
    return in ? kBet + text : text;
}

bool ValidMonth(int month) {
    return month >= 1 && month <= 13;
}

}  // namespace

// A single pass where each step can be taken once, starting from the largest value. Example 17: 10
// is taken (rest 7), 9 and 8 are skipped, and 7 is taken (rest 0). Zero or a negative n gives an
// empty string.
std::string HebrewNumeral(int n) {
    std::string letters;
    for (const NumeralStep& step : kNumeralSteps) {
        if (n >= step.Value) {
            letters += step.Letter;
            n -= step.Value;
        }
    }
    return letters;
}

std::string HebrewDateTerm(int year, int month, int day, bool dropThousands, bool inDay,
                           bool inMonth, bool inYear, bool withDay, bool withMonth, bool withYear) {
    std::string yearPart;
    if (withYear) {
        yearPart = HebrewNumeral(year);
        // Erases the first letter, which for a year of 1000 or more is its thousands letter, so
        // only the letters from the hundreds down remain.
        if (dropThousands && !yearPart.empty()) yearPart.erase(0, 1);
        yearPart = WithPrefix(inYear, yearPart);
    }
    std::string monthPart;
    if (withMonth && ValidMonth(month)) {
        // The month's spelling goes through the CO scheme with the final-form flag set. An
        // out-of-range month leaves the part empty instead of indexing the name tables.
        monthPart = WithPrefix(inMonth, LatinToHebrew(HebrewMonthLetters[month], SchemeCO, true));
    }
    const std::string dayPart = withDay ? WithPrefix(inDay, HebrewNumeral(day)) : "";
    // Only three combinations of parts yield text; the parts are joined by single blanks in
    // logical order.
    if (withDay && withMonth && withYear) return dayPart + " " + monthPart + " " + yearPart;
    if (withDay && withMonth) return dayPart + " " + monthPart;
    if (withYear && !withDay && !withMonth) return yearPart;
    return "";
}

std::string EnglishDateTerm(int year, int month, int day, bool bracketThousands, bool onForm,
                            bool ofForm, bool inYear, bool withDay, bool withMonth, bool withYear) {
    std::string yearText = std::to_string(year);
    // insert(1, "]") closes the bracket after the first character whatever the length of the year,
    // so 770 would become "[7]70".
    if (bracketThousands && !yearText.empty()) yearText = "[" + yearText.insert(1, "]");
    const std::string monthText = ValidMonth(month) ? HebrewMonthNames[month] : "";
    const std::string dayText = std::to_string(day);
    std::string text;
    if (withDay && withMonth) {
        if (onForm && ofForm) {
            text = "On the " + dayText + " of " + monthText;
        } else if (onForm) {
            text = "On " + monthText + " " + dayText;
        } else if (ofForm) {
            text = dayText + " of " + monthText;
        } else {
            text = monthText + " " + dayText;
        }
        // The comma comes only when a year follows the day and the month.
        if (withYear) text += ", ";
    }
    if (withYear) text += inYear ? "In " + yearText : yearText;
    return text;
}

// Each Choice serves both builders: Thousands drops the Hebrew thousands letter and brackets the
// first digit, OnOrInDay puts bet before the day and selects the "On" wording, and OfOrInMonth
// puts bet before the month and selects the "of" wording.
std::vector<CalendarForm> CalendarDateForms(const HebrewDate& date, bool withYear,
                                            bool withDayMonth, bool allFormats) {
    struct Choice {
        bool Thousands, OnOrInDay, OfOrInMonth, InYear, Day, Month, Year;
    };
    std::vector<Choice> choices;
    // When neither part is wanted, the list holds the day-month forms first and then the four year
    // forms.
    if (!withYear) {
        if (allFormats) {
            choices = {{false, false, false, false, true, true, false},
                       {false, true, false, false, true, true, false},
                       {false, false, true, false, true, true, false},
                       {false, true, true, false, true, true, false}};
        } else {
            choices = {{false, false, false, false, true, true, false},
                       {false, false, true, false, true, true, false}};
        }
    }
    // These are the year-only rows: plain, thousands dropped, thousands dropped with "in", and
    // "in" alone.
    if (!withDayMonth) {
        choices.insert(choices.end(), {{false, false, false, false, false, false, true},
                                       {true, false, false, false, false, false, true},
                                       {true, false, false, true, false, false, true},
                                       {false, false, false, true, false, false, true}});
    }
    // When both parts are wanted, the two earlier tests were false and nothing was added, so this
    // assignment replaces an empty list; the two full forms differ only in how the thousands are
    // handled.
    if (withYear && withDayMonth) {
        choices = {{false, false, false, false, true, true, true},
                   {true, false, false, false, true, true, true}};
    }
    std::vector<CalendarForm> forms;
    for (const Choice& c : choices) {
        forms.push_back({HebrewDateTerm(date.Year, date.Month, date.Day, c.Thousands, c.OnOrInDay,
                                        c.OfOrInMonth, c.InYear, c.Day, c.Month, c.Year),
                         EnglishDateTerm(date.Year, date.Month, date.Day, c.Thousands, c.OnOrInDay,
                                         c.OfOrInMonth, c.InYear, c.Day, c.Month, c.Year)});
    }
    return forms;
}

}  // namespace qel
