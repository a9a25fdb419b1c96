// Shared record and array types of the corpus, and the corpus state every engine reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

// Corpus arrays. Element 0 holds 0 and is no letter; letters sit at 1..n.
using T_BOOKTAB = std::vector<std::uint8_t>;   // letter byte, always the normal form
using T_BOOKTABf = std::vector<std::uint8_t>;  // 1 when the letter was written in its final form
using T_BOOKTABw = std::vector<std::int32_t>;  // word number of the letter

// The open book: corpus arrays, the current letter range and its letter frequencies.
// The application owns one; tests and the command-line tool make their own.
struct CorpusState {
    T_BOOKTAB Letters;
    T_BOOKTABf FinalFlags;
    T_BOOKTABw WordNumbers;

    std::string BookName = "TANACH";
    std::int64_t RangeFirst = 0;  // 0 and 0: no range chosen
    std::int64_t RangeLast = 0;
    std::int32_t TextLength = 0;  // letters in the range once a book is open
    std::string RangeName;
    std::array<std::int32_t, 256> LetterCounts{};
    bool ProjectLoading = false;
};

}  // namespace qel
