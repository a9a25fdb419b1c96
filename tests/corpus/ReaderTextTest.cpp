#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "corpus/BookBuilder.h"
#include "corpus/BookFiles.h"
#include "corpus/DataRoot.h"
#include "corpus/ReaderText.h"
#include "corpus/VerseIndex.h"

namespace {

using qel::ReaderStep;

// An index of verses (book, chapter, verse), each of three letters.
qel::Book IndexOf(const std::vector<std::array<int, 3>>& verses, int bookCount) {
    qel::Book c;
    std::int32_t next = 1;
    for (const auto& [book, chapter, verse] : verses) {
        qel::VerseRecord r;
        r.Book = static_cast<std::uint8_t>(book);
        r.Chapter = static_cast<std::uint8_t>(chapter);
        r.Verse = static_cast<std::uint8_t>(verse);
        r.FirstLetter = next;
        r.LetterCount = 3;
        next += 3;
        c.VerseIndex.push_back(r);
    }
    c.VerseCount = static_cast<std::int32_t>(verses.size());
    c.BookCount = bookCount;
    c.BookList.resize(static_cast<std::size_t>(bookCount) + 1, "Book");
    return c;
}

TEST(ReaderText, StepsStayWithinTheChaptersAndBooks) {
    // Book 1: chapters 1 (verses 1-2) and 2 (verse 1); book 2: chapter 1; book 3: chapter 1
    // whose first verse in the index is 2.
    const qel::Book c =
        IndexOf({{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {2, 1, 1}, {2, 1, 2}, {3, 1, 2}}, 3);
    struct Case {
        int book, chapter;
        ReaderStep step;
        std::int32_t target;
    };
    const Case cases[] = {
        {1, 1, ReaderStep::PreviousChapter, 1},  // chapter 1 again
        {1, 1, ReaderStep::NextChapter, 3},
        {1, 2, ReaderStep::NextChapter, 3},  // the book's last chapter stays
        {1, 2, ReaderStep::PreviousChapter, 1},
        {1, 2, ReaderStep::PreviousBook, 1},  // the first book, its chapter 1
        {2, 1, ReaderStep::PreviousBook, 1},
        {1, 2, ReaderStep::NextBook, 4},
        {2, 1, ReaderStep::NextBook, 6},  // a chapter without verse 1 starts at its first verse
        {3, 1, ReaderStep::NextBook, 6},  // the last book stays, on its chapter 1
    };
    for (const Case& k : cases) {
        EXPECT_EQ(qel::ReaderStepTarget(c, k.book, k.chapter, k.step), k.target)
            << "book " << k.book << " chapter " << k.chapter << " step " << int(k.step);
    }
    // Without a book list the last book of the index bounds the steps.
    qel::Book bare = c;
    bare.BookCount = 0;
    EXPECT_EQ(qel::ReaderStepTarget(bare, 3, 1, ReaderStep::NextBook), 6);
}

TEST(ReaderText, VerseCountRunsToTheEndOfTheChapter) {
    const qel::Book c = IndexOf({{1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 2, 1}}, 1);
    EXPECT_EQ(qel::ReaderVerseCount(c, 1, 0), 3);
    EXPECT_EQ(qel::ReaderVerseCount(c, 2, 0), 2);
    EXPECT_EQ(qel::ReaderVerseCount(c, 4, 0), 1);
    EXPECT_EQ(qel::ReaderVerseCount(c, 3, 5), 2);  // never past the last verse
    EXPECT_EQ(qel::ReaderVerseCount(c, 5, 0), 0);
}

TEST(ReaderText, LettersOfAVerseFindTheirCharacters) {
    // One verse of letters alef, bet, mem (a final mem where a word ends), nun.
    qel::Book c = IndexOf({{1, 1, 1}}, 1);
    c.VerseIndex[1].LetterCount = 4;
    c.Letters = {0, 0xE0, 0xE1, 0xEE, 0xF0};
    struct Case {
        std::string text;
        std::vector<std::int32_t> offsets;
    };
    const Case cases[] = {
        {"\xE0\xE1\xED \xF0", {0, 1, 2, 4}},       // a final form is its letter; spaces skipped
        {"\xE0\xE1\xEE-\xF0", {0, 1, 2, 4}},       // so is a maqaf
        {"\xE0\xE1 \xE4 \xEE\xF0", {0, 1, 5, 6}},  // a letter the verse lacks is passed over
        {"\xE0\xE1\xF0", {0, 1, -1, 2}},           // a letter the text lacks keeps the rest
        {"", {-1, -1, -1, -1}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(qel::VerseLetterOffsets(c, 1, k.text), k.offsets) << k.text;
    }
}

// A chapter read from book files: the labels, the Hebrew and translation texts after them,
// and the letter offsets of a verse with a final form and a maqaf.
TEST(ReaderText, ChapterLinesFromBookFiles) {
    qeltest::TempDir dir;
    qel::TextKeySet keys;
    for (std::size_t s = 0; s < keys.size(); ++s)
        for (std::size_t i = 0; i < 32; ++i) keys[s][i] = static_cast<std::uint8_t>(s * 7 + i);
    qel::BookBuild b;
    b.DescriptorStem = "READER";
    b.CorpusStem = "READERTEXT";
    b.Hebrew.BookNames = {"", "Genesis"};
    b.Hebrew.Verses = {{1, 1, 1, "\xE0\xE1 \xE2\xE3", ""},
                       {1, 1, 2, "\xEE\xED\xAF\xF0", ""},
                       {1, 2, 1, "\xE4", ""}};
    // The translation is Windows-1252: accents and typographic quotes come out as UTF-8.
    b.Translations = {{"RT", "English", {"One~ \x93t\xE1o\x94", "Three", "Four"}}};
    std::string error;
    ASSERT_TRUE(qel::WriteBookFiles(b, keys, dir.path().string(), error)) << error;
    qeltest::WriteFileBytes(qel::KeyFilePath(dir.path().string()), qel::FormatKeyFile(keys));
    qeltest::OpenedBook opened = qeltest::OpenTestBook(dir.path().string(), "READER");
    ASSERT_TRUE(opened.Ok()) << opened.Error;
    const qel::Book& c = *opened.Book;

    const std::int32_t count = qel::ReaderVerseCount(c, 1, 0);
    ASSERT_EQ(count, 2);
    std::vector<qel::ReaderLine> hebrew, english;
    ASSERT_TRUE(qel::ReadReaderLines(c, opened.Translation, 1, count, true, hebrew, error))
        << error;
    ASSERT_TRUE(qel::ReadReaderLines(c, opened.Translation, 1, count, false, english, error))
        << error;
    ASSERT_EQ(hebrew.size(), 2u);
    ASSERT_EQ(english.size(), 2u);
    EXPECT_EQ(hebrew[1].Verse, 2);
    EXPECT_EQ(hebrew[0].Label, "  1");
    EXPECT_EQ(hebrew[1].Label, "  2");
    EXPECT_EQ(hebrew[1].Text, "\xEE\xED-\xF0");
    EXPECT_EQ(english[0].Label, "  1");
    EXPECT_EQ(english[0].Text, "One, \u201Ct\u00E1o\u201D");
    std::string line;
    ASSERT_TRUE(qel::ReadTranslationText(c, opened.Translation, 1, line, error)) << error;
    EXPECT_EQ(qel::SplitReaderLine(1, line).Text, english[0].Text);
    EXPECT_EQ(qel::VerseLetterOffsets(c, 2, hebrew[1].Text), (std::vector<std::int32_t>{0, 1, 3}));

    // A book without a current translation gives empty translation lines.
    ASSERT_TRUE(qel::ReadReaderLines(c, qel::OpenTranslation{}, 1, count, false, english, error))
        << error;
    ASSERT_EQ(english.size(), 2u);
    EXPECT_TRUE(english[0].Label.empty() && english[0].Text.empty());
}

}  // namespace
