/*
 * Supplies the text reader with verse lines, the byte places of a verse's letters, and navigation
 * targets, all from a Book's verse index. ReaderVerseCount bounds how many verses to show.
 * ReadReaderLines reads each of those verses through ReadVerseText or ReadTranslationText and
 * splits it with SplitReaderLine. VerseLetterOffsets maps the book's letters of one verse onto
 * that Hebrew text. ReaderStepTarget turns a chapter or book step into the first verse of the
 * target chapter, which can then serve as the first verse to read.
 */
#include "corpus/ReaderText.h"

#include <algorithm>

#include "corpus/Alphabet.h"
#include "corpus/VerseIndex.h"

namespace qel {
namespace {

// A read line begins with 8 prefix characters, then the 3-character label and one separator. For
// example, a 14-byte line gives a label from bytes 8..10 and text from byte 12.
constexpr std::size_t kPrefixLength = 8;
constexpr std::size_t kLabelLength = 3;

// Unchecked: callers keep v in 1..VerseCount.
const VerseRecord& Rec(const Book& c, std::int32_t v) {
    return c.VerseIndex[static_cast<std::size_t>(v)];
}

// The first verse of a chapter: verse 1 when the index has it, else the chapter's first record.
std::int32_t ChapterStart(const Book& c, int book, int chapter) {
    // FindVerse reports absence as VerseCount + 1, so any smaller value is a real record.
    const std::int32_t v = FindVerse(c, book, chapter, 1);
    if (v <= c.VerseCount) return v;
    // A chapter whose numbering lacks verse 1 falls back to the earliest record with its book and
    // chapter.
    for (std::int32_t w = 1; w <= c.VerseCount; ++w) {
        if (Rec(c, w).Book == book && Rec(c, w).Chapter == chapter) return w;
    }
    return c.VerseCount + 1;
}

// The highest book number: the book list's length, or the last record's book without a list.
int LastBook(const Book& c) {
    int last = c.BookCount;
    for (std::int32_t v = c.VerseCount; v >= 1 && last == 0; --v) last = Rec(c, v).Book;
    return last;
}

}  // namespace

ReaderLine SplitReaderLine(std::int32_t v, std::string_view line) {
    ReaderLine out;
    out.Verse = v;
    // The min keeps substr from throwing on a line shorter than the prefix; such a line gives an
    // empty label and text.
    const std::string_view rest = line.substr(std::min(line.size(), kPrefixLength));
    out.Label = std::string(rest.substr(0, kLabelLength));
    // Text starts after the separator byte; a line ending at or before the separator leaves Text
    // empty.
    if (rest.size() > kLabelLength + 1) out.Text = std::string(rest.substr(kLabelLength + 1));
    return out;
}

std::int32_t ReaderVerseCount(const Book& corpus, std::int32_t v, std::int32_t count) {
    if (v < 1 || v > corpus.VerseCount) return 0;
    // A count of 0 means to the end of v's chapter. For example, verse 5 of a chapter whose last
    // verse is 20 gives 20 - 5 + 1 = 16.
    if (count == 0) {
        const VerseRecord& r = Rec(corpus, v);
        count = VersesInChapter(corpus, r.Book, r.Chapter) - r.Verse + 1;
    }
    // Clamped to what remains of the book, so v = VerseCount allows at most 1, and a negative
    // count becomes 0.
    return std::clamp(count, 0, corpus.VerseCount - v + 1);
}

bool ReadReaderLines(const Book& corpus, const OpenTranslation& translation, std::int32_t first,
                     std::int32_t count, bool hebrew, std::vector<ReaderLine>& lines,
                     std::string& error) {
    lines.clear();
    std::string line;
    // The first failing read returns at once, and lines keeps the verses read before it.
    for (std::int32_t v = first; v < first + count; ++v) {
        line.clear();
        if (hebrew) {
            if (!ReadVerseText(corpus, v, line, error)) return false;
        } else if (translation.Number > 0) {
            if (!ReadTranslationText(corpus, translation, v, line, error)) return false;
        }
        lines.push_back(SplitReaderLine(v, line));
    }
    return true;
}

std::vector<std::int32_t> VerseLetterOffsets(const Book& corpus, std::int32_t v,
                                             std::string_view text) {
    std::vector<std::int32_t> offsets;
    if (v < 1 || v > corpus.VerseCount) return offsets;
    const VerseRecord& r = Rec(corpus, v);
    // Every entry starts unmatched at -1; a negative LetterCount gives an empty vector.
    offsets.assign(static_cast<std::size_t>(std::max(r.LetterCount, 0)), -1);
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::int64_t p = std::int64_t{r.FirstLetter} + static_cast<std::int64_t>(i);
        // Positions outside the loaded letters end the scan, leaving the remaining entries at -1.
        if (p < 1 || static_cast<std::size_t>(p) >= corpus.Letters.size()) break;
        const std::uint8_t letter = ToNormalForm(corpus.Letters[static_cast<std::size_t>(p)]);
        // A letter the text lacks leaves the cursor where it was, so one stray letter does not
        // shift the rest of the verse.
        for (std::size_t k = cursor; k < text.size(); ++k) {
            const auto b = static_cast<std::uint8_t>(text[k]);
            if (IsHebrewLetter(b) && ToNormalForm(b) == letter) {
                offsets[i] = static_cast<std::int32_t>(k);
                cursor = k + 1;
                break;
            }
        }
    }
    return offsets;
}

std::int32_t ReaderStepTarget(const Book& corpus, int book, int chapter, ReaderStep step) {
    switch (step) {
        case ReaderStep::PreviousChapter:
            // Steps are clamped, not wrapped: stepping back from chapter 1 stays at chapter 1.
            chapter = std::max(chapter - 1, 1);
            break;
        case ReaderStep::NextChapter:
            // The upper bound is at least 1, so a book without verses still targets its chapter 1.
            chapter = std::min(chapter + 1, std::max(ChapterCount(corpus, book), 1));
            break;
        case ReaderStep::PreviousBook:
            book = std::max(book - 1, 1);
            chapter = 1;
            break;
        case ReaderStep::NextBook:
            book = std::min(book + 1, std::max(LastBook(corpus), 1));
            chapter = 1;
            break;
    }
    // Yields VerseCount + 1 when the target chapter has no record.
    return ChapterStart(corpus, book, chapter);
}

}  // namespace qel
