/*
 * Turns a matrix record, laid out in a display window, into one legend row per word and the lines
 * of the matrix report. ComputeStatistics drives the flow: PairRects builds each word's rectangle
 * through WordRect, which finds each letter's cell with CellOfPosition. WordRow then classifies
 * each word with PlacementCode and computes its book R factor. The matrix R factor of each other
 * word scales its expectation by the share of the text its pair rectangle covers. MatrixReport
 * formats the summed R. Words are indexed from 1, and word 1 is the MasterWord; element 0 of each
 * vector holds either the matrix-wide value or nothing.
 */
#include "stats/MatrixStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "corpus/Alphabet.h"
#include "corpus/Positions.h"
#include "matrix/Distances.h"
#include "matrix/MatrixDisplay.h"
#include "search/Expected.h"

namespace qel {

// The order of the tests sets precedence: a word that is both plain text and within a row is "in
// text", and SameSkip together with OnMasterLine outranks either flag alone.
std::int32_t PlacementCode(bool plainText, bool withinRow, bool aligned, bool onMasterLine,
                           bool sameSkip) {
    if (plainText) return kPlacementInText;
    if (withinRow) return kPlacementInRow;
    if (onMasterLine && sameSkip) return kPlacementMWColumnPlus;
    if (sameSkip) return kPlacementMWSkip;
    if (onMasterLine) return kPlacementMWColumn;
    if (aligned) return kPlacementColumn;
    return kPlacementDiagonal;
}

std::int32_t PlacementCode(const T_MS_ELS& word) {
    return PlacementCode(word.PlainText, word.WithinRow, word.Aligned, word.OnMasterLine,
                         word.SameSkip);
}

std::string PlacementName(std::int32_t code) {
    switch (code) {
        case kPlacementDiagonal:
            return "in diagonal";
        case kPlacementInText:
            return "in text";
        case kPlacementInRow:
            return "in row";
        case kPlacementColumn:
            return "in column";
        case kPlacementMWColumn:
            return "in MWcol";
        case kPlacementMWSkip:
            return "at MWskip";
        case kPlacementMWColumnPlus:
            return "in MWcol+";
        default:
            return {};
    }
}

CellIndex CellOfPosition(const T_MATRIXi& positions, std::int32_t lastCol, std::int32_t lastRow,
                         std::int32_t position, const Text& text) {
    CellIndex cell;
    // A window with no columns or no rows (a last index below 0) yields (-1, -1) without reading
    // positions.
    if (lastCol < 0 || lastRow < 0) return cell;
    const auto at = [&](std::int32_t i, std::int32_t j) {
        return WrapPosition(positions[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)],
                            text);
    };
    // A row is matched by the range between the wrapped positions of its first and last cells, and
    // the first such row wins. The column search then runs only in that row, so a position inside
    // that range but held by none of its cells gives a Row with Column -1.
    for (std::int32_t j = 0; j <= lastRow; ++j) {
        if (at(0, j) <= position && position <= at(lastCol, j)) {
            cell.Row = j;
            break;
        }
    }
    if (cell.Row < 0) return cell;
    for (std::int32_t i = 0; i <= lastCol; ++i) {
        if (at(i, cell.Row) == position) {
            cell.Column = i;
            break;
        }
    }
    return cell;
}

CellIndex CellOfPosition(const MatrixDisplay& display, std::int32_t position, const Text& text) {
    return CellOfPosition(display.Window.MatrixPositions, display.LastCol, display.LastRow,
                          position, text);
}

MatrixRect WordRect(const T_MATRIXi& positions, std::int32_t lastCol, std::int32_t lastRow,
                    std::int32_t start, std::int32_t skip, std::int32_t length, const Text& text) {
    // The seed uses opposite extremes so that the first letter sets all four sides: with lastCol 9
    // and lastRow 4, a single letter at column 3, row 2 gives Left 3, Right 3, Top 2, Bottom 2.
    MatrixRect rect{lastCol, lastRow, 0, 0};
    for (std::int32_t k = 0; k < length; ++k) {
        // The position is formed in 64 bits before wrapping, so a long word or a large skip cannot
        // overflow 32-bit arithmetic.
        const std::int32_t p = WrapPosition(std::int64_t{start} + std::int64_t{k} * skip, text);
        const CellIndex cell = CellOfPosition(positions, lastCol, lastRow, p, text);
        rect.Left = std::min(rect.Left, cell.Column);
        rect.Right = std::max(rect.Right, cell.Column);
        rect.Top = std::min(rect.Top, cell.Row);
        rect.Bottom = std::max(rect.Bottom, cell.Row);
    }
    return rect;
}

MatrixRect WordRect(const MatrixDisplay& display, std::int32_t start, std::int32_t skip,
                    std::int32_t length, const Text& text) {
    return WordRect(display.Window.MatrixPositions, display.LastCol, display.LastRow, start, skip,
                    length, text);
}

MatrixRect RectUnion(const MatrixRect& a, const MatrixRect& b) {
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

PairRectangles PairRects(const T_MS_MATCHES& matrix, const MatrixDisplay& display,
                         const Text& text) {
    PairRectangles out;
    // A negative WordCount counts as no words.
    const auto count = static_cast<std::size_t>(std::max(matrix.WordCount, 0));
    out.PairRects.assign(count + 1, MatrixRect{});
    out.PairAreas.assign(count + 1, 0);
    const auto far = static_cast<std::int32_t>(text.RangeLast);
    out.PairRects[0] = MatrixRect{far, far, 0, 0};
    // With no words, or with Words holding no more records than WordCount, every rectangle but
    // element 0's seed stays default and every area stays 0.
    if (count == 0 || matrix.Words.size() <= count) return out;
    // The MasterWord's rectangle is computed once and joined with each word, so element 1 is the
    // MasterWord's own rectangle.
    const T_MS_ELS& master = matrix.Words[1];
    const MatrixRect masterRect = WordRect(display, master.Start, master.Skip, master.Length, text);
    for (std::size_t u = 1; u <= count; ++u) {
        const T_MS_ELS& w = matrix.Words[u];
        out.PairRects[u] =
            RectUnion(masterRect, WordRect(display, w.Start, w.Skip, w.Length, text));
        out.PairAreas[u] = RectArea(out.PairRects[u]);
        out.PairRects[0] = RectUnion(out.PairRects[0], out.PairRects[u]);
    }
    out.PairAreas[0] = RectArea(out.PairRects[0]);
    return out;
}

namespace {

// An "in row" word whose rank stands more than 10 % above its expected count is judged by
// its rank.
bool RankOutweighs(std::int32_t rank, long double expected) {
    const long double r = rank;
    // For example, an expected count of 10 with rank 12 gives 0.2 > 0.1, so the rank counts; rank
    // 11 gives exactly 0.1 and does not. An expected count of 0 lets any positive rank outweigh
    // it.
    return expected < r && (expected == 0 || (r - expected) / expected > 0.1L);
}

long double BookRFactor(const T_MS_ELS& w, std::int32_t code, long double expected) {
    // A word found in the plain text is judged by its actual count there rather than by an
    // expectation.
    if (code == kPlacementInText) return RFactorOf(w.TextCount);
    if (code == kPlacementInRow && RankOutweighs(w.Rank, expected)) return RFactorOf(w.Rank);
    return RFactorOf(expected);
}

// The same figures scaled to the share a/n of the text that the word's pair rectangle covers.
long double MatrixRFactor(const T_MS_ELS& w, std::int32_t code, long double placements,
                          long double p, long double share) {
    // The unscaled whole-text expectation only decides whether the rank outweighs it; every
    // returned figure is multiplied by share.
    const long double expected = placements * p;
    if (code == kPlacementInText) return RFactorOf(w.TextCount * share);
    if (code == kPlacementInRow && RankOutweighs(w.Rank, expected)) {
        return RFactorOf(w.Rank * share);
    }
    return RFactorOf(share * placements * p);
}

std::string Figure(long double x, char separator) {
    return FormatReal(3, 3, 1, x, separator);
}

LegendRow WordRow(const T_MS_ELS& w, const Text& text, const StatisticsOptions& options) {
    const std::int32_t n = text.TextLength;
    LegendRow row;
    row.Hebrew = DisplayOrder(w.HebrewText, options.ReverseHebrewWords);
    row.ColourLetter = w.HebrewText.substr(0, 1);
    row.CellColour = w.CellColour;
    row.FontColour = w.FontColour;
    row.Translation = WordName(w);
    // The shown skip is the one CircularSkip gives for the text length, not the stored skip.
    row.Skip = std::to_string(CircularSkip(w.Skip, n));
    row.Rank = w.Rank == 0 ? "N/A" : std::to_string(w.Rank);
    row.Placement = PlacementCode(w);
    row.Protocol = PlacementName(row.Placement);
    // A distance of exactly 0 shows as " N/A" with its leading space.
    row.Distance = w.DistanceToMW != 0 ? Figure(w.DistanceToMW, options.DecimalSeparator) : " N/A";
    const std::int32_t s = std::abs(w.Skip);
    row.Probability = TermProbability(n, w.TermLetters, text.LetterCounts);
    row.Placements = PlacementCount(n, w.TermLetters, w.Toroidal, w.Toroidal ? 1 : -s, s);
    // The whole-text expectation is placements × probability; BookRFactor uses it unless the
    // placement selects TextCount or Rank.
    row.BookR = BookRFactor(w, row.Placement, row.Placements * row.Probability);
    row.BookRFactor = Figure(row.BookR, options.DecimalSeparator);
    return row;
}

}  // namespace

std::vector<std::string> MatrixReport(const T_MS_MATCHES& matrix, const PairRectangles& rects,
                                      long double r, char decimalSeparator) {
    // at(0) throws std::out_of_range when the rectangles are empty rather than reading past the
    // vector.
    const MatrixRect& all = rects.PairRects.at(0);
    std::vector<std::string> lines;
    lines.push_back("Description of the matrix :");
    // Sizes include both edge cells: Left 2 and Right 11 give 10 columns.
    lines.push_back(std::to_string(all.Right - all.Left + 1) + " columns, " +
                    std::to_string(all.Bottom - all.Top + 1) + " rows,");
    lines.push_back(std::to_string(rects.PairAreas.at(0)) + " letters.");
    lines.emplace_back();
    lines.push_back("The distance is " + std::to_string(RoundHalfEven(matrix.Distance)));
    lines.push_back("The normalized distance is " +
                    FormatReal(3, 3, 1, matrix.Closeness, decimalSeparator));
    lines.emplace_back();
    lines.push_back("Odds of the matrix :");
    lines.push_back("R Factor " + FormatReal(3, 3, 1, r, decimalSeparator));
    // The odds get R + 1 decimals so that their first significant digits show. A matrix with
    // R <= -0.5 is expected at least about three times by chance: its odds are 1 (100 %),
    // shown without decimals, and it is "1 out of 1"; a negative count of decimals or a
    // fraction as "1 out of" would read as nonsense.
    const std::int64_t digits = RoundHalfEven(r + 1);
    // For example, R 2.3 rounds 3.3 to 3 decimals. R -0.5 rounds 0.5 half-to-even to 0 and takes
    // this branch, while R -0.4 rounds 0.6 to 1 and does not.
    if (digits <= 0) {
        lines.push_back("Odds = " + FormatReal(3, 0, 100, Odds(r), decimalSeparator) + " %");
        lines.push_back("The odds are 1 out of " + FormatReal(1, 0, 1, 1, decimalSeparator));
    } else {
        // The cap keeps a huge R within int and bounds the count of decimals requested.
        const int places = static_cast<int>(std::min<std::int64_t>(digits, 100000));
        lines.push_back("Odds = " + FormatReal(3, places, 100, Odds(r), decimalSeparator) + " %");
        lines.push_back("The odds are 1 out of " +
                        FormatReal(places, 0, 1, std::pow(10.0L, r), decimalSeparator));
    }
    return lines;
}

MatrixStatistics ComputeStatistics(const T_MS_MATCHES& matrix, const MatrixDisplay& display,
                                   const Text& text, const StatisticsOptions& options) {
    // The "Enable f² limit" and "Disable sharing letters" items only trigger a new computation.
    // Both decide which matrices a search keeps, not how likely a kept matrix is: the matrix
    // R factor measures the expected ELS of each word in the area it shares with the
    // MasterWord, which neither setting changes, so no figure depends on them.
    MatrixStatistics out;
    // Exact string comparison: only these two range names enable the simulation.
    out.SimulationAvailable = text.RangeName == "TORAH" || text.RangeName == "TANACH";
    out.Rectangles = PairRects(matrix, display, text);
    // PairRects sizes its vectors WordCount + 1, so count is the word count, or 0 for a negative
    // WordCount.
    const std::int32_t count = static_cast<std::int32_t>(out.Rectangles.PairAreas.size()) - 1;
    out.Rows.assign(static_cast<std::size_t>(count) + 1, LegendRow{});
    const std::int32_t n = text.TextLength;
    for (std::int32_t u = 1; u <= count; ++u) {
        const T_MS_ELS& w = matrix.Words[static_cast<std::size_t>(u)];
        LegendRow row = WordRow(w, text, options);
        if (u == 1) {
            out.R += row.BookR;  // also -1: the matrix cannot be more likely than its MasterWord
            row.AddsToR = true;
            row.MatrixRFactor = "N/A";
        } else {
            const long double area = out.Rectangles.PairAreas[static_cast<std::size_t>(u)];
            // Share is the pair rectangle's letters over the text's letters; for example, 600
            // letters of 300000 give 0.002. A text length of 0 gives share 0 instead of a division
            // by zero.
            const long double share = n > 0 ? area / n : 0;
            row.MatrixR = MatrixRFactor(w, row.Placement, row.Placements, row.Probability, share);
            row.MatrixRFactor = Figure(row.MatrixR, options.DecimalSeparator);
            // Only a positive matrix R factor adds to R. With "Enable Text ELS" off, a word at
            // skip 1 stays out of the sum, though its row still shows the figure.
            row.AddsToR = row.MatrixR > 0 && (options.TextEls || w.Skip != 1);
            if (row.AddsToR) out.R += row.MatrixR;
        }
        out.Rows[static_cast<std::size_t>(u)] = std::move(row);
    }
    // The report comes last because it needs the fully summed R.
    out.Report = MatrixReport(matrix, out.Rectangles, out.R, options.DecimalSeparator);
    return out;
}

MatrixStatistics ComputeStatistics(const MatrixDisplay& display, const Text& text,
                                   const StatisticsOptions& options) {
    return ComputeStatistics(display.Matrix, display, text, options);
}

}  // namespace qel
