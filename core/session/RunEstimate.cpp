/*
 * Sums the expected ELS of every list entry into a RunEstimate, and turns that estimate into the
 * question the front end asks before a heavy run. EstimateRun walks each MasterWord's entries. It
 * counts their expectations only when the ELS phase will run. It also finds the first MasterWord
 * with no SlaveWords whose own expectation passes the matrix limit. HeavyRunQuestion then words
 * whichever of these two causes holds.
 */
#include "session/RunEstimate.h"

#include <cstdio>

#include "corpus/Encoding.h"

namespace qel {

RunEstimate EstimateRun(const SearchState& search, std::int64_t matrixLimit) {
    RunEstimate estimate;
    // Starting at -1 lets the first entry name LargestTerm even when it expects 0; on a tie the
    // earlier term stays. LargestTerm is tracked even when the ELS count is skipped.
    std::int64_t largest = -1;
    for (std::int32_t m = 1; m <= search.MasterWordCount; ++m) {
        const auto mi = static_cast<std::size_t>(m);
        for (std::int32_t k = 0; k <= search.SlaveWordCounts[mi]; ++k) {
            const T_SL_PLS& entry = search.SearchLists[mi][static_cast<std::size_t>(k)];
            if (!search.ElsResultsCurrent) estimate.ExpectedEls += entry.Expected;
            if (entry.Expected > largest) {
                largest = entry.Expected;
                estimate.LargestTerm = entry.TermLetters;
            }
        }
        // A limit of 0 or less keeps every matrix: there is none to pass.
        if (matrixLimit > 0 && estimate.LoneMasterWord == 0 && search.SlaveWordCounts[mi] == 0 &&
            search.SearchLists[mi][0].Expected > matrixLimit)
            estimate.LoneMasterWord = m;
    }
    // Example: 245,000,000 expected ELS at 8 bytes each gives 1,960,000,000 bytes, which
    // HeavyRunQuestion prints as 2.0 GB.
    estimate.Bytes = estimate.ExpectedEls * kBytesPerEls;
    estimate.Heavy = estimate.ExpectedEls > kHeavyElsCount || estimate.LoneMasterWord != 0;
    return estimate;
}

std::string HeavyRunQuestion(const RunEstimate& estimate, const std::string& rangeName,
                             std::int64_t matrixLimit) {
    std::string text;
    if (estimate.ExpectedEls > kHeavyElsCount) {
        char gigabytes[32];
        std::snprintf(gigabytes, sizeof gigabytes, "%.1f",
                      static_cast<double>(estimate.Bytes) / 1e9);
        text = HebrewToUtf8(estimate.LargestTerm) + " over " + rangeName + ": about " +
               GroupThousands(estimate.ExpectedEls) + " ELS expected, about " + gigabytes + " GB.";
    }
    if (estimate.LoneMasterWord != 0) {
        if (!text.empty()) text += " ";
        text += "MasterWord " + std::to_string(estimate.LoneMasterWord) +
                " has no SlaveWords: each of its ELS is a matrix, more than the limit of " +
                GroupThousands(matrixLimit) + ".";
    }
    // When both causes hold, the two parts are joined by a space. When neither holds, the text is
    // only the trailing question.
    return text + " Search anyway?";
}

}  // namespace qel
