/*
 * Tests how range text and verse numbers become spans of letter positions in a book, and how a
 * Text is narrowed to such a span. Corpus builds a small book with fixed positions, so every
 * expected span can be worked out by hand; RealBookRange opens the two default books once for the
 * whole suite and checks spans against their own verse records. Spans from Genesis to the end of
 * book 5 or 39 are expected to take the names TORAH or TANACH.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "corpus/BookFiles.h"
#include "corpus/RangeSelection.h"
#include "corpus/VerseIndex.h"

namespace {

const std::vector<std::string> kTanach = {
    "Genesis",   "Exodus",       "Leviticus",    "Numbers",  "Deuteronomy", "Joshua",
    "Judges",    "1_Samuel",     "2_Samuel",     "1_Kings",  "2_Kings",     "Isaiah",
    "Jeremiah",  "Ezekiel",      "Hosea",        "Joel",     "Amos",        "Obadiah",
    "Jonah",     "Micah",        "Nahum",        "Habakkuk", "Zephaniah",   "Haggai",
    "Zechariah", "Malachi",      "Psalms",       "Proverbs", "Job",         "Song_of_Songs",
    "Ruth",      "Lamentations", "Ecclesiastes", "Esther",   "Daniel",      "Ezra",
    "Nehemiah",  "1_Chronicles", "2_Chronicles"};

// The first `books` books of the list, each of two chapters of two verses of three letters:
// book b covers letters 12 (b - 1) + 1 .. 12 b.
qel::Book Corpus(int books) {
    qel::Book c;
    c.DescriptorName = books == 39 ? "BIBLE" : "TORAH5";
    c.BookCount = books;
    c.BookList.assign(kTanach.begin(), kTanach.begin() + books);
    // An empty name at slot 0 puts book b at BookList[b].
    c.BookList.insert(c.BookList.begin(), "");
    // Letter positions start at 1, and each verse takes the next three.
    std::int32_t letter = 1;
    for (int b = 1; b <= books; ++b) {
        for (int ch = 1; ch <= 2; ++ch) {
            for (int v = 1; v <= 2; ++v) {
                qel::VerseRecord r;
                r.Book = static_cast<std::uint8_t>(b);
                r.Chapter = static_cast<std::uint8_t>(ch);
                r.Verse = static_cast<std::uint8_t>(v);
                r.FirstLetter = letter;
                r.LetterCount = 3;
                letter += 3;
                c.VerseIndex.push_back(r);
            }
        }
    }
    c.VerseCount = static_cast<std::int32_t>(c.VerseIndex.size() - 1);
    // One byte for each position 0 .. letter - 1, all 0xE0 except the unused slot 0, so for 39
    // books positions 1 .. 468 are the text and Length is 468.
    c.Letters.assign(static_cast<std::size_t>(letter), 0xE0);
    c.Letters[0] = 0;
    c.Length = letter - 1;
    return c;
}

TEST(RangeSelection, SelectsWhatTheTextNames) {
    struct Case {
        int books;
        const char* rangeText;
        std::int64_t first, last;  // 0, 0: refused
        const char* nameOrError;   // the range name, or a part of the error
    };
    // Worked spans: Genesis chapter 2 is its verses 3 and 4, letters 7 .. 12; Exodus 1:2 begins at
    // 13 + 3 = 16 and Leviticus chapter 1 ends at 24 + 6 = 30; 1_Samuel is book 8, from 85, and
    // 2_Kings is book 11, up to 132.
    const Case cases[] = {
        {39, "torah", 1, 60, "TORAH"},
        {39, " TANACH ", 1, 468, "TANACH"},
        {39, "Genesis-Deuteronomy", 1, 60, "TORAH"},  // known by its book boundaries
        {39, "gen", 1, 12, "gen"},
        {39, "Genesis:2", 7, 12, "Genesis:2"},
        {39, "Genesis 2:1", 7, 9, "Genesis 2:1"},
        {39, "exodus:1:2-LEV:1", 16, 30, "exodus:1:2-LEV:1"},
        {39, "1 samuel-2_Kings", 85, 132, "1 samuel-2_Kings"},
        {5, "torah", 1, 60, "TORAH"},
        {5, "tanach", 0, 0, "TORAH5 holds no Tanach: it has 5 books"},
        {39, "Jo", 0, 0, "\"Jo\" is ambiguous: it may be Joshua, Joel, Jonah or Job"},
        {39, "Genesiz-Exodus", 0, 0, "\"Genesiz\" is no book of"},
        {39, "Genesis:3", 0, 0, "Genesis 3 does not exist in BIBLE"},
        {39, "Genesis:1:3", 0, 0, "Genesis 1:3 does not exist"},
        {39, "Exodus-Genesis", 0, 0, "ends before it starts"},
        {39, "Genesis:1:1:1", 0, 0, "is not BOOK[:CHAPTER[:VERSE]]"},
        {39, "Genesis:x", 0, 0, "is not BOOK[:CHAPTER[:VERSE]]"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rangeText);
        const qel::Book c = Corpus(k.books);
        // Starts from the whole text under the name "whole", so the refused cases can check that
        // it stays so.
        qel::Text t = qel::MakeText(c, 1, c.Length, "whole");
        std::string error;
        const bool ok = qel::SelectRange(c, t, k.rangeText, error);
        ASSERT_EQ(ok, k.first != 0) << error;
        if (ok) {
            EXPECT_EQ(t.RangeFirst, k.first);
            EXPECT_EQ(t.RangeLast, k.last);
            EXPECT_EQ(t.TextLength, k.last - k.first + 1);
            EXPECT_EQ(t.RangeName, k.nameOrError);
            // Every letter is 0xE0, so its count must equal the length of the range.
            EXPECT_EQ(t.LetterCounts[0xE0], t.TextLength);
        } else {
            EXPECT_NE(error.find(k.nameOrError), std::string::npos) << error;
            EXPECT_EQ(t.RangeLast, c.Length);  // unchanged
            EXPECT_EQ(t.RangeName, "whole");
        }
    }
}

// A book list that does not start with the five books of Moses has no Torah, however many
// books it holds.
TEST(RangeSelection, TorahNeedsTheFiveBooksOfMoses) {
    qel::Book c = Corpus(39);
    // Swapping Genesis and Exodus in the name list alone leaves the verse records as they were.
    std::swap(c.BookList[1], c.BookList[2]);
    qel::Text t;
    std::string error;
    EXPECT_FALSE(qel::SelectRange(c, t, "torah", error));
    EXPECT_NE(error.find("holds no Torah"), std::string::npos) << error;
    std::int64_t first = 0, last = 0;
    // PlaceLetters goes by book number in the records: book 2 is letters 13 .. 24, and book 3
    // chapter 2 starts at 24 + 6 + 1 = 31.
    ASSERT_TRUE(qel::PlaceLetters(c, {2, 0, 0}, first, last));
    EXPECT_EQ(first, 13);
    EXPECT_EQ(last, 24);
    ASSERT_TRUE(qel::PlaceLetters(c, {3, 2, 0}, first, last));
    EXPECT_EQ(first, 31);
    EXPECT_EQ(last, 36);
    // Book 40 lies beyond the 39 books, and 400 .. 500 runs past the 468 letters, so both are
    // refused.
    EXPECT_FALSE(qel::PlaceLetters(c, {40, 0, 0}, first, last));
    EXPECT_FALSE(qel::ApplyRange(c, t, 400, 500, "Selection", error));
}

// The default books as the window opens them: the WLC Tanach and the Koren Torah.
class RealBookRange : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Each pair binds a stem to the static pointer its opened book is stored in, so both tests
        // reuse one open of each book.
        for (auto [stem, book] : {std::pair{"BERESHIT", &tanach_}, std::pair{"KOREN", &koren_}}) {
            auto r = qel::OpenBookFiles(qel::Book{}, qeltest::DefaultBooksRoot().string(), stem,
                                        qel::SilentProgress());
            ASSERT_TRUE(r.Ok) << r.Error;
            *book = std::move(r.Book);
        }
    }
    static void TearDownTestSuite() {
        // Releases the shared books once the suite ends.
        tanach_.reset();
        koren_.reset();
    }

    // The verse's record found by its numbers, without the look-ups under test.
    static const qel::VerseRecord& Record(const qel::Book& c, int b, int ch, int v) {
        // A plain scan of every record, independent of the look-ups being tested.
        for (const qel::VerseRecord& r : c.VerseIndex)
            if (r.Book == b && r.Chapter == ch && r.Verse == v) return r;
        ADD_FAILURE() << "no verse " << b << " " << ch << ":" << v;
        // After the failure a record is still returned, so the caller keeps a valid reference.
        return c.VerseIndex[0];
    }

    static inline std::shared_ptr<const qel::Book> tanach_;
    static inline std::shared_ptr<const qel::Book> koren_;
};

TEST_F(RealBookRange, VerseToVerseCoversTheirLetters) {
    const qel::Book& c = *tanach_;
    qel::Text t;
    std::int64_t first = 0, last = 0;
    std::string error;
    // From Genesis 2:4 to Exodus 3:1, each end given as book, chapter and verse.
    ASSERT_TRUE(qel::VerseRangeLetters(c, 1, 2, 4, 2, 3, 1, first, last, error)) << error;
    const qel::VerseRecord& from = Record(c, 1, 2, 4);
    const qel::VerseRecord& to = Record(c, 2, 3, 1);
    EXPECT_EQ(first, from.FirstLetter);
    // The span ends on the last letter of the end verse: its first letter plus its count, less
    // one.
    EXPECT_EQ(last, std::int64_t{to.FirstLetter} + to.LetterCount - 1);

    ASSERT_TRUE(qel::ApplyRange(c, t, first, last, qel::kSelectionRangeName, error)) << error;
    EXPECT_EQ(t.RangeName, "Selection");
    EXPECT_EQ(t.TextLength, last - first + 1);
    std::int64_t alefs = 0;
    // At takes positions of the whole book, so the selected Text is read at the same positions as
    // Letters.
    for (std::int64_t i = first; i <= last; ++i) {
        alefs += c.Letters[i] == 0xE0;
        ASSERT_EQ(t.At(i), c.Letters[i]);
    }
    EXPECT_EQ(t.LetterCounts[0xE0], alefs);

    // One verse is a range; a verse not in the book or an end before the start is none.
    ASSERT_TRUE(qel::VerseRangeLetters(c, 1, 2, 4, 1, 2, 4, first, last, error));
    EXPECT_EQ(last - first + 1, from.LetterCount);
    // A start verse that does not exist is named in the error.
    EXPECT_FALSE(qel::VerseRangeLetters(c, 1, 51, 1, 2, 1, 1, first, last, error));
    EXPECT_NE(error.find("Genesis 51:1 does not exist"), std::string::npos) << error;
    EXPECT_FALSE(qel::VerseRangeLetters(c, 2, 1, 1, 1, 50, 26, first, last, error));
    EXPECT_NE(error.find("ends before it starts"), std::string::npos) << error;
}

// TORAH and TANACH follow the book boundaries of each book, picked by preset or by hand;
// the WLC Torah and the Koren Torah differ in length.
TEST_F(RealBookRange, PresetsAndHandPickedWholeBooks) {
    struct Case {
        const char* book;
        int toBook;  // from Genesis 1:1 to this book's last verse
        std::int64_t last;
        const char* name;
    };
    // A span to the end of book 5 or 39 takes the preset name although it is applied as Selection;
    // a span to book 4 stays Selection, and its end is not checked.
    const Case cases[] = {
        {"BERESHIT", 5, 304850, "TORAH"},
        {"BERESHIT", 39, 1197042, "TANACH"},
        {"BERESHIT", 4, 0, "Selection"},
        {"KOREN", 5, 304805, "TORAH"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.book) + " to book " + std::to_string(k.toBook));
        const qel::Book& c = std::string(k.book) == "KOREN" ? *koren_ : *tanach_;
        qel::Text t;
        // The last chapter of the book and that chapter's verse count give its final verse.
        const int chapter = qel::ChapterCount(c, k.toBook);
        std::int64_t first = 0, last = 0;
        std::string error;
        ASSERT_TRUE(qel::VerseRangeLetters(c, 1, 1, 1, k.toBook, chapter,
                                           qel::VersesInChapter(c, k.toBook, chapter), first, last,
                                           error))
            << error;
        ASSERT_TRUE(qel::ApplyRange(c, t, first, last, qel::kSelectionRangeName, error)) << error;
        EXPECT_EQ(t.RangeFirst, 1);
        if (k.last != 0) {
            EXPECT_EQ(t.RangeLast, k.last);
        }
        EXPECT_EQ(t.RangeName, k.name);
    }

    std::int64_t first = 0, last = 0;
    std::string error;
    // The Torah of KOREN is 304805 letters and the Tanach of BERESHIT 1197042, as in the cases
    // above; KOREN yields no Tanach.
    ASSERT_TRUE(qel::TorahLetters(*koren_, first, last, error)) << error;
    EXPECT_EQ(last - first + 1, 304805);
    ASSERT_TRUE(qel::TanachLetters(*tanach_, first, last, error)) << error;
    EXPECT_EQ(last - first + 1, 1197042);
    EXPECT_FALSE(qel::TanachLetters(*koren_, first, last, error));
}

}  // namespace
