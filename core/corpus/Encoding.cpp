/*
 * Converts text between UTF-8 and two single-byte forms: letter bytes, which hold Hebrew letters
 * in 0xE0..0xFA, and Windows-1252. NextCodePoint and AppendUtf8 are the shared decoding and
 * encoding steps that every converter loops over. A single decoder, DecodeLetters, backs all three
 * letter-byte converters. They differ only in whether ASCII passes through and in whether the
 * caller gets the failing character or a message.
 */
#include "corpus/Encoding.h"

#include <cstdio>

namespace qel {
namespace {

// Windows-1252 0x80..0x9F; the five undefined bytes keep their C1 code points.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes 0x80..0x9F come from the table, and every other byte is its own code point, the same as in
// Latin-1.
char16_t Cp1252ToUnit(unsigned char b) {
    return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b);
}

}  // namespace

std::string InvalidUtf8At(std::string_view utf8, std::size_t i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "invalid UTF-8 byte 0x%02X at byte %zu",
                  static_cast<unsigned>(static_cast<unsigned char>(utf8[i])), i);
    return buf;
}

namespace {

// Keep lets any ASCII through; VerseText allows only the space and reads '-' as the maqaf.
enum class Ascii { Keep, VerseText };

// The one decoder behind both letter-byte conversions. On failure badChar holds the
// offending code point (or byte) and error says what and where.
bool DecodeLetters(std::string_view utf8, Ascii ascii, std::string& out, char32_t& badChar,
                   std::string& error) {
    // The result is built in a local string and moved into out only at the end, so out is left
    // untouched on failure.
    std::string result;
    result.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t at = i;
        char32_t cp = 0;
        if (!NextCodePoint(utf8, i, cp)) {
            // NextCodePoint left i on the sequence's first byte, so the message names the byte
            // where that sequence starts.
            badChar = static_cast<unsigned char>(utf8[i]);
            error = InvalidUtf8At(utf8, i);
            return false;
        }
        if (cp >= 0x05D0 && cp <= 0x05EA) {
            // The letters map in code point order: U+05D0 becomes 0xE0, and U+05EA becomes 0xE0 +
            // 26 = 0xFA.
            result.push_back(static_cast<char>(0xE0 + (cp - 0x05D0)));
        } else if (cp == kMaqafCodePoint || (ascii == Ascii::VerseText && cp == U'-')) {
            result.push_back(static_cast<char>(kMaqafByte));
        } else if (cp < 0x80 && (ascii == Ascii::Keep || cp == U' ')) {
            result.push_back(static_cast<char>(cp));
        } else {
            badChar = cp;
            error = "character " + DescribeCodePoint(cp) + " at byte " + std::to_string(at) +
                    (ascii == Ascii::VerseText ? " is no Hebrew letter, space or maqaf"
                                               : " is no Hebrew letter");
            return false;
        }
    }
    out = std::move(result);
    return true;
}

}  // namespace

bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& cp) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        cp = c;
        ++i;
        return true;
    }
    // The lead byte sets how many continuation bytes follow: 110xxxxx means one, 1110xxxx two and
    // 11110xxx three; a stray continuation byte or 0xF8 and above gives 0.
    const int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
    if (extra == 0 || i + static_cast<std::size_t>(extra) >= s.size()) return false;
    // The mask keeps the lead byte's payload bits: 0x1F for one extra byte, 0x0F for two and 0x07
    // for three. For D7 90, 0x17 << 6 | 0x10 gives U+05D0.
    char32_t v = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((cc & 0xC0) != 0x80) return false;
        v = (v << 6) | (cc & 0x3F);
    }
    constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms are refused by the smallest value each length may carry: C0 80 decodes to 0,
    // below 0x80. Values past U+10FFFF and surrogates are refused too.
    if (v < kSmallest[extra] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    cp = v;
    // i moves only on success, which keeps the failure offset pointing at the sequence's first
    // byte.
    i += 1 + static_cast<std::size_t>(extra);
    return true;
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

std::string DescribeCodePoint(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    std::string out = buf;
    // Printable characters are shown too; control characters only by their number.
    if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0) && cp <= 0x10FFFF) {
        out += " '";
        AppendUtf8(out, cp);
        out += "'";
    }
    return out;
}

bool Utf8ToLetterBytes(std::string_view utf8, std::string& out, std::string& error) {
    char32_t bad = 0;
    return DecodeLetters(utf8, Ascii::Keep, out, bad, error);
}

bool Utf8VerseTextToLetterBytes(std::string_view utf8, std::string& out, std::string& error) {
    char32_t bad = 0;
    return DecodeLetters(utf8, Ascii::VerseText, out, bad, error);
}

bool Utf8HebrewToWindows1255(std::string_view utf8, std::string& out, char32_t& badChar) {
    std::string error;
    return DecodeLetters(utf8, Ascii::VerseText, out, badChar, error);
}

std::string HebrewToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (char c : s) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b >= 0xE0 && b <= 0xFA) {
            AppendUtf8(out, char32_t(0x05D0 + (b - 0xE0)));
        } else if (b == kMaqafByte) {
            AppendUtf8(out, kMaqafCodePoint);
        } else if (b < 0x80) {
            out.push_back(c);
        } else {
            // Any byte from 0x80 up that is neither a letter nor the maqaf, including 0xFB..0xFF,
            // is shown as the replacement character.
            AppendUtf8(out, 0xFFFD);
        }
    }
    return out;
}

std::string Windows1252ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 8);
    for (char c : s) AppendUtf8(out, Cp1252ToUnit(static_cast<unsigned char>(c)));
    return out;
}

bool Utf8ToWindows1252(std::string_view utf8, std::string& out, std::string& error) {
    std::string result;
    result.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t at = i;
        char32_t cp = 0;
        if (!NextCodePoint(utf8, i, cp)) {
            error = InvalidUtf8At(utf8, i);
            return false;
        }
        // Code points below 0x80 and from 0xA0 to 0xFF are their own bytes; any other one converts
        // only when the table holds it, which the loop below checks.
        int byte = cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF) ? static_cast<int>(cp) : -1;
        for (int k = 0; k < 32 && byte < 0; ++k) {
            if (kCp1252High[k] == cp) byte = 0x80 + k;
        }
        if (byte < 0) {
            error = "character " + DescribeCodePoint(cp) + " at byte " + std::to_string(at) +
                    " has no Windows-1252 form";
            return false;
        }
        result.push_back(static_cast<char>(byte));
    }
    out = std::move(result);
    return true;
}

std::string WideToUtf8(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size() * 2);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t cp = wide[i];
        const bool high = cp >= 0xD800 && cp <= 0xDBFF;
        // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = U+1F600.
        if (high && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // Any surrogate left unpaired is turned into U+FFFD instead of being encoded.
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string EscapeControlBytes(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // A line feed becomes the four characters \x0a; DEL becomes \x7f.
        if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace qel
