// OSIS XML, one book a document.
#include "FuzzSupport.h"
#include "corpus/Alphabet.h"
#include "corpus/OsisReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::SourceBook book;
    std::string error;
    // "Book" is the name the parsed book is to carry. On rejection, the error must begin with the
    // file name passed in.
    if (!qel::ParseOsisBook(qelfuzz::AsBytes(data, size), "b.xml", "Book", book, error)) {
        qelfuzz::Require(error.rfind("b.xml", 0) == 0, "an error names the file");
        return 0;
    }
    // Two names are expected, with the given one at index 1. This matches the Book value of 1 that
    // is checked on every verse below.
    qelfuzz::Require(book.BookNames.size() == 2 && book.BookNames[1] == "Book",
                     "one document adds one book under the given name");
    qelfuzz::Require(!book.Verses.empty(), "an accepted book has a verse");
    for (std::size_t i = 0; i < book.Verses.size(); ++i) {
        const qel::SourceVerse& v = book.Verses[i];
        qelfuzz::Require(
            v.Book == 1 && v.Chapter >= 1 && v.Chapter <= 255 && v.Verse >= 1 && v.Verse <= 255,
            "references of the new book that fit a byte");
        if (i > 0) {
            const qel::SourceVerse& p = book.Verses[i - 1];
            // Each reference must be strictly greater than the one before, by chapter and then by
            // verse. For example, 3:9 then 4:1 passes, while 4:1 followed by 4:1 again fails.
            qelfuzz::Require(v.Chapter > p.Chapter || (v.Chapter == p.Chapter && v.Verse > p.Verse),
                             "references rise");
        }
        for (std::size_t k = 0; k < v.Text.size(); ++k) {
            const auto b = static_cast<std::uint8_t>(v.Text[k]);
            // Each byte is a single-byte letter code. Besides letters, only the space and 0xAF are
            // allowed; the message calls 0xAF maqaf.
            qelfuzz::Require(qel::IsHebrewLetter(b) || b == 0xAF || b == ' ',
                             "verse text of letters, maqaf and spaces");
            // A space is allowed only after a byte that is not a space. Text may therefore not
            // open with a space or hold two spaces in a row; a space at the end is not tested
            // here.
            qelfuzz::Require(b != ' ' || (k > 0 && v.Text[k - 1] != ' '),
                             "words separated by one space");
        }
    }
    return 0;
}
