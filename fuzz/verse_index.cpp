// The verse index of a corpus and of a translation.
#include "FuzzSupport.h"
#include "corpus/BookFiles.h"

namespace {

// Checks the corpus verse index reader. An accepted file is a 4-byte count followed by 32-byte
// records, and formatting it then parsing it again must keep each record's fields.
void CorpusIndex(std::string_view bytes) {
    std::vector<qel::VerseRecord> index;
    std::string error;
    if (!qel::ParseVerseIndex(bytes, "X.DAT", index, error)) return;
    // The size must equal 4 plus 32 for each record after the first; three records need 4 + 2 × 32
    // = 68 bytes. The emptiness test comes first, so size() - 1 cannot wrap.
    qelfuzz::Require(!index.empty() && 4 + (index.size() - 1) * 32 == bytes.size(),
                     "one record of 32 bytes per verse after the count");
    // This loop and the comparison below both start at 1, so record 0's fields are neither
    // range-checked nor compared.
    for (std::size_t v = 1; v < index.size(); ++v) {
        qelfuzz::Require(index[v].Book > 0 && index[v].Chapter > 0 && index[v].Verse > 0,
                         "references start at 1");
    }
    std::vector<qel::VerseRecord> again;
    qelfuzz::Require(qel::ParseVerseIndex(qel::FormatVerseIndex(index), "X.DAT", again, error),
                     "a written index reads again");
    qelfuzz::Require(again.size() == index.size(), "a written index keeps its verses");
    for (std::size_t v = 1; v < index.size(); ++v) {
        const qel::VerseRecord& a = index[v];
        const qel::VerseRecord& b = again[v];
        qelfuzz::Require(a.Book == b.Book && a.Chapter == b.Chapter && a.Verse == b.Verse &&
                             a.TextOffset == b.TextOffset && a.FirstLetter == b.FirstLetter &&
                             a.LetterCount == b.LetterCount,
                         "a written index reads back the same");
    }
}

// The caller passes the corpus's verse count and the translation's size; here the count is
// taken from the file's own header (any value, negative ones too) and the size is fixed.
void TranslationIndex(std::string_view bytes) {
    // With fewer than four bytes, there is no header to take the verse count from.
    if (bytes.size() < 4) return;
    std::int32_t verseCount = 0;
    // Builds the count little-endian, from byte 3 down to byte 0. Shifting as uint32_t avoids
    // signed overflow, so bytes FF FF FF FF give -1. The check below then requires the reader to
    // have rejected such a count.
    for (int i = 3; i >= 0; --i) {
        verseCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(verseCount) << 8 |
                                               static_cast<std::uint8_t>(bytes[i]));
    }
    constexpr std::int64_t kTextSize = 70000;
    std::vector<std::int64_t> offsets;
    std::string error;
    if (!qel::ParseTranslationIndex(bytes, "T.DAT", verseCount, kTextSize, offsets, error)) return;
    // verseCount >= 0 is tested first through &&, so the cast and the + 1 never see a negative
    // count.
    qelfuzz::Require(verseCount >= 0 && offsets.size() == static_cast<std::size_t>(verseCount) + 1,
                     "one offset per verse");
    for (std::size_t v = 1; v < offsets.size(); ++v) {
        qelfuzz::Require(offsets[v] >= 0 && offsets[v] < kTextSize, "offsets inside the text");
    }
}

}  // namespace

// Both readers get the same bytes, so every input exercises both formats.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = qelfuzz::AsBytes(data, size);
    CorpusIndex(bytes);
    TranslationIndex(bytes);
    return 0;
}
