#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/MatrixStatistics.h"

namespace {

constexpr std::uint8_t kAlef = 0xE0;
constexpr std::uint8_t kBet = 0xE1;
constexpr std::uint8_t kGimel = 0xE2;
constexpr std::uint8_t kDalet = 0xE3;

// A range of 100 letters (alef 80, bet 10, gimel 5, dalet 5) and a window of five rows of ten
// letters, positions 31..80: position p stands in column (p - 31) mod 10, row (p - 31) div 10.
// The matrix:
//   1 MasterWord gdd at 45, 55, 65 (skip 10, column 4, rows 1..3), in diagonal
//   2 bba at 51, 53, 55 (skip 2), in row, rank 5: pair rectangle 5 x 3 = 15
//   3 aa at 77, 78 (skip 1), in text, found twice in the text: pair rectangle 4 x 4 = 16
//   4 ba at 40, 31 (skip -9), in diagonal, d = 0: pair rectangle 10 x 4 = 40
// The whole matrix covers the window: 10 columns, 5 rows.
class MatrixStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        corpus.RangeFirst = 1;
        corpus.RangeLast = 100;
        corpus.TextLength = 100;
        corpus.RangeName = "Genesis";
        corpus.LetterCounts[kAlef] = 80;
        corpus.LetterCounts[kBet] = 10;
        corpus.LetterCounts[kGimel] = 5;
        corpus.LetterCounts[kDalet] = 5;

        display.LastCol = 9;
        display.LastRow = 4;
        display.Window.MatrixPositions.assign(10, std::vector<std::int32_t>(5));
        for (std::int32_t i = 0; i < 10; ++i) {
            for (std::int32_t j = 0; j < 5; ++j) {
                display.Window.MatrixPositions[i][j] = 31 + 10 * j + i;
            }
        }

        matrix.Distance = 12.5L;
        matrix.Closeness = 0.75L;
        matrix.Words.resize(5);
        matrix.Words[1] = Word("\xE2\xE3\xE3", 45, 10);
        matrix.Words[2] = Word("\xE1\xE1\xE0", 51, 2);
        matrix.Words[2].WithinRow = true;
        matrix.Words[2].Rank = 5;
        matrix.Words[2].DistanceToMW = 2.5L;
        matrix.Words[3] = Word("\xE0\xE0", 77, 1);
        matrix.Words[3].PlainText = true;
        matrix.Words[3].TextCount = 2;
        matrix.Words[3].DistanceToMW = 1;
        matrix.Words[4] = Word("\xE1\xE0", 40, -9);
        matrix.WordCount = 4;
    }

    static qel::T_MS_ELS Word(const std::string& letters, std::int32_t start, std::int32_t skip) {
        qel::T_MS_ELS w;
        w.TermLetters = letters;
        w.HebrewText = letters;
        w.Translation = "w" + std::to_string(start);
        w.Start = start;
        w.Skip = skip;
        w.Length = static_cast<std::int32_t>(letters.size());
        return w;
    }

    qel::MatrixStatistics Compute() const {
        return qel::ComputeStatistics(matrix, display, corpus, options);
    }

    qel::Text corpus;
    qel::MatrixDisplay display;
    qel::T_MS_MATCHES matrix;
    qel::StatisticsOptions options;
};

// By hand, with N = 100:
//   1: p = 0.05³, E = 2·Σ(100 − 2d, d = 1..10) = 1780: B = −log10(0.2225) = 0.65267
//   2: E·p = 388·0.008 = 3.104, rank 5 above it by more than 10 %: B = −log10(5),
//      G = −log10(15·5/100) = 0.12494
//   3: B = −log10(2), G = −log10(2·16/100) = 0.49485
//   4: E·p = 1710·0.08 = 136.8: B = −2.13609, G = −log10(0.4·136.8) = −1.73815 (adds nothing)
//   R = 0.65267 + 0.12494 + 0.49485 = 1.27246, odds 10^−R = 5.34 %, 1 out of 18.7.
TEST_F(MatrixStatisticsTest, LegendAndReportFollowTheHandFigures) {
    const qel::MatrixStatistics s = Compute();
    ASSERT_EQ(s.Rows.size(), 5u);
    const double book[] = {0, 0.6526700, -0.6989700, -0.3010300, -2.1360861};
    const double inMatrix[] = {0, 0, 0.1249387, 0.4948500, -1.7381461};
    for (int u = 1; u <= 4; ++u) {
        SCOPED_TRACE(u);
        EXPECT_NEAR(static_cast<double>(s.Rows[u].BookR), book[u], 1e-6);
        if (u > 1) {
            EXPECT_NEAR(static_cast<double>(s.Rows[u].MatrixR), inMatrix[u], 1e-6);
        }
    }
    EXPECT_NEAR(static_cast<double>(s.R), 1.2724587, 1e-6);
    EXPECT_EQ(s.Rectangles.PairAreas, (std::vector<std::int32_t>{50, 3, 15, 16, 40}));

    const qel::LegendRow& master = s.Rows[1];
    EXPECT_EQ(master.Protocol, "in diagonal");
    EXPECT_EQ(master.Distance, " N/A");
    EXPECT_EQ(master.MatrixRFactor, "N/A");
    EXPECT_EQ(master.BookRFactor, "  0.653");
    EXPECT_EQ(master.Skip, "10");
    EXPECT_EQ(master.Hebrew, "\xE3\xE3\xE2");
    EXPECT_EQ(master.ColourLetter, "\xE2");
    EXPECT_EQ(s.Rows[2].Rank, "5");
    EXPECT_EQ(s.Rows[2].Protocol, "in row");
    EXPECT_EQ(s.Rows[2].Distance, "  2.500");
    EXPECT_EQ(s.Rows[2].BookRFactor, " -0.699");
    EXPECT_EQ(s.Rows[3].Rank, "N/A");
    EXPECT_EQ(s.Rows[3].Protocol, "in text");
    EXPECT_EQ(s.Rows[4].Distance, " N/A");
    EXPECT_EQ(s.Rows[4].Skip, "-9");
    EXPECT_FALSE(s.Rows[4].AddsToR);
    EXPECT_FALSE(s.SimulationAvailable);

    const std::vector<std::string> report = {"Description of the matrix :",
                                             "10 columns, 5 rows,",
                                             "50 letters.",
                                             "",
                                             "The distance is 12",
                                             "The normalized distance is   0.750",
                                             "",
                                             "Odds of the matrix :",
                                             "R Factor   1.270",
                                             "Odds =   5.34 %",
                                             "The odds are 1 out of 19"};
    EXPECT_EQ(s.Report, report);
}

// Without a rank the "in row" word is judged by E·p = 3.104 alone:
// B = −log10(3.104) = −0.49192, G = −log10(15·388/100·0.008) = 0.33199, R = 1.47951.
// Without "Enable Text ELS" the skip-1 word 3 still shows its figures but adds nothing.
// The legend names a word without a translation by its Hebrew letters.
TEST_F(MatrixStatisticsTest, LegendNamesAWordWithoutTranslationInHebrew) {
    matrix.Words[4].Translation.clear();
    const qel::MatrixStatistics s = Compute();
    ASSERT_EQ(s.Rows.size(), 5u);
    EXPECT_EQ(s.Rows[3].Translation, "w" + std::to_string(matrix.Words[3].Start));
    EXPECT_EQ(s.Rows[4].Translation, "\u05D1\u05D0");
}

TEST_F(MatrixStatisticsTest, RankAndTextElsChangeWhatEntersR) {
    matrix.Words[2].Rank = 0;
    qel::MatrixStatistics s = Compute();
    EXPECT_NEAR(static_cast<double>(s.Rows[2].BookR), -0.4919217, 1e-6);
    EXPECT_NEAR(static_cast<double>(s.Rows[2].MatrixR), 0.3319870, 1e-6);
    EXPECT_NEAR(static_cast<double>(s.R), 1.4795070, 1e-6);
    EXPECT_EQ(s.Report[9], "Odds =   3.32 %");
    EXPECT_EQ(s.Report[10], "The odds are 1 out of 30");

    options.TextEls = false;
    s = Compute();
    EXPECT_NEAR(static_cast<double>(s.Rows[3].MatrixR), 0.4948500, 1e-6);
    EXPECT_FALSE(s.Rows[3].AddsToR);
    EXPECT_NEAR(static_cast<double>(s.R), 0.6526700 + 0.3319870, 1e-6);
}

// A palindrome's ELS read backwards is the same ELS: E·p = 1710·0.01 / 2 = 8.55.
TEST_F(MatrixStatisticsTest, PalindromeCountsEachElsOnce) {
    matrix.Words[4].TermLetters = "\xE1\xE1";
    EXPECT_NEAR(static_cast<double>(Compute().Rows[4].BookR), -0.9319661, 1e-6);
}

TEST_F(MatrixStatisticsTest, MasterWordAloneGivesItsBookRFactor) {
    matrix.WordCount = 1;
    matrix.Words.resize(2);
    corpus.RangeName = "TORAH";
    const qel::MatrixStatistics s = Compute();
    ASSERT_EQ(s.Rows.size(), 2u);
    EXPECT_EQ(s.Rows[1].MatrixRFactor, "N/A");
    EXPECT_EQ(s.R, s.Rows[1].BookR);
    EXPECT_EQ(s.Report[1], "1 columns, 3 rows,");
    EXPECT_TRUE(s.SimulationAvailable);

    // A letter missing from the range: the R factor cannot be computed, the odds are certain.
    corpus.LetterCounts[kGimel] = 0;
    const qel::MatrixStatistics none = Compute();
    EXPECT_EQ(none.Rows[1].BookRFactor, " ~ ");
    EXPECT_EQ(none.Report[8], "R Factor  ~ ");
    EXPECT_EQ(none.Report[9], "Odds = 100 %");
    EXPECT_EQ(none.Report[10], "The odds are 1 out of 1");
}

TEST(MatrixReportTest, OddsLinesTakeRPlusOneDecimals) {
    qel::PairRectangles rects;
    rects.PairRects = {qel::MatrixRect{0, 0, 3, 1}};
    rects.PairAreas = {8};
    const std::vector<std::string> r = qel::MatrixReport(qel::T_MS_MATCHES{}, rects, 2.5L);
    EXPECT_EQ(r[8], "R Factor   2.500");
    EXPECT_EQ(r[9], "Odds =   0.3160 %");
    EXPECT_EQ(r[10], "The odds are 1 out of  316");
    // Round(R + 1) = 0 for R = -0.5 (halves to even): chance gives it at least three times.
    const std::vector<std::string> common = qel::MatrixReport(qel::T_MS_MATCHES{}, rects, -0.5L);
    EXPECT_EQ(common[9], "Odds = 100 %");
    EXPECT_EQ(common[10], "The odds are 1 out of 1");
}

TEST(PlacementTest, FirstFlagThatHoldsDecides) {
    struct Case {
        bool text, row, aligned, masterLine, sameSkip;
        std::int32_t code;
        const char* name;
    };
    const Case cases[] = {
        {false, false, false, false, false, 0, "in diagonal"},
        {true, true, true, true, true, 1, "in text"},
        {false, true, true, true, true, 2, "in row"},
        {false, false, true, true, true, 6, "in MWcol+"},
        {false, false, true, false, true, 5, "at MWskip"},
        {false, false, true, true, false, 4, "in MWcol"},
        {false, false, true, false, false, 3, "in column"},
    };
    for (const Case& c : cases) {
        const std::int32_t code =
            qel::PlacementCode(c.text, c.row, c.aligned, c.masterLine, c.sameSkip);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(qel::PlacementName(code), c.name);
    }
    EXPECT_EQ(qel::PlacementName(7), "");
}

TEST_F(MatrixStatisticsTest, CellsAndRectanglesFollowTheWindow) {
    const qel::CellIndex inside = qel::CellOfPosition(display, 57, corpus);
    EXPECT_EQ(inside.Column, 6);
    EXPECT_EQ(inside.Row, 2);
    const qel::CellIndex outside = qel::CellOfPosition(display, 20, corpus);
    EXPECT_EQ(outside.Column, -1);
    EXPECT_EQ(outside.Row, -1);
    // Wrapped on the circle: 145 is 45.
    const qel::MatrixRect wrapped = qel::WordRect(display, 145, 10, 3, corpus);
    EXPECT_EQ(wrapped.Left, 4);
    EXPECT_EQ(wrapped.Top, 1);
    EXPECT_EQ(wrapped.Right, 4);
    EXPECT_EQ(wrapped.Bottom, 3);
    // A letter outside the window enters with its -1 indices.
    const qel::MatrixRect partly = qel::WordRect(display, 21, 10, 3, corpus);
    EXPECT_EQ(partly.Left, -1);
    EXPECT_EQ(partly.Top, -1);
    EXPECT_EQ(partly.Right, 0);
    EXPECT_EQ(partly.Bottom, 1);
}

}  // namespace
