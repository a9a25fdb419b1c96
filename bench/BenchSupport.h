// Helpers shared by the benchmark programs (each bench/*.cpp is a program of its own, so
// this header holds their bodies).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "corpus/Alphabet.h"
#include "corpus/DataRoot.h"
#include "corpus/FileIO.h"
#include "corpus/RangeSelection.h"
#include "corpus/VerseTable.h"
#include "search/Expected.h"
#include "search/SearchLists.h"

namespace qelbench {

// The text of books firstBook..lastBook (1-based) of the WLC verse table, all of them. Exits
// when the table cannot be read: a benchmark without its text measures nothing.
inline qel::Text LoadBooks(int firstBook, int lastBook) {
    const std::string path = qel::CorpusFolder() + "/tanach-wlc.tsv";
    std::string bytes;
    std::string error;
    qel::Book book;
    if (!qel::ReadWholeFile(path, bytes, error) ||
        !qel::LoadVerseTableBooks(bytes, path, firstBook, lastBook, book, error)) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), error.c_str());
        std::exit(1);
    }
    return qel::MakeText(book, 1, book.Length, "");
}

// Search form of a Hebrew term: letter bytes in their normal forms.
inline std::string Letters(const std::u16string& hebrew) {
    std::string out = qel::WideToHebrew(hebrew);
    for (char& c : out) c = static_cast<char>(qel::ToNormalForm(static_cast<std::uint8_t>(c)));
    return out;
}

// A straight search-list term at its default skip range; isAnd: an And SlaveWord.
inline qel::T_SL_PLS Term(const std::u16string& hebrew, bool isAnd, const qel::Text& corpus) {
    qel::T_SL_PLS t;
    t.TermLetters = Letters(hebrew);
    t.LetterCount = static_cast<std::int32_t>(t.TermLetters.size());
    t.IsPalindrome = qel::IsPalindromic(t.TermLetters);
    const qel::SkipRange range = qel::DefaultSkipRange(t.TermLetters, false, corpus.TextLength);
    t.FromSkip = range.Min;
    t.ToSkip = range.Max;
    t.DefaultRange = true;
    t.AndOr = isAnd;
    return t;
}

}  // namespace qelbench
