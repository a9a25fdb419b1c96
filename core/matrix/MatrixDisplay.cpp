/*
 * Builds the display form of a found matrix and what the view and exports read from it.
 * BuildMatrixDisplay lays out the display window around the matrix centre. For each cell it
 * records which words from Words[1] on have a letter at that wrapped position, and which letter to
 * show. It also makes one reference per row. Cell arrays are indexed by grid column, the mirror of
 * the window's array column, so positions run right to left on screen. PaintCell, MatrixLetterRows
 * and CellSelectionInfo index these arrays directly, so a display must be built before any of them
 * is called.
 */
#include "matrix/MatrixDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "corpus/Alphabet.h"
#include "corpus/Positions.h"
#include "corpus/VerseIndex.h"
#include "search/Expected.h"
#include "search/Term.h"

namespace qel {

std::string WordName(const T_MS_ELS& word) {
    // HebrewText is preferred; TermLetters stands in only when HebrewText is empty.
    return WordName(word.Translation, word.HebrewText.empty() ? word.TermLetters : word.HebrewText);
}

std::string MatrixTitle(const T_MS_MATCHES& matrix) {
    std::string title;
    // Index 0 is skipped; words are read from index 1, matching the 1-based WordIndices.
    for (std::size_t w = 1; w < matrix.Words.size(); ++w) {
        title += WordName(matrix.Words[w]) + "(" + std::to_string(matrix.Words[w].Skip) + ") ";
    }
    return title;
}

std::int32_t DisplaySkip(const T_MS_MATCHES& matrix, const Text& text) {
    return CircularSkip(matrix.MatrixSkip, text.TextLength);
}

std::int32_t WordAtPosition(const T_MS_MATCHES& matrix, std::int64_t p, const Text& text) {
    // p is wrapped once and compared with each letter's wrapped position, so letters on either
    // side of the circle's seam still match. The first word in Words order wins for a shared cell.
    const std::int32_t wrapped = WrapPosition(p, text);
    for (std::size_t w = 1; w < matrix.Words.size(); ++w) {
        const T_MS_ELS& word = matrix.Words[w];
        for (std::int64_t j = 0; j < word.Length; ++j) {
            if (WrapPosition(word.Start + j * word.Skip, text) == wrapped) {
                return static_cast<std::int32_t>(w);
            }
        }
    }
    return 0;
}

MatrixDisplay BuildMatrixDisplay(const T_MS_MATCHES& matrix, std::int32_t skip,
                                 const MatrixParameters& params, const Book& book,
                                 const Text& text) {
    MatrixDisplay d;
    d.Matrix = matrix;
    d.Skip = skip;
    // A zero skip would give rows of no letters, so the row length falls back to Columns.
    d.RowLength = std::abs(skip);
    if (d.RowLength == 0) d.RowLength = params.Columns;
    // The window can be no wider than one row.
    const std::int32_t width = std::min(params.Columns, d.RowLength);
    const WindowExtents extents = WindowExtentsFor(WindowKind::Display, width, params.Rows);
    LayoutWindow(matrix.CentrePos, d.RowLength, extents, WindowKind::Display, params.ToroidalMatrix,
                 text, d.Window);
    // LastCol and LastRow come from the trimmed extents, so a window cut at the text ends has
    // fewer rows than params.Rows.
    d.LastCol = d.Window.Extents.WinLeft + d.Window.Extents.WinRight;
    d.LastRow = d.Window.Extents.WinTop + d.Window.Extents.WinBottom;

    const auto cols = static_cast<std::size_t>(d.LastCol + 1);
    const auto rows = static_cast<std::size_t>(d.LastRow + 1);
    d.CellWords.assign(cols, std::vector<T_MatrixCellColor>(rows));
    d.CellLetters.assign(cols, std::vector<std::uint8_t>(rows, 0));
    for (std::int32_t r = 0; r <= d.LastRow; ++r) {
        for (std::int32_t i = 0; i <= d.LastCol; ++i) {
            const std::int32_t p = WrapPosition(
                d.Window.MatrixPositions[static_cast<std::size_t>(i)][static_cast<std::size_t>(r)],
                text);
            // Mirrors the array column: with LastCol 4, array column 0 (the row's first position)
            // goes to grid column 4, the rightmost.
            const auto c = static_cast<std::size_t>(d.LastCol - i);
            T_MatrixCellColor& cell = d.CellWords[c][static_cast<std::size_t>(r)];
            // Each word is counted at most once per cell: the break after its first matching
            // letter keeps Count equal to WordIndices.size().
            for (std::size_t k = 1; k < matrix.Words.size(); ++k) {
                const T_MS_ELS& word = matrix.Words[k];
                for (std::int64_t j = 0; j < word.Length; ++j) {
                    if (WrapPosition(word.Start + j * word.Skip, text) == p) {
                        cell.WordIndices.push_back(static_cast<std::int32_t>(k));
                        ++cell.Count;
                        break;
                    }
                }
            }
            // A wrapped position outside the range gives letter 0, which MatrixLetterRows shows as
            // a blank.
            std::uint8_t letter = p >= text.RangeFirst && p <= text.RangeLast ? text.At(p) : 0;
            if (FinalFlagAt(book, p)) letter = ToFinalForm(letter);
            d.CellLetters[c][static_cast<std::size_t>(r)] = letter;
        }
    }

    d.RowReferences.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        // Array column 0 holds the row's lowest position, so each reference follows the row's
        // first letter.
        const std::int32_t p = d.Window.MatrixPositions[0][r];
        // With more than one verse the row gets a compact verse reference; otherwise it gets the
        // wrapped position number.
        if (book.VerseCount > 1) {
            d.RowReferences.push_back(CompactReference(book, VerseOfPosition(book, text, p)));
        } else {
            d.RowReferences.push_back(std::to_string(WrapPosition(p, text)));
        }
    }
    return d;
}

SplitChangeResult SplitChange(const T_MS_MATCHES& matrix, std::int32_t matrixCount,
                              std::int32_t split, std::int32_t skip, const Text& text) {
    // No matrices, no MasterWord entry at Words[1], or split 0 (which would divide by zero) leave
    // skip and split as they are.
    if (matrixCount == 0 || matrix.Words.size() < 2 || split == 0) return {skip, split};
    // Example: a skip of 10 on the circle with split 3 gives 3; integer division truncates toward
    // zero, also for a negative skip.
    const std::int32_t a = CircularSkip(matrix.Words[1].Skip, text.TextLength) / split;
    // When |skip| is below split, the quotient is 0: the skip is kept and the split reverts to the
    // matrix's own.
    if (a == 0) return {skip, matrix.SplitIndex};
    return {a, split};
}

std::vector<std::string> MatrixLetterRows(const MatrixDisplay& display) {
    std::vector<std::string> rows;
    for (std::int32_t r = 0; r < display.RowCount(); ++r) {
        std::string line;
        // Going from grid column LastCol down to 0 visits array columns 0, 1, …, so each line is
        // in reading order.
        for (std::int32_t c = display.LastCol; c >= 0; --c) {
            const std::uint8_t letter =
                display.CellLetters[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            line += letter == 0 ? ' ' : static_cast<char>(letter);
        }
        rows.push_back(std::move(line));
    }
    return rows;
}

CellPaint PaintCell(const MatrixDisplay& display, std::int32_t column, std::int32_t row,
                    bool selected, const MatrixViewSettings& settings, const Book& book,
                    const Text& text) {
    CellPaint paint;
    const auto c = static_cast<std::size_t>(column);
    const auto r = static_cast<std::size_t>(row);
    paint.Letter = display.CellLetters[c][r];
    const T_MatrixCellColor& cell = display.CellWords[c][r];
    // Maps the cell's i-th entry in WordIndices to its word in the matrix.
    const auto wordOf = [&](std::int32_t i) -> const T_MS_ELS& {
        return display.Matrix
            .Words[static_cast<std::size_t>(cell.WordIndices[static_cast<std::size_t>(i)])];
    };

    // The selected cell ignores word colours: it gets a fixed background and a single white
    // stroke.
    if (selected) {
        paint.Background = kSelectedCellColour;
        paint.FontColour = kWhite;
        paint.Strokes.push_back({3, 0, kWhite});
        return paint;
    }

    if (cell.Count == 0) {
        paint.Background = settings.MatrixColour;
    } else if (cell.Count == 1) {
        paint.Background = wordOf(0).CellColour;
    } else {
        // Several words leave Background at its default; ColourAt then paints only from Tiles, in
        // Words order.
        for (std::int32_t i = 0; i < cell.Count; ++i) paint.Tiles.push_back(wordOf(i).CellColour);
    }

    // Word colours apply when a word covers the cell or highlighting is off. A plain cell with
    // highlighting on is coloured by the parity of the text word it lies in.
    if (cell.Count != 0 || !settings.HighlightWords) {
        if (cell.Count == 0) {
            paint.FontColour = kWindowTextColour;
        } else if (cell.Count == 1) {
            paint.FontColour = wordOf(0).FontColour;
        } else {
            std::int32_t white = 0;
            std::int32_t plain = 0;
            for (std::int32_t i = 0; i < cell.Count; ++i) {
                white += wordOf(i).FontColour == kWhite;
                plain += wordOf(i).FontColour == kWindowTextColour;
            }
            // Majority of white against plain text colours, with a tie going to white. Example:
            // white, plain, white gives white. A colour that is neither counts for neither side.
            paint.FontColour = white >= plain ? kWhite : kWindowTextColour;
        }
    } else {
        // Odd word numbers get the alternate colour, so neighbouring words of the text alternate.
        const std::int32_t p = WrapPosition(display.PositionAt(column, row), text);
        paint.FontColour =
            WordNumberAt(book, p) % 2 != 0 ? kAlternateWordColour : kWindowTextColour;
    }

    if (cell.Count >= 2) {
        // A white halo keeps the letter readable over the fine pattern of shared cells.
        for (const auto& [x, y] :
             {std::pair{4, 1}, std::pair{4, -1}, std::pair{2, 1}, std::pair{2, -1}}) {
            paint.Strokes.push_back({x, y, kWhite});
        }
        // The dark stroke is pushed last so it is drawn over the four white offset strokes.
        paint.Strokes.push_back({3, 0, kWindowTextColour});
    } else {
        paint.Strokes.push_back({3, 0, paint.FontColour});
    }
    return paint;
}

std::string FormatGeneral(long double value) {
    // Zero returns early, before any exponent is read.
    if (value == 0) return "0";
    char buffer[64];
    // One digit before the point and 14 after give 15 significant digits.
    std::snprintf(buffer, sizeof buffer, "%.14Le", value);
    const std::string sci = buffer;
    const std::size_t e = sci.find('e');
    // The exponent is parsed from the text after 'e'; for example "-07" gives -7.
    const int exponent = std::atoi(sci.c_str() + e + 1);
    std::string mantissa = sci.substr(0, e);
    const auto strip = [](std::string s) {
        // Only text with a decimal point is stripped, so the zeros of an integer such as "100"
        // stay.
        if (s.find('.') == std::string::npos) return s;
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    };
    // Example: 1.5e-7 has mantissa "1.50000000000000", which prints as "1.5E-7".
    if (std::fabs(static_cast<double>(value)) < 0.00001 || exponent >= 15) {
        return strip(mantissa) + "E" + std::to_string(exponent);
    }
    // 14 − exponent decimals keep 15 significant digits. Example: 123.5 has exponent 2, giving 12
    // decimals, "123.500000000000", stripped to "123.5". From exponent 14 on, no decimals are
    // printed.
    std::snprintf(buffer, sizeof buffer, "%.*Lf", exponent >= 14 ? 0 : 14 - exponent, value);
    return strip(buffer);
}

CellInfo CellSelectionInfo(const MatrixDisplay& display, std::int32_t column, std::int32_t row,
                           const Book& book, const OpenTranslation& translation, const Text& text,
                           bool readVerses) {
    CellInfo info;
    // The unwrapped position goes to VerseOfPosition; the wrapped one is shown and used for the
    // word lookup.
    const std::int32_t p = display.PositionAt(column, row);
    const std::int32_t wrapped = WrapPosition(p, text);
    info.Lines.push_back("Current position: " + std::to_string(wrapped));
    info.Word = WordAtPosition(display.Matrix, wrapped, text);
    if (info.Word >= 1) {
        const T_MS_ELS& word = display.Matrix.Words[static_cast<std::size_t>(info.Word)];
        info.Lines.push_back("ELS of the word: " + WordName(word));
        info.Lines.push_back(
            "ELS Probability: " +
            FormatGeneral(TermProbability(text.TextLength, word.TermLetters, text.LetterCounts)));
        info.Lines.push_back("ELS Intra-word distance: " + FormatReal(3, 0, 1, word.IntraDistance));
    }
    // With a single verse only the position and word lines are filled.
    if (book.VerseCount == 1) return info;
    info.Verse = VerseOfPosition(book, text, p);
    info.VerseRef = VerseReference(book, info.Verse);
    // The reference is set even when the verse texts are not read.
    if (!readVerses || info.Verse < 1 || info.Verse > book.VerseCount) return info;
    std::string line;
    std::vector<std::string> words;
    if (ReadVerseText(book, info.Verse, line, info.Error)) {
        // The same words vector is reused for both texts, so it is cleared before each split.
        words.clear();
        // The first 12 characters of the line are not split; a line of 12 characters or fewer
        // gives no words.
        SplitWords(line.size() > 12 ? std::string_view(line).substr(12) : std::string_view(), words,
                   true);
        WrapWords(24, words, info.HebrewLines, true, true);
    }
    // Both reads write into the same Error, so a failed translation read overwrites the message
    // from the Hebrew read.
    if (translation.Number > 0 &&
        ReadTranslationText(book, translation, info.Verse, line, info.Error)) {
        words.clear();
        SplitWords(line.size() > 12 ? std::string_view(line).substr(12) : std::string_view(), words,
                   false);
        WrapWords(33, words, info.TranslationLines, false, true);
    }
    return info;
}

}  // namespace qel
