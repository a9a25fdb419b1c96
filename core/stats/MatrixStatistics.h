// The statistics of a displayed matrix: one legend row per word (its texts, placement and
// R factors in the whole text and in the part of the matrix it shares with the MasterWord) and
// the matrix report with the matrix's size, distance, R factor and odds. Plain results; the
// Statistics page shows them as they stand. Also the placement classifier and the cell and
// rectangle helpers the simulation reuses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "corpus/QEL_const.h"
#include "matrix/Geometry.h"
#include "matrix/MatrixDisplay.h"
#include "matrix/MatrixTypes.h"

namespace qel {

// The "Protocol" of a word: where its letters stand relative to the text and the MasterWord.
enum PlacementCodes : std::int32_t {
    kPlacementDiagonal = 0,      // "in diagonal"
    kPlacementInText = 1,        // "in text"
    kPlacementInRow = 2,         // "in row"
    kPlacementColumn = 3,        // "in column"
    kPlacementMWColumn = 4,      // "in MWcol"
    kPlacementMWSkip = 5,        // "at MWskip"
    kPlacementMWColumnPlus = 6,  // "in MWcol+"
};

// First that holds: PlainText 1, WithinRow 2, OnMasterLine and SameSkip 6, SameSkip 5,
// OnMasterLine 4, Aligned 3, else 0.
std::int32_t PlacementCode(bool plainText, bool withinRow, bool aligned, bool onMasterLine,
                           bool sameSkip);
std::int32_t PlacementCode(const T_MS_ELS& word);
// The text of a code 0..6; empty for any other value.
std::string PlacementName(std::int32_t code);

// Column and row indices (0-based, into positions[column][row]) of a wrapped position in a
// window whose last indices are lastCol and lastRow: the first row whose wrapped first and last
// positions enclose it, then the first column of that row holding it. Either is -1 when not
// found.
struct CellIndex {
    std::int32_t Column = -1;
    std::int32_t Row = -1;
};
CellIndex CellOfPosition(const T_MATRIXi& positions, std::int32_t lastCol, std::int32_t lastRow,
                         std::int32_t position, const Text& text);
CellIndex CellOfPosition(const MatrixDisplay& display, std::int32_t position, const Text& text);

// The bounding rectangle of the cells of start + k·skip, k = 0 .. length - 1 (each wrapped).
// It starts as (lastCol, lastRow, 0, 0), so a word of no letters gives that rectangle, and a
// letter outside the window enters with its -1 index.
MatrixRect WordRect(const T_MATRIXi& positions, std::int32_t lastCol, std::int32_t lastRow,
                    std::int32_t start, std::int32_t skip, std::int32_t length, const Text& text);
MatrixRect WordRect(const MatrixDisplay& display, std::int32_t start, std::int32_t skip,
                    std::int32_t length, const Text& text);

// Componentwise minimum of Left and Top, maximum of Right and Bottom.
MatrixRect RectUnion(const MatrixRect& a, const MatrixRect& b);

// Element u (u >= 1): the rectangle of the MasterWord and word u together (the MasterWord
// alone for u = 1). Element 0: the rectangle of all words, grown from (rangeLast, rangeLast,
// 0, 0).
struct PairRectangles {
    T_MatrixRect PairRects;
    std::vector<std::int32_t> PairAreas;  // RectArea of each; [0] is the matrix's area
};
PairRectangles PairRects(const T_MS_MATCHES& matrix, const MatrixDisplay& display,
                         const Text& text);

// The check items of the report's pop-up menu, and how texts are shown.
struct StatisticsOptions {
    bool TextEls = true;                 // "Enable Text ELS"
    bool F2Limit = true;                 // "Enable f² limit"
    bool DisableSharingLetters = false;  // "Disable sharing letters"
    bool ReverseHebrewWords = true;      // the "Reverse hebrew words" setting
    char DecimalSeparator = '.';
};

// One row of the two legend grids, for one word.
struct LegendRow {
    std::string Hebrew;        // Windows-1255 letters, in display order
    std::string ColourLetter;  // the first letter of the Hebrew text: the colour swatch
    std::int32_t CellColour = 0;
    std::int32_t FontColour = 0;
    std::string Translation;    // "Translation"
    std::string Skip;           // "Skip"
    std::string Rank;           // "Rank": "N/A" until computed
    std::string Protocol;       // "Protocol"
    std::string Distance;       // "d(MW,SW)": " N/A" when 0
    std::string BookRFactor;    // "Book R Factor"
    std::string MatrixRFactor;  // "Matrix R Factor": "N/A" for the MasterWord
    // The figures behind the texts.
    std::int32_t Placement = 0;
    long double Probability = 0;  // one placement spells the word
    long double Placements = 0;   // placements with |skip| up to the word's own
    long double BookR = -1;
    long double MatrixR = -1;  // -1 for the MasterWord as well
    bool AddsToR = false;      // the row's R factor entered the matrix's R
};

struct MatrixStatistics {
    bool SimulationAvailable = false;  // the range is a whole text ("TORAH" or "TANACH")
    std::vector<LegendRow> Rows;       // [u] for word u; [0] holds no row
    PairRectangles Rectangles;
    long double R = 0;                // the matrix's R factor
    std::vector<std::string> Report;  // the eleven lines of the matrix report
};

// The statistics of `matrix` (its Rank and TextCount as they stand now) laid out in the window
// of `display`, on `text`.
MatrixStatistics ComputeStatistics(const T_MS_MATCHES& matrix, const MatrixDisplay& display,
                                   const Text& text, const StatisticsOptions& options);
// The same for the matrix record the display was built from.
MatrixStatistics ComputeStatistics(const MatrixDisplay& display, const Text& text,
                                   const StatisticsOptions& options);

// The matrix report's eleven lines for a matrix record, its rectangles and its R factor.
std::vector<std::string> MatrixReport(const T_MS_MATCHES& matrix, const PairRectangles& rects,
                                      long double r, char decimalSeparator = '.');

}  // namespace qel
