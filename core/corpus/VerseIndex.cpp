/*
 * Answers verse questions from a Book's VerseIndex, whose records 1..VerseCount carry book,
 * chapter, verse, first letter, letter count and text offset. It also reads single lines out of
 * the encrypted book and translation files. ReadVerseText and ReadTranslationText go through
 * ReadEncryptedLine, which reads with ReadLineAt and then checks that the file is still the one
 * loaded. ReadLineAt starts decrypting at the chaining value of the offset's chunk. FindBook,
 * which ParseVerseReference uses, compares names after folding case and underscores, and the
 * books' letter ranges decide CanonicalRangeName and WholeBookRangeName.
 */
#include "corpus/VerseIndex.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>

#include "corpus/Alphabet.h"
#include "corpus/BookSwitch.h"
#include "corpus/CorpusCipher.h"
#include "corpus/Encoding.h"

namespace qel {
namespace {

const VerseRecord& Rec(const Book& c, std::int32_t v) {
    return c.VerseIndex[static_cast<std::size_t>(v)];
}

// Reads the line that starts at byte offset of an encrypted text, up to its CR (or the end
// of the file), decrypting from the start of the offset's chunk.
bool ReadLineAt(const std::string& booksDir, const std::string& fileName, const TextKey& key,
                const std::vector<ChainBlock>& chunks, std::int64_t offset, std::string& line,
                std::string& error) {
    const std::string path = booksDir + fileName;
    std::ifstream in;
    // Tries each place BookFilePaths gives and keeps the first that opens; clear resets the failed
    // stream before the next open. Errors name booksDir + fileName whichever places were tried.
    for (const std::string& place : BookFilePaths(booksDir, fileName)) {
        in.open(place, std::ios::binary);
        if (in) break;
        in.clear();
    }
    if (!in.is_open()) {
        error = "cannot read " + path;
        return false;
    }
    in.seekg(0, std::ios::end);
    // The file size bounds both the offset check and the read loop.
    const std::int64_t size = in.tellg();
    if (offset < 0 || offset >= size) {
        error = path + ": offset " + std::to_string(offset) + " outside the text of " +
                std::to_string(size) + " bytes";
        return false;
    }
    // Chunk k decrypts from the chaining value left after chunk k-1, held in chunks[k-1], while
    // chunk 0 starts from the key's initial value. For example, offset 2*kChunkSize + 100 gives k
    // = 2, chain chunks[1], a read from 2*kChunkSize and skip 100.
    const std::int64_t k = offset / kChunkSize;
    ChainBlock chain;
    if (k == 0) {
        if (!InitialChainingValue(key, chain, error)) return false;
    } else if (static_cast<std::size_t>(k) <= chunks.size()) {
        chain = chunks[static_cast<std::size_t>(k - 1)];
    } else {
        error = path + ": no chunk index entry " + std::to_string(k);
        return false;
    }
    std::int64_t at = k * kChunkSize;
    in.seekg(at);
    std::string plain;
    std::string cipher;
    // skip is where the line starts within the text decrypted from the chunk start.
    const std::size_t skip = static_cast<std::size_t>(offset - at);
    // A chunk plus a typical verse in the first read; longer lines continue block-aligned.
    std::int64_t want = kChunkSize + 1024;
    while (at < size) {
        const std::int64_t n = std::min(want, size - at);
        cipher.resize(static_cast<std::size_t>(n));
        if (!in.read(cipher.data(), n)) {
            error = "cannot read " + path;
            return false;
        }
        const std::size_t before = plain.size();
        if (!DecryptStretch(key, chain, cipher, plain, error)) {
            error = path + ": " + error;
            return false;
        }
        // The next read continues the chain from the last 16 cipher bytes just decrypted.
        if (n >= 16) std::copy_n(cipher.end() - 16, 16, chain.begin());
        at += n;
        // Only newly decrypted bytes are searched, never before the line's start, so a CR of an
        // earlier line in the chunk is passed over.
        const std::size_t from = std::max(before, skip);
        const std::size_t cr = plain.find('\r', from);
        if (cr != std::string::npos) {
            line.assign(plain, skip, cr - skip);
            return true;
        }
        want = 4096;
    }
    // Reaching the end of the file without a CR returns everything from skip on.
    line.assign(plain, skip, std::string::npos);  // the last line lacks its CR
    return true;
}

// Left-pads with spaces; a number already width characters or longer comes back whole.
std::string Pad(int value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
    return s;
}

// Folds ASCII capitals to lower case and underscores to spaces, passing every other byte
// unchanged.
std::string Normalised(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '_') c = ' ';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out.push_back(c);
    }
    return out;
}

bool BookNameIs(const Book& c, int book, std::initializer_list<const char*> names) {
    // A book number past the list never matches.
    if (book > c.BookCount) return false;
    const std::string have = Normalised(c.BookList[static_cast<std::size_t>(book)]);
    for (const char* n : names) {
        if (have == n) return true;
    }
    return false;
}

// True only when each of books 1-5 of the list carries one of its listed names; CanonicalRangeName
// needs this before naming TORAH or TANACH.
bool StartsWithMoses(const Book& c) {
    return BookNameIs(c, 1, {"genesis", "gen", "bereshit"}) &&
           BookNameIs(c, 2, {"exodus", "exod", "shemot"}) &&
           BookNameIs(c, 3, {"leviticus", "lev", "vayikra"}) &&
           BookNameIs(c, 4, {"numbers", "num", "bamidbar"}) &&
           BookNameIs(c, 5, {"deuteronomy", "deut", "devarim"});
}

// Reads the line at offset of the file loaded as `loaded`.
bool ReadEncryptedLine(const std::string& booksDir, const std::string& fileName, const TextKey& key,
                       const std::vector<ChainBlock>& chunks, std::int64_t offset,
                       const BookFileId& loaded, std::string& line, std::string& error) {
    // The line is read first and the file identity checked afterwards; on a mismatch, the read and
    // any error it set give way to the rebuilt-file message.
    const bool read = ReadLineAt(booksDir, fileName, key, chunks, offset, line, error);
    // The offsets and chunk index belong to the file loaded: a line of a rebuilt file is
    // another line, or none.
    if (loaded != BookFileId{} && BookFileIdOf(booksDir, fileName) != loaded) {
        error = booksDir + fileName + " was rebuilt since the book was opened; open it again";
        return false;
    }
    return read;
}

}  // namespace

std::int32_t VerseOfPosition(const Book& c, std::int64_t position, std::int64_t period,
                             std::int64_t rangeFirst, std::int64_t rangeLast) {
    // A position below rangeFirst moves up by the fewest whole periods that reach the range, and
    // one above rangeLast moves down likewise. For example, first 10, last 19, period 10 and
    // position 3 give 3 + (7 + 9) / 10 * 10 = 13.
    if (period > 0) {
        if (position < rangeFirst) {
            position += (rangeFirst - position + period - 1) / period * period;
        }
        if (position > rangeLast) {
            position -= (position - rangeLast + period - 1) / period * period;
        }
    }
    // Verse ends never decrease (checked when the index is loaded), so the first verse
    // ending at or after the position is found by bisection.
    auto first = c.VerseIndex.begin() + 1;
    auto last = c.VerseIndex.begin() + 1 + c.VerseCount;
    // When every verse ends before the position, the result is last, that is VerseCount + 1.
    auto it = std::partition_point(first, last, [position](const VerseRecord& r) {
        return std::int64_t(r.FirstLetter) + r.LetterCount - 1 < position;
    });
    return static_cast<std::int32_t>(it - c.VerseIndex.begin());
}

std::int32_t FindVerse(const Book& c, int book, int chapter, int verse) {
    // Linear scan; when numbers repeat, the earliest record wins.
    for (std::int32_t v = 1; v <= c.VerseCount; ++v) {
        const VerseRecord& r = Rec(c, v);
        if (r.Book == book && r.Chapter == chapter && r.Verse == verse) return v;
    }
    return c.VerseCount + 1;
}

int ChapterCount(const Book& c, int book) {
    int result = 0;
    for (std::int32_t v = 1; v <= c.VerseCount; ++v) {
        const VerseRecord& r = Rec(c, v);
        // The scan ends at the first record of a later book, and the book's last record before
        // that gives the count.
        if (r.Book > book) break;
        if (r.Book == book) result = r.Chapter;
    }
    return result;
}

int VersesInChapter(const Book& c, int book, int chapter) {
    int result = 0;
    for (std::int32_t v = 1; v <= c.VerseCount; ++v) {
        const VerseRecord& r = Rec(c, v);
        // Records of other books are skipped rather than ending the scan; within the book, a later
        // chapter ends it, and the chapter's last record gives the count.
        if (r.Book != book) continue;
        if (r.Chapter > chapter) break;
        if (r.Chapter == chapter) result = r.Verse;
    }
    return result;
}

std::int32_t WordNumberAt(const Book& c, std::int64_t position) {
    if (position < 0 || position >= static_cast<std::int64_t>(c.WordNumbers.size())) return 0;
    return c.WordNumbers[static_cast<std::size_t>(position)];
}

bool FinalFlagAt(const Book& c, std::int64_t position) {
    if (position < 0 || position >= static_cast<std::int64_t>(c.FinalFlags.size())) return false;
    return c.FinalFlags[static_cast<std::size_t>(position)] != 0;
}

bool ReadVerseText(const Book& c, std::int32_t v, std::string& text, std::string& error) {
    if (v < 1 || v > c.VerseCount) {
        error = "verse " + std::to_string(v) + " does not exist";
        return false;
    }
    // Hebrew lines use the first text key, the corpus chunk index and the corpus file identity
    // held by the Book.
    if (!ReadEncryptedLine(c.BooksDirectory, c.BookName + ".QELBc", c.TextKeys[0],
                           c.CorpusChunkIndex, Rec(c, v).TextOffset, c.CorpusFile, text, error)) {
        return false;
    }
    // The byte-for-byte replacement keeps every letter at the same index, which the byte offsets
    // of VerseLetterOffsets depend on.
    std::replace(text.begin(), text.end(), static_cast<char>(kMaqafByte), '-');
    return true;
}

bool ReadTranslationText(const Book& c, const OpenTranslation& translation, std::int32_t v,
                         std::string& text, std::string& error) {
    // The translation number indexes TextKeys directly, so only 1..kTranslationSlots pass.
    if (translation.Number < 1 || translation.Number > kTranslationSlots) {
        error = "the book has no translation";
        return false;
    }
    if (v < 1 || v > c.VerseCount) {
        error = "verse " + std::to_string(v) + " does not exist";
        return false;
    }
    // VerseOffsets is indexed by verse number, so it needs more than v entries.
    if (static_cast<std::size_t>(v) >= translation.VerseOffsets.size()) {
        error = "verse " + std::to_string(v) + " is not in the translation's index";
        return false;
    }
    if (!ReadEncryptedLine(
            c.BooksDirectory, translation.Code + ".QELBc",
            c.TextKeys[static_cast<std::size_t>(translation.Number)], translation.ChunkIndex,
            translation.VerseOffsets[static_cast<std::size_t>(v)], translation.File, text, error)) {
        return false;
    }
    // '~' is replaced before the Windows-1252 decoding, while each byte is still one character.
    std::replace(text.begin(), text.end(), '~', ',');
    text = Windows1252ToUtf8(text);
    return true;
}

std::string VerseReference(const Book& c, std::int32_t v) {
    if (v < 1 || v > c.VerseCount) return "";
    const VerseRecord& r = Rec(c, v);
    // BookList is indexed from 1; a book past the list is shown as its number.
    const std::string book =
        r.Book <= c.BookCount ? c.BookList[r.Book] : std::to_string(int(r.Book));
    return book + " " + std::to_string(int(r.Chapter)) + ":" + std::to_string(int(r.Verse));
}

std::string CompactReference(const Book& c, std::int32_t v) {
    if (v < 1 || v > c.VerseCount) return "";
    const VerseRecord& r = Rec(c, v);
    // For example, book 1, chapter 12, verse 3 gives " 1: 12:  3".
    return Pad(r.Book, 2) + ":" + Pad(r.Chapter, 3) + ":" + Pad(r.Verse, 3);
}

void SplitWords(std::string_view text, std::vector<std::string>& words, bool reverse) {
    words.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Runs of spaces are skipped, so leading, trailing and doubled spaces give no empty words;
        // only ' ' separates words.
        const std::size_t start = text.find_first_not_of(' ', pos);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        words.push_back(DisplayOrder(text.substr(start, end - start), reverse));
        pos = end;
    }
}

void WrapWords(int width, const std::vector<std::string>& words, std::vector<std::string>& lines,
               bool reverse, bool clear) {
    if (clear) lines.clear();
    // Hebrew words are letter bytes, one character each; other words are UTF-8, where a
    // continuation byte adds no character.
    const auto characters = [reverse](std::string_view s) {
        if (reverse) return static_cast<std::int64_t>(s.size());
        return static_cast<std::int64_t>(std::count_if(s.begin(), s.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    };
    std::size_t i = 0;
    while (i < words.size()) {
        std::string line = words[i++];
        // The joining space counts: with width 10, "abcd" and "efghi" need 4 + 1 + 5 = 10 and
        // share a line. A line's first word is taken even when it is longer than width.
        while (i < words.size() && characters(line) + 1 + characters(words[i]) <= width) {
            line += ' ';
            line += words[i++];
        }
        lines.push_back(DisplayOrder(line, reverse));
    }
}

std::int64_t BookFirstLetter(const Book& c, int book) {
    for (std::int32_t v = 1; v <= c.VerseCount; ++v) {
        // The book's earliest record gives its start.
        if (Rec(c, v).Book == book) return Rec(c, v).FirstLetter;
    }
    return 0;
}

std::int64_t BookLastLetter(const Book& c, int book) {
    std::int64_t last = -1;
    for (std::int32_t v = 1; v <= c.VerseCount; ++v) {
        const VerseRecord& r = Rec(c, v);
        // Each later record of the book overwrites last, so the book's final record sets the end.
        if (r.Book == book) last = std::int64_t(r.FirstLetter) + r.LetterCount - 1;
    }
    return last;
}

std::string CanonicalRangeName(const Book& c, std::int64_t first, std::int64_t last) {
    // The range must start at book 1's first letter, and the Torah end is tested before the Tanach
    // end.
    if (c.VerseCount == 0 || !StartsWithMoses(c) || first != BookFirstLetter(c, 1)) return "";
    if (c.BookCount >= 5 && last == BookLastLetter(c, 5)) return "TORAH";
    // TANACH needs a list of exactly 39 books.
    if (c.BookCount == 39 && last == BookLastLetter(c, 39)) return "TANACH";
    return "";
}

std::string WholeBookRangeName(const Book& c) {
    // The whole book runs from position 1 to Length.
    std::string name = CanonicalRangeName(c, 1, c.Length);
    if (!name.empty()) return name;
    if (c.BookCount >= 1) return c.BookList[1];
    return c.BookName;
}

int FindBook(const Book& c, std::string_view name, std::string& error) {
    const std::string wanted = Normalised(name);
    std::vector<int> matches;
    // An empty name skips the loop and ends in the no-book error.
    for (int b = 1; b <= c.BookCount && !wanted.empty(); ++b) {
        const std::string have = Normalised(c.BookList[static_cast<std::size_t>(b)]);
        if (have == wanted) return b;
        // An exact match returns at once, even after earlier prefix matches; only without one does
        // a single prefix match decide.
        if (have.compare(0, wanted.size(), wanted) == 0) matches.push_back(b);
    }
    if (matches.size() == 1) return matches.front();
    error = "\"" + std::string(name) + "\" is ";
    if (matches.empty()) {
        error += "no book of " + c.BookName;
        return 0;
    }
    error += "ambiguous: it may be ";
    for (std::size_t i = 0; i < matches.size(); ++i) {
        // Joins candidates with commas and " or " before the last, e.g. "A, B or C".
        if (i > 0) error += i + 1 == matches.size() ? " or " : ", ";
        error += c.BookList[static_cast<std::size_t>(matches[i])];
    }
    return 0;
}

std::int32_t ParseVerseReference(const Book& c, std::string_view reference, std::string& error) {
    // Book names may hold spaces, so the last space splits off chapter:verse, and the colon is
    // sought only after it. For example, "1 Samuel 3:4" gives book "1 Samuel", chapter "3" and
    // verse "4".
    const std::size_t space = reference.find_last_of(' ');
    const std::size_t colon = reference.find(':', space == std::string_view::npos ? 0 : space);
    if (space == std::string_view::npos || colon == std::string_view::npos) {
        error = "\"" + std::string(reference) + "\" is no reference like \"Genesis 1:1\"";
        return 0;
    }
    int chapter = 0;
    int verse = 0;
    const std::string_view chapterText = reference.substr(space + 1, colon - space - 1);
    const std::string_view verseText = reference.substr(colon + 1);
    auto number = [](std::string_view s, int& out) {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        // The whole field must be a positive number, so "3a" and "0" both fail.
        return ec == std::errc() && p == s.data() + s.size() && out > 0;
    };
    if (!number(chapterText, chapter) || !number(verseText, verse)) {
        error = "\"" + std::string(reference) + "\": bad chapter or verse number";
        return 0;
    }
    // FindBook sets the error itself when no book, or more than one, matches.
    const int book = FindBook(c, reference.substr(0, space), error);
    if (book == 0) return 0;
    const std::int32_t v = FindVerse(c, book, chapter, verse);
    if (v > c.VerseCount) {
        error = c.BookList[static_cast<std::size_t>(book)] + " " + std::to_string(chapter) + ":" +
                std::to_string(verse) + " does not exist";
        return 0;
    }
    return v;
}

}  // namespace qel
