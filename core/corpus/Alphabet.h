// Hebrew letter codes, the two transliteration schemes and the conversions between
// Windows-1255 bytes (std::string), UTF-16 (std::u16string) and Latin transliteration.
//
// A Hebrew letter is one byte 0xE0..0xFA. Search text holds normal forms only; final forms
// appear only in text meant for reading. Any character that is in none of the tables
// converts to a space. All conversions handle strings of any length.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "corpus/Encoding.h"  // UTF-8 and Windows-1252 conversions of Hebrew text

namespace qel {

// Transliteration scheme numbers (`TranslitScheme` holds one of them).
enum : int {
    SchemeCO = 0,  // the program's own scheme, caption "CO"
    SchemeMC = 1,  // Michigan-Claremont, caption "MC"
};

constexpr bool IsHebrewLetter(std::uint8_t b) {
    return b >= 0xE0 && b <= 0xFA;
}

constexpr bool IsFinalForm(std::uint8_t b) {
    return b == 0xEA || b == 0xED || b == 0xEF || b == 0xF3 || b == 0xF5;
}

// A final form is its normal partner's byte minus one.
constexpr std::uint8_t ToFinalForm(std::uint8_t b) {
    return (b == 0xEB || b == 0xEE || b == 0xF0 || b == 0xF4 || b == 0xF6)
               ? static_cast<std::uint8_t>(b - 1)
               : b;
}

constexpr std::uint8_t ToNormalForm(std::uint8_t b) {
    return IsFinalForm(b) ? static_cast<std::uint8_t>(b + 1) : b;
}

// Letters and the six punctuation characters a term may hold, in alphabet order with each
// final form right after its normal form. Entries 1..33; entry 0 is unused.
inline constexpr std::array<std::uint8_t, 34> HebrewAlphabet = {
    0,    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEB,
    0xEA, 0xEC, 0xEE, 0xED, 0xF0, 0xEF, 0xF1, 0xF2, 0xF4, 0xF3, 0xF6, 0xF5,
    0xF7, 0xF8, 0xF9, 0xFA, ' ',  '"',  '\'', '-',  '.',  '?'};

// The scheme tables, aligned entry for entry with HebrewAlphabet (upper case only).
inline constexpr std::array<std::array<char, 34>, 2> TranslitTables = {{
    {0,   'A', 'B', 'G', 'D', 'H', 'V', 'Z', 'I', 'J', 'Y', 'K', 'K', 'L',  'M', 'M', 'N',
     'N', 'S', 'E', 'P', 'P', 'X', 'X', 'Q', 'R', 'C', 'T', ' ', '"', '\'', '-', '.', '?'},
    {0,   ')', 'B', 'G', 'D', 'H', 'W', 'Z', 'X', '+', 'Y', 'K', 'K', 'L',  'M', 'M', 'N',
     'N', 'S', '(', 'P', 'P', 'C', 'C', 'Q', 'R', '$', 'T', ' ', '"', '\'', '-', '.', '?'},
}};

// 1..33, or 0 when b is not in HebrewAlphabet.
int AlphabetIndexOfHebrew(std::uint8_t b);
// c is upper-cased ('a'..'z' only) and looked up in the scheme's table; the first match wins,
// so a letter with a final form always gives the normal form. 0 when not found or the
// scheme is neither 0 nor 1.
int AlphabetIndexOfLatin(char c, int scheme);
// The scheme's Latin character for a Hebrew byte; ' ' when b is in no table.
char LatinOfHebrew(std::uint8_t b, int scheme);
// The Hebrew byte (as char) for a Latin character; ' ' when c is in no table.
char HebrewOfLatin(char c, int scheme);

// Each byte through LatinOfHebrew: final and normal forms give the same Latin letter.
std::string HebrewToLatin(std::string_view s, int scheme);
std::string HebrewToLatinCO(std::string_view s);
std::string HebrewToLatinMC(std::string_view s);

// Each character through HebrewOfLatin. With finalsAtWordEnd a letter that is the last
// character of s or is followed by a space in s takes its final form (other punctuation
// does not end a word).
std::string LatinToHebrew(std::string_view s, int scheme, bool finalsAtWordEnd);
// Fixed-scheme variants without final forms.
std::string LatinToHebrewCO(std::string_view s);
std::string LatinToHebrewMC(std::string_view s);

// s without spaces, '"', '\'', '-', '.' and '?'.
std::string StripPunctuation(std::string_view s);

// Letter bytes to U+05D0..U+05EA; every other byte to U+0020.
std::u16string HebrewToWide(std::string_view s);
// U+05D0..U+05EA to letter bytes; every other code unit to a space.
std::string WideToHebrew(std::u16string_view ws);

std::string ReverseText(std::string_view s);
std::u16string ReverseWideText(std::u16string_view ws);
// Hebrew shown by a control that draws left to right is reversed when reverse is set.
std::string DisplayOrder(std::string_view s, bool reverse);
std::u16string DisplayOrder(std::u16string_view ws, bool reverse);

// The first pos characters of target, then ins, then the rest of target. pos is clamped
// to 0..length of target.
std::u16string InsertWideText(std::u16string_view ins, std::u16string_view target,
                              std::ptrdiff_t pos);

}  // namespace qel
