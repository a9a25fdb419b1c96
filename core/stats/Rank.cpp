#include "stats/Rank.h"

#include <algorithm>
#include <cstdlib>

#include "matrix/Geometry.h"
#include "search/ElsScan.h"

namespace qel {

namespace {

struct Tally {
    std::int64_t M = 0;
    std::int32_t Smaller = 0;
    std::int32_t TextCount = 0;
    void Add(std::int64_t y) {
        const std::int64_t magnitude = y < 0 ? -y : y;
        Smaller += magnitude != M;
        TextCount += magnitude == 1;
    }
};

bool AllMatch(const ElsAnchorLists& lists, std::int64_t anchor, std::int64_t y) {
    for (const auto& check : lists.Checks) {
        if (!TestBit(check.Bits, anchor + check.Rel * y)) return false;
    }
    return true;
}

void CountLinear(const ElsLetterPlan& plan, const ElsAnchorLists& lists, bool palindrome,
                 const CorpusState& corpus, Tally& tally) {
    const std::int64_t d = plan.D;
    const auto length = static_cast<std::int32_t>(plan.R.size());
    for (const std::int32_t z : lists.First) {
        const SkipLimits b =
            SkipBounds(plan.A, corpus.RangeFirst + z, length, corpus.RangeFirst, corpus.RangeLast);
        const std::int64_t lo = std::max<std::int64_t>(b.MinSkip, palindrome ? 1 : -tally.M);
        const std::int64_t hi = std::min<std::int64_t>(b.MaxSkip, tally.M);
        if (lo > hi) continue;
        const auto& seconds = lists.SecondByResidue[static_cast<std::size_t>(z % d)];
        const std::int64_t qz = z / d;
        auto it = std::lower_bound(seconds.begin(), seconds.end(), qz + lo,
                                   [](std::int32_t v, std::int64_t x) { return v < x; });
        for (; it != seconds.end() && *it - qz <= hi; ++it) {
            const std::int64_t y = *it - qz;
            if (y != 0 && AllMatch(lists, z, y)) tally.Add(y);
        }
    }
}

void CountToroidal(const ElsAnchorLists& lists, const CorpusState& corpus, Tally& tally) {
    const std::int64_t n = corpus.TextLength;
    const std::int64_t hi = std::min<std::int64_t>(tally.M, n - 1);
    const auto& seconds = lists.SecondByResidue[0];
    if (seconds.empty() || hi < 1) return;
    for (const std::int32_t z : lists.First) {
        // Occurrences at circular distance 1..hi after z, in increasing order.
        std::int64_t x0 = z + 1;
        std::int64_t lap = 0;
        if (x0 >= n) {
            x0 -= n;
            lap = n;
        }
        auto j = static_cast<std::size_t>(std::lower_bound(seconds.begin(), seconds.end(), x0) -
                                          seconds.begin());
        for (;;) {
            if (j == seconds.size()) {
                j = 0;
                lap += n;
            }
            const std::int64_t y = seconds[j] + lap - z;
            if (y > hi) break;
            ++j;
            bool match = true;
            for (const auto& check : lists.Checks) {
                const std::int64_t p = ((z + check.Rel * y) % n + n) % n;
                if (!TestBit(check.Bits, p)) {
                    match = false;
                    break;
                }
            }
            if (match) tally.Add(y);
        }
    }
}

}  // namespace

RankResult ComputeRank(std::string_view letters, bool isPalindrome, bool toroidal,
                       std::int32_t skip, const CorpusState& corpus) {
    Tally tally;
    tally.M = std::abs(std::int64_t{skip});
    if (letters.size() >= 2 && corpus.TextLength > 0 && tally.M > 0) {
        const ElsLetterPlan plan =
            PlanElsLetters(letters, corpus,
                           toroidal ? LetterOrderRule::RankToroidal : LetterOrderRule::RankLinear);
        const ElsAnchorLists lists = BuildAnchorLists(plan, corpus);
        if (toroidal) {
            CountToroidal(lists, corpus, tally);
        } else {
            CountLinear(plan, lists, isPalindrome, corpus, tally);
        }
    }
    return {tally.Smaller + 1, tally.TextCount};
}

}  // namespace qel
