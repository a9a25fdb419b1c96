// Text encodings at the edges of the program: UTF-8 (source tables, OSIS files, terminal
// output), letter bytes (Windows-1255 letters 0xE0..0xFA as the book files hold them) and
// Windows-1252 (translation texts).
//
// The maqaf. The book files write it as the byte 0xAF (the book builder's choice, which the
// verse readers show as '-'); in Unicode it is U+05BE. Decoding turns U+05BE into 0xAF, and
// encoding turns 0xAF back into U+05BE, so the two directions agree. Source tables write the
// maqaf as ASCII '-'; only the verse-text decoder reads that as 0xAF.
//
// Invalid UTF-8 (a stray continuation byte, a truncated or overlong sequence, a surrogate, a
// code point above U+10FFFF) is always refused, with an error naming the byte and where it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

inline constexpr std::uint8_t kMaqafByte = 0xAF;
inline constexpr char32_t kMaqafCodePoint = 0x05BE;

// Decodes the code point at byte i of utf8 and moves i past it. False (i unchanged) when the
// bytes at i are no valid UTF-8 sequence.
bool NextCodePoint(std::string_view utf8, std::size_t& i, char32_t& cp);
void AppendUtf8(std::string& out, char32_t cp);

// "invalid UTF-8 byte 0xD7 at byte 3": the message for the byte at i that NextCodePoint refused.
std::string InvalidUtf8At(std::string_view utf8, std::size_t i);
// "U+05D0 'א'", "U+000A" for messages.
std::string DescribeCodePoint(char32_t cp);

// UTF-8 to letter bytes: U+05D0..U+05EA become 0xE0..0xFA (final forms as written), the
// maqaf U+05BE becomes 0xAF, ASCII stays as it is. Any other character, or invalid UTF-8,
// fails with error "character U+00E9 'é' at byte 4 is no Hebrew letter" or "invalid UTF-8
// byte 0xD7 at byte 3".
[[nodiscard]] bool Utf8ToLetterBytes(std::string_view utf8, std::string& out, std::string& error);

// The text of a verse in a source table: Hebrew letters, spaces and the maqaf (U+05BE or
// '-', both 0xAF). Anything else fails as Utf8ToLetterBytes does.
[[nodiscard]] bool Utf8VerseTextToLetterBytes(std::string_view utf8, std::string& out,
                                              std::string& error);

// As Utf8VerseTextToLetterBytes, for callers that want the offending character itself:
// badChar gets its code point, or the invalid byte.
[[nodiscard]] bool Utf8HebrewToWindows1255(std::string_view utf8, std::string& out,
                                           char32_t& badChar);

// Letter bytes to UTF-8 for output: letters become U+05D0..U+05EA, 0xAF the maqaf U+05BE,
// ASCII stays, any other byte becomes U+FFFD.
std::string HebrewToUtf8(std::string_view bytes);

// Windows-1252 to UTF-8. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) keep their C1 code points, so every byte converts and converts back.
std::string Windows1252ToUtf8(std::string_view bytes);

// UTF-16 text (the window's strings) as UTF-8; a lone surrogate becomes U+FFFD.
std::string WideToUtf8(std::u16string_view wide);

// text with each control byte (0x00..0x1F, 0x7F) written as \xHH, so that a message quoting
// bytes read from a file never prints them raw. Other bytes are kept.
std::string EscapeControlBytes(std::string_view text);
// UTF-8 to Windows-1252; a character the code page lacks, or invalid UTF-8, fails with error
// naming it and its byte offset.
[[nodiscard]] bool Utf8ToWindows1252(std::string_view utf8, std::string& out, std::string& error);

}  // namespace qel
