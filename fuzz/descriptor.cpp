// The book descriptor: whatever it accepts is written back and read again unchanged.
#include "FuzzSupport.h"
#include "corpus/BookFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qel::BookDescriptor d;
    std::string error;
    // A rejected descriptor must report an error that begins with the name passed in followed by
    // ": ". rfind from position 0 can only match at the start, so it tests just that prefix.
    if (!qel::ParseDescriptor(qelfuzz::AsBytes(data, size), "X.Book", d, error)) {
        qelfuzz::Require(error.rfind("X.Book: ", 0) == 0, "an error names the file");
        return 0;
    }
    qelfuzz::Require(qel::IsValidStem(d.BookName), "the corpus name is a file stem");
    qelfuzz::Require(d.TranslationCodes.size() == d.TranslationNames.size() &&
                         d.TranslationCodes.size() <= qel::kMaxTranslations,
                     "at most nine translations, each with a name");
    // Parsing the formatted descriptor into a fresh object checks the writer against the reader.
    // Only the name, title and the two translation lists are compared, so any other field may
    // differ after the round trip.
    qel::BookDescriptor again;
    qelfuzz::Require(qel::ParseDescriptor(qel::FormatDescriptor(d), "X.Book", again, error),
                     "a written descriptor reads again");
    qelfuzz::Require(again.BookName == d.BookName && again.Title == d.Title &&
                         again.TranslationCodes == d.TranslationCodes &&
                         again.TranslationNames == d.TranslationNames,
                     "a written descriptor reads back the same");
    return 0;
}
