// Narrowing the searched text to a stretch of the open book: the whole Torah or Tanach, a
// book, a chapter, a verse, or everything from one such place to another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "corpus/QEL_const.h"

namespace qel {

// A place in the book: a whole book (Chapter 0), a whole chapter (Verse 0) or one verse.
struct BookPlace {
    int Book = 0;
    int Chapter = 0;
    int Verse = 0;
};

// The letters a place covers, First..Last. False when the book has no such place or the place
// holds no letter.
[[nodiscard]] bool PlaceLetters(const Book& book, const BookPlace& place, std::int64_t& first,
                                std::int64_t& last);

// The text of book positions first..last (1 <= first, last <= Length; an empty text when
// last < first): its letters, RangeFirst, RangeLast, TextLength, LetterCounts (each final-form
// slot holds the count of its normal partner) and the name as given.
Text MakeText(const Book& book, std::int64_t first, std::int64_t last, const std::string& name);

// The whole book's text, named by WholeBookRangeName.
Text WholeBookText(const Book& book);

// Makes text the book's first..last. Its RangeName becomes "TORAH" or "TANACH" when the range
// is exactly that (by book boundaries), else name. False with error, text unchanged, when
// first..last is no stretch of the book's letters.
[[nodiscard]] bool ApplyRange(const Book& book, Text& text, std::int64_t first, std::int64_t last,
                              const std::string& name, std::string& error);

// The range of the whole Torah (books 1-5) or the whole Tanach (all 39 books). False with error
// when the book is not one: a Torah-only book holds no Tanach.
[[nodiscard]] bool TorahLetters(const Book& book, std::int64_t& first, std::int64_t& last,
                                std::string& error);
[[nodiscard]] bool TanachLetters(const Book& book, std::int64_t& first, std::int64_t& last,
                                 std::string& error);

// The name of a range that is neither the whole Torah nor the whole Tanach when it was picked
// by book, chapter and verse.
inline constexpr const char* kSelectionRangeName = "Selection";

// From the first letter of verse fromBook fromChapter:fromVerse to the last letter of verse
// toBook toChapter:toVerse, each verse found as FindVerse finds it. False with error when a
// verse is not in the index or the range would end before it starts.
[[nodiscard]] bool VerseRangeLetters(const Book& book, int fromBook, int fromChapter, int fromVerse,
                                     int toBook, int toChapter, int toVerse, std::int64_t& first,
                                     std::int64_t& last, std::string& error);

// Parses "BOOK", "BOOK:C", "BOOK:C:V", also written "BOOK C" and "BOOK C:V". Book names are
// found as FindBook finds them: ambiguous ones are refused with their candidates.
[[nodiscard]] bool ParsePlace(const Book& book, std::string_view text, BookPlace& place,
                              std::string& error);

// Selects the range a text names, in any case: "torah", "tanach", a place, or "A-B" from the
// first letter of place A to the last letter of place B. Its range name is "TORAH", "TANACH"
// or the text as given. On failure text is unchanged and error says why.
[[nodiscard]] bool SelectRange(const Book& book, Text& text, std::string_view rangeText,
                               std::string& error);

}  // namespace qel
