#include "search/ElsScan.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "search/SearchLists.h"

namespace qel {

namespace {

// Exchange sort of entries first..last by weight; equal weights are not exchanged.
void ExchangeSort(std::vector<std::int64_t>& weight, std::vector<std::int32_t>& pos,
                  std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
        for (std::size_t j = i + 1; j <= last; ++j) {
            if (weight[j] < weight[i]) {
                std::swap(weight[i], weight[j]);
                std::swap(pos[i], pos[j]);
            }
        }
    }
}

// Puts next to the rarest letter a letter adjacent to it in the term, so that on the circle
// the two anchors are one letter apart.
void MakeAnchorsAdjacent(std::vector<std::int64_t>& weight, std::vector<std::int32_t>& pos) {
    if (std::abs(pos[1] - pos[0]) == 1) return;
    for (std::size_t i = 2; i < pos.size(); ++i) {
        if (std::abs(pos[i] - pos[0]) != 1) continue;
        std::swap(weight[1], weight[i]);
        std::swap(pos[1], pos[i]);
        if (i >= 3) ExchangeSort(weight, pos, 2, i);
        return;
    }
}

}  // namespace

ElsLetterPlan PlanElsLetters(std::string_view term, const Text& text, LetterOrderRule rule) {
    ElsLetterPlan plan;
    plan.Term = std::string(term);
    const std::size_t length = term.size();
    std::vector<std::int64_t> weight(length);
    plan.Pos.resize(length);
    for (std::size_t k = 0; k < length; ++k) {
        plan.Pos[k] = static_cast<std::int32_t>(k + 1);
        const auto c = static_cast<std::uint8_t>(term[k]);
        weight[k] =
            c == static_cast<std::uint8_t>(kWildcard) ? text.TextLength : text.LetterCounts[c];
    }
    if (length >= 2) ExchangeSort(weight, plan.Pos, 0, length - 1);
    const bool toroidal =
        rule == LetterOrderRule::Toroidal || rule == LetterOrderRule::RankToroidal;
    if (toroidal && length >= 3) MakeAnchorsAdjacent(weight, plan.Pos);

    if (rule == LetterOrderRule::Toroidal) {
        if (length >= 2 && plan.Pos[0] > plan.Pos[1]) {
            std::reverse(plan.Term.begin(), plan.Term.end());
            for (auto& p : plan.Pos) p = static_cast<std::int32_t>(length) - p + 1;
            // A palindrome reads the same mirrored: its ELS are found as they stand and
            // need no translating back.
            plan.Reversed = plan.Term != term;
        }
    } else if (length >= 2 && plan.Pos[1] < plan.Pos[0]) {
        std::swap(plan.Pos[0], plan.Pos[1]);
        std::swap(weight[0], weight[1]);
    }

    plan.R.resize(length);
    plan.Rel.resize(length);
    for (std::size_t k = 0; k < length; ++k) {
        plan.R[k] = static_cast<std::uint8_t>(plan.Term[plan.Pos[k] - 1]);
    }
    plan.A = length ? plan.Pos[0] : 0;
    plan.D = length >= 2 ? plan.Pos[1] - plan.Pos[0] : 0;
    for (std::size_t k = 0; k < length; ++k) plan.Rel[k] = plan.Pos[k] - plan.A;

    const auto isWild = [&](std::size_t k) { return plan.R[k] == kWildcard; };
    if (rule == LetterOrderRule::RankLinear || rule == LetterOrderRule::RankToroidal) {
        // The smallest k >= 2 (1-based) that is the last letter or is followed by a wildcard.
        std::size_t k = 2;
        while (k < length && !isWild(k)) ++k;
        plan.Kmax = static_cast<std::int32_t>(std::min(k, length));
    } else {
        plan.Kmax = static_cast<std::int32_t>(
            std::count_if(term.begin(), term.end(), [](char c) { return c != kWildcard; }));
    }
    return plan;
}

LetterBits::LetterBits(const Text& text, std::uint8_t letter) {
    const std::int64_t n = text.RangeLast - text.RangeFirst + 1;
    words_.assign(static_cast<std::size_t>(std::max<std::int64_t>(n, 0) / 64 + 2), 0);
    const std::uint8_t* letters = text.RangeLetters();
    for (std::int64_t off = 0; off < n; ++off) {
        if (letters[off] == letter) {
            words_[static_cast<std::size_t>(off >> 6)] |= std::uint64_t{1} << (off & 63);
        }
    }
}

ElsAnchorLists BuildAnchorLists(const ElsLetterPlan& plan, const Text& text) {
    ElsAnchorLists lists;
    const std::int64_t n = text.RangeLast - text.RangeFirst + 1;
    if (plan.R.size() < 2 || n <= 0 || plan.D < 1) return lists;
    const std::uint8_t first = plan.R[0];
    const std::uint8_t second = plan.R[1];
    const std::int32_t d = plan.D;
    lists.FirstAnchorList.reserve(static_cast<std::size_t>(text.LetterCounts[first]) + 1);
    lists.SecondAnchorList.resize(static_cast<std::size_t>(d));
    for (auto& list : lists.SecondAnchorList) {
        list.reserve(static_cast<std::size_t>(text.LetterCounts[second] / d) + 1);
    }
    const std::uint8_t* letters = text.RangeLetters();
    // An anchor can be a wildcard (a term with fewer than two letters that are not, or on the
    // circle a wildcard next to the rarest letter); then every position is an occurrence.
    const bool anyFirst = first == static_cast<std::uint8_t>(kWildcard);
    const bool anySecond = second == static_cast<std::uint8_t>(kWildcard);
    for (std::int32_t off = 0; off < n; ++off) {
        const std::uint8_t c = letters[off];
        if (c == first || anyFirst) lists.FirstAnchorList.push_back(off);
        if (c == second || anySecond) {
            lists.SecondAnchorList[static_cast<std::size_t>(off % d)].push_back(off / d);
        }
    }

    // Letters checked after the anchors, each bitset built once however often it is needed.
    // Every letter that is not a wildcard is checked, wherever the anchor fix-ups left it.
    std::vector<std::uint8_t> built;
    for (std::size_t k = 2; k < plan.R.size(); ++k) {
        if (plan.R[k] == static_cast<std::uint8_t>(kWildcard)) continue;
        if (std::find(built.begin(), built.end(), plan.R[k]) == built.end()) {
            built.push_back(plan.R[k]);
        }
    }
    lists.Bits.reserve(built.size());
    for (const auto letter : built) lists.Bits.emplace_back(text, letter);
    for (std::size_t k = 2; k < plan.R.size(); ++k) {
        if (plan.R[k] == static_cast<std::uint8_t>(kWildcard)) continue;
        const auto at = static_cast<std::size_t>(std::find(built.begin(), built.end(), plan.R[k]) -
                                                 built.begin());
        lists.Checks.push_back({lists.Bits[at].data(), plan.Rel[k]});
    }
    return lists;
}

}  // namespace qel

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QEL_HAVE_AVX512_KERNEL 1
#endif

namespace qel {

namespace {

std::size_t FirstCheckPlain(const std::int32_t* q, std::size_t from, std::size_t size,
                            std::int64_t base, std::int64_t rel, const std::uint64_t* bits,
                            std::uint32_t* passed, std::size_t m) {
    for (std::size_t i = from; i < size; ++i) {
        const std::int64_t p = base + rel * q[i];
        passed[m] = static_cast<std::uint32_t>(i);
        m += (bits[p >> 6] >> (p & 63)) & 1U;
    }
    return m;
}

#ifdef QEL_HAVE_AVX512_KERNEL
// GCC 12's AVX-512 headers start some intrinsics from a deliberately undefined register,
// which -Wmaybe-uninitialized reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Sixteen candidates at a time: the offsets in 32-bit lanes (the true offset lies in
// 0..2^31, so the low 32 bits of the products are exact), the bitset read as 32-bit words
// with one gather, the passing lane numbers packed together.
__attribute__((target("avx512f"))) std::size_t FirstCheckAvx512(const std::int32_t* q,
                                                                std::size_t size, std::int64_t base,
                                                                std::int64_t rel,
                                                                const std::uint64_t* bits,
                                                                std::uint32_t* passed) {
    const __m512i vbase =
        _mm512_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(base)));
    const __m512i vrel = _mm512_set1_epi32(static_cast<std::int32_t>(rel));
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i low5 = _mm512_set1_epi32(31);
    const __m512i one = _mm512_set1_epi32(1);
    std::size_t m = 0;
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        const __m512i vq = _mm512_loadu_si512(q + i);
        const __m512i p = _mm512_add_epi32(vbase, _mm512_mullo_epi32(vrel, vq));
        const __m512i words = _mm512_i32gather_epi32(_mm512_srli_epi32(p, 5), bits, 4);
        const __m512i shifted = _mm512_srlv_epi32(words, _mm512_and_si512(p, low5));
        const __mmask16 hit = _mm512_test_epi32_mask(shifted, one);
        const __m512i index =
            _mm512_add_epi32(lanes, _mm512_set1_epi32(static_cast<std::int32_t>(i)));
        _mm512_storeu_si512(passed + m, _mm512_maskz_compress_epi32(hit, index));
        m += static_cast<std::size_t>(__builtin_popcount(hit));
    }
    return FirstCheckPlain(q, i, size, base, rel, bits, passed, m);
}
#pragma GCC diagnostic pop

bool HasAvx512() {
    static const bool has = __builtin_cpu_supports("avx512f");
    return has;
}
#endif

}  // namespace

std::size_t FirstCheckBlock(const std::int32_t* q, std::size_t size, std::int64_t base,
                            std::int64_t rel, const std::uint64_t* bits, std::uint32_t* passed) {
#ifdef QEL_HAVE_AVX512_KERNEL
    if (HasAvx512()) return FirstCheckAvx512(q, size, base, rel, bits, passed);
#endif
    return FirstCheckPlain(q, 0, size, base, rel, bits, passed, 0);
}

}  // namespace qel
