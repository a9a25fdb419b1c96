// What a search is about to cost, so that the front end can ask before a run of hours or
// gigabytes starts.
#pragma once

#include <cstdint>
#include <string>

#include "matrix/MatrixTypes.h"
#include "search/SearchLists.h"

namespace qel {

// Above this many expected ELS a search is worth a question first.
inline constexpr std::int64_t kHeavyElsCount = 50'000'000;
// An ELS held in a list costs its start and skip.
inline constexpr std::int64_t kBytesPerEls = 8;

struct RunEstimate {
    std::int64_t ExpectedEls = 0;  // the ELS the coming ELS phase expects, every term together
    std::int64_t Bytes = 0;        // what their lists take
    std::string LargestTerm;       // the term expected most (Windows-1255 letters)
    // A MasterWord without SlaveWords makes a matrix of each of its ELS: the first of them
    // expected to pass the matrix limit (0 when none).
    std::int32_t LoneMasterWord = 0;
    bool Heavy = false;
};

// The cost of searching these lists now: the ELS phase counts only when the lists' results
// are not current (it is skipped otherwise). A matrix limit of 0 or less is no limit.
RunEstimate EstimateRun(const SearchState& search, std::int64_t matrixLimit);

// The question to ask, in UTF-8: "משה over TANACH: about 245,000,000 ELS expected, about
// 2.0 GB. Search anyway?", or for a lone MasterWord "... without SlaveWords: about N
// matrices expected, more than the limit of L. Search anyway?".
std::string HeavyRunQuestion(const RunEstimate& estimate, const std::string& rangeName,
                             std::int64_t matrixLimit);

}  // namespace qel
