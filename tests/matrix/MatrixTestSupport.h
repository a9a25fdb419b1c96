// Helpers the matrix tests share: search-list terms and their ELS found by brute force.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "matrix/MatrixSearch.h"

namespace qeltest {

// Every ELS of the term in the straight text within the skip range, in the ELS engine's
// order: |skip|, then skip, then start.
inline void FillEls(const qel::Text& corpus, qel::T_SL_PLS& term) {
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> found;
    const auto len = static_cast<std::int64_t>(term.TermLetters.size());
    for (std::int32_t skip = term.FromSkip; skip <= term.ToSkip; ++skip) {
        if (skip == 0) continue;
        for (std::int64_t s = corpus.RangeFirst; s <= corpus.RangeLast; ++s) {
            const std::int64_t end = s + (len - 1) * skip;
            if (end < corpus.RangeFirst || end > corpus.RangeLast) continue;
            bool ok = true;
            for (std::int64_t j = 0; j < len && ok; ++j) {
                ok = corpus.At(s + j * skip) == static_cast<std::uint8_t>(term.TermLetters[j]);
            }
            if (ok) found.emplace_back(std::abs(skip), skip, static_cast<std::int32_t>(s));
        }
    }
    std::sort(found.begin(), found.end());
    qel::T_SL_pELS& slot = term.Slots[qel::kPlainSlot];
    slot.Count = static_cast<std::int32_t>(found.size());
    slot.Starts.assign(1, 0);
    slot.Skips.assign(1, 0);
    for (const auto& [mag, skip, start] : found) {
        slot.Starts.push_back(start);
        slot.Skips.push_back(skip);
        slot.SkipOneCount += skip == 1;
    }
}

inline qel::T_SL_PLS Term(const std::string& letters, bool isAnd, std::int32_t from = -50,
                          std::int32_t to = 50) {
    qel::T_SL_PLS t;
    t.TermLetters = letters;
    t.Translation = letters;
    t.LetterCount = static_cast<std::int32_t>(letters.size());
    t.IsPalindrome = std::equal(letters.begin(), letters.end(), letters.rbegin());
    t.FromSkip = from;
    t.ToSkip = to;
    t.AndOr = isAnd;
    return t;
}

}  // namespace qeltest
