/*
 * Reads, checks and writes the files of a book. Descriptor text, .DAT verse index (a 4-byte count
 * and 32-byte little-endian records), .LST book list (CR LF lines) and .IDX chunk index (16-byte
 * entries) each have a Parse and Format pair, and the builder uses the Format side. LoadCorpus
 * decrypts the Hebrew text with key 0, checks its ends and matches its chunk index, while
 * LoadVerseIndex and LoadBookList fill the index and the names. CheckVerseIndex cross-checks the
 * fields those loads set. SelectTranslation relies on the VerseCount set by LoadVerseIndex, and it
 * decrypts only the head and tail of a translation text.
 */
#include "corpus/BookFiles.h"

#include <algorithm>
#include <cstring>

#include "corpus/BookSwitch.h"
#include "corpus/CorpusCipher.h"
#include "corpus/DataRoot.h"
#include "corpus/FileIO.h"
#include "corpus/Lines.h"
#include "corpus/VerseIndex.h"
#include "corpus/VerseTable.h"

namespace qel {
namespace {

constexpr std::size_t kRecordSize = 32;

std::int64_t ReadLe(std::string_view bytes, std::size_t at, int size) {
    std::uint64_t v = 0;
    // The value is built from the last byte down, so bytes[at] is the lowest byte. The caller must
    // keep at+size within bytes.
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    // A 4-byte value is sign-extended: FF FF FF FF reads as -1, not 4294967295.
    if (size == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return static_cast<std::int64_t>(v);
}

void WriteLe(std::string& out, std::size_t at, std::int64_t value, int size) {
    // Stores the low size bytes of value, lowest first, and drops the higher bytes. out must
    // already be long enough.
    auto v = static_cast<std::uint64_t>(value);
    for (int i = 0; i < size; ++i) {
        out[at + i] = static_cast<char>(v & 0xFF);
        v >>= 8;
    }
}

bool Fail(std::string& error, const std::string& fileName, const std::string& what) {
    error = fileName + ": " + what;
    return false;
}

std::pair<std::string_view, std::string_view> SplitAtDash(std::string_view line) {
    // Splits only at the first " -". For example, "X - Y" gives "X" and " Y", and a line without "
    // -" is all name with an empty rest.
    const std::size_t dash = line.find(" -");
    if (dash == std::string_view::npos) return {line, {}};
    return {line.substr(0, dash), line.substr(dash + 2)};
}

// Whether decrypted text starts as every line of a book text does: a line ending with CR LF
// without other control bytes, and for the Hebrew text a 12-byte head (prefix, label,
// separator) without letters. Text decrypted with another key is random bytes, which pass
// this with a chance below 1 in 100,000.
bool StartsLikeText(std::string_view plain, bool hebrew) {
    const std::size_t cr = plain.find('\r');
    // A line end needs CR immediately followed by LF. Text with no CR, or with CR as its last
    // byte, fails.
    if (cr == std::string_view::npos || cr + 1 >= plain.size() || plain[cr + 1] != '\n') {
        return false;
    }
    for (std::size_t i = 0; i < cr; ++i) {
        const auto b = static_cast<std::uint8_t>(plain[i]);
        // Tab is the one control byte allowed in the first line.
        if ((b < 0x20 && b != '\t') || b == 0x7F) return false;
        // LinePrefix writes only digits and spaces into the first 12 bytes, so a letter byte there
        // means the text is not a book line.
        if (hebrew && i < 12 && b >= 0xE0 && b <= 0xFA) return false;
    }
    // For the Hebrew text the first line must at least hold its 12-byte head.
    return !hebrew || cr >= 12;
}

// Tells a wrong key (random text from the start) from a text cut short or damaged at its end
// (good text whose last line lacks its CR LF). head and tail are decrypted text from the start
// and the end of the file at path; slot is the key's slot in the key file.
bool CheckTextEnds(std::string_view head, std::string_view tail, bool hebrew,
                   const std::string& path, int slot, std::string& error) {
    if (!StartsLikeText(head, hebrew)) {
        return Fail(error, path,
                    "does not decrypt to text with key " + std::to_string(slot) + " of " +
                        kKeyFileName +
                        ": the key file belongs to other books, or the file is "
                        "damaged");
    }
    // With the right key but a text cut short, head passes the check above and the failure is
    // reported here instead.
    if (tail.size() < 2 || tail.substr(tail.size() - 2) != "\r\n") {
        return Fail(error, path, "cut short or damaged: its text does not end with a line end");
    }
    return true;
}

bool CheckTextEnds(std::string_view plain, bool hebrew, const std::string& path, int slot,
                   std::string& error) {
    // When the whole text has been decrypted, head and tail are the same string.
    return CheckTextEnds(plain, plain, hebrew, path, slot, error);
}

}  // namespace

bool IsValidStem(std::string_view stem) {
    // A stem is joined to the books directory and an extension to form a file name, so it must be
    // a non-empty name other than "." and ".." with no separator or control byte.
    if (stem.empty() || stem == "." || stem == "..") return false;
    for (char c : stem) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

bool ParseDescriptor(std::string_view bytes, const std::string& fileName,
                     BookDescriptor& descriptor, std::string& error) {
    // A NUL byte marks content that is not text.
    if (bytes.find('\0') != std::string_view::npos) {
        return Fail(error, fileName, "not a text file");
    }
    const auto lines = SplitLines(bytes);
    if (lines.empty()) return Fail(error, fileName, "empty descriptor");
    BookDescriptor d;
    auto [name, title] = SplitAtDash(lines[0]);
    if (!IsValidStem(name)) {
        return Fail(error, fileName, "line 1: \"" + std::string(name) + "\" is no corpus name");
    }
    d.BookName = name;
    // Leading spaces of the title are skipped: "BIB - The Title" gives the name "BIB" and the
    // title "The Title". An all-space title returns npos, which min clamps to the size, giving an
    // empty title.
    const std::size_t titleStart = std::min(title.find_first_not_of(' '), title.size());
    d.Title = std::string(title.substr(titleStart));
    for (std::size_t i = 1; i < lines.size() && i <= kMaxTranslations; ++i) {
        auto [code, caption] = SplitAtDash(lines[i]);
        d.TranslationCodes.emplace_back(code);
        d.TranslationNames.emplace_back(caption);
    }
    descriptor = std::move(d);
    return true;
}

std::string FormatDescriptor(const BookDescriptor& d) {
    std::string out = d.BookName;
    // With an empty title the separator is left out too, so the line reads back as the name alone.
    if (!d.Title.empty()) out += " - " + d.Title;
    out += "\r\n";
    for (std::size_t i = 0; i < d.TranslationCodes.size(); ++i) {
        // " -" is written even when no name follows, so the code reads back as the text before it.
        out += d.TranslationCodes[i] + " -";
        if (i < d.TranslationNames.size()) out += d.TranslationNames[i];
        out += "\r\n";
    }
    return out;
}

bool ParseVerseIndex(std::string_view bytes, const std::string& fileName,
                     std::vector<VerseRecord>& index, std::string& error) {
    if (bytes.size() < 4) return Fail(error, fileName, "truncated: no verse count");
    const std::int64_t n = ReadLe(bytes, 0, 4);
    if (n < 0) return Fail(error, fileName, "negative verse count " + std::to_string(n));
    // The size must be exactly 4 + 32·n: 2 verses need 68 bytes, and both a shorter and a longer
    // file fail. The unsigned 64-bit product cannot overflow for any non-negative 32-bit n.
    const std::uint64_t needed = 4 + static_cast<std::uint64_t>(n) * kRecordSize;
    if (needed > bytes.size()) {
        return Fail(error, fileName,
                    "truncated: " + std::to_string(n) + " verses need " + std::to_string(needed) +
                        " bytes, the file has " + std::to_string(bytes.size()));
    }
    if (needed < bytes.size()) {
        return Fail(error, fileName,
                    std::to_string(bytes.size() - needed) + " bytes after the last of " +
                        std::to_string(n) + " verses");
    }
    // Entry 0 stays default so that records are indexed by their 1-based verse number.
    std::vector<VerseRecord> parsed(static_cast<std::size_t>(n) + 1);
    for (std::int64_t v = 1; v <= n; ++v) {
        const std::size_t at = 4 + static_cast<std::size_t>(v - 1) * kRecordSize;
        VerseRecord& r = parsed[static_cast<std::size_t>(v)];
        r.Book = static_cast<std::uint8_t>(bytes[at]);
        r.Chapter = static_cast<std::uint8_t>(bytes[at + 1]);
        r.Verse = static_cast<std::uint8_t>(bytes[at + 2]);
        r.TextOffset = ReadLe(bytes, at + 4, 8);
        r.FirstLetter = static_cast<std::int32_t>(ReadLe(bytes, at + 24, 4));
        r.LetterCount = static_cast<std::int32_t>(ReadLe(bytes, at + 28, 4));
        // Zero fields are refused because book, chapter and verse numbers start at 1.
        if (r.Book == 0 || r.Chapter == 0 || r.Verse == 0) {
            return Fail(error, fileName,
                        "verse " + std::to_string(v) + ": book " + std::to_string(r.Book) +
                            ", chapter " + std::to_string(r.Chapter) + ", verse " +
                            std::to_string(r.Verse) + " (numbers start at 1)");
        }
    }
    index = std::move(parsed);
    return true;
}

std::string FormatVerseIndex(const std::vector<VerseRecord>& index) {
    // An empty vector and a vector holding only entry 0 both write a count of 0. Entry 0 is never
    // written.
    const std::size_t n = index.empty() ? 0 : index.size() - 1;
    std::string out(4 + n * kRecordSize, '\0');
    WriteLe(out, 0, static_cast<std::int64_t>(n), 4);
    for (std::size_t v = 1; v <= n; ++v) {
        const std::size_t at = 4 + (v - 1) * kRecordSize;
        const VerseRecord& r = index[v];
        out[at] = static_cast<char>(r.Book);
        out[at + 1] = static_cast<char>(r.Chapter);
        out[at + 2] = static_cast<char>(r.Verse);
        WriteLe(out, at + 4, r.TextOffset, 8);
        WriteLe(out, at + 24, r.FirstLetter, 4);
        WriteLe(out, at + 28, r.LetterCount, 4);
    }
    return out;
}

bool ParseTranslationIndex(std::string_view bytes, const std::string& fileName,
                           std::int32_t verseCount, std::int64_t textSize,
                           std::vector<std::int64_t>& offsets, std::string& error) {
    // The count comes from the Hebrew verse index, not from the file header, and only the offset
    // field of each record is read. A file longer than needed is accepted.
    const std::uint64_t needed = 4 + static_cast<std::uint64_t>(verseCount) * kRecordSize;
    if (bytes.size() < needed) {
        return Fail(error, fileName,
                    "truncated: " + std::to_string(verseCount) + " verses need " +
                        std::to_string(needed) + " bytes, the file has " +
                        std::to_string(bytes.size()));
    }
    std::vector<std::int64_t> parsed(static_cast<std::size_t>(verseCount) + 1, 0);
    for (std::int32_t v = 1; v <= verseCount; ++v) {
        const std::int64_t o =
            ReadLe(bytes, 4 + static_cast<std::size_t>(v - 1) * kRecordSize + 4, 8);
        // textSize is the size of the encrypted file.
        if (o < 0 || o >= textSize) {
            return Fail(error, fileName,
                        "verse " + std::to_string(v) + ": offset " + std::to_string(o) +
                            " outside the text of " + std::to_string(textSize) + " bytes");
        }
        parsed[static_cast<std::size_t>(v)] = o;
    }
    offsets = std::move(parsed);
    return true;
}

bool ParseBookList(std::string_view bytes, const std::string& fileName,
                   std::vector<std::string>& names, std::string& error) {
    std::vector<std::string> parsed(1);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t cr = bytes.find('\r', pos);
        // parsed starts with entry 0, so its size is the 1-based number of the line being read.
        const std::string lineNo = std::to_string(parsed.size());
        // Every line, the last included, must end with CR LF. An empty file yields an empty book
        // list.
        if (cr == std::string_view::npos || cr + 1 >= bytes.size() || bytes[cr + 1] != '\n') {
            return Fail(error, fileName, "line " + lineNo + " does not end with CR LF");
        }
        std::string_view name = bytes.substr(pos, cr - pos);
        for (char c : name) {
            if (static_cast<unsigned char>(c) < 0x20) {
                return Fail(error, fileName, "line " + lineNo + " holds a control character");
            }
        }
        parsed.emplace_back(name);
        pos = cr + 2;
    }
    if (parsed.size() - 1 > 255) {
        return Fail(error, fileName, "more than 255 books");
    }
    names = std::move(parsed);
    return true;
}

std::string FormatBookList(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 1; i < names.size(); ++i) out += names[i] + "\r\n";
    return out;
}

bool ParseChunkIndex(std::string_view bytes, const std::string& fileName,
                     std::string_view ciphertext, std::vector<ChainBlock>& index,
                     std::string& error) {
    // The chunk index is fully determined by the ciphertext. The file is compared entry by entry
    // with the recomputed index, and the recomputed one is kept.
    std::vector<ChainBlock> expected = ChunkIndexOf(ciphertext);
    if (bytes.size() % 16 != 0) {
        return Fail(error, fileName,
                    "size " + std::to_string(bytes.size()) + " is not a multiple of 16");
    }
    if (bytes.size() / 16 != expected.size()) {
        return Fail(error, fileName,
                    "holds " + std::to_string(bytes.size() / 16) + " entries, its text needs " +
                        std::to_string(expected.size()));
    }
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (std::memcmp(bytes.data() + 16 * k, expected[k].data(), 16) != 0) {
            return Fail(error, fileName,
                        "entry " + std::to_string(k + 1) + " does not match its encrypted text");
        }
    }
    index = std::move(expected);
    return true;
}

std::string FormatChunkIndex(const std::vector<ChainBlock>& index) {
    std::string out;
    out.reserve(index.size() * 16);
    // Blocks are written in order, 16 bytes each, with no header, which is exactly what
    // ParseChunkIndex expects.
    for (const ChainBlock& b : index) out.append(reinterpret_cast<const char*>(b.data()), 16);
    return out;
}

bool CheckVerseIndex(const Book& c, const std::string& fileName, std::string& error) {
    // Requires VerseIndex to hold VerseCount+1 records and CorpusFileSize, Length and BookCount to
    // be set.
    std::int64_t previousEnd = 0;
    for (std::int32_t v = 1; v <= c.VerseCount; ++v) {
        const VerseRecord& r = c.VerseIndex[static_cast<std::size_t>(v)];
        const std::string at = "verse " + std::to_string(v) + ": ";
        // TextOffset is checked against the size of the encrypted file.
        if (r.TextOffset < 0 || r.TextOffset >= c.CorpusFileSize) {
            return Fail(error, fileName,
                        at + "offset " + std::to_string(r.TextOffset) +
                            " outside the corpus text of " + std::to_string(c.CorpusFileSize) +
                            " bytes");
        }
        // This is the verse's last letter: FirstLetter 4 with LetterCount 5 gives 8, and
        // LetterCount 0 gives FirstLetter−1. The sum is done in 64 bits so it cannot overflow.
        const std::int64_t end = std::int64_t(r.FirstLetter) + r.LetterCount - 1;
        if (r.FirstLetter < 1 || r.LetterCount < 0 || end > c.Length) {
            return Fail(error, fileName,
                        at + "letters " + std::to_string(r.FirstLetter) + ".." +
                            std::to_string(end) + " outside the corpus of " +
                            std::to_string(c.Length) + " letters");
        }
        // A verse's letter range may not end before the previous verse's end. A verse without
        // letters, whose end equals the previous end, passes.
        if (end < previousEnd) {
            return Fail(error, fileName, at + "ends before the verse preceding it");
        }
        previousEnd = end;
        // Book numbers are checked only when the book list holds at least one name.
        if (c.BookCount > 0 && r.Book > c.BookCount) {
            return Fail(error, fileName,
                        at + "book " + std::to_string(r.Book) + " beyond the " +
                            std::to_string(c.BookCount) + " books of the book list");
        }
    }
    return true;
}

bool LoadCorpus(Book& corpus, const std::string& name, std::string& error) {
    const std::string path = corpus.BooksDirectory + name + ".QELBc";
    const std::string indexPath = corpus.BooksDirectory + name + ".IDX";
    std::string cipher;
    std::string indexBytes;
    // Both files are read before any decryption, so a missing index fails before the work of
    // decrypting.
    if (!ReadBookFile(corpus.BooksDirectory, name + ".QELBc", cipher, error) ||
        !ReadBookFile(corpus.BooksDirectory, name + ".IDX", indexBytes, error)) {
        return false;
    }
    if (cipher.empty()) return Fail(error, path, "empty");
    std::string plain;
    // The decryption message gets the corpus path as its prefix.
    if (!DecryptText(corpus.TextKeys[0], cipher, plain, error)) return Fail(error, path, error);
    // The text is checked before its chunk index, so that a text cut short is named as such
    // rather than as a chunk index that no longer fits it.
    if (!CheckTextEnds(plain, true, path, 0, error)) return false;
    std::vector<ChainBlock> chunks;
    if (!ParseChunkIndex(indexBytes, indexPath, cipher, chunks, error)) return false;
    // The plaintext must stay below 0x7FFFFFFF bytes.
    if (plain.size() >= 0x7FFFFFFF) return Fail(error, path, "too large");
    LoadCorpusText(plain, corpus);
    // The encrypted size is stored, and CheckVerseIndex checks text offsets against it.
    corpus.CorpusFileSize = static_cast<std::int64_t>(cipher.size());
    corpus.CorpusFile = BookFileIdOf(corpus.BooksDirectory, name + ".QELBc");
    corpus.CorpusChunkIndex = std::move(chunks);
    return true;
}

bool LoadVerseIndex(Book& corpus, const std::string& name, std::string& error) {
    const std::string path = corpus.BooksDirectory + name + ".DAT";
    std::string bytes;
    std::vector<VerseRecord> index;
    if (!ReadBookFile(corpus.BooksDirectory, name + ".DAT", bytes, error) ||
        !ParseVerseIndex(bytes, path, index, error)) {
        return false;
    }
    // ParseVerseIndex always returns at least entry 0, so size−1 does not wrap. VerseCount is
    // 32-bit, hence the bound.
    if (index.size() - 1 > 0x7FFFFFFF) return Fail(error, path, "too many verses");
    corpus.VerseIndex = std::move(index);
    corpus.VerseCount = static_cast<std::int32_t>(corpus.VerseIndex.size() - 1);
    return true;
}

bool LoadBookList(Book& corpus, const std::string& name, std::string& error) {
    const std::string path = corpus.BooksDirectory + name + ".LST";
    std::string bytes;
    std::vector<std::string> names;
    if (!ReadBookFile(corpus.BooksDirectory, name + ".LST", bytes, error) ||
        !ParseBookList(bytes, path, names, error)) {
        return false;
    }
    corpus.BookList = std::move(names);
    // BookCount leaves out the unused entry 0.
    corpus.BookCount = static_cast<std::int32_t>(corpus.BookList.size() - 1);
    return true;
}

namespace {

// The head and the tail of an encrypted text, decrypted with key.
bool DecryptEnds(const TextKey& key, std::string_view cipher, std::string& head, std::string& tail,
                 std::string& error) {
    constexpr std::size_t kHead = 4096;
    // A file of 4096 bytes or less is decrypted whole, and the head serves as the tail.
    if (cipher.size() <= kHead) {
        if (!DecryptText(key, cipher, head, error)) return false;
        tail = head;
        return true;
    }
    ChainBlock chain;
    if (!InitialChainingValue(key, chain, error) ||
        !DecryptStretch(key, chain, cipher.substr(0, kHead), head, error)) {
        return false;
    }
    // The last two blocks: the partial one (if any) needs the full one before it.
    const std::size_t start = (cipher.size() - 17) / 16 * 16;
    // The ciphertext block just before start becomes the chaining value, so the tail decrypts
    // without the bytes before it. start is at least 4080 here, so start−16 is never negative.
    std::copy_n(reinterpret_cast<const std::uint8_t*>(cipher.data()) + start - 16, 16,
                chain.begin());
    return DecryptStretch(key, chain, cipher.substr(start), tail, error);
}

// Reads a translation's index and chunk index into out and checks that its text decrypts with
// key `slot`.
bool LoadTranslation(const Book& corpus, const std::string& code, int slot, OpenTranslation& out,
                     std::string& error) {
    // The code comes from the descriptor, whose codes ParseDescriptor does not check, so it is
    // validated before it forms file names.
    if (!IsValidStem(code)) {
        error = "translation code \"" + code + "\" is no file name";
        return false;
    }
    const std::string base = corpus.BooksDirectory + code;
    std::string text;
    std::string indexBytes;
    std::string chunkBytes;
    if (!ReadBookFile(corpus.BooksDirectory, code + ".QELBc", text, error) ||
        !ReadBookFile(corpus.BooksDirectory, code + ".DAT", indexBytes, error) ||
        !ReadBookFile(corpus.BooksDirectory, code + ".IDX", chunkBytes, error)) {
        return false;
    }
    std::string head;
    std::string tail;
    // Decrypting only the ends is enough: the head exposes a wrong key and the tail a text cut
    // short, without decrypting the whole file.
    if (!DecryptEnds(corpus.TextKeys[static_cast<std::size_t>(slot)], text, head, tail, error) ||
        !CheckTextEnds(head, tail, false, base + ".QELBc", slot, error)) {
        return false;
    }
    std::vector<std::int64_t> offsets;
    std::vector<ChainBlock> chunks;
    // corpus.VerseCount must already be set by LoadVerseIndex. Offsets are checked against the
    // encrypted size.
    if (!ParseTranslationIndex(indexBytes, base + ".DAT", corpus.VerseCount,
                               static_cast<std::int64_t>(text.size()), offsets, error) ||
        !ParseChunkIndex(chunkBytes, base + ".IDX", text, chunks, error)) {
        return false;
    }
    // out is written only after every check has passed.
    out.Number = slot;
    out.Code = code;
    out.FileSize = static_cast<std::int64_t>(text.size());
    out.File = BookFileIdOf(corpus.BooksDirectory, code + ".QELBc");
    out.ChunkIndex = std::move(chunks);
    out.VerseOffsets = std::move(offsets);
    return true;
}

}  // namespace

bool SelectTranslation(const Book& corpus, int t, OpenTranslation& current, std::string& error) {
    // t is 1-based and capped by both TranslationCount and the number of key slots.
    if (t < 1 || t > std::min<int>(corpus.TranslationCount, kTranslationSlots)) {
        error = "translation " + std::to_string(t) + " does not exist (the book has " +
                std::to_string(corpus.TranslationCount) + ")";
        return false;
    }
    // TranslationCodes is indexed by t directly, and t is also the key slot the builder used for
    // that translation.
    const std::string& code = corpus.TranslationCodes[static_cast<std::size_t>(t)];
    OpenTranslation loaded;
    if (!LoadTranslation(corpus, code, t, loaded, error)) return false;
    // current is replaced only on success, so a failed selection keeps the translation that was
    // open before.
    current = std::move(loaded);
    return true;
}

}  // namespace qel
