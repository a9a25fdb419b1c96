// What a displayed matrix looks like: the display window around a matrix, the letters of its
// cells, which words cover each cell, each cell's colours and letter strokes, the row
// references and the cell-selection texts. The matrix view and the picture exports paint from
// these plain results; nothing here draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "corpus/QEL_const.h"
#include "matrix/Geometry.h"
#include "matrix/MatrixTypes.h"

namespace qel {

// Colours are 0x00BBGGRR values.
inline constexpr std::int32_t kDefaultMatrixColour = 13688810;  // 0xD0DFEA
inline constexpr std::int32_t kSelectedCellColour = 0x800000;
inline constexpr std::int32_t kAlternateWordColour = 0xC00000;
inline constexpr std::int32_t kSilver = 0xC0C0C0;
inline constexpr std::int32_t kRed = 0x0000FF;

// The matrix grid's cells: 17 × 17 pixels with grid lines on, 18 × 18 with them off, so the
// pitch (cell + line) stays 18.
inline constexpr std::int32_t kMatrixCellSize = 17;

// The Settings ▸ Matrix flags and the view's background colour.
struct MatrixViewSettings {
    bool GridLines = true;
    bool HighlightWords = true;
    std::int32_t MatrixColour = kDefaultMatrixColour;
};

// The words with a letter in one cell: 1-based indices into the matrix's Words, in Words order.
struct T_MatrixCellColor {
    std::int32_t Count = 0;
    std::vector<std::int32_t> WordIndices;
};

// A matrix laid out for display. Grid column c shows array column LastCol − c of the window,
// so positions grow from right to left on screen. Cells are indexed [grid column][row].
struct MatrixDisplay {
    T_MS_MATCHES Matrix;
    std::int32_t Skip = 0;       // the skip the rows follow (the view's skip spin edit)
    std::int32_t RowLength = 0;  // |Skip|, or Columns when that is 0
    std::int32_t LastCol = -1;
    std::int32_t LastRow = -1;
    MatrixWindow Window;
    std::vector<std::vector<T_MatrixCellColor>> CellWords;
    std::vector<std::vector<std::uint8_t>> CellLetters;  // final form where a word of the text ends
    std::vector<std::string> RowReferences;              // one per row

    std::int32_t ColumnCount() const { return LastCol + 1; }
    std::int32_t RowCount() const { return LastRow + 1; }
    // The unwrapped position shown in grid cell (column, row).
    std::int32_t PositionAt(std::int32_t column, std::int32_t row) const {
        return Window.MatrixPositions[static_cast<std::size_t>(LastCol - column)]
                                     [static_cast<std::size_t>(row)];
    }
};

// A matrix word's name (WordName): its Translation, else its Hebrew letters.
std::string WordName(const T_MS_ELS& word);

// The view's title for a matrix: each word's name + "(" + Skip + ") ", in Words order.
std::string MatrixTitle(const T_MS_MATCHES& matrix);

// The skip a matrix is first displayed with: its MatrixSkip reduced on the circle.
std::int32_t DisplaySkip(const T_MS_MATCHES& matrix, const Text& text);

// Lays out the display window around the matrix's CentrePos in rows of |skip| letters (Columns
// when skip is 0), at most Columns wide and Rows high, cut at the ends of the text unless
// ToroidalMatrix; fills the cell letters, CellWords and the row references.
MatrixDisplay BuildMatrixDisplay(const T_MS_MATCHES& matrix, std::int32_t skip,
                                 const MatrixParameters& params, const Book& book,
                                 const Text& text);

// The row split spin edit changed to `split`. With no matrices (matrixCount 0) nothing
// changes. Otherwise the MasterWord's skip on the circle div split becomes the new skip; when
// that is 0 the split goes back to the matrix's SplitIndex and the skip stays.
struct SplitChangeResult {
    std::int32_t Skip = 0;
    std::int32_t Split = 0;
};
SplitChangeResult SplitChange(const T_MS_MATCHES& matrix, std::int32_t matrixCount,
                              std::int32_t split, std::int32_t skip, const Text& text);

// The 1-based index of the first word of the matrix with a letter at wrapped position p; 0 when
// none.
std::int32_t WordAtPosition(const T_MS_MATCHES& matrix, std::int64_t p, const Text& text);

// One stroke of a cell's letter: drawn at (left + X, top + Y) in Colour.
struct LetterStroke {
    std::int32_t X = 3;
    std::int32_t Y = 0;
    std::int32_t Colour = kWindowTextColour;
};

// How one cell is painted. A cell of two or more words is tiled with 2 × 2 pixel squares,
// numbered row by row from the top-left of the painted rectangle; square t (1, 2, …) takes
// Tiles[(t − 1) mod Tiles.size()]. Otherwise the whole rectangle takes Background.
struct CellPaint {
    std::int32_t Background = kDefaultMatrixColour;
    std::vector<std::int32_t> Tiles;
    std::int32_t FontColour = kWindowTextColour;
    std::vector<LetterStroke> Strokes;  // in drawing order
    std::uint8_t Letter = 0;

    // The colour at pixel (x, y) of a painted rectangle `width` pixels wide.
    std::int32_t ColourAt(std::int32_t x, std::int32_t y, std::int32_t width) const {
        if (Tiles.empty()) return Background;
        const std::int32_t perRow = (width + 1) / 2;
        const std::int32_t t = (y / 2) * perRow + x / 2;
        return Tiles[static_cast<std::size_t>(t) % Tiles.size()];
    }
};

// The letters of the grid as text: one line per row, each in reading order (the first letter
// of the row, shown on the right, comes first), a blank for a cell outside the text.
std::vector<std::string> MatrixLetterRows(const MatrixDisplay& display);

// The paint of grid cell (column, row); `selected` for the view's selected cell.
CellPaint PaintCell(const MatrixDisplay& display, std::int32_t column, std::int32_t row,
                    bool selected, const MatrixViewSettings& settings, const Book& book,
                    const Text& text);

// The texts shown when a cell is selected. Lines are the "Matrix Cell Info" lines; the verse
// fields stay empty when the verse index has exactly one verse. Hebrew and translation lines
// are the verse texts wrapped for their memos (empty when a text cannot be read; Error says why).
struct CellInfo {
    std::vector<std::string> Lines;
    std::int32_t Word = 0;
    std::int32_t Verse = 0;
    std::string VerseRef;
    std::vector<std::string> HebrewLines;
    std::vector<std::string> TranslationLines;
    std::string Error;
};

// readVerses: also read and wrap the verse's Hebrew text and translation.
CellInfo CellSelectionInfo(const MatrixDisplay& display, std::int32_t column, std::int32_t row,
                           const Book& book, const OpenTranslation& translation, const Text& text,
                           bool readVerses);

// A number in the general floating-point format: 15 significant digits without trailing zeros,
// in scientific notation ("1.5E-7", "2E20") below 0.00001 or with more than 15 integer digits.
std::string FormatGeneral(long double value);

}  // namespace qel
