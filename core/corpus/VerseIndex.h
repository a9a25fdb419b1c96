// Verse look-ups, references, reading single verses out of the encrypted texts, and
// splitting verse text into words and lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/QEL_const.h"

namespace qel {

// The verse holding a letter position: the position is first brought into
// first..last by adding or subtracting period, then the first verse whose last letter is at or
// after it is returned; VerseCount + 1 when none.
std::int32_t VerseOfPosition(const Book& book, std::int64_t position, std::int64_t period,
                             std::int64_t first, std::int64_t last);
// The same on the circle of a text: period TextLength over its range.
inline std::int32_t VerseOfPosition(const Book& book, const Text& text, std::int64_t position) {
    return VerseOfPosition(book, position, text.TextLength, text.RangeFirst, text.RangeLast);
}

// The first verse with these numbers; VerseCount + 1 when none.
std::int32_t FindVerse(const Book& corpus, int book, int chapter, int verse);
// Chapters of a book (0 when the book has no verse) and verses of a chapter (0 when none).
int ChapterCount(const Book& corpus, int book);
int VersesInChapter(const Book& corpus, int book, int chapter);

std::int32_t WordNumberAt(const Book& book, std::int64_t position);
bool FinalFlagAt(const Book& book, std::int64_t position);

// The whole line of verse v in the Hebrew text (8-bit, maqaf shown as '-') and in the
// current translation (decoded from the book's Windows-1252 to UTF-8, '~' shown as ','),
// without the line end. Decrypts at most one chunk plus the verse. Errors name the file.
[[nodiscard]] bool ReadVerseText(const Book& book, std::int32_t v, std::string& text,
                                 std::string& error);
[[nodiscard]] bool ReadTranslationText(const Book& book, const OpenTranslation& translation,
                                       std::int32_t v, std::string& text, std::string& error);

// "Genesis 1:1" (the book number when there is no book list); "" outside 1..VerseCount.
std::string VerseReference(const Book& book, std::int32_t v);
// " 1:  1:  1": book in 2 characters, chapter and verse in 3, padded with spaces.
std::string CompactReference(const Book& book, std::int32_t v);

// The maximal runs of non-space characters of text, each through DisplayOrder.
void SplitWords(std::string_view text, std::vector<std::string>& words, bool reverse);
// Fills lines of at most width characters with words joined by single spaces (a longer
// word stands alone), each line through DisplayOrder. Words are letter bytes when reverse,
// else UTF-8. Empties lines first when clear.
void WrapWords(int width, const std::vector<std::string>& words, std::vector<std::string>& lines,
               bool reverse, bool clear);

// Letter range of a book, from its verses (0 and -1 when the book has no verse).
std::int64_t BookFirstLetter(const Book& corpus, int book);
std::int64_t BookLastLetter(const Book& corpus, int book);

// "TORAH" when first..last is exactly books 1-5 of a book whose list starts with the five
// books of Moses, "TANACH" when it is exactly all books of a 39-book Tanach starting with
// them, else "". Decided by book boundaries, never by letter counts.
std::string CanonicalRangeName(const Book& book, std::int64_t first, std::int64_t last);

// The range name of the whole book: CanonicalRangeName, else the first line of the book
// list, else BookName.
std::string WholeBookRangeName(const Book& book);

// The book of the book list called name: the exact name first, then the only name that
// starts with it, ignoring case; spaces and underscores are alike. 0 with error set when
// there is none, or when several books start with it (the error lists them).
int FindBook(const Book& book, std::string_view name, std::string& error);

// Parses "Genesis 1:1", "Gen 1:1", "1_Samuel 3:4", "1 Samuel 3:4" against the book list
// (exact name first, then a unique case-insensitive prefix; spaces and underscores are
// alike). Returns the verse number, or 0 with error set when there is no such verse.
std::int32_t ParseVerseReference(const Book& book, std::string_view reference, std::string& error);

}  // namespace qel
