/*
 * Checks the byte-level Hebrew alphabet helpers. These cover how final and normal forms pair,
 * which bytes count as letters, Latin transliteration both ways in SchemeCO and SchemeMC,
 * conversion to and from UTF-16, punctuation stripping, and the display-order and insertion
 * helpers on wide strings.
 */
#include <gtest/gtest.h>

#include "corpus/Alphabet.h"

namespace {

using namespace qel;

TEST(Alphabet, FinalAndNormalFormsPairUp) {
    // Walks all 256 byte values. A final form is always one below its normal form, and
    // ToNormalForm leaves every other byte unchanged.
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<std::uint8_t>(b);
        if (IsFinalForm(c)) {
            EXPECT_EQ(ToFinalForm(ToNormalForm(c)), c) << b;
            EXPECT_EQ(ToNormalForm(c), c + 1) << b;
        } else {
            EXPECT_EQ(ToNormalForm(c), c) << b;
        }
    }
    // ToFinalForm moves a letter that has a final form down one, and leaves final forms and
    // letters without one as they are.
    EXPECT_EQ(ToFinalForm(0xEB), 0xEA);
    EXPECT_EQ(ToFinalForm(0xEA), 0xEA);
    EXPECT_EQ(ToFinalForm(0xE0), 0xE0);
    EXPECT_TRUE(IsHebrewLetter(0xE0) && IsHebrewLetter(0xFA));
    EXPECT_FALSE(IsHebrewLetter(0xDF) || IsHebrewLetter(0xFB) || IsHebrewLetter(0xAF));
}

// Every Hebrew byte survives a round trip through each scheme, up to its final form.
TEST(Alphabet, EverySchemeRoundTripsTheLetters) {
    for (int scheme : {SchemeCO, SchemeMC}) {
        // HebrewAlphabet is indexed 1 to 33 and AlphabetIndexOfHebrew inverts it. Latin has no
        // final forms, so the round trip yields the normal form.
        for (int i = 1; i <= 33; ++i) {
            const std::uint8_t h = HebrewAlphabet[i];
            EXPECT_EQ(AlphabetIndexOfHebrew(h), i);
            const char latin = LatinOfHebrew(h, scheme);
            EXPECT_EQ(static_cast<std::uint8_t>(HebrewOfLatin(latin, scheme)), ToNormalForm(h))
                << "scheme " << scheme << " entry " << i;
        }
    }
}

TEST(Alphabet, ConversionTable) {
    struct Case {
        const char* latin;
        int scheme;
        bool finals;
        const char* hebrew;
    };
    // With finals set, a letter before a space or the end takes its final form; without it, every
    // letter stays normal.
    const Case cases[] = {
        {"kk k", SchemeCO, true, "\xEB\xEA \xEA"},
        {"kk k", SchemeCO, false, "\xEB\xEB \xEB"},
        {"x", SchemeCO, false, "\xF6"},
        {"x", SchemeMC, false, "\xE7"},
        {"M-N.", SchemeCO, true, "\xEE-\xF0."},  // punctuation does not end a word
        {")BGD", SchemeMC, true, "\xE0\xE1\xE2\xE3"},
        {"M1", SchemeCO, true, "\xEE "},  // unknown character: a space, and not a word end
        {"$LWM", SchemeMC, true, "\xF9\xEC\xE5\xED"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LatinToHebrew(c.latin, c.scheme, c.finals), c.hebrew) << c.latin;
    }
    // The CO shortcut gives the same result as finals off.
    EXPECT_EQ(LatinToHebrewCO("kk k"), "\xEB\xEB \xEB");
    EXPECT_EQ(LatinToHebrewMC("x"), "\xE7");
    // A final and a normal letter map to the same Latin letter.
    EXPECT_EQ(HebrewToLatin("\xED\xEE", SchemeCO), "MM");
    EXPECT_EQ(HebrewToLatinMC("\xED\xEE\xE0\xF2\xF9"), "MM)($");
    // The literal is split so "1" is not read as part of the hex escape; the unknown byte becomes
    // a space.
    EXPECT_EQ(HebrewToLatinCO("\xE0"
                              "1"),
              "A ");
}

TEST(Alphabet, WideAndPunctuation) {
    EXPECT_EQ(HebrewToWide("\xE0"
                           "3\xFA"),
              u"\u05D0 \u05EA");
    // Every non-letter, including U+05CF just below the letter block, becomes a space.
    EXPECT_EQ(WideToHebrew(u"\u05D0x\u05EA\u05CF"), "\xE0 \xFA ");
    EXPECT_EQ(StripPunctuation("A \"B'-C.?D"), "ABCD");
    EXPECT_EQ(DisplayOrder("abc", true), "cba");
    EXPECT_EQ(DisplayOrder("abc", false), "abc");
    EXPECT_EQ(ReverseWideText(u"ab"), u"ba");
    // The text is inserted before the given index, and any index past the end appends it.
    EXPECT_EQ(InsertWideText(u"XY", u"abc", 1), u"aXYbc");
    EXPECT_EQ(InsertWideText(u"XY", u"abc", 3), u"abcXY");
    EXPECT_EQ(InsertWideText(u"XY", u"abc", 9), u"abcXY");
}

TEST(Alphabet, LongStringsConvertWhole) {
    // 300 characters must convert fully in each direction, including through UTF-16 and back.
    const std::string latin(300, 'B');
    const std::string hebrew = LatinToHebrew(latin, SchemeCO, true);
    ASSERT_EQ(hebrew.size(), 300u);
    EXPECT_EQ(hebrew, std::string(300, '\xE1'));
    EXPECT_EQ(HebrewToLatin(hebrew, SchemeCO), latin);
    EXPECT_EQ(WideToHebrew(HebrewToWide(hebrew)), hebrew);
}

}  // namespace
