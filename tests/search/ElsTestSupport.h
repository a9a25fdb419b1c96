// Small corpora and a plain brute-force ELS search to check the engines against.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "corpus/Positions.h"
#include "corpus/QEL_const.h"
#include "search/SearchLists.h"

namespace elstest {

using Els = std::pair<std::int32_t, std::int32_t>;  // (skip, start)

// The text of positions [first, last] of a book whose letters 1..n are `letters`, with its
// counts.
inline qel::Text MakeCorpus(const std::string& letters, std::int64_t first = 1,
                            std::int64_t last = -1) {
    // The letters are indexed by absolute position, so x maps to letters[x - 1], and the string
    // must reach at least to last. A negative last means the end of the string. For example,
    // "abcde" with first 2 and last 4 gives TextLength 3 and Letters "bcd", and the counts cover
    // only those three letters.
    qel::Text c;
    c.RangeFirst = first;
    c.RangeLast = last < 0 ? static_cast<std::int64_t>(letters.size()) : last;
    c.TextLength = static_cast<std::int32_t>(c.RangeLast - c.RangeFirst + 1);
    for (auto x = c.RangeFirst; x <= c.RangeLast; ++x) {
        const auto letter = static_cast<std::uint8_t>(letters[static_cast<std::size_t>(x - 1)]);
        c.Letters.push_back(letter);
        ++c.LetterCounts[letter];
    }
    return c;
}

// Compares the string with a reversed copy, so the empty string and any one-letter string count as
// palindromes.
inline bool IsPalindrome(const std::string& s) {
    return std::string(s.rbegin(), s.rend()) == s;
}

inline qel::T_SL_PLS MakeTerm(const std::string& letters, std::int32_t from, std::int32_t to,
                              bool toroidal = false) {
    // LetterCount includes wildcards, and the palindrome test runs on the raw letters, wildcards
    // included.
    qel::T_SL_PLS e;
    e.TermLetters = letters;
    e.LetterCount = static_cast<std::int32_t>(letters.size());
    e.IsPalindrome = IsPalindrome(letters);
    e.FromSkip = from;
    e.ToSkip = to;
    e.Toroidal = toroidal;
    return e;
}

inline std::vector<Els> SlotEls(const qel::T_SL_pELS& slot) {
    std::vector<Els> out;
    // Slots are read from index 1 to Count, and each is paired as (skip, start) to match Els.
    for (std::int32_t i = 1; i <= slot.Count; ++i) out.emplace_back(slot.Skips[i], slot.Starts[i]);
    return out;
}

inline bool LettersAt(const qel::Text& c, const std::string& term, std::int64_t start,
                      std::int64_t skip, bool wrap) {
    for (std::size_t i = 0; i < term.size(); ++i) {
        // Letter i lies at start + i·skip. On the circle the position is wrapped into the range;
        // on the straight text any letter outside [RangeFirst, RangeLast] rejects the placement.
        std::int64_t p = start + static_cast<std::int64_t>(i) * skip;
        if (wrap) {
            p = qel::WrapPosition(p, c);
        } else if (p < c.RangeFirst || p > c.RangeLast) {
            return false;
        }
        // A wildcard matches any letter.
        if (term[i] != qel::kWildcard && c.At(p) != static_cast<std::uint8_t>(term[i])) {
            return false;
        }
    }
    return true;
}

inline void SortEls(std::vector<Els>& v) {
    // Orders by absolute skip, then by signed skip so that a negative skip comes first, then by
    // start. For example (2,1), (-2,5), (1,9) sorts to (1,9), (-2,5), (2,1).
    std::sort(v.begin(), v.end(), [](const Els& x, const Els& y) {
        const auto ax = std::abs(std::int64_t{x.first});
        const auto ay = std::abs(std::int64_t{y.first});
        if (ax != ay) return ax < ay;
        if (x.first != y.first) return x.first < y.first;
        return x.second < y.second;
    });
}

inline int RealLetters(const std::string& term) {
    return static_cast<int>(
        std::count_if(term.begin(), term.end(), [](char ch) { return ch != qel::kWildcard; }));
}

// Every start, every skip of [from, to] on the straight text.
inline std::vector<Els> BruteLinear(const qel::Text& c, const qel::T_SL_PLS& e) {
    std::vector<Els> out;
    // A term with fewer than two real letters yields no ELS at all.
    if (RealLetters(e.TermLetters) < 2) return out;
    for (std::int64_t skip = e.FromSkip; skip <= e.ToSkip; ++skip) {
        // A palindrome read at skip -k gives the same letters as at +k, so only positive skips are
        // kept for it.
        if (skip == 0 || (e.IsPalindrome && skip < 0)) continue;
        // The term spans (l-1)·|skip| positions. With TextLength 10 and 4 letters, skip 3 spans 9
        // and is tried, while skip 4 spans 12 and is skipped.
        if (std::abs(skip) * (e.LetterCount - 1) >= c.TextLength) continue;
        for (auto start = c.RangeFirst; start <= c.RangeLast; ++start) {
            if (LettersAt(c, e.TermLetters, start, skip, false)) {
                out.emplace_back(static_cast<std::int32_t>(skip), static_cast<std::int32_t>(start));
            }
        }
    }
    SortEls(out);
    return out;
}

// Every start, every skip of [from, to] within 1..N-1 on the circle; a palindrome only up to
// N div 2 (skips k and N - k read it alike).
inline std::vector<Els> BruteToroidal(const qel::Text& c, const qel::T_SL_PLS& e) {
    std::vector<Els> out;
    if (RealLetters(e.TermLetters) < 2) return out;
    const std::int64_t n = c.TextLength;
    std::int64_t hi = std::min<std::int64_t>(e.ToSkip, n - 1);
    if (e.IsPalindrome) hi = std::min(hi, n / 2);
    // Skips start at 1 at the least. With n 10 and a palindrome, a ToSkip of 9 is capped to hi 5.
    for (std::int64_t skip = std::max(e.FromSkip, 1); skip <= hi; ++skip) {
        // Every start in the range is tried, and each letter wraps around the circle, so no start
        // is ever cut off by the ends.
        for (auto start = c.RangeFirst; start <= c.RangeLast; ++start) {
            if (LettersAt(c, e.TermLetters, start, skip, true)) {
                out.emplace_back(static_cast<std::int32_t>(skip), static_cast<std::int32_t>(start));
            }
        }
    }
    SortEls(out);
    return out;
}

}  // namespace elstest
