#include "corpus/Alphabet.h"

#include <algorithm>

namespace qel {
namespace {

constexpr char ToUpperLatin(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Windows-1252 0x80..0x9F; the five undefined bytes keep their C1 code points.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t Cp1252ToUnit(unsigned char b) {
    return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b);
}

}  // namespace

int AlphabetIndexOfHebrew(std::uint8_t b) {
    for (int i = 1; i <= 33; ++i) {
        if (HebrewAlphabet[i] == b) return i;
    }
    return 0;
}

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
        if (IsHebrewLetter(b)) out[i] = static_cast<char16_t>(0x05D0 + (b - 0xE0));
    }
    return out;
}

std::string WideToHebrew(std::u16string_view ws) {
    std::string out(ws.size(), ' ');
    for (std::size_t i = 0; i < ws.size(); ++i) {
        const char16_t u = ws[i];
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
    const auto at = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(pos, 0, static_cast<std::ptrdiff_t>(target.size())));
    std::u16string out(target.substr(0, at));
    out += ins;
    out += target.substr(at);
    return out;
}

std::string HebrewToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (char c : s) {
        const auto b = static_cast<std::uint8_t>(c);
        if (IsHebrewLetter(b)) {
            AppendUtf8(out, char32_t(0x05D0 + (b - 0xE0)));
        } else if (b == 0xAF) {
            AppendUtf8(out, 0x05BE);
        } else if (b < 0x80) {
            out.push_back(c);
        } else {
            AppendUtf8(out, 0xFFFD);
        }
    }
    return out;
}

std::u16string Windows1252ToWide(std::string_view s) {
    std::u16string out(s.size(), u' ');
    for (std::size_t i = 0; i < s.size(); ++i)
        out[i] = Cp1252ToUnit(static_cast<unsigned char>(s[i]));
    return out;
}

std::string Windows1252ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (char c : s) AppendUtf8(out, Cp1252ToUnit(static_cast<unsigned char>(c)));
    return out;
}

std::string WideToUtf8(std::u16string_view ws) {
    std::string out;
    out.reserve(ws.size() * 2);
    for (std::size_t i = 0; i < ws.size(); ++i) {
        char32_t cp = ws[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < ws.size() && ws[i + 1] >= 0xDC00 &&
            ws[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (ws[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace qel
