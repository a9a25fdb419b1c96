// The verse table, as read row by row and as a source book for the builder.
#include "FuzzSupport.h"
#include "corpus/Alphabet.h"
#include "corpus/BookBuilder.h"
#include "corpus/VerseTable.h"

namespace {

// Letters, maqaf and single spaces between words.
bool IsSourceText(std::string_view text) {
    // Accepts the empty string. Rejects a space at either end or one followed by another space,
    // and any byte that is neither a letter nor 0xAF.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (b == ' ') {
            if (i == 0 || i + 1 == text.size() || text[i + 1] == ' ') return false;
        } else if (!qel::IsHebrewLetter(b) && b != 0xAF) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = qelfuzz::AsBytes(data, size);
    std::vector<qel::VerseRow> rows;
    std::string error;
    // The row reader and the book reader run on every input; a row-level rejection still goes on
    // to the book reader below.
    if (qel::ParseVerseTable(bytes, "t.tsv", rows, error)) {
        int previousLine = 0;
        for (const qel::VerseRow& row : rows) {
            qelfuzz::Require(!row.Book.empty() && row.Book.find('\t') == std::string::npos &&
                                 row.Text.find('\t') == std::string::npos,
                             "four fields split at tabs, the book named");
            qelfuzz::Require(row.Chapter > 0 && row.Verse > 0, "references start at 1");
            // Line numbers must rise strictly from above 0, so rows come back in file order and no
            // line appears twice.
            qelfuzz::Require(row.Line > previousLine, "rows in line order");
            previousLine = row.Line;
            std::string hebrew;
            char32_t bad = 0;
            // Only text that converts is checked. A failed conversion, which leaves the offending
            // character in bad, is not a fault here.
            if (qel::Utf8HebrewToWindows1255(row.Text, hebrew, bad)) {
                for (char c : hebrew) {
                    const auto b = static_cast<std::uint8_t>(c);
                    qelfuzz::Require(qel::IsHebrewLetter(b) || b == 0xAF || b == ' ',
                                     "converted text holds letters, maqaf and spaces only");
                }
            }
        }
    } else {
        // On rejection, the error must begin with "t.tsv:".
        qelfuzz::Require(error.rfind("t.tsv:", 0) == 0, "an error names the file");
    }

    qel::SourceBook book;
    // error is reused here. A rejection by the book reader simply ends the run, with no check of
    // the message's prefix.
    if (!qel::ParseVerseTableBook(bytes, "t.tsv", book, error)) return 0;
    // Between 2 and 256 names means 1 to 255 books beside index 0, matching the verse Book values
    // of 1 to BookNames.size() - 1 checked below.
    qelfuzz::Require(
        !book.Verses.empty() && book.BookNames.size() >= 2 && book.BookNames.size() <= 256,
        "at least one verse, 1..255 books");
    const qel::SourceVerse* previous = nullptr;
    for (const qel::SourceVerse& v : book.Verses) {
        qelfuzz::Require(v.Book >= 1 && static_cast<std::size_t>(v.Book) < book.BookNames.size(),
                         "each verse's book is on the list");
        qelfuzz::Require(v.Chapter >= 1 && v.Chapter <= 255 && v.Verse >= 1 && v.Verse <= 255,
                         "chapter and verse fit a byte");
        if (previous != nullptr) {
            // Order is by book, then chapter, then verse, all strict. Book 2 chapter 1 verse 1 may
            // follow book 1 chapter 50 verse 30, but a repeated reference fails.
            qelfuzz::Require(v.Book > previous->Book ||
                                 (v.Book == previous->Book &&
                                  (v.Chapter > previous->Chapter ||
                                   (v.Chapter == previous->Chapter && v.Verse > previous->Verse))),
                             "references rise through the book");
        }
        qelfuzz::Require(IsSourceText(v.Text), "verse text of letters, maqaf and single spaces");
        // previous points into book.Verses, which is not changed during the loop, so the pointer
        // stays valid for the next step.
        previous = &v;
    }
    return 0;
}
