// Shared record and array types of the corpus: the opened book, its current translation and
// the text a search reads.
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
};

// One AES-256 key per encrypted text: slot 0 the Hebrew corpus, slots 1..8 the translations.
using TextKey = std::array<std::uint8_t, 32>;
using TextKeySet = std::array<TextKey, 9>;

// A chunk index entry: the 16 ciphertext bytes before byte 8000 * k of an encrypted text.
using ChainBlock = std::array<std::uint8_t, 16>;

inline constexpr int kMaxTranslations = 9;        // descriptor lines beyond this are ignored
inline constexpr int kTranslationSlots = 8;       // translations that can be chosen
inline constexpr std::int64_t kChunkSize = 8000;  // bytes per chunk of an encrypted text

// An opened book: the corpus arrays of the whole book, where its files are, the verse index,
// book list and the translations it lists. Opening a book builds a fresh one; nothing changes
// Which file a name stood for when it was read (device and inode); all zero when unknown.
struct BookFileId {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    bool operator==(const BookFileId&) const = default;
};

// it afterwards, so a search, a worker or a view may share it.
struct Book {
    T_BOOKTAB Letters;
    T_BOOKTABf FinalFlags;
    T_BOOKTABw WordNumbers;
    std::int32_t Length = 0;  // letters of the whole book, at 1..Length

    std::string BookName = "TANACH";

    // Text keys, put in place at start-up (or by the first book opening).
    TextKeySet TextKeys{};
    bool TextKeysLoaded = false;

    // Where the book's files are: the books directory, ending with '/', and the stem of the
    // descriptor that was opened (BookName is the corpus stem its first line names).
    std::string BooksDirectory;
    std::string DescriptorName;
    std::string BookTitle;            // the descriptor's first line after " -" (shown, never used)
    std::int64_t CorpusFileSize = 0;  // bytes of the encrypted (and decrypted) corpus text
    BookFileId CorpusFile;            // the corpus text loaded; verse lines are read from it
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
};

// The translation the reader shows beside the Hebrew text, with its loaded index. The user may
// pick another at any time, so it lives beside the book.
struct OpenTranslation {
    std::int32_t Number = 0;  // 1..8 of the book's translations; 0 when the book has none
    std::string Code;
    std::int64_t FileSize = 0;  // of the translation's encrypted text
    BookFileId File;            // the text whose index was loaded
    std::vector<ChainBlock> ChunkIndex;
    std::vector<std::int64_t> VerseOffsets;  // line offset of each verse, element 0 unused
};

// What a run searches: the letters of a range of a book, their counts and the range's bounds.
// Letters holds the range only: element 0 is unused and element i is book position
// RangeFirst + i - 1, so a shuffled copy is a Text of its own. Positions everywhere else are
// book positions; At reads one.
struct Text {
    std::vector<std::uint8_t> Letters = std::vector<std::uint8_t>(1);
    std::int64_t RangeFirst = 0;  // 0 and 0: no range chosen
    std::int64_t RangeLast = 0;
    std::int32_t TextLength = 0;  // letters in the range
    std::string RangeName;
    std::array<std::int32_t, 256> LetterCounts{};

    // The letter at book position p, RangeFirst <= p <= RangeLast.
    std::uint8_t At(std::int64_t p) const {
        return Letters[static_cast<std::size_t>(p - RangeFirst + 1)];
    }
    // Letters of the range as a pointer indexed by offset from RangeFirst (0 .. TextLength - 1).
    const std::uint8_t* RangeLetters() const { return Letters.data() + 1; }
};

}  // namespace qel
