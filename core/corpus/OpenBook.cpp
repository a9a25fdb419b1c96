/*
 * Opens a book's files into a fresh Book and reports progress at 10, 60, 80, 90 and 100 of 100.
 * The text keys come from the current book when it already holds them and are loaded from the data
 * root otherwise. ReadOneBuild then runs LoadBookInto against a new Book: descriptor, corpus,
 * verse index, optional book list, index check and the first translation. The fresh book and Ok
 * reach the result only when every step succeeded.
 */
#include "corpus/BookFiles.h"
#include "corpus/BookSwitch.h"
#include "corpus/DataRoot.h"
#include "corpus/Encoding.h"
#include "corpus/FileIO.h"
#include "corpus/VerseIndex.h"

namespace qel {
namespace {

// Everything of the open-book sequence that fills the fresh book.
bool LoadBookInto(Book& s, OpenTranslation& translation, const std::string& descriptorStem,
                  Progress& progress, std::string& error) {
    const std::string descriptorPath = s.BooksDirectory + descriptorStem + ".Book";
    std::string bytes;
    BookDescriptor d;
    // The stem is checked before any file is read, and control bytes are escaped so the message
    // stays printable.
    if (!IsValidStem(descriptorStem)) {
        error = "\"" + EscapeControlBytes(descriptorStem) + "\" is no book name";
        return false;
    }
    if (!ReadBookFile(s.BooksDirectory, descriptorStem + ".Book", bytes, error) ||
        !ParseDescriptor(bytes, descriptorPath, d, error)) {
        return false;
    }
    s.DescriptorName = descriptorStem;
    s.BookName = d.BookName;
    s.BookTitle = d.Title;
    // Codes and names go to slots 1..count, which keeps element 0 unused as in every other array
    // of Book.
    s.TranslationCount = static_cast<std::int32_t>(d.TranslationCodes.size());
    for (std::size_t t = 0; t < d.TranslationCodes.size(); ++t) {
        s.TranslationCodes[t + 1] = d.TranslationCodes[t];
        s.TranslationNames[t + 1] = d.TranslationNames[t];
    }
    progress.ProgressStep(10);

    if (!LoadCorpus(s, s.BookName, error)) return false;
    // Element 0 of the letter array holds 0 and is no letter.
    s.Letters[0] = 0;
    progress.ProgressStep(60);

    const std::string indexPath = s.BooksDirectory + s.BookName + ".DAT";
    if (!LoadVerseIndex(s, s.BookName, error)) return false;
    // The .LST file is optional, so its absence is no error.
    if (BookFileExists(s.BooksDirectory, s.BookName + ".LST")) {
        if (!LoadBookList(s, s.BookName, error)) return false;
    }
    // The check runs only after the book list, so the list loaded just before is in place when it
    // runs.
    if (!CheckVerseIndex(s, indexPath, error)) return false;
    progress.ProgressStep(80);

    // A book without translations leaves the translation empty, with Number 0.
    if (s.TranslationCount > 0) {
        if (!SelectTranslation(s, 1, translation, error)) return false;
    }
    progress.ProgressStep(90);
    return true;
}

}  // namespace

OpenBookResult OpenBookFiles(const Book& current, const std::string& dataRoot,
                             const std::string& descriptorStem, Progress& progress) {
    OpenBookResult result;
    progress.ProgressStart(100);
    progress.ShowPhase(Phase::OpeningBook, "Loading book(s)...");

    const std::string booksDir = DataDirectoriesOf(dataRoot).Books;
    // Reusing the current book's keys means they are read from the data root only once.
    TextKeySet keys{};
    if (current.TextKeysLoaded) {
        keys = current.TextKeys;
    } else if (!LoadTextKeys(dataRoot, keys, result.Error)) {
        return result;
    }
    // Every file of the book from one build, read again from the start when a build of the
    // books directory committed meanwhile.
    std::shared_ptr<Book> fresh;
    const bool loaded = ReadOneBuild(
        booksDir,
        [&](std::string& error) {
            // Each attempt starts from a new Book and a cleared translation, so nothing from an
            // attempt that was abandoned and read again carries over.
            fresh = std::make_shared<Book>();
            fresh->BooksDirectory = booksDir;
            fresh->TextKeys = keys;
            fresh->TextKeysLoaded = true;
            result.Translation = {};
            return LoadBookInto(*fresh, result.Translation, descriptorStem, progress, error);
        },
        result.Error);
    // On failure result.Book stays unset and the translation is cleared again.
    if (!loaded) {
        result.Translation = {};
        return result;
    }

    result.Book = std::move(fresh);
    result.Ok = true;
    progress.ShowPhase(Phase::BookOpened, "Book(s) loaded");
    progress.ProgressStep(100);
    progress.ProgressDone();
    return result;
}

}  // namespace qel
