/*
 * Turns range text ("Torah", "Tanach", BOOK[:CHAPTER[:VERSE]], or two places joined by '-') into
 * book letter bounds through the verse index. It then builds the Text that a search reads.
 * ParsePlace checks each place, and PlaceLetters scans the verse index for the letters a place
 * covers. ApplyRange checks the bounds and names the range by its canonical name when one exists.
 * MakeText copies the letters and counts them.
 */
#include "corpus/RangeSelection.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>
#include <vector>

#include "corpus/BookFiles.h"
#include "corpus/VerseIndex.h"

namespace qel {
namespace {

// Only spaces are trimmed; tabs stay.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // Converting to unsigned char first keeps std::tolower defined for bytes above 127.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Surrounding spaces are allowed: " 7 " gives 7, while "0", "-3" and "4x" fail.
bool PositiveNumber(std::string_view s, int& value) {
    s = Trim(s);
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size() && value > 0;
}

std::string NameOf(const Book& c) {
    return c.DescriptorName.empty() ? c.BookName : c.DescriptorName;
}

// Book must index BookList. {1, 3, 0} gives BookList[1] followed by " 3"; a zero chapter or verse
// is left out.
std::string Describe(const Book& c, const BookPlace& p) {
    std::string out = c.BookList[static_cast<std::size_t>(p.Book)];
    if (p.Chapter > 0) out += " " + std::to_string(p.Chapter);
    if (p.Verse > 0) out += ":" + std::to_string(p.Verse);
    return out;
}

}  // namespace

// Scans every verse and treats a zero chapter or verse as "any". first comes from the first
// matching verse and last from the end of the last one. A verse with no letters gives last = first
// - 1 and fails.
bool PlaceLetters(const Book& c, const BookPlace& place, std::int64_t& first, std::int64_t& last) {
    bool found = false;
    for (std::int32_t v = 1; v <= c.VerseCount; ++v) {
        const VerseRecord& r = c.VerseIndex[static_cast<std::size_t>(v)];
        if (r.Book != place.Book || (place.Chapter > 0 && r.Chapter != place.Chapter) ||
            (place.Verse > 0 && r.Verse != place.Verse)) {
            continue;
        }
        if (!found) first = r.FirstLetter;
        last = std::int64_t{r.FirstLetter} + r.LetterCount - 1;
        found = true;
        // With a verse given, the scan stops at the first match, so a repeated reference uses its
        // first occurrence.
        if (place.Verse > 0) break;  // the first verse with these numbers, as FindVerse
    }
    return found && last >= first;
}

Text MakeText(const Book& book, std::int64_t first, std::int64_t last, const std::string& name) {
    Text t;
    t.RangeFirst = first;
    t.RangeLast = last;
    t.RangeName = name;
    // Bounds outside the book give a Text with the range recorded but TextLength 0 and no letters.
    if (first < 1 || last < first || last > book.Length) return t;
    t.TextLength = static_cast<std::int32_t>(last - first + 1);
    t.Letters.reserve(static_cast<std::size_t>(t.TextLength) + 1);
    // Book positions first..last go after element 0, so element i is book position first + i - 1.
    t.Letters.insert(t.Letters.end(), book.Letters.begin() + first,
                     book.Letters.begin() + last + 1);
    for (std::size_t i = 1; i < t.Letters.size(); ++i) ++t.LetterCounts[t.Letters[i]];
    // For each of these five byte values, the count at finalForm + 1 gains the count at finalForm,
    // and both then hold the sum: 3 and 7 become 10 and 10.
    for (int finalForm : {0xEA, 0xED, 0xEF, 0xF3, 0xF5}) {
        t.LetterCounts[finalForm + 1] += t.LetterCounts[finalForm];
        t.LetterCounts[finalForm] = t.LetterCounts[finalForm + 1];
    }
    return t;
}

Text WholeBookText(const Book& book) {
    return MakeText(book, 1, book.Length, WholeBookRangeName(book));
}

bool ApplyRange(const Book& c, Text& text, std::int64_t first, std::int64_t last,
                const std::string& name, std::string& error) {
    if (first < 1 || last < first || last > c.Length) {
        error = "the range " + name + " holds no letters of " + NameOf(c);
        return false;
    }
    // The canonical name is preferred, and the caller's text is used only when there is none.
    std::string canonical = CanonicalRangeName(c, first, last);
    text = MakeText(c, first, last, canonical.empty() ? name : canonical);
    return true;
}

bool TorahLetters(const Book& c, std::int64_t& first, std::int64_t& last, std::string& error) {
    // Accepted only when books 1..5 span what CanonicalRangeName calls TORAH.
    first = BookFirstLetter(c, 1);
    last = BookLastLetter(c, 5);
    if (CanonicalRangeName(c, first, last) == "TORAH") return true;
    error =
        NameOf(c) + " holds no Torah: its book list does not start with the five books of Moses";
    return false;
}

bool TanachLetters(const Book& c, std::int64_t& first, std::int64_t& last, std::string& error) {
    first = BookFirstLetter(c, 1);
    last = BookLastLetter(c, c.BookCount);
    if (CanonicalRangeName(c, first, last) == "TANACH") return true;
    error = NameOf(c) + " holds no Tanach: it has " + std::to_string(c.BookCount) +
            (c.BookCount == 1 ? " book" : " books") +
            ", a Tanach the 39 books from Genesis to 2 Chronicles";
    return false;
}

bool VerseRangeLetters(const Book& c, int fromBook, int fromChapter, int fromVerse, int toBook,
                       int toChapter, int toVerse, std::int64_t& first, std::int64_t& last,
                       std::string& error) {
    // A result outside 1..VerseCount means the verse was not found.
    const std::int32_t from = FindVerse(c, fromBook, fromChapter, fromVerse);
    const std::int32_t to = FindVerse(c, toBook, toChapter, toVerse);
    for (const auto& [v, place] : {std::pair{from, BookPlace{fromBook, fromChapter, fromVerse}},
                                   std::pair{to, BookPlace{toBook, toChapter, toVerse}}}) {
        if (v >= 1 && v <= c.VerseCount) continue;
        // A book number outside the book list cannot go through Describe, so the raw numbers are
        // printed instead.
        error = (place.Book >= 1 && place.Book <= c.BookCount
                     ? Describe(c, place)
                     : "Book " + std::to_string(place.Book) + " " + std::to_string(place.Chapter) +
                           ":" + std::to_string(place.Verse)) +
                " does not exist in " + NameOf(c);
        return false;
    }
    const VerseRecord& a = c.VerseIndex[static_cast<std::size_t>(from)];
    const VerseRecord& b = c.VerseIndex[static_cast<std::size_t>(to)];
    const std::int64_t start = a.FirstLetter;
    // The range ends at the last letter of the "to" verse.
    const std::int64_t end = std::int64_t{b.FirstLetter} + b.LetterCount - 1;
    if (end < start) {
        error = "the range " + VerseReference(c, from) + " - " + VerseReference(c, to) +
                " ends before it starts";
        return false;
    }
    first = start;
    last = end;
    return true;
}

// Splits on colons. "2 Kings 3:4" gives parts "2 Kings 3" and "4"; the trailing number after the
// last space then becomes the chapter, which gives "2 Kings", "3", "4". "1 Samuel" stays whole,
// because "Samuel" is no number.
bool ParsePlace(const Book& c, std::string_view text, BookPlace& place, std::string& error) {
    text = Trim(text);
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (std::size_t colon; (colon = text.find(':', from)) != std::string_view::npos;
         from = colon + 1) {
        parts.push_back(text.substr(from, colon - from));
    }
    parts.push_back(text.substr(from));
    // "Genesis 1:2" and "Genesis 1": the chapter follows the name after a space.
    const std::size_t space = Trim(parts[0]).find_last_of(' ');
    int number = 0;
    // The split happens only with at most two parts, so an input that already has three colon
    // parts keeps its name as written.
    if (parts.size() <= 2 && space != std::string_view::npos &&
        PositiveNumber(Trim(parts[0]).substr(space + 1), number)) {
        const std::string_view head = Trim(parts[0]);
        parts[0] = head.substr(space + 1);
        parts.insert(parts.begin(), head.substr(0, space));
    }
    BookPlace p;
    if (parts.size() > 3 || Trim(parts[0]).empty() ||
        (parts.size() > 1 && !PositiveNumber(parts[1], p.Chapter)) ||
        (parts.size() > 2 && !PositiveNumber(parts[2], p.Verse))) {
        error = "\"" + std::string(text) + "\" is not BOOK[:CHAPTER[:VERSE]]";
        return false;
    }
    // FindBook returns 0 on failure and fills error itself.
    p.Book = FindBook(c, Trim(parts[0]), error);
    if (p.Book == 0) return false;
    std::int64_t first = 0;
    std::int64_t last = 0;
    // A place must cover at least one letter, so "Genesis 99" fails here even when the numbers
    // parse.
    if (!PlaceLetters(c, p, first, last)) {
        error = Describe(c, p) + " does not exist in " + NameOf(c);
        return false;
    }
    place = p;
    return true;
}

bool SelectRange(const Book& c, Text& out, std::string_view rangeText, std::string& error) {
    const std::string_view text = Trim(rangeText);
    // "Torah" and "Tanach" match in any letter case.
    const std::string lower = Lower(text);
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (lower == "torah") {
        if (!TorahLetters(c, first, last, error)) return false;
    } else if (lower == "tanach") {
        if (!TanachLetters(c, first, last, error)) return false;
    } else {
        // With no dash both ends are the same place, so "Genesis 1" selects that chapter. "Genesis
        // 1:1-Exodus 2" runs from the first letter of Genesis 1:1 to the last letter of Exodus 2.
        const std::size_t dash = text.find('-');
        BookPlace from;
        BookPlace to;
        // Each end contributes one bound; the other bound is discarded into ignored.
        std::int64_t ignored = 0;
        if (!ParsePlace(c, text.substr(0, dash), from, error) ||
            !ParsePlace(c, dash == std::string_view::npos ? text : text.substr(dash + 1), to,
                        error) ||
            !PlaceLetters(c, from, first, ignored) || !PlaceLetters(c, to, ignored, last)) {
            return false;
        }
        if (last < first) {
            error = "the range " + std::string(text) + " ends before it starts";
            return false;
        }
    }
    // The trimmed user text is only a fallback name, because ApplyRange prefers the canonical one.
    return ApplyRange(c, out, first, last, std::string(text), error);
}

}  // namespace qel
