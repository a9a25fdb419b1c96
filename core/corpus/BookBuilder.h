// Building the files of a book from source texts: verse tables or OSIS XML for the Hebrew,
// aligned verse tables for the translations.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "corpus/BookSwitch.h"
#include "corpus/QEL_const.h"

namespace qel {

struct SourceVerse {
    int Book = 0;  // 1-based, in text order
    int Chapter = 0;
    int Verse = 0;
    std::string Text;   // Windows-1255: letters as written, single spaces, maqaf 0xAF
    std::string Where;  // "file:line" (or "file: Gen.1.1") for messages
};

struct SourceBook {
    std::vector<std::string> BookNames = std::vector<std::string>(1);  // 1-based
    std::vector<SourceVerse> Verses;                                   // in text order
};

struct SourceTranslation {
    std::string Code;                // file stem of its files
    std::string Name;                // menu caption
    std::vector<std::string> Lines;  // Windows-1252, one per Hebrew verse
};

// Reads a verse table (UTF-8, "BOOK<TAB>CHAPTER<TAB>VERSE<TAB>TEXT"). Books are numbered in
// order of first appearance; a book must not come back after another, and references must
// rise within a book. Errors are "file:line: what is wrong".
[[nodiscard]] bool ParseVerseTableBook(std::string_view bytes, const std::string& fileName,
                                       SourceBook& book, std::string& error);
[[nodiscard]] bool ReadVerseTableBook(const std::string& path, SourceBook& book,
                                      std::string& error);

// Reads an aligned translation table: one line per Hebrew verse with the same references.
// The first line whose reference differs is named in the error.
[[nodiscard]] bool ParseAlignedTranslation(std::string_view bytes, const std::string& fileName,
                                           const SourceBook& hebrew, SourceTranslation& translation,
                                           std::string& error);
[[nodiscard]] bool ReadAlignedTranslation(const std::string& path, const SourceBook& hebrew,
                                          SourceTranslation& translation, std::string& error);

// The plaintext of a text and its verse index (1-based). Each verse is one line: an
// 8-digit prefix (book, chapter, verse), the verse number right-aligned in 3 characters, a
// space, the text, CR LF. For the Hebrew text the index also gets the letter positions.
std::string HebrewPlaintext(const SourceBook& book, std::vector<VerseRecord>& index);
std::string TranslationPlaintext(const SourceBook& book, const SourceTranslation& translation,
                                 std::vector<VerseRecord>& index);

struct BookBuild {
    std::string DescriptorStem;  // STEM.Book
    std::string CorpusStem;      // the corpus files; the descriptor's first line names it
    std::string Title;           // after " - " on the descriptor's first line
    SourceBook Hebrew;
    std::vector<SourceTranslation> Translations;  // at most 8; translation t uses key slot t
};

// Writes every file of the book (descriptor, corpus, its .DAT, .LST, .IDX and the three
// files of each translation) into the books directory of dataRoot so that readers see either
// the whole old book or the whole new one, wherever the build stops (BookSwitch.h). On a
// failure before the new files are complete the books directory is left as it was. When the
// corpus stem differs from the descriptor stem a descriptor named after the corpus is
// written too, so that a book can be found from its corpus name. hook is for tests.
[[nodiscard]] bool WriteBookFiles(const BookBuild& build, const TextKeySet& keys,
                                  const std::string& dataRoot, std::string& error,
                                  const BuildStepHook& hook = {});

}  // namespace qel
