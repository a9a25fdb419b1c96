/*
 * Runs qel-cli date as a user would, from a table of dates and options, each prefixed with the
 * date command. Each case is checked by its exit code and by a piece of stdout on success, or of
 * stderr on failure. One --json run is then parsed and checked field by field.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

TEST(DateCli, HebrewDatesAndFailures) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string shown;  // in stdout when code is 0, else in stderr
    };
    // Several cases run the same 2010-03-30 date, each checking another line of its output.
    // --after-sunset moves to the next Hebrew day, so the evening of 2010-03-29 is already 15
    // Nisan. Month 13 rolls into the next year and succeeds, while month 15 fails. 1582-10-10
    // falls in the days dropped when the Gregorian calendar replaced the Julian one, while
    // 1582-10-04 is still read as Julian. Malformed dates and options exit with code 2.
    const Case cases[] = {
        {{"2010-03-30"}, 0, "2010-03-30 (Gregorian calendar)\n15 Nisan 5770 (year of 355 days)"},
        {{"2010-03-29", "--after-sunset"}, 0, "\n15 Nisan 5770 "},
        {{"2010-03-30"},
         0,
         "\xD7\x99\xD7\x94 \xD7\xA0\xD7\x99\xD7\xA1\xD7\x9F\tYH NYSN\tNisan 15\n"},
        {{"2010-03-30", "--scheme", "MC"}, 0, "\tBHT$(\tIn 5770\n"},
        {{"2010-03-30"}, 0, "\tHTCE\t5770\n"},
        {{"2010-03-30"}, 0, "\tYH NYSN TCE\tNisan 15, [5]770\n"},
        // The evening of 29 Elul already belongs to the new year.
        {{"2008-09-29", "--after-sunset"}, 0, "\n1 Tishri 5769 (year of 354 days)"},
        {{"1582-10-04"}, 0, "1582-10-04 (Julian calendar)\n18 Tishri 5343"},
        {{"2000-13-01"}, 0, "2001-01-01 (Gregorian calendar)"},
        {{"1582-10-10"}, 1, "qel-cli date: Date invalid due to calendar change"},
        {{"2010-02-29"}, 1, "qel-cli date: Invalid day"},
        {{"2010-15-01"}, 1, "qel-cli date: Invalid month"},
        {{"0-01-01"}, 1, "qel-cli date: Invalid year"},
        {{"359-01-01"}, 1, "qel-cli date: Out of range of the algorithm"},
        {{"2010/03/30"}, 2, "YYYY-MM-DD"},
        {{"2010-03-x"}, 2, "YYYY-MM-DD"},
        {{}, 2, "give one date"},
        {{"2010-03-30", "--sunset"}, 2, "--sunset"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "date");
        const qeltest::CliOutcome o = qeltest::RunCli(args);
        // The case with no arguments has no first argument to label it with.
        const std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(o.code, c.code) << label << "\n" << o.err;
        EXPECT_NE((c.code == 0 ? o.out : o.err).find(c.shown), std::string::npos) << label << "\n"
                                                                                  << o.out << o.err;
    }
}

TEST(DateCli, JsonHoldsTheDateAndEveryTerm) {
    const qeltest::CliOutcome o = qeltest::RunCli({"date", "2010-03-30", "--json"});
    ASSERT_EQ(o.code, 0) << o.err;
    const nlohmann::json j = nlohmann::json::parse(o.out);
    EXPECT_EQ(j["date"], "2010-03-30");
    EXPECT_EQ(j["calendar"], "Gregorian");
    // Julian days begin at noon, so civil midnight falls on a half day.
    EXPECT_EQ(j["julianDay"], 2455285.5);  // the civil day at 0:00
    EXPECT_EQ(j["hebrew"]["year"], 5770);
    EXPECT_EQ(j["hebrew"]["month"], 1);
    EXPECT_EQ(j["hebrew"]["monthName"], "Nisan");
    EXPECT_EQ(j["hebrew"]["day"], 15);
    EXPECT_EQ(j["hebrew"]["yearLength"], 355);
    // Given that count, index 3 is the last day-month term, 7 the last year term and 9 the second
    // full form.
    ASSERT_EQ(j["terms"].size(), 10u);  // four day-month, four year and two full forms
    EXPECT_EQ(j["terms"][3]["kind"], "day-month");
    EXPECT_EQ(j["terms"][3]["english"], "On the 15 of Nisan");
    EXPECT_EQ(j["terms"][3]["transliteration"], "BYH BNYSN");
    EXPECT_EQ(j["terms"][7]["kind"], "year");
    EXPECT_EQ(j["terms"][7]["english"], "In 5770");
    EXPECT_EQ(j["terms"][9]["kind"], "full");
    EXPECT_EQ(j["terms"][9]["hebrew"],
              "\xD7\x99\xD7\x94 \xD7\xA0\xD7\x99\xD7\xA1\xD7\x9F \xD7\xAA\xD7\xA9\xD7\xA2");
}

}  // namespace
