// Hebrew numerals and the date forms offered as search terms.
#include <gtest/gtest.h>

#include <string>

#include "corpus/Alphabet.h"
#include "hebrew/CalendarTerms.h"

namespace {

// Hebrew bytes spelled through scheme "CO", so that expectations read as letters.
std::string Latin(const std::string& hebrew) {
    std::string s;
    for (const char c : hebrew) {
        s += qel::IsFinalForm(static_cast<std::uint8_t>(c)) ? '_' : ' ';
        s += qel::LatinOfHebrew(static_cast<std::uint8_t>(c), qel::SchemeCO);
    }
    return s;
}

TEST(CalendarTerms, HebrewNumerals) {
    struct Case {
        int n;
        const char* letters;  // in scheme "CO", each with ' ' (or '_' for a final form)
    };
    const Case cases[] = {
        {5770, " H T C E"}, {15, " Y H"}, {16, " Y V"},      {1, " A"},
        {30, " L"},         {0, ""},      {-3, ""},          {999, " T C R X J"},
        {4500, " D T Q"},   {6000, " V"}, {12000, " V H A"}, {5784, " H T C P D"},
        {29, " K J"},       {400, " T"},  {800, " T C Q"},
    };
    for (const Case& c : cases) EXPECT_EQ(Latin(qel::HebrewNumeral(c.n)), c.letters) << c.n;
}

TEST(CalendarTerms, SingleTerms) {
    // (dropThousands, inDay, inMonth, inYear, withDay, withMonth, withYear)
    EXPECT_EQ(Latin(qel::HebrewDateTerm(5770, 1, 15, false, true, true, false, true, true, false)),
              " B Y H   B N Y S_N");
    EXPECT_EQ(Latin(qel::HebrewDateTerm(5784, 13, 1, true, false, false, true, true, true, true)),
              " A   A D R   B T C P D");
    EXPECT_EQ(Latin(qel::HebrewDateTerm(5770, 8, 2, false, false, false, false, true, false, true)),
              "");
    EXPECT_EQ(qel::EnglishDateTerm(5784, 13, 1, true, false, false, true, true, true, true),
              "Adar2 1, In [5]784");
    EXPECT_EQ(qel::EnglishDateTerm(5770, 7, 3, false, true, true, false, true, true, true),
              "On the 3 of Tishri, 5770");
    // Every month's spelling ends in a final form where the letter has one.
    EXPECT_EQ(Latin(qel::HebrewDateTerm(1, 3, 1, false, false, false, false, true, true, false)),
              " A   S Y V_N");
    EXPECT_EQ(Latin(qel::HebrewDateTerm(1, 8, 1, false, false, false, false, true, true, false)),
              " A   I C V_N");
}

TEST(CalendarTerms, FormListsByChoice) {
    const qel::HebrewDate nisan15{5770, 1, 15, 3};
    struct Case {
        bool year, dayMonth, all;
        std::vector<std::pair<const char*, const char*>> forms;  // Hebrew in "CO", English
    };
    const Case cases[] = {
        {false,
         true,
         true,
         {{" Y H   N Y S_N", "Nisan 15"},
          {" B Y H   N Y S_N", "On Nisan 15"},
          {" Y H   B N Y S_N", "15 of Nisan"},
          {" B Y H   B N Y S_N", "On the 15 of Nisan"}}},
        {false, true, false, {{" Y H   N Y S_N", "Nisan 15"}, {" Y H   B N Y S_N", "15 of Nisan"}}},
        {true,
         false,
         true,
         {{" H T C E", "5770"},
          {" T C E", "[5]770"},
          {" B T C E", "In [5]770"},
          {" B H T C E", "In 5770"}}},
        {true,
         true,
         true,
         {{" Y H   N Y S_N   H T C E", "Nisan 15, 5770"},
          {" Y H   N Y S_N   T C E", "Nisan 15, [5]770"}}},
        // Neither box checked cannot come from the window; every form is offered then.
        {false, false, false, {}},
    };
    for (const Case& c : cases) {
        const auto forms = qel::CalendarDateForms(nisan15, c.year, c.dayMonth, c.all);
        if (!c.year && !c.dayMonth) {
            EXPECT_EQ(forms.size(), 6u);
            continue;
        }
        ASSERT_EQ(forms.size(), c.forms.size()) << c.year << c.dayMonth << c.all;
        for (std::size_t i = 0; i < forms.size(); ++i) {
            EXPECT_EQ(Latin(forms[i].Hebrew), c.forms[i].first) << i;
            EXPECT_EQ(forms[i].English, c.forms[i].second) << i;
        }
    }
}

}  // namespace
