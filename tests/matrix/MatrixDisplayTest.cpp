#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "corpus/BookBuilder.h"
#include "corpus/BookFiles.h"
#include "corpus/DataRoot.h"
#include "corpus/RangeSelection.h"
#include "matrix/MatrixDisplay.h"

namespace {

constexpr std::uint8_t kAlef = 0xE0;
constexpr std::uint8_t kKaf = 0xEB;
constexpr std::uint8_t kFinalKaf = 0xEA;
constexpr std::int32_t kYellow = 0x00FFFF;
constexpr std::int32_t kGreen = 0x00FF00;

// 100 letters of alef in words of four letters, two verses of 50 letters (Genesis 1:1 and
// 1:2), a kaf at 47 inside a word and one at 48 ending a word. The matrix has a MasterWord at
// 45, 55, 65 (skip 10, red, white letters), a SlaveWord at 55, 56, 57 (yellow, window text)
// and one at 35, 55 (green, white letters): position 55 holds all three.
class MatrixDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        book.Letters.assign(101, kAlef);
        book.Letters[0] = 0;
        book.Letters[47] = kKaf;
        book.Letters[48] = kKaf;
        book.Length = 100;
        book.FinalFlags.assign(101, 0);
        book.FinalFlags[48] = 1;
        book.WordNumbers.assign(101, 0);
        for (std::int32_t p = 1; p <= 100; ++p) book.WordNumbers[p] = (p - 1) / 4 + 1;
        book.BookList = {"", "Genesis"};
        book.BookCount = 1;
        book.VerseIndex.resize(3);
        book.VerseIndex[1] = {1, 1, 1, 0, 1, 50};
        book.VerseIndex[2] = {1, 1, 2, 0, 51, 50};
        book.VerseCount = 2;
        text = qel::MakeText(book, 1, 100, "");
        ASSERT_EQ(text.LetterCounts[kAlef], 98);
        ASSERT_EQ(text.LetterCounts[kKaf], 2);

        matrix.SplitIndex = 1;
        matrix.MatrixSkip = 10;
        matrix.CentrePos = 55;
        matrix.Words.resize(4);
        matrix.Words[1] = Word("M", "\xE0\xE0\xEB", 45, 10, 3, qel::kRed, qel::kWhite);
        matrix.Words[1].IntraDistance = 7.4L;
        matrix.Words[2] = Word("S", "\xE0\xE0\xE0", 55, 1, 3, kYellow, qel::kWindowTextColour);
        matrix.Words[3] = Word("T", "\xE0\xE0", 35, 20, 2, kGreen, qel::kWhite);
        matrix.WordCount = 3;

        params.Columns = 7;
        params.Rows = 5;
        params.ToroidalMatrix = false;
    }

    static qel::T_MS_ELS Word(const std::string& name, const std::string& letters,
                              std::int32_t start, std::int32_t skip, std::int32_t length,
                              std::int32_t cell, std::int32_t font) {
        qel::T_MS_ELS w;
        w.Translation = name;
        w.TermLetters = letters;
        w.Start = start;
        w.Skip = skip;
        w.Length = length;
        w.CellColour = cell;
        w.FontColour = font;
        return w;
    }

    qel::MatrixDisplay Display() const {
        return qel::BuildMatrixDisplay(matrix, qel::DisplaySkip(matrix, text), params, book, text);
    }

    qel::Book book;
    qel::Text text;
    qel::T_MS_MATCHES matrix;
    qel::MatrixParameters params;
};

// 7 × 5 window in rows of 10 centred on 55: row r holds 32 + 10r .. 38 + 10r, the highest
// position in grid column 0 (the left edge, since Hebrew rows read right to left).
TEST_F(MatrixDisplayTest, LaysOutCellsWithTheirWordsAndLetters) {
    const qel::MatrixDisplay d = Display();
    ASSERT_EQ(d.ColumnCount(), 7);
    ASSERT_EQ(d.RowCount(), 5);
    EXPECT_EQ(d.PositionAt(0, 0), 38);
    EXPECT_EQ(d.PositionAt(6, 0), 32);
    EXPECT_EQ(d.PositionAt(3, 2), 55);

    struct Case {
        std::int32_t col, row;
        std::vector<std::int32_t> words;
    };
    const std::vector<Case> cases = {{3, 2, {1, 2, 3}}, {2, 2, {2}}, {1, 2, {2}}, {0, 2, {}},
                                     {3, 1, {1}},       {3, 3, {1}}, {3, 0, {3}}, {0, 0, {}}};
    for (const Case& c : cases) {
        const qel::T_MatrixCellColor& cell = d.CellWords[c.col][c.row];
        EXPECT_EQ(cell.WordIndices, c.words) << "cell " << c.col << "," << c.row;
        EXPECT_EQ(cell.Count, static_cast<std::int32_t>(c.words.size()));
    }
    // 48 ends a word of the text and shows its final form; 47 does not.
    EXPECT_EQ(d.CellLetters[0][1], kFinalKaf);
    EXPECT_EQ(d.CellLetters[1][1], kKaf);
    EXPECT_EQ(d.CellLetters[2][1], kAlef);

    EXPECT_EQ(d.RowReferences, (std::vector<std::string>{" 1:  1:  1", " 1:  1:  1", " 1:  1:  2",
                                                         " 1:  1:  2", " 1:  1:  2"}));
    book.VerseCount = 1;
    EXPECT_EQ(Display().RowReferences, (std::vector<std::string>{"32", "42", "52", "62", "72"}));

    EXPECT_EQ(qel::MatrixTitle(matrix), "M(10) S(1) T(20) ");
    EXPECT_EQ(qel::WordAtPosition(matrix, 155, text), 1);  // 55 round the circle
    EXPECT_EQ(qel::WordAtPosition(matrix, 57, text), 2);
    EXPECT_EQ(qel::WordAtPosition(matrix, 58, text), 0);
}

TEST_F(MatrixDisplayTest, RowsShorterThanColumnsShowOnlyTheRow) {
    const qel::MatrixDisplay d = qel::BuildMatrixDisplay(matrix, -5, params, book, text);
    EXPECT_EQ(d.ColumnCount(), 5);
    EXPECT_EQ(d.PositionAt(1, 0) - d.PositionAt(1, 1), -5);
}

TEST_F(MatrixDisplayTest, PaintsSharedCellsInTilesWithAHalo) {
    const qel::MatrixDisplay d = Display();
    const qel::MatrixViewSettings settings;

    const qel::CellPaint shared = qel::PaintCell(d, 3, 2, false, settings, book, text);
    ASSERT_EQ(shared.Tiles, (std::vector<std::int32_t>{qel::kRed, kYellow, kGreen}));
    // Squares are numbered row by row: a 17-pixel row holds 9 squares (the last one clipped),
    // so the second row of squares starts with square 10.
    struct Pixel {
        std::int32_t x, y, colour;
    };
    for (const Pixel& p : {Pixel{0, 0, qel::kRed}, Pixel{1, 1, qel::kRed}, Pixel{2, 0, kYellow},
                           Pixel{4, 1, kGreen}, Pixel{16, 0, kGreen}, Pixel{0, 2, qel::kRed},
                           Pixel{2, 3, kYellow}, Pixel{4, 4, kGreen}}) {
        EXPECT_EQ(shared.ColourAt(p.x, p.y, 17), p.colour) << p.x << "," << p.y;
    }
    // Two of the three words have white letters.
    EXPECT_EQ(shared.FontColour, qel::kWhite);
    const std::vector<std::pair<int, int>> haloAt = {{4, 1}, {4, -1}, {2, 1}, {2, -1}, {3, 0}};
    ASSERT_EQ(shared.Strokes.size(), haloAt.size());
    for (std::size_t i = 0; i < haloAt.size(); ++i) {
        EXPECT_EQ(shared.Strokes[i].X, haloAt[i].first);
        EXPECT_EQ(shared.Strokes[i].Y, haloAt[i].second);
        EXPECT_EQ(shared.Strokes[i].Colour, i < 4 ? qel::kWhite : qel::kWindowTextColour);
    }

    // Two words of window-text letters outvote one white.
    matrix.Words[3].FontColour = qel::kWindowTextColour;
    EXPECT_EQ(qel::PaintCell(Display(), 3, 2, false, settings, book, text).FontColour,
              qel::kWindowTextColour);
}

TEST_F(MatrixDisplayTest, PaintsSingleWordPlainAndSelectedCells) {
    const qel::MatrixDisplay d = Display();
    qel::MatrixViewSettings settings;
    struct Case {
        std::int32_t col, row;
        bool selected, highlight;
        std::int32_t background, font;
    };
    // Column 5 of row 0 is position 33 (word 9 of the text, odd), column 0 is 38 (word 10).
    const std::vector<Case> cases = {
        {3, 1, false, true, qel::kRed, qel::kWhite},
        {2, 2, false, true, kYellow, qel::kWindowTextColour},
        {5, 0, false, true, qel::kDefaultMatrixColour, qel::kAlternateWordColour},
        {0, 0, false, true, qel::kDefaultMatrixColour, qel::kWindowTextColour},
        {5, 0, false, false, qel::kDefaultMatrixColour, qel::kWindowTextColour},
        {3, 1, false, false, qel::kRed, qel::kWhite},
        {3, 2, true, true, qel::kSelectedCellColour, qel::kWhite},
    };
    for (const Case& c : cases) {
        settings.HighlightWords = c.highlight;
        const qel::CellPaint paint =
            qel::PaintCell(d, c.col, c.row, c.selected, settings, book, text);
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
        EXPECT_TRUE(paint.Tiles.empty());
        EXPECT_EQ(paint.Background, c.background);
        EXPECT_EQ(paint.FontColour, c.font);
        ASSERT_EQ(paint.Strokes.size(), 1u);
        EXPECT_EQ(paint.Strokes[0].X, 3);
        EXPECT_EQ(paint.Strokes[0].Y, 0);
        EXPECT_EQ(paint.Strokes[0].Colour, c.font);
    }
    settings.MatrixColour = 0x123456;
    EXPECT_EQ(qel::PaintCell(d, 0, 0, false, settings, book, text).Background, 0x123456);
}

// Copied letters read as the text does: position 47 (kaf) is followed by 48 (a final kaf, as
// it ends a word), although the grid shows 48 to the left of 47.
TEST_F(MatrixDisplayTest, LetterRowsFollowTheTextFromTheRightmostCell) {
    const qel::MatrixDisplay d = Display();
    const std::vector<std::string> rows = qel::MatrixLetterRows(d);
    ASSERT_EQ(static_cast<std::int32_t>(rows.size()), d.RowCount());
    bool seen = false;
    for (std::int32_t r = 0; r < d.RowCount(); ++r) {
        ASSERT_EQ(static_cast<std::int32_t>(rows[static_cast<std::size_t>(r)].size()),
                  d.ColumnCount());
        for (std::int32_t c = 1; c < d.ColumnCount(); ++c) {
            if (d.PositionAt(c, r) != 47) continue;
            const std::string& line = rows[static_cast<std::size_t>(r)];
            const auto i = static_cast<std::size_t>(d.LastCol - c);
            EXPECT_EQ(line.substr(i, 2), "\xEB\xEA");
            seen = true;
        }
    }
    EXPECT_TRUE(seen);
}

TEST_F(MatrixDisplayTest, CellSelectionTellsPositionWordAndVerse) {
    const qel::MatrixDisplay d = Display();
    const qel::CellInfo word = qel::CellSelectionInfo(d, 3, 1, book, {}, text, false);
    EXPECT_EQ(word.Lines, (std::vector<std::string>{"Current position: 45", "ELS of the word: M",
                                                    "ELS Probability: 0.019208",
                                                    "ELS Intra-word distance:   7"}));
    EXPECT_EQ(word.VerseRef, "Genesis 1:1");

    const qel::CellInfo plain = qel::CellSelectionInfo(d, 0, 4, book, {}, text, false);
    EXPECT_EQ(plain.Lines, (std::vector<std::string>{"Current position: 78"}));
    EXPECT_EQ(plain.VerseRef, "Genesis 1:2");

    book.VerseCount = 1;
    EXPECT_EQ(qel::CellSelectionInfo(d, 0, 4, book, {}, text, false).VerseRef, "");
}

// A word typed without a translation is named by its Hebrew letters in the title (and so in
// the picture file names) and in the cell information.
TEST_F(MatrixDisplayTest, AWordWithoutTranslationGoesByItsHebrewLetters) {
    matrix.Words[1].Translation.clear();
    matrix.Words[2].Translation = " ";
    matrix.Words[2].HebrewText = "\xE0\xE1\xEA";
    EXPECT_EQ(qel::MatrixTitle(matrix), "\u05D0\u05D0\u05DB(10) \u05D0\u05D1\u05DA(1) T(20) ");
    const qel::CellInfo word = qel::CellSelectionInfo(Display(), 3, 1, book, {}, text, false);
    ASSERT_GE(word.Lines.size(), 2u);
    EXPECT_EQ(word.Lines[1], "ELS of the word: \u05D0\u05D0\u05DB");
}

// The verse of a selected cell read from book files: its Hebrew words wrapped at 24
// characters and its translation at 33.
TEST(MatrixDisplayVerse, ReadsAndWrapsTheVerseOfTheCell) {
    qeltest::TempDir dir;
    qel::TextKeySet keys;
    for (std::size_t s = 0; s < keys.size(); ++s) {
        for (std::size_t i = 0; i < 32; ++i) keys[s][i] = static_cast<std::uint8_t>(s * 7 + i);
    }
    qel::BookBuild book;
    book.DescriptorStem = "VIEW";
    book.CorpusStem = "VIEWTEXT";
    book.Title = "View";
    book.Hebrew.BookNames = {"", "Genesis"};
    const std::string word = "\xE0\xE1\xE2\xE3\xE4";  // five letters
    std::string verse = word;
    for (int i = 1; i < 9; ++i) verse += " " + word;
    book.Hebrew.Verses = {{1, 1, 1, verse, ""}, {1, 1, 2, word, ""}};
    book.Translations = {
        {"T1", "First", {"In the beginning God created the heaven and the earth", "And"}}};
    std::string error;
    ASSERT_TRUE(qel::WriteBookFiles(book, keys, dir.path().string(), error)) << error;
    qeltest::WriteFileBytes(qel::KeyFilePath(dir.path().string()), qel::FormatKeyFile(keys));
    const qeltest::OpenedBook opened = qeltest::OpenTestBook(dir.path().string(), "VIEW");
    ASSERT_TRUE(opened.Ok()) << opened.Error;

    qel::T_MS_MATCHES matrix;
    matrix.SplitIndex = 1;
    matrix.MatrixSkip = 5;
    matrix.CentrePos = 12;
    matrix.Words.resize(2);
    matrix.Words[1].Start = 12;
    matrix.Words[1].Skip = 5;
    matrix.Words[1].Length = 3;
    qel::MatrixParameters params;
    params.Columns = 5;
    params.Rows = 5;
    const qel::MatrixDisplay d =
        qel::BuildMatrixDisplay(matrix, 5, params, *opened.Book, opened.Text);
    const qel::CellInfo info =
        qel::CellSelectionInfo(d, 2, 2, *opened.Book, opened.Translation, opened.Text, true);
    ASSERT_EQ(info.Lines.front(), "Current position: 12");
    EXPECT_EQ(info.VerseRef, "Genesis 1:1");
    EXPECT_EQ(info.Error, "");
    // Four five-letter words fit in 24 characters.
    EXPECT_EQ(info.HebrewLines.size(), 3u);
    for (const std::string& line : info.HebrewLines) EXPECT_LE(line.size(), 24u) << line;
    EXPECT_EQ(info.HebrewLines.front().size(), 23u);
    EXPECT_EQ(info.TranslationLines, (std::vector<std::string>{"In the beginning God created the",
                                                               "heaven and the earth"}));
}

TEST(MatrixDisplayFormat, GeneralFloatingPointFormat) {
    const std::vector<std::pair<long double, std::string>> cases = {
        {0.019208L, "0.019208"},
        {0.5L, "0.5"},
        {123, "123"},
        {1.5e-7L, "1.5E-7"},
        {2e20L, "2E20"},
        {0, "0"},
        {0.00001L, "0.00001"},
        {1.0L / 3, "0.333333333333333"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(qel::FormatGeneral(value), text);
}

TEST_F(MatrixDisplayTest, SplitChangeFollowsTheMasterWordSkip) {
    matrix.Words[1].Skip = 10;
    struct Case {
        std::int32_t count, split, skipIn, skip, splitOut;
    };
    // Split 3 gives rows of 10 div 3; a split above the skip falls back to the matrix's split;
    // without matrices nothing changes.
    for (const Case& c : {Case{5, 3, 10, 3, 3}, Case{5, 11, 10, 10, 1}, Case{0, 3, 10, 10, 3}}) {
        const qel::SplitChangeResult r = qel::SplitChange(matrix, c.count, c.split, c.skipIn, text);
        EXPECT_EQ(r.Skip, c.skip);
        EXPECT_EQ(r.Split, c.splitOut);
    }
}

}  // namespace
