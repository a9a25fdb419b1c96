// Shared record and array types of the corpus, and the corpus state every engine reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

// Corpus arrays. Element 0 holds 0 and is no letter; letters sit at 1..n.
using T_BOOKTAB = std::vector<std::uint8_t>;   // letter byte, always the normal form
using T_BOOKTABf = std::vector<std::uint8_t>;  // 1 when the letter was written in its final form
using T_BOOKTABw = std::vector<std::int32_t>;  // word number of the letter

// One verse of the verse index (element 0 of VerseIndex holds no verse).
struct VerseRecord {
    std::uint8_t Book = 0;  // 1-based line of the book list
    std::uint8_t Chapter = 0;
    std::uint8_t Verse = 0;
    std::int64_t TextOffset = 0;   // byte offset of the verse's line in the decrypted corpus
    std::int32_t FirstLetter = 0;  // position in Letters of the verse's first letter
    std::int32_t LetterCount = 0;
    std::int64_t TranslationOffset = 0;  // line offset in the current translation's text
};

// One AES-256 key per encrypted text: slot 0 the Hebrew corpus, slots 1..8 the translations.
using TextKey = std::array<std::uint8_t, 32>;
using TextKeySet = std::array<TextKey, 9>;

// A chunk index entry: the 16 ciphertext bytes before byte 8000 * k of an encrypted text.
using ChainBlock = std::array<std::uint8_t, 16>;

inline constexpr int kMaxTranslations = 9;        // descriptor lines beyond this are ignored
inline constexpr int kTranslationSlots = 8;       // translations that can be chosen
inline constexpr std::int64_t kChunkSize = 8000;  // bytes per chunk of an encrypted text

// The open book: corpus arrays, the current letter range and its letter frequencies, the
// verse index, book list and translations. The application owns one; tests and the
// command-line tool make their own.
struct CorpusState {
    T_BOOKTAB Letters;
    T_BOOKTABf FinalFlags;
    T_BOOKTABw WordNumbers;

    std::string BookName = "TANACH";
    std::int64_t RangeFirst = 0;  // 0 and 0: no range chosen
    std::int64_t RangeLast = 0;
    std::int32_t TextLength = 0;  // letters in the range once a book is open
    std::string RangeName;
    std::array<std::int32_t, 256> LetterCounts{};
    bool ProjectLoading = false;

    // Text keys, put in place at start-up (or by the first book opening).
    TextKeySet TextKeys{};
    bool TextKeysLoaded = false;

    // Where the book's files are: the books directory, ending with '/', and the stem of the
    // descriptor that was opened (BookName is the corpus stem its first line names).
    std::string BooksDirectory;
    std::string DescriptorName;
    std::string BookTitle;            // the descriptor's first line after " -" (shown, never used)
    std::int64_t CorpusFileSize = 0;  // bytes of the encrypted (and decrypted) corpus text
    std::vector<ChainBlock> CorpusChunkIndex;  // entry k at [k - 1]

    // Verse index and book list; element 0 of each is unused.
    std::vector<VerseRecord> VerseIndex = std::vector<VerseRecord>(1);
    std::int32_t VerseCount = 0;
    std::vector<std::string> BookList = std::vector<std::string>(1);
    std::int32_t BookCount = 0;

    // Translations listed by the descriptor, 1..TranslationCount (element 0 unused).
    std::array<std::string, kMaxTranslations + 1> TranslationCodes{};
    std::array<std::string, kMaxTranslations + 1> TranslationNames{};
    std::int32_t TranslationCount = 0;
    std::int32_t CurrentTranslation = 0;  // 0 when the book has none
    std::string CurrentTranslationCode;
    std::int64_t TranslationFileSize = 0;  // of the current translation's text
    std::vector<ChainBlock> TranslationChunkIndex;
};

}  // namespace qel
