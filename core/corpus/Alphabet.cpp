/*
 * Converts between single-byte Hebrew text, Latin transliteration in SchemeCO or SchemeMC, UTF-16
 * Hebrew and display order. Latin and Hebrew meet through a shared position from 1 to 33 in
 * HebrewAlphabet and the scheme's TranslitTables row. That position is found by linear search, and
 * 0 means no match. The letter-by-letter conversions keep the input's length and write a space
 * wherever a character has no counterpart.
 */
#include "corpus/Alphabet.h"

#include <algorithm>

namespace qel {
namespace {

constexpr char ToUpperLatin(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

}  // namespace

// Scans positions 1 to 33 and returns the first match, so 0 is left free to mean "not found".
int AlphabetIndexOfHebrew(std::uint8_t b) {
    for (int i = 1; i <= 33; ++i) {
        if (HebrewAlphabet[i] == b) return i;
    }
    return 0;
}

// Only ASCII a to z are folded to upper case before the lookup, so their case does not matter; any
// scheme other than the two known ones finds nothing.
int AlphabetIndexOfLatin(char c, int scheme) {
    if (scheme != SchemeCO && scheme != SchemeMC) return 0;
    const char u = ToUpperLatin(c);
    const auto& table = TranslitTables[scheme];
    for (int i = 1; i <= 33; ++i) {
        if (table[i] == u) return i;
    }
    return 0;
}

char LatinOfHebrew(std::uint8_t b, int scheme) {
    const int i = AlphabetIndexOfHebrew(b);
    if (i == 0 || (scheme != SchemeCO && scheme != SchemeMC)) return ' ';
    return TranslitTables[scheme][i];
}

char HebrewOfLatin(char c, int scheme) {
    const int i = AlphabetIndexOfLatin(c, scheme);
    return i == 0 ? ' ' : static_cast<char>(HebrewAlphabet[i]);
}

std::string HebrewToLatin(std::string_view s, int scheme) {
    std::string out(s.size(), ' ');
    for (std::size_t i = 0; i < s.size(); ++i) {
        out[i] = LatinOfHebrew(static_cast<std::uint8_t>(s[i]), scheme);
    }
    return out;
}

std::string HebrewToLatinCO(std::string_view s) {
    return HebrewToLatin(s, SchemeCO);
}
std::string HebrewToLatinMC(std::string_view s) {
    return HebrewToLatin(s, SchemeMC);
}

std::string LatinToHebrew(std::string_view s, int scheme, bool finalsAtWordEnd) {
    std::string out(s.size(), ' ');
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto b = static_cast<std::uint8_t>(HebrewOfLatin(s[i], scheme));
        // A word ends at the string's last character or just before a space. In "ab c", the b and
        // the c are word ends, and only those can take the final form.
        const bool wordEnd = i + 1 == s.size() || s[i + 1] == ' ';
        if (finalsAtWordEnd && wordEnd) b = ToFinalForm(b);
        out[i] = static_cast<char>(b);
    }
    return out;
}

std::string LatinToHebrewCO(std::string_view s) {
    return LatinToHebrew(s, SchemeCO, false);
}
std::string LatinToHebrewMC(std::string_view s) {
    return LatinToHebrew(s, SchemeMC, false);
}

std::string StripPunctuation(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        // Removes spaces, both quote marks, hyphens, full stops and question marks; every other
        // character is kept in order.
        if (c != ' ' && c != '"' && c != '\'' && c != '-' && c != '.' && c != '?') {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string HebrewToWide(std::string_view s) {
    std::u16string out(s.size(), u' ');
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(s[i]);
        // Letter bytes map by their offset from 0xE0 onto U+05D0, so 0xE2 becomes U+05D2; bytes
        // that IsHebrewLetter rejects stay spaces.
        if (IsHebrewLetter(b)) out[i] = static_cast<char16_t>(0x05D0 + (b - 0xE0));
    }
    return out;
}

std::string WideToHebrew(std::u16string_view ws) {
    std::string out(ws.size(), ' ');
    for (std::size_t i = 0; i < ws.size(); ++i) {
        const char16_t u = ws[i];
        // Only U+05D0 to U+05EA map back: 27 code points onto the bytes 0xE0 to 0xFA.
        if (u >= 0x05D0 && u <= 0x05EA) out[i] = static_cast<char>(0xE0 + (u - 0x05D0));
    }
    return out;
}

std::string ReverseText(std::string_view s) {
    return std::string(s.rbegin(), s.rend());
}

std::u16string ReverseWideText(std::u16string_view ws) {
    return std::u16string(ws.rbegin(), ws.rend());
}

std::string DisplayOrder(std::string_view s, bool reverse) {
    return reverse ? ReverseText(s) : std::string(s);
}

std::u16string DisplayOrder(std::u16string_view ws, bool reverse) {
    return reverse ? ReverseWideText(ws) : std::u16string(ws);
}

std::u16string InsertWideText(std::u16string_view ins, std::u16string_view target,
                              std::ptrdiff_t pos) {
    // pos is clamped into the target, so -3 inserts at the front and anything past the end
    // appends.
    const auto at = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(pos, 0, static_cast<std::ptrdiff_t>(target.size())));
    std::u16string out(target.substr(0, at));
    out += ins;
    out += target.substr(at);
    return out;
}

}  // namespace qel
