// What the text reader shows: the verse lines of a chapter split into label and text, where
// each letter of a verse stands in its text, and the chapter a navigation step leads to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/QEL_const.h"

namespace qel {

// A verse line as the reader shows it. The line read from a text holds an 8-character prefix,
// the 3-character label, one separator and the verse text; the reader keeps the label and the
// text.
struct ReaderLine {
    std::int32_t Verse = 0;
    std::string Label;  // 3 characters, the verse number right-aligned
    std::string Text;   // Hebrew bytes, or the translation's text in UTF-8
};

// Splits a line read by ReadVerseText or ReadTranslationText. A short line gives what it has.
ReaderLine SplitReaderLine(std::int32_t v, std::string_view line);

// How many verses the reader shows from verse v: count itself, or when count is 0 the verses
// from v to the end of its chapter. Never past the last verse; 0 when v is not a verse.
std::int32_t ReaderVerseCount(const Book& book, std::int32_t v, std::int32_t count);

// Reads the lines of verses first..first + count - 1 from the Hebrew text (hebrew set) or
// from the current translation. Without a current translation the translation lines are
// empty. Errors name the file.
[[nodiscard]] bool ReadReaderLines(const Book& book, const OpenTranslation& translation,
                                   std::int32_t first, std::int32_t count, bool hebrew,
                                   std::vector<ReaderLine>& lines, std::string& error);

// Where the letters of verse v stand in its Hebrew text (a ReaderLine's Text): entry i is the
// byte index of the letter at position FirstLetter + i, or -1 when the rest of the text holds
// no such letter. Letters are compared in normal form, so a final form matches its partner;
// the text's other characters (spaces, maqaf) are passed over.
std::vector<std::int32_t> VerseLetterOffsets(const Book& book, std::int32_t v,
                                             std::string_view text);

// The reader's chapter and book steps.
enum class ReaderStep { PreviousChapter, NextChapter, PreviousBook, NextBook };

// The first verse of the chapter that step leads to from (book, chapter): chapters stay within
// 1..ChapterCount of the book, books within 1..the last book, and a book step starts at its
// chapter 1. VerseCount + 1 when that chapter has no verse.
std::int32_t ReaderStepTarget(const Book& corpus, int book, int chapter, ReaderStep step);

}  // namespace qel
