/*
 * Turns parsed source texts into the files of a book. ParseVerseTableBook and
 * ParseAlignedTranslation read UTF-8 verse tables into a SourceBook and its SourceTranslations,
 * and the translation reader checks each row against the Hebrew verse at the same position.
 * HebrewPlaintext and TranslationPlaintext lay out each text as prefixed lines and fill a verse
 * index with the offset of each line. WriteBookFiles validates the whole build, then writes the
 * descriptor, encrypted texts, indexes and book list into a fresh build folder while holding a
 * lock. It commits that folder only when every write succeeded and deletes it otherwise.
 */
#include "corpus/BookBuilder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "corpus/Alphabet.h"
#include "corpus/BookFiles.h"
#include "corpus/BookSwitch.h"
#include "corpus/CorpusCipher.h"
#include "corpus/DataRoot.h"
#include "corpus/Encoding.h"
#include "corpus/FileIO.h"
#include "corpus/VerseTable.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// The loader refuses control characters in book names and line breaks in the descriptor.
bool HasControl(std::string_view s) {
    // Bytes below 0x20 and the byte 0x7F count as control characters. Tab is below 0x20, so a tab
    // in a name or title is refused too.
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
}

// Collapses runs of spaces and trims the ends.
std::string SingleSpaces(std::string_view s) {
    std::string out;
    for (char c : s) {
        // A space is dropped when it would open the output or follow another space. For example, "
        // a   b " becomes "a b " here and "a b" after the trailing trim below.
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out.push_back(c);
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string LinePrefix(const SourceVerse& v) {
    // With chapter and verse at most 255 this yields exactly 12 characters: two book digits, three
    // chapter digits, three verse digits, the verse again right-aligned in three, and a space.
    // Book 1, chapter 2, verse 3 gives "01002003  3 ". The modulo keeps each field at its width,
    // so book 123 prints as "23".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d%03d%03d%3d ", v.Book % 100, v.Chapter % 1000,
                  v.Verse % 1000, v.Verse % 1000);
    return buf;
}

bool WriteInto(const fs::path& dir, const std::string& name, std::string_view bytes,
               std::string& error) {
    // The files are made again from their sources should the disk lose them.
    return WriteFileAtomic((dir / name).string(), bytes, error, false);
}

bool EncryptInto(const fs::path& dir, const std::string& stem, const TextKey& key,
                 std::string_view plain, const std::vector<VerseRecord>& index,
                 std::string& error) {
    // The chunk index written last is computed from this ciphertext, not from the plaintext.
    std::string cipher;
    if (!EncryptText(key, plain, cipher, error)) return false;
    // The writes are chained with &&, so the first failing write stops the rest and leaves its
    // message in error.
    return WriteInto(dir, stem + ".QELBc", cipher, error) &&
           WriteInto(dir, stem + ".DAT", FormatVerseIndex(index), error) &&
           WriteInto(dir, stem + ".IDX", FormatChunkIndex(ChunkIndexOf(cipher)), error);
}

bool CheckBuild(const BookBuild& b, std::string& error) {
    // The corpus stem may not hold " -" because the descriptor's first line is split at its first
    // " -" into corpus name and title. A dash in the stem would cut the name short when the
    // descriptor is read back.
    if (!IsValidStem(b.DescriptorStem) || !IsValidStem(b.CorpusStem) ||
        b.CorpusStem.find(" -") != std::string::npos) {
        error = "\"" + b.DescriptorStem + "\" / \"" + b.CorpusStem + "\" cannot name book files";
        return false;
    }
    if (b.Hebrew.Verses.empty()) {
        error = "the Hebrew text has no verse";
        return false;
    }
    if (HasControl(b.Title)) {
        error = "the title holds a line break or another control character";
        return false;
    }
    // Each verse's Book indexes BookNames directly. A bad name is therefore reported at the source
    // line of the first verse that uses it.
    for (const SourceVerse& v : b.Hebrew.Verses) {
        const std::string& name = b.Hebrew.BookNames[static_cast<std::size_t>(v.Book)];
        if (name.empty() || HasControl(name)) {
            error =
                v.Where + ": the book name \"" + name + "\" is empty or holds a control character";
            return false;
        }
    }
    if (b.Translations.size() > kTranslationSlots) {
        error = "a book holds at most 8 translations";
        return false;
    }
    // Seeding the set with the corpus stem stops a translation code from equalling the corpus stem
    // or another code, either of which would make two texts write the same .QELBc, .DAT and .IDX
    // names.
    std::set<std::string> stems{b.CorpusStem};
    for (const SourceTranslation& t : b.Translations) {
        if (!IsValidStem(t.Code) || t.Code.find(" -") != std::string::npos ||
            !stems.insert(t.Code).second) {
            error = "translation code \"" + t.Code + "\" is no file name or is used twice";
            return false;
        }
        if (HasControl(t.Name)) {
            error = "translation " + t.Code +
                    ": its name holds a line break or another control "
                    "character";
            return false;
        }
        // Translation lines are matched to Hebrew verses by position, so the counts must be equal.
        if (t.Lines.size() != b.Hebrew.Verses.size()) {
            error = "translation " + t.Code + " has " + std::to_string(t.Lines.size()) +
                    " verses, the Hebrew text " + std::to_string(b.Hebrew.Verses.size());
            return false;
        }
    }
    return true;
}

}  // namespace

bool ParseVerseTableBook(std::string_view bytes, const std::string& fileName, SourceBook& book,
                         std::string& error) {
    std::vector<VerseRow> rows;
    if (!ParseVerseTable(bytes, fileName, rows, error)) return false;
    SourceBook parsed;
    for (const VerseRow& row : rows) {
        const std::string where = fileName + ":" + std::to_string(row.Line);
        auto fail = [&](const std::string& what) {
            error = where + ": " + what;
            return false;
        };
        if (HasControl(row.Book)) return fail("the book name holds a control character");
        // BookNames starts with an empty entry 0, so the first row's book is compared against ""
        // and, unless it is empty, becomes book 1. A name seen earlier but not in the row just
        // before fails, which keeps each book's verses in one run.
        if (row.Book != parsed.BookNames.back()) {
            for (const std::string& name : parsed.BookNames) {
                if (name == row.Book) return fail(row.Book + " appears again after another book");
            }
            parsed.BookNames.push_back(row.Book);
            // Entry 0 counts toward the size, so a size of 256 means 255 books, the most that the
            // one-byte book field of a verse record holds.
            if (parsed.BookNames.size() > 256) return fail("more than 255 books");
        } else if (!parsed.Verses.empty()) {
            // Within a book the references must strictly rise: 3:5 after 3:5 fails, and so does
            // 2:9 after 3:1.
            const SourceVerse& last = parsed.Verses.back();
            if (row.Chapter < last.Chapter ||
                (row.Chapter == last.Chapter && row.Verse <= last.Verse)) {
                return fail(row.Book + " " + std::to_string(row.Chapter) + ":" +
                            std::to_string(row.Verse) + " does not follow " +
                            std::to_string(last.Chapter) + ":" + std::to_string(last.Verse));
            }
        }
        // Chapter and verse are stored as single bytes in the verse index, which is why the limit
        // is 255.
        if (row.Chapter > 255 || row.Verse > 255) return fail("chapter or verse above 255");
        SourceVerse v;
        // The current row's book is always the last entry of BookNames at this point, so its
        // number is that entry's index.
        v.Book = static_cast<int>(parsed.BookNames.size() - 1);
        v.Chapter = row.Chapter;
        v.Verse = row.Verse;
        v.Where = where;
        std::string hebrew;
        std::string what;
        if (!Utf8VerseTextToLetterBytes(row.Text, hebrew, what)) return fail(what);
        // The converted text is collapsed to single spaces with no leading or trailing space.
        v.Text = SingleSpaces(hebrew);
        parsed.Verses.push_back(std::move(v));
    }
    if (parsed.Verses.empty()) {
        error = fileName + ": no verse";
        return false;
    }
    // book is replaced only when the whole table parsed and held at least one verse; on any
    // failure it is left untouched.
    book = std::move(parsed);
    return true;
}

bool ReadVerseTableBook(const std::string& path, SourceBook& book, std::string& error) {
    std::string bytes;
    return ReadWholeFile(path, bytes, error) && ParseVerseTableBook(bytes, path, book, error);
}

bool ParseAlignedTranslation(std::string_view bytes, const std::string& fileName,
                             const SourceBook& hebrew, SourceTranslation& translation,
                             std::string& error) {
    std::vector<VerseRow> rows;
    if (!ParseVerseTable(bytes, fileName, rows, error)) return false;
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    // The loop runs to the longer of the two lengths. A reference mismatch within the shared part
    // is therefore reported before a difference in count.
    for (std::size_t i = 0; i < rows.size() || i < hebrew.Verses.size(); ++i) {
        if (i >= rows.size() || i >= hebrew.Verses.size()) {
            error = fileName + ": " + std::to_string(rows.size()) +
                    " verses, the Hebrew text has " + std::to_string(hebrew.Verses.size());
            return false;
        }
        const VerseRow& row = rows[i];
        const SourceVerse& h = hebrew.Verses[i];
        const std::string where = fileName + ":" + std::to_string(row.Line) + ": ";
        // The book is compared by name through the Hebrew verse's book number, so the translation
        // must use the same book names as the Hebrew table.
        if (row.Book != hebrew.BookNames[static_cast<std::size_t>(h.Book)] ||
            row.Chapter != h.Chapter || row.Verse != h.Verse) {
            error = where + row.Book + " " + std::to_string(row.Chapter) + ":" +
                    std::to_string(row.Verse) + " differs from the Hebrew " +
                    hebrew.BookNames[static_cast<std::size_t>(h.Book)] + " " +
                    std::to_string(h.Chapter) + ":" + std::to_string(h.Verse) + " (" + h.Where +
                    ")";
            return false;
        }
        std::string text;
        std::string what;
        // Translation lines are held in Windows-1252. The control-character check runs on the
        // converted text.
        if (!Utf8ToWindows1252(row.Text, text, what)) {
            error = where + what;
            return false;
        }
        if (HasControl(text)) {
            error = where + "the text holds a control character";
            return false;
        }
        lines.push_back(std::move(text));
    }
    // Only Lines is replaced, and only after every row matched. Code and Name stay as the caller
    // set them.
    translation.Lines = std::move(lines);
    return true;
}

bool ReadAlignedTranslation(const std::string& path, const SourceBook& hebrew,
                            SourceTranslation& translation, std::string& error) {
    std::string bytes;
    return ReadWholeFile(path, bytes, error) &&
           ParseAlignedTranslation(bytes, path, hebrew, translation, error);
}

// A verse's index record with its reference and the offset of its line in the plaintext.
static VerseRecord IndexRecordOf(const SourceVerse& v, std::size_t lineOffset) {
    // Value initialisation makes the letter fields zero. TranslationPlaintext leaves them that
    // way.
    VerseRecord r{};
    r.Book = static_cast<std::uint8_t>(v.Book);
    r.Chapter = static_cast<std::uint8_t>(v.Chapter);
    r.Verse = static_cast<std::uint8_t>(v.Verse);
    r.TextOffset = static_cast<std::int64_t>(lineOffset);
    return r;
}

std::string HebrewPlaintext(const SourceBook& book, std::vector<VerseRecord>& index) {
    std::string plain;
    // The index holds one record per verse plus an unused entry 0, so verse i (0-based) lands at
    // index i+1.
    index.assign(book.Verses.size() + 1, VerseRecord{});
    std::int32_t letters = 0;
    for (std::size_t i = 0; i < book.Verses.size(); ++i) {
        const SourceVerse& v = book.Verses[i];
        // TextOffset is where the verse's line starts in the plaintext, before its 12-character
        // prefix.
        VerseRecord& r = index[i + 1] = IndexRecordOf(v, plain.size());
        // Letters are numbered from 1 across the whole text, counting only the letter bytes of
        // verse text. Verses of 3 and 5 letters get FirstLetter 1 and 4 and LetterCount 3 and 5. A
        // verse with no letters gets LetterCount 0 and a FirstLetter one past the previous verse's
        // last letter.
        r.FirstLetter = letters + 1;
        for (char c : v.Text) letters += IsHebrewLetter(static_cast<std::uint8_t>(c)) ? 1 : 0;
        r.LetterCount = letters + 1 - r.FirstLetter;
        plain += LinePrefix(v);
        plain += v.Text;
        plain += "\r\n";
    }
    return plain;
}

std::string TranslationPlaintext(const SourceBook& book, const SourceTranslation& translation,
                                 std::vector<VerseRecord>& index) {
    std::string plain;
    index.assign(book.Verses.size() + 1, VerseRecord{});
    for (std::size_t i = 0; i < book.Verses.size(); ++i) {
        const SourceVerse& v = book.Verses[i];
        index[i + 1] = IndexRecordOf(v, plain.size());
        plain += LinePrefix(v);
        // A missing line still yields its prefix and CR LF, so the number of lines always matches
        // the Hebrew text.
        if (i < translation.Lines.size()) plain += translation.Lines[i];
        plain += "\r\n";
    }
    return plain;
}

bool WriteBookFiles(const BookBuild& b, const TextKeySet& keys, const std::string& dataRoot,
                    std::string& error, const BuildStepHook& hook) {
    // Validation runs before any directory is touched, so an invalid build changes nothing on
    // disk.
    if (!CheckBuild(b, error)) return false;
    const DataDirectories dirs = SetupDataDirectories(dataRoot);
    std::error_code ec;
    // Passing ec makes a failed check read as false instead of throwing.
    if (!fs::is_directory(dirs.Books, ec)) {
        error = "cannot create the books directory " + dirs.Books;
        return false;
    }
    // The lock object lives until the function returns, so it covers finishing stopped builds,
    // writing the files and the commit.
    const BuildLock lock(dirs.Books);
    if (!lock.Locked()) {
        error = lock.Error();
        return false;
    }
    std::string folderName;
    if (!FinishStoppedBuilds(dirs.Books, error) ||
        !MakeBuildFolder(dirs.Books, folderName, error)) {
        return false;
    }
    const fs::path temp = fs::path(dirs.Books) / folderName;
    BookDescriptor d;
    d.BookName = b.CorpusStem;
    d.Title = b.Title;
    for (const SourceTranslation& t : b.Translations) {
        d.TranslationCodes.push_back(t.Code);
        // The leading space makes FormatDescriptor write the line as "CODE - Name".
        d.TranslationNames.push_back(" " + t.Name);
    }
    bool ok = WriteInto(temp, b.DescriptorStem + ".Book", FormatDescriptor(d), error);
    // Both descriptors have the same contents. The second one is written only when the stems
    // differ; otherwise the same file would be written twice.
    if (ok && b.CorpusStem != b.DescriptorStem) {
        ok = WriteInto(temp, b.CorpusStem + ".Book", FormatDescriptor(d), error);
    }
    std::vector<VerseRecord> index;
    if (ok) {
        const std::string plain = HebrewPlaintext(b.Hebrew, index);
        // The Hebrew text uses key slot 0 and translation t (0-based) uses slot t+1. This matches
        // SelectTranslation, which opens translation t (1-based) with slot t.
        ok = EncryptInto(temp, b.CorpusStem, keys[0], plain, index, error) &&
             WriteInto(temp, b.CorpusStem + ".LST", FormatBookList(b.Hebrew.BookNames), error);
    }
    for (std::size_t t = 0; ok && t < b.Translations.size(); ++t) {
        // index is reused: TranslationPlaintext reassigns it completely for each translation.
        const std::string plain = TranslationPlaintext(b.Hebrew, b.Translations[t], index);
        ok = EncryptInto(temp, b.Translations[t].Code, keys[t + 1], plain, index, error);
    }
    if (!ok) {
        // Only the build folder is removed; the books directory has not been changed yet.
        fs::remove_all(temp, ec);
        return false;
    }
    // The new files become visible to readers only through this commit.
    return CommitBuildFolder(dirs.Books, folderName, hook, error);
}

}  // namespace qel
