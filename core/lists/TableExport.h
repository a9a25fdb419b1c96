// The lists the front ends write out as tables (CSV): the ELS of a term, the matrices and a
// matrix's legend. The window's File › "Export list…" and qel-cli give the same columns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "corpus/QEL_const.h"
#include "matrix/MatrixSearch.h"
#include "matrix/MatrixTypes.h"
#include "stats/MatrixStatistics.h"

namespace qel {

using TableRow = std::vector<std::string>;

// One CSV line ending in "\n": a field holding a comma, a quote or a line break is quoted,
// its quotes doubled.
std::string CsvLine(const TableRow& fields);

// "term,start,skip,verse,letters": the term's letters, the ELS's first position and skip, the
// verse of its first letter and the letters it covers in the text (a wildcard shows the
// letter there); Hebrew in UTF-8.
const TableRow& ElsListColumns();
// The `length` letters an ELS covers in the text, in UTF-8.
std::string ElsLetters(const Text& text, std::int32_t start, std::int32_t skip, std::size_t length);
TableRow ElsListRow(const Book& book, const Text& text, const std::string& termLetters,
                    std::int32_t start, std::int32_t skip);

// The matrices of MasterWord m in the order the matrix list shows them: by number, or by
// distance within each of the first `splits` splits.
std::vector<std::int32_t> MatrixListOrder(const MatrixState& state, std::int32_t m,
                                          std::int32_t splits, bool byDistance);

// A matrix of the matrix list, a line per word: "matrix,split,row_length,distance,
// normalized_distance,term,start,skip,verse".
const TableRow& MatrixListColumns();
std::vector<TableRow> MatrixListRows(const Book& book, const Text& text, const T_MS_MATCHES& matrix,
                                     std::int32_t number, std::int32_t rowLength);

// The legend's columns as the Statistics page heads them; the word in reading order.
const TableRow& LegendColumns();
TableRow LegendRowFields(const LegendRow& row, const T_MS_ELS& word);

}  // namespace qel
