/*
 * Checks reading verse tables: their rows, blank lines, CRLF endings, and errors reported as
 * "file:line: message". Also checks loading text into letters, final-form flags and word numbers,
 * and the real Torah's letter count.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "corpus/VerseTable.h"

namespace {

TEST(VerseTable, ParsesRowsAndReportsTheBadLine) {
    std::vector<qel::VerseRow> rows;
    std::string error;
    ASSERT_TRUE(
        qel::ParseVerseTable("Genesis\t1\t1\tabc\r\n\nGenesis\t1\t2\tx\n", "t.tsv", rows, error));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].Verse, 2);
    EXPECT_EQ(rows[1].Line, 3);

    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c :
         {Case{"Genesis\t1\t1\n", "t.tsv:1: expected 4 tab-separated fields, found 3"},
          Case{"G\t1\t1\tx\nG\tone\t2\tx\n", "t.tsv:2: bad chapter number"},
          Case{"G\t1\t0\tx\n", "t.tsv:1: bad verse number"}}) {
        EXPECT_FALSE(qel::ParseVerseTable(c.text, "t.tsv", rows, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(VerseTable, LoadsLettersFinalFlagsAndWordNumbers) {
    qel::Book c;
    // Spaces are not stored as letters, so four letters give Length 4, with index 0 unused. Word
    // numbers start at 0 and rise after each space.
    qel::LoadCorpusText("\xE0\xE1 \xE2\xED", c);
    ASSERT_EQ(c.Length, 4);
    EXPECT_EQ(c.Letters, (qel::T_BOOKTAB{0, 0xE0, 0xE1, 0xE2, 0xEE}));
    EXPECT_EQ(c.FinalFlags, (qel::T_BOOKTABf{0, 0, 0, 0, 1}));
    EXPECT_EQ(c.WordNumbers, (qel::T_BOOKTABw{0, 0, 0, 1, 1}));
    qel::LoadCorpusText(" \xE0\xE1 \xE2", c);
    // A leading space raises the word number before the first letter, so that letter is in word 1.
    EXPECT_EQ(c.WordNumbers, (qel::T_BOOKTABw{0, 1, 1, 2}));
}

TEST(VerseTable, RealTorahHasItsLetterCount) {
    auto torah = qeltest::LoadTsvText(qeltest::CorpusDir() + "/tanach-wlc.tsv", 1, 5);
    EXPECT_EQ(torah.TextLength, 304850);
}

}  // namespace
