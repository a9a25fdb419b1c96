/*
 * Turns search results into string rows for CSV export. Each table has a static header row and a
 * builder for its data rows, and CsvLine joins a row into one quoted line. Positions become verse
 * references through the corpus index, and letters are converted to UTF-8. MatrixListOrder picks
 * out which matrices of one MasterWord the matrix list shows, and in what order.
 */
#include "lists/TableExport.h"

#include "corpus/Encoding.h"
#include "corpus/Positions.h"
#include "corpus/VerseIndex.h"
#include "search/Expected.h"

namespace qel {

namespace {

// Strips leading spaces only, which removes the padding from fixed-width numbers; a string of all
// spaces becomes empty.
std::string Trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

std::string VerseAt(const Book& book, const Text& text, std::int64_t position) {
    return VerseReference(book, VerseOfPosition(book, text, position));
}

std::string WordLetters(const T_MS_ELS& word) {
    // Prefers the word's HebrewText and falls back to its TermLetters when that is empty.
    return HebrewToUtf8(word.HebrewText.empty() ? word.TermLetters : word.HebrewText);
}

}  // namespace

std::string CsvLine(const TableRow& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += ',';
        const std::string& f = fields[i];
        // Only fields holding a comma, quote, CR or LF are quoted: a"b,c becomes "a""b,c". An
        // empty row yields just "\n".
        if (f.find_first_of(",\"\r\n") == std::string::npos) {
            line += f;
            continue;
        }
        line += '"';
        for (const char c : f) line += c == '"' ? std::string("\"\"") : std::string(1, c);
        line += '"';
    }
    return line + "\n";
}

const TableRow& ElsListColumns() {
    static const TableRow columns{"term", "start", "skip", "verse", "letters"};
    return columns;
}

std::string ElsLetters(const Text& text, std::int32_t start, std::int32_t skip,
                       std::size_t length) {
    std::string letters;
    for (std::size_t i = 0; i < length; ++i) {
        // The offset is computed in 64 bits and passed through WrapPosition before the letter is
        // read.
        const std::int32_t p = WrapPosition(start + static_cast<std::int64_t>(i) * skip, text);
        letters.push_back(static_cast<char>(text.At(p)));
    }
    return HebrewToUtf8(letters);
}

TableRow ElsListRow(const Book& book, const Text& text, const std::string& termLetters,
                    std::int32_t start, std::int32_t skip) {
    // The letter count is termLetters.size(), taken from the term's bytes before the UTF-8
    // conversion.
    return {HebrewToUtf8(termLetters), std::to_string(start), std::to_string(skip),
            VerseAt(book, text, start), ElsLetters(text, start, skip, termLetters.size())};
}

std::vector<std::int32_t> MatrixListOrder(const MatrixState& state, std::int32_t m,
                                          std::int32_t splits, bool byDistance) {
    // The matrices of m start after the last index of the nearest earlier MasterWord that has any.
    // For example, with MatchLastIndex 4, 0 and 9 for MasterWords 1–3, m = 3 gives 5..9. If m's
    // own last index is 0, the range is empty.
    std::int32_t first = 1;
    for (std::int32_t before = m - 1; before >= 1; --before) {
        if (state.MatchLastIndex[before] > 0) {
            first = state.MatchLastIndex[before] + 1;
            break;
        }
    }
    const std::int32_t last = state.MatchLastIndex[m];
    std::vector<std::int32_t> out;
    if (!byDistance) {
        for (std::int32_t e = first; e <= last; ++e) out.push_back(e);
        return out;
    }
    // Joins DistanceOrder for splits 1..splits, one after another; a splits value of 0 or less
    // gives an empty list.
    for (std::int32_t k = 1; k <= splits; ++k) {
        const std::vector<std::int32_t> split = DistanceOrder(state.Matches, first, last, k);
        out.insert(out.end(), split.begin(), split.end());
    }
    return out;
}

const TableRow& MatrixListColumns() {
    static const TableRow columns{
        "matrix", "split", "row_length", "distance", "normalized_distance",
        "term",   "start", "skip",       "verse"};
    return columns;
}

std::vector<TableRow> MatrixListRows(const Book& book, const Text& text, const T_MS_MATCHES& matrix,
                                     std::int32_t number, std::int32_t rowLength) {
    std::vector<TableRow> rows;
    // The distance is rounded half to even; the normalized value uses FormatReal with its padding
    // trimmed, and both repeat on every row.
    const std::string distance = std::to_string(RoundHalfEven(matrix.Distance));
    const std::string normalized = Trimmed(FormatReal(3, 3, 1, matrix.Closeness));
    // Words are read from index 1, so element 0 is never exported.
    for (std::size_t w = 1; w < matrix.Words.size(); ++w) {
        const T_MS_ELS& word = matrix.Words[w];
        rows.push_back({std::to_string(number), std::to_string(matrix.SplitIndex),
                        std::to_string(rowLength), distance, normalized, WordLetters(word),
                        std::to_string(word.Start), std::to_string(word.Skip),
                        VerseAt(book, text, word.Start)});
    }
    return rows;
}

const TableRow& LegendColumns() {
    static const TableRow columns{"Word",     "Translation", "Skip",          "Rank",
                                  "Protocol", "d(MW,SW)",    "Book R Factor", "Matrix R Factor"};
    return columns;
}

TableRow LegendRowFields(const LegendRow& row, const T_MS_ELS& word) {
    // Every text field is trimmed except Translation.
    return {WordLetters(word),        row.Translation,           Trimmed(row.Skip),
            Trimmed(row.Rank),        Trimmed(row.Protocol),     Trimmed(row.Distance),
            Trimmed(row.BookRFactor), Trimmed(row.MatrixRFactor)};
}

}  // namespace qel
