// The files of a book in the books directory and opening a book.
//
//   STEM.Book   descriptor: "CORPUS - title" then one "CODE - Name" line per translation
//   CORPUS.QELBc  encrypted corpus text (CorpusCipher.h), one verse a line, CR LF
//   CORPUS.DAT  verse index, CORPUS.LST book list, CORPUS.IDX chunk index
//   CODE.DAT / CODE.QELBc / CODE.IDX   the same for each translation
//
// The loaders read each file where BookSwitch.h says readers find it, so that a book being
// rebuilt is seen whole. Every parser takes the file's bytes and the file name for its messages,
// checks what it reads, and on a fault returns false with an error "FILE: what is wrong". Nothing
// is half-loaded: the output is only written on success.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/Progress.h"
#include "corpus/QEL_const.h"

namespace qel {

struct BookDescriptor {
    std::string BookName;                       // the corpus stem: line 1 up to the first " -"
    std::string Title;                          // line 1 after " -" (not used by the program)
    std::vector<std::string> TranslationCodes;  // at most kMaxTranslations
    std::vector<std::string> TranslationNames;  // text after " -", leading spaces kept
};

// A file stem is usable when it is non-empty, not "." or "..", and holds no '/', '\\'
// or control character.
bool IsValidStem(std::string_view stem);

// Lines end with CR LF (a bare LF is accepted); the final line break is optional.
[[nodiscard]] bool ParseDescriptor(std::string_view bytes, const std::string& fileName,
                                   BookDescriptor& descriptor, std::string& error);
std::string FormatDescriptor(const BookDescriptor& descriptor);

// The verse index: a 32-bit count N and N records of 32 bytes. index gets N + 1 elements
// (element 0 unused); only the layout and the verse numbers are checked here.
[[nodiscard]] bool ParseVerseIndex(std::string_view bytes, const std::string& fileName,
                                   std::vector<VerseRecord>& index, std::string& error);
// The records of a 1-based index (element 0 ignored).
std::string FormatVerseIndex(const std::vector<VerseRecord>& index);

// A translation's verse index: the header count is ignored and exactly verseCount records
// are read; offsets gets verseCount + 1 elements (element 0 unused). Each offset must lie
// inside the translation text of textSize bytes.
[[nodiscard]] bool ParseTranslationIndex(std::string_view bytes, const std::string& fileName,
                                         std::int32_t verseCount, std::int64_t textSize,
                                         std::vector<std::int64_t>& offsets, std::string& error);

// One name a line, every line ending with CR LF; names get element 0 empty, then 1..count.
[[nodiscard]] bool ParseBookList(std::string_view bytes, const std::string& fileName,
                                 std::vector<std::string>& names, std::string& error);
std::string FormatBookList(const std::vector<std::string>& names);  // element 0 ignored

// The chunk index must hold exactly the entries of ChunkIndexOf(ciphertext), where
// ciphertext is the encrypted text it belongs to.
[[nodiscard]] bool ParseChunkIndex(std::string_view bytes, const std::string& fileName,
                                   std::string_view ciphertext, std::vector<ChainBlock>& index,
                                   std::string& error);
std::string FormatChunkIndex(const std::vector<ChainBlock>& index);

// Checks a loaded verse index against the corpus: offsets inside the corpus text, letters
// inside Letters, verse ends in text order, book numbers inside the book list when there is
// one.
[[nodiscard]] bool CheckVerseIndex(const Book& book, const std::string& fileName,
                                   std::string& error);

// Decrypts BooksDirectory + name + ".QELBc" with TextKeys[0] into the corpus arrays, sets
// Length, CorpusFileSize and the corpus chunk index (checked against name + ".IDX").
// Text that does not start as a verse line does is taken for a key of other books, text
// whose last line lacks its CR LF for a file cut short; both errors name the corpus file.
[[nodiscard]] bool LoadCorpus(Book& book, const std::string& name, std::string& error);

// Read name + ".DAT" / name + ".LST" of the books directory into the book.
[[nodiscard]] bool LoadVerseIndex(Book& book, const std::string& name, std::string& error);
[[nodiscard]] bool LoadBookList(Book& book, const std::string& name, std::string& error);

// Makes translation t (1..min(TranslationCount, 8)) of the book current: loads its index and
// checks that its text decrypts with key t. On failure `current` stays as it was.
[[nodiscard]] bool SelectTranslation(const Book& book, int t, OpenTranslation& current,
                                     std::string& error);

// A book that opened, with its first translation; or why it did not.
struct [[nodiscard]] OpenBookResult {
    bool Ok = false;
    std::string Error;                      // names the file and the fault
    std::shared_ptr<const qel::Book> Book;  // set when Ok
    qel::OpenTranslation
        Translation;  // the first translation's index (none when the book has none)
};

// Opens descriptorStem + ".Book" in dataRoot's books directory: reads the descriptor and
// translation list, the corpus, verse index, book list (when present) and the first
// translation's index into a fresh book. Nothing else changes, whether it opens or not; the
// caller makes the text it searches (MakeText). The text keys come from current.TextKeys when
// loaded, else from dataRoot's key file.
OpenBookResult OpenBookFiles(const Book& current, const std::string& dataRoot,
                             const std::string& descriptorStem, Progress& progress);

}  // namespace qel
