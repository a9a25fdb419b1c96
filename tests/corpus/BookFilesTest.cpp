/*
 * Builds small books on disk with WriteBookFiles and a fixed key set, opens them through
 * OpenTestBook or OpenBookFiles, and checks what the loader yields: letters, final flags, word
 * numbers, verse index, references, Hebrew and translation text, and range selection. Other tests
 * spoil one file at a time and require the open to fail naming that file and not another. Some
 * feed the parsers every truncation and flipped byte, and one reads every verse across chunk
 * boundaries. The last check that the source parsers and the builder refuse bad input with
 * line-numbered errors before any written file is replaced.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "TestSupport.h"
#include "corpus/BookBuilder.h"
#include "corpus/BookFiles.h"
#include "corpus/DataRoot.h"
#include "corpus/RangeSelection.h"
#include "corpus/VerseIndex.h"

namespace {

namespace fs = std::filesystem;
using qeltest::ReadFileBytes;
using qeltest::WriteFileBytes;

// Fills each key slot s with the 32 bytes s*40 + i, so the slots differ; slot 1, for example, runs
// from 40 to 71.
qel::TextKeySet TestKeys() {
    qel::TextKeySet keys;
    for (std::size_t s = 0; s < keys.size(); ++s) {
        for (std::size_t i = 0; i < 32; ++i) keys[s][i] = static_cast<std::uint8_t>(s * 40 + i);
    }
    return keys;
}

qel::SourceVerse V(int book, int chapter, int verse, std::string text) {
    // The last field is the verse's Where, left empty here and set by one builder test.
    return qel::SourceVerse{book, chapter, verse, std::move(text), ""};
}

// Two books: alef bet, gimel dalet / mem, final mem, maqaf, nun / he // shin, final nun.
qel::BookBuild TinyBook() {
    qel::BookBuild b;
    b.DescriptorStem = "TINY";
    b.CorpusStem = "TINYTEXT";
    b.Title = "A tiny book";
    b.Hebrew.BookNames = {"", "Genesis", "Exodus"};
    b.Hebrew.Verses = {V(1, 1, 1, "\xE0\xE1 \xE2\xE3"), V(1, 1, 2, "\xEE\xED\xAF\xF0"),
                       V(1, 2, 1, "\xE4"), V(2, 1, 1, "\xF9\xEF")};
    // Each translation is a code, a name and one line per Hebrew verse. The "~" in the first line
    // reads back as ", ".
    b.Translations = {{"T1", "First", {"In the beginning~ one", "two", "three", "four"}},
                      {"T2", "Second", {"uno", "dos", "tres", "cuatro"}}};
    return b;
}

// The first 12 characters of a verse line are its prefix, label and separator.
std::string Body(const std::string& line) {
    return line.substr(12);
}

class TinyBookTest : public ::testing::Test {
protected:
    // Writes the book files and then the key file, so every test of the fixture starts from an
    // intact book that opens.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(qel::WriteBookFiles(TinyBook(), TestKeys(), root(), error)) << error;
        WriteFileBytes(qel::KeyFilePath(root()), qel::FormatKeyFile(TestKeys()));
    }
    std::string root() const { return dir_.path().string(); }
    fs::path books() const { return dir_.path() / "Books"; }
    qeltest::OpenedBook Open(const std::string& stem = "TINY") {
        return qeltest::OpenTestBook(root(), stem);
    }

    qeltest::TempDir dir_;
};

TEST_F(TinyBookTest, OpensLettersWordsFinalsAndVerses) {
    qeltest::OpenedBook r = Open();
    ASSERT_TRUE(r.Ok()) << r.Error;
    const qel::Book& c = *r.Book;
    EXPECT_EQ(c.BookName, "TINYTEXT");
    // Ten letters: the spaces and the \xAF byte are not counted.
    EXPECT_EQ(r.Text.TextLength, 10);
    EXPECT_EQ(r.Text.RangeName, "Genesis");  // not the five books of Moses
    EXPECT_EQ(c.Letters,
              (qel::T_BOOKTAB{0, 0xE0, 0xE1, 0xE2, 0xE3, 0xEE, 0xEE, 0xF0, 0xE4, 0xF9, 0xF0}));
    EXPECT_EQ(c.FinalFlags, (qel::T_BOOKTABf{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}));
    // The verse prefix separates the first word from the start of the text.
    EXPECT_EQ(c.WordNumbers, (qel::T_BOOKTABw{0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 6}));
    EXPECT_EQ(r.Text.Letters,
              (qel::T_BOOKTAB{0, 0xE0, 0xE1, 0xE2, 0xE3, 0xEE, 0xEE, 0xF0, 0xE4, 0xF9, 0xF0}));
    EXPECT_EQ(r.Text.LetterCounts[0xEE], 2);
    // A final form's count equals its normal form's count, as both sets of checks show.
    EXPECT_EQ(r.Text.LetterCounts[0xED], 2);
    EXPECT_EQ(r.Text.LetterCounts[0xF0], 2);
    EXPECT_EQ(r.Text.LetterCounts[0xEF], 2);
    EXPECT_TRUE(qel::FinalFlagAt(c, 6));
    EXPECT_EQ(qel::WordNumberAt(c, 7), 4);

    ASSERT_EQ(c.VerseCount, 4);
    EXPECT_EQ(qel::VerseReference(c, 2), "Genesis 1:2");
    // Book, chapter and verse are each right-aligned in three characters.
    EXPECT_EQ(qel::CompactReference(c, 1), " 1:  1:  1");
    EXPECT_EQ(qel::ChapterCount(c, 1), 2);
    // A book past the book list has 0 chapters.
    EXPECT_EQ(qel::ChapterCount(c, 3), 0);
    EXPECT_EQ(qel::VersesInChapter(c, 1, 1), 2);
    // FindVerse takes book, chapter and verse and returns the running verse number counted from 1.
    // Exodus 1:1 is verse 4.
    EXPECT_EQ(qel::FindVerse(c, 2, 1, 1), 4);
    EXPECT_EQ(qel::FindVerse(c, 2, 1, 2), 5);

    std::string text, error;
    ASSERT_TRUE(qel::ReadVerseText(c, 2, text, error)) << error;
    // The \xAF byte between the two words reads back as '-'.
    EXPECT_EQ(text, "01001002  2 \xEE\xED-\xF0");
    qel::OpenTranslation& translation = r.Translation;
    ASSERT_EQ(translation.Number, 1);
    ASSERT_TRUE(qel::ReadTranslationText(c, translation, 1, text, error)) << error;
    EXPECT_EQ(Body(text), "In the beginning, one");
    ASSERT_TRUE(qel::SelectTranslation(c, 2, translation, error)) << error;
    ASSERT_TRUE(qel::ReadTranslationText(c, translation, 4, text, error)) << error;
    EXPECT_EQ(Body(text), "cuatro");
    // A failed selection leaves the translation selected before, so verse 4 still reads in
    // Spanish.
    EXPECT_FALSE(qel::SelectTranslation(c, 3, translation, error));
    EXPECT_EQ(translation.Number, 2);
    ASSERT_TRUE(qel::ReadTranslationText(c, translation, 4, text, error)) << error;
    EXPECT_EQ(Body(text), "cuatro");
    // The name keeps the space that follows the code and dash in the descriptor line.
    EXPECT_EQ(c.TranslationNames[1], " First");
}

// A range of the book is a text of its own: its letters only, their counts and its name; a
// range outside the book is refused and the text stays as it was.
TEST_F(TinyBookTest, ARangeMakesItsOwnText) {
    const qeltest::OpenedBook r = Open();
    ASSERT_TRUE(r.Ok()) << r.Error;
    qel::Text t = r.Text;
    std::string error;
    // Book positions 5 to 8 become a text of 4 letters. Letters is indexed from 1 within the
    // range, while At takes the book position: At(7) is Letters[3], 0xF0.
    ASSERT_TRUE(qel::ApplyRange(*r.Book, t, 5, 8, "Selection", error)) << error;
    EXPECT_EQ(t.TextLength, 4);
    EXPECT_EQ(t.RangeName, "Selection");
    EXPECT_EQ(t.Letters, (qel::T_BOOKTAB{0, 0xEE, 0xEE, 0xF0, 0xE4}));
    EXPECT_EQ(t.At(7), 0xF0);
    EXPECT_EQ(t.LetterCounts[0xEE], 2);
    EXPECT_EQ(t.LetterCounts[0xE0], 0);
    EXPECT_EQ(t.LetterCounts[0xE4], 1);
    // Position 11 lies past the book's 10 letters, so the range is refused and RangeLast stays 8.
    EXPECT_FALSE(qel::ApplyRange(*r.Book, t, 5, 11, "Selection", error));
    EXPECT_EQ(t.RangeLast, 8);
}

TEST_F(TinyBookTest, DescriptorTranslationLines) {
    // More than nine translation lines: the extra ones are ignored. One line: no translation.
    std::string many = "TINYTEXT - x\r\n";
    // Eleven translation lines, of which the descriptor keeps the first nine, numbered 1 to 9.
    for (int i = 1; i <= 11; ++i) many += "T1 - Name" + std::to_string(i) + "\r\n";
    WriteFileBytes(books() / "MANY.Book", many);
    WriteFileBytes(books() / "BARE.Book", "TINYTEXT\r\n");
    qeltest::OpenedBook c = Open("MANY");
    ASSERT_TRUE(c.Ok());
    EXPECT_EQ(c.Book->TranslationCount, 9);
    EXPECT_EQ(c.Book->TranslationNames[9], " Name9");
    c = Open("BARE");
    ASSERT_TRUE(c.Ok());
    EXPECT_EQ(c.Book->TranslationCount, 0);
    EXPECT_EQ(c.Translation.Number, 0);
    std::string text, error;
    EXPECT_FALSE(qel::ReadTranslationText(*c.Book, c.Translation, 1, text, error));
}

// Each fault in one file fails the opening with an error naming that file, and leaves the
// book that was open before as it was.
TEST_F(TinyBookTest, BadFilesFailAndKeepThePreviousBook) {
    struct Case {
        const char* what;
        const char* file;  // named in the error
        std::function<void(const fs::path&)> spoil;
    };
    // patch overwrites bytes in place at a given offset; cut drops the last n bytes.
    auto patch = [](const fs::path& p, std::size_t at, const std::string& bytes) {
        std::string s = ReadFileBytes(p);
        s.replace(at, bytes.size(), bytes);
        WriteFileBytes(p, s);
    };
    auto cut = [](const fs::path& p, std::size_t n) {
        std::string s = ReadFileBytes(p);
        WriteFileBytes(p, s.substr(0, s.size() - n));
    };
    const Case cases[] = {
        {"descriptor missing", "TINY.Book", [](const fs::path& b) { fs::remove(b / "TINY.Book"); }},
        {"descriptor without a corpus name", "TINY.Book",
         [](const fs::path& b) { WriteFileBytes(b / "TINY.Book", " - title\r\n"); }},
        {"translation code with a slash", "../T1",
         [](const fs::path& b) { WriteFileBytes(b / "TINY.Book", "TINYTEXT\r\n../T1 - x\r\n"); }},
        {"corpus missing", "TINYTEXT.QELBc",
         [](const fs::path& b) { fs::remove(b / "TINYTEXT.QELBc"); }},
        {"chunk index with an extra entry", "TINYTEXT.IDX",
         [](const fs::path& b) { WriteFileBytes(b / "TINYTEXT.IDX", std::string(16, 'x')); }},
        {"verse index truncated", "TINYTEXT.DAT",
         [&](const fs::path& b) { cut(b / "TINYTEXT.DAT", 5); }},
        {"verse count beyond the file", "TINYTEXT.DAT",
         [&](const fs::path& b) { patch(b / "TINYTEXT.DAT", 0, std::string("\xE8\x03\0\0", 4)); }},
        {"offset outside the text", "TINYTEXT.DAT",
         [&](const fs::path& b) { patch(b / "TINYTEXT.DAT", 4 + 32 + 4, "\xFF\xFF\xFF"); }},
        {"letters outside the corpus", "TINYTEXT.DAT",
         [&](const fs::path& b) { patch(b / "TINYTEXT.DAT", 4 + 3 * 32 + 24, "\x0A"); }},
        {"book beyond the book list", "TINYTEXT.DAT",
         [&](const fs::path& b) { patch(b / "TINYTEXT.DAT", 4, "\x09"); }},
        {"book list without its last CR LF", "TINYTEXT.LST",
         [&](const fs::path& b) { cut(b / "TINYTEXT.LST", 1); }},
        {"translation index truncated", "T1.DAT",
         [&](const fs::path& b) { cut(b / "T1.DAT", 40); }},
        {"translation text missing", "T1.QELBc",
         [](const fs::path& b) { fs::remove(b / "T1.QELBc"); }},
        {"key file missing", "QEL.keys",
         [](const fs::path& b) { fs::remove(b.parent_path() / "QEL.keys"); }},
        {"key file malformed", "QEL.keys",
         [](const fs::path& b) { WriteFileBytes(b.parent_path() / "QEL.keys", "00ff\n"); }},
        {"corpus cut short", "TINYTEXT.QELBc: cut short",
         [&](const fs::path& b) { cut(b / "TINYTEXT.QELBc", 5); }},
        {"corpus key of other books",
         "TINYTEXT.QELBc: does not decrypt to text with key 0 of QEL.keys",
         [](const fs::path& b) {
             // Flipping one bit of key 0 leaves the key file well formed but the corpus
             // undecryptable.
             qel::TextKeySet keys = TestKeys();
             keys[0][7] ^= 1;
             WriteFileBytes(b.parent_path() / "QEL.keys", qel::FormatKeyFile(keys));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case spoils its own copy of the folder, so the cases cannot affect each other or
        // dir_.
        qeltest::TempDir other;
        fs::copy(dir_.path(), other.path(), fs::copy_options::recursive);
        k.spoil(other.path() / "Books");

        const qeltest::OpenedBook open = Open();
        ASSERT_TRUE(open.Ok());
        // A good book opened from dir_ is passed in as the previous book. A failed open must
        // return no Book, so this book is what stays in use.
        qel::Book current = *open.Book;
        current.TextKeysLoaded = false;  // the key file is read again
        const auto r =
            qel::OpenBookFiles(current, other.path().string(), "TINY", qel::SilentProgress());
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Book, nullptr);
        EXPECT_NE(r.Error.find(k.file), std::string::npos) << r.Error;
    }
}

// Every truncation of a verse index or book list is refused; flipped bytes never make a
// reader read outside its buffer (the sanitizer build checks that).
TEST_F(TinyBookTest, ReadersSurviveTruncationAndFlippedBytes) {
    const std::string dat = ReadFileBytes(books() / "TINYTEXT.DAT");
    const std::string lst = ReadFileBytes(books() / "TINYTEXT.LST");
    const std::string book = ReadFileBytes(books() / "TINY.Book");
    std::vector<qel::VerseRecord> index;
    std::vector<std::string> names;
    std::vector<std::int64_t> offsets;
    qel::BookDescriptor d;
    std::string error;
    // Every proper prefix of the verse index, down to the empty one, must be refused by both index
    // parsers.
    for (std::size_t n = 0; n < dat.size(); ++n) {
        EXPECT_FALSE(qel::ParseVerseIndex(dat.substr(0, n), "f", index, error)) << n;
        EXPECT_FALSE(qel::ParseTranslationIndex(dat.substr(0, n), "f", 4, 1000, offsets, error));
    }
    for (std::size_t n = 1; n < lst.size(); ++n) {
        // A prefix that ends right after a LF can be a complete shorter list, so only prefixes cut
        // inside a line must fail.
        if (lst[n - 1] != '\n') {
            EXPECT_FALSE(qel::ParseBookList(lst.substr(0, n), "f", names, error)) << n;
        }
    }
    for (const std::string* file : {&dat, &lst, &book}) {
        for (std::size_t i = 0; i < file->size(); ++i) {
            // Flips the lowest bit, the top bit or all bits of every byte in each of the three
            // files, and feeds each result to all four parsers. Their results are ignored; only
            // memory access is under test.
            for (char flip : {'\x01', '\x80', '\xFF'}) {
                std::string bad = *file;
                bad[i] ^= flip;
                (void)qel::ParseVerseIndex(bad, "f", index, error);
                (void)qel::ParseTranslationIndex(bad, "f", 4, 1000, offsets, error);
                (void)qel::ParseBookList(bad, "f", names, error);
                (void)qel::ParseDescriptor(bad, "f", d, error);
            }
        }
    }
}

// Verse lines that start exactly at a chunk boundary, within the first 16 bytes of a chunk,
// and everywhere else read back as written, in Hebrew and in translation.
TEST(VerseReading, EveryLineReadsBackAcrossChunks) {
    // A fixed seed gives the same verses and translation lengths on every run.
    std::mt19937 rng(3);
    qel::BookBuild b;
    b.DescriptorStem = b.CorpusStem = "CHUNKS";
    b.Hebrew.BookNames = {"", "Genesis"};
    qel::SourceTranslation t{"TR", "Translation", {}};
    for (int i = 0; i < 260; ++i) {
        // 100-byte lines, except verse 1 (105) and verse 81 (95): verse 81 starts at byte
        // 8005 and verse 161 exactly at byte 16000.
        const std::size_t length = i == 0 ? 91 : i == 80 ? 81 : 86;
        std::string text(length, ' ');
        for (std::size_t j = 0; j < length; ++j) {
            // Spaces fall only where j % 5 == 4, so no two spaces ever meet.
            text[j] = j % 5 == 4 ? ' ' : static_cast<char>(0xE0 + rng() % 27);
        }
        // Each verse starts and ends with a letter.
        text[0] = text[length - 1] = '\xE0';
        // Chapters hold up to 100 verses: i = 100 becomes chapter 2, verse 1.
        b.Hebrew.Verses.push_back(V(1, i / 100 + 1, i % 100 + 1, text));
        // Translation lines are 0 to 299 copies of one letter, so some are empty.
        t.Lines.push_back(std::string(rng() % 300, 'a' + static_cast<char>(i % 26)));
    }
    b.Translations.push_back(t);
    qeltest::TempDir dir;
    std::string error;
    ASSERT_TRUE(qel::WriteBookFiles(b, TestKeys(), dir.path().string(), error)) << error;

    const qel::TextKeySet keys = TestKeys();
    const qeltest::OpenedBook r = qeltest::OpenTestBook(dir.path().string(), "CHUNKS", &keys);
    ASSERT_TRUE(r.Ok()) << r.Error;
    const qel::Book& c = *r.Book;
    // ASSERT makes sure the boundary cases really occur before any line is read.
    ASSERT_EQ(c.VerseIndex[81].TextOffset, 8005);
    ASSERT_EQ(c.VerseIndex[161].TextOffset, 16000);
    for (std::int32_t v = 1; v <= c.VerseCount; ++v) {
        std::string line;
        ASSERT_TRUE(qel::ReadVerseText(c, v, line, error)) << error;
        ASSERT_EQ(Body(line), b.Hebrew.Verses[v - 1].Text) << "verse " << v;
        ASSERT_TRUE(qel::ReadTranslationText(c, r.Translation, v, line, error)) << error;
        ASSERT_EQ(Body(line), t.Lines[v - 1]) << "verse " << v;
    }
}

// A fault is named in the file at fault: a text cut short is no fault of its chunk index, a
// key of other books no fault of the verse index.
TEST(BookFiles, FaultsNameTheFileAtFault) {
    qel::BookBuild b;
    b.DescriptorStem = b.CorpusStem = "BIG";
    b.Hebrew.BookNames = {"", "Genesis"};
    qel::SourceTranslation t{"TR", "Translation", {}};
    for (int i = 0; i < 250; ++i) {
        // 250 lines of 87 letters make the text exceed 16000 bytes.
        b.Hebrew.Verses.push_back(V(1, i / 100 + 1, i % 100 + 1, std::string(87, '\xE0')));
        t.Lines.push_back("line " + std::to_string(i));
    }
    b.Translations.push_back(t);
    qeltest::TempDir dir;
    std::string error;
    ASSERT_TRUE(qel::WriteBookFiles(b, TestKeys(), dir.path().string(), error)) << error;
    WriteFileBytes(qel::KeyFilePath(dir.path().string()), qel::FormatKeyFile(TestKeys()));
    const fs::path books = dir.path() / "Books";
    const std::string text = ReadFileBytes(books / "BIG.QELBc");
    ASSERT_GT(text.size(), 16000u);  // two chunk index entries

    struct Case {
        const char* what;
        const char* file;  // the error names it
        const char* notFile;
        std::function<void()> spoil;
    };
    auto cut = [&](const char* name, std::size_t n) {
        const std::string bytes = ReadFileBytes(books / name);
        WriteFileBytes(books / name, bytes.substr(0, bytes.size() - n));
    };
    auto otherKey = [&](std::size_t slot) {
        qel::TextKeySet keys = TestKeys();
        keys[slot][0] ^= 0x40;
        WriteFileBytes(qel::KeyFilePath(dir.path().string()), qel::FormatKeyFile(keys));
    };
    // Each case names the file that must appear in the error and a file that must not.
    const Case cases[] = {
        {"text cut by a chunk and more", "BIG.QELBc: cut short", "BIG.IDX",
         [&] { cut("BIG.QELBc", 8001); }},
        {"text cut inside its last line", "BIG.QELBc: cut short", "BIG.DAT",
         [&] { cut("BIG.QELBc", 3); }},
        {"corpus key of other books", "BIG.QELBc: does not decrypt to text with key 0 of QEL.keys",
         "BIG.DAT", [&] { otherKey(0); }},
        {"translation key of other books",
         "TR.QELBc: does not decrypt to text with key 1 of QEL.keys", "TR.DAT",
         [&] { otherKey(1); }},
        {"chunk index cut", "BIG.IDX", "BIG.QELBc", [&] { cut("BIG.IDX", 16); }},
        {"verse index cut", "BIG.DAT", "BIG.QELBc", [&] { cut("BIG.DAT", 32); }},
    };
    const std::string keyFile = ReadFileBytes(qel::KeyFilePath(dir.path().string()));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The three book files and the key file are saved before each spoil and written back
        // afterwards, so every case starts from the intact book.
        const std::map<std::string, std::string> saved = {
            {"BIG.QELBc", text},
            {"BIG.IDX", ReadFileBytes(books / "BIG.IDX")},
            {"BIG.DAT", ReadFileBytes(books / "BIG.DAT")}};
        k.spoil();
        const auto r =
            qel::OpenBookFiles(qel::Book{}, dir.path().string(), "BIG", qel::SilentProgress());
        EXPECT_FALSE(r.Ok);
        EXPECT_NE(r.Error.find(k.file), std::string::npos) << r.Error;
        EXPECT_EQ(r.Error.find(k.notFile), std::string::npos) << r.Error;
        for (const auto& [name, bytes] : saved) WriteFileBytes(books / name, bytes);
        WriteFileBytes(qel::KeyFilePath(dir.path().string()), keyFile);
    }
}

// Source rows are tab-separated book, chapter, verse and UTF-8 text. Errors start with the file
// name and line number, and rfind(…, 0) == 0 checks that prefix.
TEST(BookBuilder, RejectsBadSourcesNamingTheLine) {
    struct Case {
        const char* table;
        const char* error;
    };
    const Case cases[] = {
        {"Gen\t1\t1\t\xD7\x90\nGen\t1\t1\t\xD7\x91\n", "h.tsv:2: Gen 1:1 does not follow 1:1"},
        {"Gen\t1\t1\t\xD7\x90\nEx\t1\t1\t\xD7\x90\nGen\t2\t1\t\xD7\x90\n",
         "h.tsv:3: Gen appears again after another book"},
        {"Gen\t1\t1\t\xD7\x90x\n",
         "h.tsv:1: character U+0078 'x' at byte 2 is no Hebrew letter, space or maqaf"},
        {"Gen\t1\t256\t\xD7\x90\n", "h.tsv:1: chapter or verse above 255"},
        {"Gen\t1\t1\t\xD7\x90\nG\x01n\t1\t1\t\xD7\x90\n",
         "h.tsv:2: the book name holds a control character"},
        {"Gen\t1\t1\t\xD7\x90\xD7\n", "h.tsv:1: invalid UTF-8 byte 0xD7 at byte 2"},
        {"", "h.tsv: no verse"},
    };
    for (const Case& k : cases) {
        qel::SourceBook book;
        std::string error;
        EXPECT_FALSE(qel::ParseVerseTableBook(k.table, "h.tsv", book, error));
        EXPECT_EQ(error.rfind(k.error, 0), 0u) << error;
    }
    qel::SourceBook hebrew;
    std::string error;
    // Doubled and trailing spaces collapse to single spaces between words.
    ASSERT_TRUE(qel::ParseVerseTableBook("Gen\t1\t1\t\xD7\x90  \xD7\x91 \nGen\t1\t2\t\xD7\x90\n",
                                         "h.tsv", hebrew, error));
    EXPECT_EQ(hebrew.Verses[0].Text, "\xE0 \xE1");  // single spaces
    qel::SourceTranslation t;
    // Translation rows must match the Hebrew verses one for one, in order and in number, as the
    // next check with a missing row also shows.
    EXPECT_FALSE(
        qel::ParseAlignedTranslation("Gen\t1\t1\ta\nGen\t1\t3\tb\n", "t.tsv", hebrew, t, error));
    EXPECT_EQ(error.rfind("t.tsv:2: Gen 1:3 differs from the Hebrew Gen 1:2", 0), 0u) << error;
    EXPECT_FALSE(qel::ParseAlignedTranslation("Gen\t1\t1\ta\n", "t.tsv", hebrew, t, error));
    // The euro sign in the first row is accepted because Windows-1252 has it; the error comes only
    // from the second row.
    EXPECT_FALSE(qel::ParseAlignedTranslation("Gen\t1\t1\t\xE2\x82\xAC\nGen\t1\t2\t\xE4\xB8\x80\n",
                                              "t.tsv", hebrew, t, error));
    EXPECT_EQ(error, "t.tsv:2: character U+4E00 '\xE4\xB8\x80' at byte 0 has no Windows-1252 form");
    // A CR inside the text counts as a control character.
    EXPECT_FALSE(
        qel::ParseAlignedTranslation("Gen\t1\t1\ta\nGen\t1\t2\tb\rc\n", "t.tsv", hebrew, t, error));
    EXPECT_EQ(error, "t.tsv:2: the text holds a control character");
}

// What the loader would refuse is refused before the old book is replaced.
TEST(BookBuilder, RefusesLineBreaksInTheDescriptor) {
    struct Case {
        const char* what;
        std::function<void(qel::BookBuild&)> spoil;
        const char* error;
    };
    const Case cases[] = {
        {"title", [](qel::BookBuild& b) { b.Title = "two\nlines"; },
         "the title holds a line break"},
        {"translation name", [](qel::BookBuild& b) { b.Translations[1].Name = "Sec\r\nond"; },
         "translation T2: its name holds a line break"},
        {"book name", [](qel::BookBuild& b) { b.Hebrew.BookNames[2] = "Exo\tdus"; },
         "here: the book name \"Exo\tdus\" is empty or holds a control character"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        qeltest::TempDir dir;
        std::string error;
        // A good book is written first, so the check below can show that the refused build left
        // its descriptor untouched.
        ASSERT_TRUE(qel::WriteBookFiles(TinyBook(), TestKeys(), dir.path().string(), error));
        const std::string before = ReadFileBytes(dir.path() / "Books" / "TINY.Book");
        qel::BookBuild b = TinyBook();
        // Index 3 is the only Exodus verse, so the error about the Exodus name is located at
        // "here".
        b.Hebrew.Verses[3].Where = "here";
        k.spoil(b);
        EXPECT_FALSE(qel::WriteBookFiles(b, TestKeys(), dir.path().string(), error));
        EXPECT_NE(error.find(k.error), std::string::npos) << error;
        EXPECT_EQ(ReadFileBytes(dir.path() / "Books" / "TINY.Book"), before);
    }
}

}  // namespace
