/*
 * Computes a word's rank by counting every equidistant letter sequence of its letters whose skip
 * magnitude is at most the word's own M. ComputeRank plans the letters and builds anchor lists.
 * CountLinear or CountToroidal then walks each first-anchor occurrence, finds second-anchor
 * occurrences at candidate skips, tests the remaining letter checks and hands each match to a
 * Tally. A Pacer in both loops reports one progress step per first-anchor occurrence and holds a
 * sticky stop. ProgressStart comes before the scan and Pacer::Finish after it.
 */
#include "stats/Rank.h"

#include <algorithm>
#include <cstdlib>

#include "corpus/Positions.h"
#include "search/ElsScan.h"

namespace qel {

namespace {

// M is the word's |skip|, and both scans keep |y| <= M. Smaller therefore counts matches with |y|
// < M, and TextCount counts those with |y| = 1. For example, M = 5 with matches -3, 1 and 5 gives
// Smaller 2, TextCount 1 and rank 3.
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

// Reports each first-anchor occurrence scanned and tells when a stop was asked for.
class Pacer {
public:
    Pacer(Progress& progress, StopFlags& stop) : progress_(progress), stop_(stop) {}
    // False once a stop is requested; the occurrence is then not scanned.
    bool Next() {
        // The step is reported before the stop flag is read, so the occurrence at which a stop is
        // seen still shows on the gauge.
        progress_.ProgressStep(++done_);
        stopped_ = stopped_ || stop_.ElsSearchAborted.load(std::memory_order_relaxed);
        return !stopped_;
    }
    bool Stopped() const { return stopped_; }
    // A scan that ends early without a stop (nothing left to find) still fills the gauge.
    void Finish(std::int64_t total) {
        if (!stopped_ && done_ < total) progress_.ProgressStep(total);
    }

private:
    Progress& progress_;
    StopFlags& stop_;
    std::int64_t done_ = 0;
    bool stopped_ = false;
};

// Tests checks from index `from` onward. CountLinear passes 1 because check 0 was already applied
// to the whole block.
bool AllMatch(const ElsAnchorLists& lists, std::int64_t anchor, std::int64_t y, std::size_t from) {
    for (std::size_t c = from; c < lists.Checks.size(); ++c) {
        if (!TestBit(lists.Checks[c].Bits, anchor + lists.Checks[c].Rel * y)) return false;
    }
    return true;
}

void CountLinear(const ElsLetterPlan& plan, const ElsAnchorLists& lists, bool palindrome,
                 const Text& text, Tally& tally, Pacer& pacer) {
    const std::int64_t d = plan.D;
    const auto length = static_cast<std::int32_t>(plan.R.size());
    for (const std::int32_t z : lists.FirstAnchorList) {
        if (!pacer.Next()) return;
        const SkipLimits b =
            SkipBounds(plan.A, text.RangeFirst + z, length, text.RangeFirst, text.RangeLast);
        // A palindrome's ELS at -y covers the same positions as one at +y, so only positive skips
        // are counted for it. The skip is further narrowed to the bounds SkipBounds gives for this
        // start.
        const std::int64_t lo = std::max<std::int64_t>(b.MinSkip, palindrome ? 1 : -tally.M);
        const std::int64_t hi = std::min<std::int64_t>(b.MaxSkip, tally.M);
        if (lo > hi) continue;
        // Second-anchor occurrences are split by residue mod D. A value v in the list for z % D
        // gives skip y = v - z / D, so the two binary searches select v in [qz + lo, qz + hi]. For
        // example, D = 2, z = 11 and lo = -3, hi = 3 give list 1, qz = 5 and v in 2..8.
        const auto& seconds = lists.SecondAnchorList[static_cast<std::size_t>(z % d)];
        const std::int64_t qz = z / d;
        const auto begin = std::lower_bound(seconds.begin(), seconds.end(), qz + lo,
                                            [](std::int32_t v, std::int64_t x) { return v < x; });
        const auto end = std::upper_bound(begin, seconds.end(), qz + hi,
                                          [](std::int64_t x, std::int32_t v) { return x < v; });
        if (lists.Checks.empty()) {
            for (auto it = begin; it != end; ++it) {
                // y = 0 is not a sequence and is skipped.
                if (*it != qz) tally.Add(*it - qz);
            }
            continue;
        }
        // As in the ELS scan: the first check over blocks of candidates without a branch.
        const LetterCheck& check = lists.Checks[0];
        constexpr std::ptrdiff_t kBlock = 256;
        std::uint32_t passed[kBlock + 16];
        for (auto block = begin; block < end; block += std::min(kBlock, end - block)) {
            const std::int32_t* q = &*block;
            const auto size = static_cast<std::size_t>(std::min(kBlock, end - block));
            // Passing z - Rel*qz as the base makes base + Rel*v equal z + Rel*y. The m candidates
            // that pass have their indices into q written to passed.
            const std::size_t m =
                FirstCheckBlock(q, size, z - check.Rel * qz, check.Rel, check.Bits, passed);
            for (std::size_t h = 0; h < m; ++h) {
                const std::int64_t y = q[passed[h]] - qz;
                if (y != 0 && AllMatch(lists, z, y, 1)) tally.Add(y);
            }
        }
    }
}

void CountToroidal(const ElsAnchorLists& lists, std::int64_t length, const Text& text, Tally& tally,
                   Pacer& pacer) {
    const std::int64_t n = text.TextLength;
    // A skip of n or more only laps the circle, so the skip is capped at n - 1. The cap also keeps
    // each walk below to at most one lap.
    const std::int64_t hi = std::min<std::int64_t>(tally.M, n - 1);
    const auto& seconds = lists.SecondAnchorList[0];
    if (seconds.empty() || hi < 1) return;
    // The offsets formed below lie within L - 1 laps either side of the circle.
    const std::int64_t bias = n * length;
    // When (2L+1)*n fits in 32 bits, x + bias is non-negative and below 2^32, so the fast unsigned
    // modulus applies. Otherwise the double modulus also maps a negative x: with n = 10, x = -3
    // gives 7.
    const bool fast = (2 * length + 1) * n < (std::int64_t{1} << 32);
    const FastMod mod(static_cast<std::uint32_t>(n));
    const auto wrap = [&](std::int64_t x) -> std::int64_t {
        return fast ? mod(static_cast<std::uint32_t>(x + bias)) : ((x % n) + n) % n;
    };
    for (const std::int32_t z : lists.FirstAnchorList) {
        if (!pacer.Next()) return;
        // Occurrences at circular distance 1..hi after z, in increasing order.
        std::int64_t x0 = z + 1;
        std::int64_t lap = 0;
        // z + 1 = n wraps to position 0, one lap on.
        if (x0 >= n) {
            x0 -= n;
            lap = n;
        }
        auto j = static_cast<std::size_t>(std::lower_bound(seconds.begin(), seconds.end(), x0) -
                                          seconds.begin());
        for (;;) {
            // Reaching the end of the list wraps to its start and adds a lap. For example, n = 10,
            // z = 8 and occurrences {2, 9} give y = 1, then y = 2 + 10 - 8 = 4.
            if (j == seconds.size()) {
                j = 0;
                lap += n;
            }
            const std::int64_t y = seconds[j] + lap - z;
            if (y > hi) break;
            ++j;
            bool match = true;
            for (const auto& check : lists.Checks) {
                const std::int64_t p = wrap(z + check.Rel * y);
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
                       std::int32_t skip, const Text& text) {
    StopFlags never;
    return ComputeRank(letters, isPalindrome, toroidal, skip, text, SilentProgress(), never);
}

RankResult ComputeRank(std::string_view letters, bool isPalindrome, bool toroidal,
                       std::int32_t skip, const Text& text, Progress& progress, StopFlags& stop) {
    stop.ElsSearchAborted = false;
    Tally tally;
    Pacer pacer(progress, stop);
    // Taken in 64 bits so that the magnitude of the lowest int32 skip does not overflow.
    tally.M = std::abs(std::int64_t{skip});
    // With fewer than two letters, an empty text or skip 0, there is no scan: Rank is 1 and
    // TextCount is 0.
    if (letters.size() >= 2 && text.TextLength > 0 && tally.M > 0) {
        const ElsLetterPlan plan = PlanElsLetters(
            letters, text, toroidal ? LetterOrderRule::RankToroidal : LetterOrderRule::RankLinear);
        const ElsAnchorLists lists = BuildAnchorLists(plan, text);
        progress.ProgressStart(static_cast<std::int64_t>(lists.FirstAnchorList.size()));
        if (toroidal) {
            CountToroidal(lists, static_cast<std::int64_t>(letters.size()), text, tally, pacer);
        } else {
            CountLinear(plan, lists, isPalindrome, text, tally, pacer);
        }
        pacer.Finish(static_cast<std::int64_t>(lists.FirstAnchorList.size()));
    } else {
        progress.ProgressStart(0);
    }
    if (pacer.Stopped()) return {0, 0, true};
    return {tally.Smaller + 1, tally.TextCount, false};
}

}  // namespace qel
