// Reading verse tables: UTF-8 text, one verse a line, "BOOK<TAB>CHAPTER<TAB>VERSE<TAB>TEXT".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "corpus/Encoding.h"
#include "corpus/QEL_const.h"

namespace qel {

struct VerseRow {
    std::string Book;  // as written in the table, e.g. "Genesis", "1_Samuel"
    int Chapter = 0;
    int Verse = 0;
    std::string Text;  // the TEXT field as read (UTF-8)
    int Line = 0;      // 1-based line number in the table
};

// Parses a whole verse table. Empty lines are skipped. On a malformed line returns false
// and sets error to "fileName:line: what is wrong".
[[nodiscard]] bool ParseVerseTable(std::string_view bytes, const std::string& fileName,
                                   std::vector<VerseRow>& rows, std::string& error);

// Fills Letters, FinalFlags and WordNumbers from decrypted corpus text (any bytes; letters
// are 0xE0..0xFA, every other byte separates words) and sets Length to the letter count.
void LoadCorpusText(std::string_view plaintext, Book& book);

// Loads books firstBook..lastBook (1-based, in table order) of a verse table straight into
// the corpus arrays of a fresh book, without book files (no verse index). Benchmarks and tests
// use it to get the real text cheaply. On a malformed table returns false with error naming
// the file and line.
[[nodiscard]] bool LoadVerseTableBooks(std::string_view bytes, const std::string& fileName,
                                       int firstBook, int lastBook, Book& book, std::string& error);

}  // namespace qel
