#include <gtest/gtest.h>

#include "corpus/Encoding.h"

namespace {

using namespace qel;

// Every way UTF-8 can be wrong is refused with the byte named; letters, spaces and the maqaf
// come through.
TEST(Encoding, DecodesHebrewAndRefusesInvalidUtf8) {
    struct Case {
        const char* utf8;
        bool verseText;     // Utf8VerseTextToLetterBytes, else Utf8ToLetterBytes
        const char* bytes;  // expected letter bytes, or nullptr when it must fail
        const char* error;  // the error when it fails
    };
    const Case cases[] = {
        {"\xD7\x90\xD7\x9D\xD6\xBE\xD7\xAA \xD7\x91", true, "\xE0\xED\xAF\xFA \xE1", ""},
        {"\xD7\x90-\xD7\x91", true, "\xE0\xAF\xE1", ""},  // tables write the maqaf '-'
        {"\xD7\x90-?\xD7\x91", false, "\xE0-?\xE1", ""},  // terms keep their ASCII
        {"\xD7\x90\xD6\xBE\xD7\x91", false, "\xE0\xAF\xE1", ""},
        {"\xD7\x90x", true, nullptr,
         "character U+0078 'x' at byte 2 is no Hebrew letter, space or maqaf"},
        {"\xD7\x90\xC3\xA9", false, nullptr,
         "character U+00E9 '\xC3\xA9' at byte 2 is no Hebrew letter"},
        {"\xD7\x90\n", true, nullptr,
         "character U+000A at byte 2 is no Hebrew letter, space or maqaf"},
        {"\xD7", true, nullptr, "invalid UTF-8 byte 0xD7 at byte 0"},               // cut short
        {"\xD7\x90\x90", true, nullptr, "invalid UTF-8 byte 0x90 at byte 2"},       // stray
        {"\xC0\xA0", true, nullptr, "invalid UTF-8 byte 0xC0 at byte 0"},           // overlong ' '
        {"\xE0\x80\xA0", false, nullptr, "invalid UTF-8 byte 0xE0 at byte 0"},      // overlong
        {"\xED\xA0\x80", false, nullptr, "invalid UTF-8 byte 0xED at byte 0"},      // surrogate
        {"\xF4\x90\x80\x80", false, nullptr, "invalid UTF-8 byte 0xF4 at byte 0"},  // > U+10FFFF
        {"\xFF", false, nullptr, "invalid UTF-8 byte 0xFF at byte 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string out = "unchanged";
        std::string error;
        const bool ok = c.verseText ? Utf8VerseTextToLetterBytes(c.utf8, out, error)
                                    : Utf8ToLetterBytes(c.utf8, out, error);
        EXPECT_EQ(ok, c.bytes != nullptr) << error;
        EXPECT_EQ(ok ? out : error, ok ? std::string(c.bytes) : std::string(c.error));
    }
}

// The maqaf goes both ways the same: U+05BE <-> 0xAF, as the book files hold it.
TEST(Encoding, MaqafAndWindows1252RoundTrip) {
    std::string bytes;
    std::string error;
    const std::string utf8 = "\xD7\x90\xD6\xBE\xD7\xAA 1";
    ASSERT_TRUE(Utf8ToLetterBytes(utf8, bytes, error)) << error;
    EXPECT_EQ(bytes, "\xE0\xAF\xFA 1");
    EXPECT_EQ(HebrewToUtf8(bytes), utf8);
    EXPECT_EQ(HebrewToUtf8("\xE0\xC0"), "\xD7\x90\xEF\xBF\xBD");  // no letter: U+FFFD

    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::string back;
    ASSERT_TRUE(Utf8ToWindows1252(Windows1252ToUtf8(all), back, error)) << error;
    EXPECT_EQ(back, all);
    EXPECT_FALSE(Utf8ToWindows1252("ok \xE4\xB8\x80", back, error));
    EXPECT_EQ(error, "character U+4E00 '\xE4\xB8\x80' at byte 3 has no Windows-1252 form");
    EXPECT_FALSE(Utf8ToWindows1252("caf\xC3", back, error));
    EXPECT_EQ(error, "invalid UTF-8 byte 0xC3 at byte 3");
}

}  // namespace
