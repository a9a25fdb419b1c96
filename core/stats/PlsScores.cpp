/*
 * Scores how closely each slave word's ELS lie to its master word's, slot by slot, ranks the plain
 * slot's score among the slots, and combines the ranks into P1, P2 and their label texts. The
 * calls depend on a fixed order. ComputeSpans fills the SpanLow and SpanHigh arrays that
 * ComputeDomains reads, and the resulting domains weight SlaveWordScores. ScoreSlaveWords stores
 * the scores that RankSlaveWords turns into RankRatio, which ComputeP1 and ComputeP2 read. Arrays
 * are 1-based and element 0 is unused or 0.
 */
#include "stats/PlsScores.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "matrix/Geometry.h"
#include "search/Expected.h"

namespace qel {

namespace {

std::size_t Index(std::int64_t i) {
    return static_cast<std::size_t>(i);
}

// Squaring in long double keeps large offsets from overflowing 64-bit integers.
long double Squared(std::int64_t v) {
    return static_cast<long double>(v) * static_cast<long double>(v);
}

}  // namespace

void ComputeSpans(T_SL_pELS& slot, std::int32_t L) {
    // Element 0 is allocated but left 0, matching the 1-based entries.
    const auto n = Index(slot.Count) + 1;
    slot.SpanLow.assign(n, 0);
    slot.SpanHigh.assign(n, 0);
    for (std::size_t i = 1; i < n; ++i) {
        const std::int64_t start = slot.Starts[i];
        // For example, start 100, skip -5 and L 4 give reach 85, so SpanLow is 85 and SpanHigh
        // 100; a positive skip keeps start as the low end.
        const std::int64_t reach = std::int64_t{slot.Skips[i]} * (L - 1) + start;
        slot.SpanLow[i] = static_cast<std::int32_t>(slot.Skips[i] <= 0 ? reach : start);
        slot.SpanHigh[i] = static_cast<std::int32_t>(slot.Skips[i] <= 0 ? start : reach);
    }
}

void ComputeDomains(T_SL_pELS& slot, std::int64_t rangeFirst, std::int64_t rangeLast) {
    const auto n = Index(slot.Count) + 1;
    // Each domain starts as the whole range, with an exclusive high end at rangeLast + 1.
    slot.DomainLow.assign(n, static_cast<std::int32_t>(rangeFirst));
    slot.DomainHigh.assign(n, static_cast<std::int32_t>(rangeLast + 1));
    slot.DomainLow[0] = slot.DomainHigh[0] = 0;
    const auto& low = slot.SpanLow;
    const auto& high = slot.SpanHigh;
    // Each entry is compared only with earlier entries of smaller |skip|. Entry 1 therefore keeps
    // the whole range, and the result depends on the order of the entries.
    for (std::size_t j = 2; j < n; ++j) {
        const std::int64_t skipJ = std::llabs(slot.Skips[j]);
        for (std::size_t k = 1; k < j; ++k) {
            if (std::llabs(slot.Skips[k]) >= skipJ) continue;
            if (low[k] >= low[j] && high[k] <= high[j]) {  // k lies within j
                // When a shorter-skip span lies inside j's span, j's domain collapses to width 1
                // at low[j], discarding any earlier narrowing, and the search for j stops.
                slot.DomainLow[j] = low[j];
                slot.DomainHigh[j] = low[j] + 1;
                break;
            }
            // Otherwise j is narrowed toward k: a j starting after k cannot begin before low[k],
            // and a j starting before k cannot end after high[k]. Equal low ends change nothing.
            if (low[j] > low[k]) {
                slot.DomainLow[j] = std::max(slot.DomainLow[j], low[k]);
            } else if (low[j] < low[k]) {
                slot.DomainHigh[j] = std::min(slot.DomainHigh[j], high[k]);
            }
        }
    }
}

long double PairCloseness(const T_SL_pELS& A, std::int32_t ia, const T_SL_pELS& B, std::int32_t ib,
                          std::int32_t lenA, std::int32_t lenB) {
    const std::int64_t c = A.Skips[Index(ia)];
    const std::int64_t d = B.Skips[Index(ib)];
    const std::int64_t startA = A.Starts[Index(ia)];
    const std::int64_t startB = B.Starts[Index(ib)];
    long double sum = 0;
    for (std::int64_t i = 1; i <= 10; ++i) {
        const RoundedQuotient hr = RoundedDivide(c, i, 1);
        const std::int64_t h = hr.q;
        // The loop stops at the first row length below 2, which ends the sum there.
        if (h < 2) break;
        const RoundedQuotient ef = RoundedDivide(d, h, 0);
        long double best = 1e30L;
        for (std::int64_t a = 0; a < lenA; ++a) {
            const std::int64_t posA = startA + a * c;
            for (std::int64_t b = 0; b < lenB; ++b) {
                // Each letter distance is split into q rows of h plus w, with w moved into (-h/2,
                // h/2]. For example, delta 23 with h 10 gives q 2, w 3 (13); delta 27 gives w 7,
                // which becomes -3 with q 3 (18).
                const std::int64_t delta = std::llabs(startB + b * d - posA);
                std::int64_t q = delta / h;
                std::int64_t w = delta % h;
                if (2 * w > h) {
                    w -= h;
                    q += 1;
                }
                best = std::min(best, Squared(q) + Squared(w));
            }
        }
        // Each row length adds 100 over the nearest pair's squared offset plus the squared
        // quotient and remainder of d by h, i², and the squared remainder of c by i. Closer
        // letters, a smaller i and exact divisions therefore score higher.
        sum += 100.0L / (best + Squared(ef.q) + Squared(ef.r) + Squared(i) + Squared(hr.r));
    }
    return sum;
}

std::array<long double, kSlotCount + 1> SlaveWordScores(const T_SL_PLS& master,
                                                        const T_SL_PLS& slave, bool mwElsOnly) {
    std::array<long double, kSlotCount + 1> scores{};
    const std::int32_t lenA = master.LetterCount;
    const std::int32_t lenB = slave.LetterCount;
    for (std::size_t b = 1; b <= kSlotCount; ++b) {
        // With mwElsOnly, every slave slot is compared with the master's plain slot; otherwise
        // slot b is compared with slot b.
        const T_SL_pELS& A = master.Slots[mwElsOnly ? std::size_t{kPlainSlot} : b];
        const T_SL_pELS& B = slave.Slots[b];
        long double score = 0;
        for (std::int32_t l = 1; l <= A.Count; ++l) {
            for (std::int32_t g = 1; g <= B.Count; ++g) {
                std::int64_t w =
                    std::int64_t{std::min(A.DomainHigh[Index(l)], B.DomainHigh[Index(g)])} -
                    std::max(A.DomainLow[Index(l)], B.DomainLow[Index(g)]);
                // The domain overlap is floored to 1, so pairs with disjoint domains still count
                // with weight 1. Closeness is summed both ways because PairCloseness takes its row
                // lengths from the first argument's skip only.
                w = std::max<std::int64_t>(w, 1);
                score += static_cast<long double>(w) * (PairCloseness(A, l, B, g, lenA, lenB) +
                                                        PairCloseness(B, g, A, l, lenB, lenA));
            }
        }
        scores[b] = score;
    }
    return scores;
}

SlaveWordRank RankOfScores(const std::array<long double, kSlotCount + 1>& scores) {
    SlaveWordRank rank;
    const long double v = scores[kPlainSlot];
    // A plain slot scoring 0 returns the rank with its defaults.
    if (v == 0) return rank;
    for (std::size_t b = 1; b <= kSlotCount; ++b) {
        if (scores[b] > 0) {
            ++rank.ValidSlots;
            if (scores[b] >= v) ++rank.ScoreRank;
        }
    }
    // A ratio is formed only from at least 10 positive slots: 3 of 20 gives 0.15, which counts as
    // a hit in ComputeP1. Ties with the plain score raise ScoreRank.
    if (rank.ValidSlots >= 10) {
        rank.RankRatio = static_cast<long double>(rank.ScoreRank) / rank.ValidSlots;
    }
    return rank;
}

void ScoreSlaveWords(SearchState& state, std::int32_t m, bool mwElsOnly) {
    auto& list = state.SearchLists[Index(m)];
    for (std::int32_t k = 1; k <= state.SlaveWordCounts[Index(m)]; ++k) {
        // Entry 0 of the list is the master word; these scores must exist before RankSlaveWords
        // reads them.
        list[Index(k)].Slots.Scores() = SlaveWordScores(list[0], list[Index(k)], mwElsOnly);
    }
}

void RankSlaveWords(SearchState& state, std::int32_t m) {
    auto& list = state.SearchLists[Index(m)];
    for (std::int32_t k = 1; k <= state.SlaveWordCounts[Index(m)]; ++k) {
        T_SL_PLS& e = list[Index(k)];
        const SlaveWordRank rank = RankOfScores(e.Slots.Scores());
        e.ScoreRank = rank.ScoreRank;
        e.ValidSlots = rank.ValidSlots;
        e.RankRatio = rank.RankRatio;
    }
}

long double P1Of(std::int64_t n, std::int64_t s) {
    // Computes the chance of at least s successes in n trials of probability 0.2. For example, n 3
    // and s 2 give 3·0.04·0.8 + 0.008 = 0.104.
    if (s == 0) return 1;
    long double p = 0;
    for (std::int64_t i = s; i <= n; ++i) {
        // C(n, i) in floating point.
        long double binomial = 1;
        // Each partial product (n−i+1)…(n−i+j)/j! equals C(n−i+j, j), so the factors build C(n, i)
        // step by step.
        for (std::int64_t j = 1; j <= i; ++j) {
            binomial = binomial * static_cast<long double>(n - i + j) / static_cast<long double>(j);
        }
        p += binomial * std::pow(0.2L, static_cast<long double>(i)) *
             std::pow(0.8L, static_cast<long double>(n - i));
    }
    return p;
}

long double P2Of(std::int64_t n, long double x) {
    if (n == 0) return 1;
    if (n == 1 || x <= 0) return 0;
    // Computes x·Σ over i below n of (−ln x)^i/i!, the chance that the product of n independent
    // uniform values on (0, 1) is at most x. For example, n 2 and x 0.1 give 0.1·(1 + 2.3026) ≈
    // 0.330.
    const long double minusLog = -std::log(x);
    long double term = 1;  // (-ln x)^i / i!
    long double sum = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        if (i > 0) term = term * minusLog / static_cast<long double>(i);
        sum += term;
    }
    return x * sum;
}

long double ComputeP1(const SearchState& state) {
    std::int64_t n = 0;
    std::int64_t s = 0;
    for (std::int32_t m = 1; m <= state.MasterWordCount; ++m) {
        for (std::int32_t k = 1; k <= state.SlaveWordCounts[Index(m)]; ++k) {
            const long double ratio = state.SearchLists[Index(m)][Index(k)].RankRatio;
            // A pair with ratio 0 is left out of both n and s; a ratio of exactly 0.2 counts as a
            // success.
            if (ratio == 0) continue;
            ++n;
            if (ratio <= 0.2L) ++s;
        }
    }
    return P1Of(n, s);
}

long double ComputeP2(const SearchState& state) {
    std::int64_t n = 0;
    long double x = 1;
    for (std::int32_t m = 1; m <= state.MasterWordCount; ++m) {
        for (std::int32_t k = 1; k <= state.SlaveWordCounts[Index(m)]; ++k) {
            const long double ratio = state.SearchLists[Index(m)][Index(k)].RankRatio;
            if (ratio == 0) continue;
            ++n;
            x *= ratio;
        }
    }
    return P2Of(n, x);
}

std::int64_t RankAmongTexts(const std::vector<long double>& values) {
    std::int64_t count = 0;
    // values[0] is this text's figure; the count covers compared texts at or below it, ties
    // included.
    for (std::size_t t = 1; t < values.size(); ++t) count += values[t] <= values[0];
    return count;
}

PlsLabels MakePlsLabels(const std::vector<long double>& p1, const std::vector<long double>& p2,
                        std::int32_t masterWordCount, char decimalSeparator) {
    PlsLabels labels;
    const auto n = static_cast<std::int64_t>(p1.size()) - 1;
    // At least one compared text and equal sizes are required; otherwise every label stays empty.
    if (n < 1 || p2.size() != p1.size()) return labels;
    const auto format = [&](long double v) { return FormatReal(3, 3, 1, v, decimalSeparator); };
    const auto mean = [&](const std::vector<long double>& v) {
        long double sum = 0;
        for (std::size_t t = 1; t < v.size(); ++t) sum += v[t];
        return sum / static_cast<long double>(n);
    };
    labels.P1 = "P1= " + format(p1[0]);
    labels.P2 = "P2= " + format(p2[0]);
    labels.P1Mean = "P1'= " + format(mean(p1));
    labels.P2Mean = "P2'= " + format(mean(p2));
    const std::int64_t r1 = RankAmongTexts(p1);
    const std::int64_t r2 = RankAmongTexts(p2);
    labels.R1 = "R1= " + std::to_string(r1);
    labels.R2 = "R2= " + std::to_string(r2);
    // For example, n 1000, ranks 4 and 7 and 2 MasterWords give p 0.008 and "p-value= 1/125". A
    // smaller rank of 0 prints "p-value< 1/1000".
    const long double p = static_cast<long double>(std::min(r1, r2)) / static_cast<long double>(n) *
                          static_cast<long double>(masterWordCount);
    if (p == 0) {
        labels.PValue = "p-value< 1/" + std::to_string(n);
    } else {
        labels.PValue =
            "p-value= 1/" +
            std::to_string(static_cast<std::int64_t>(std::nearbyint(1.0L / p)));  // halves to even
    }
    return labels;
}

}  // namespace qel
