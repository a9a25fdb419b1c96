/*
 * Puts ELS lists in the order |skip|, then skip, then start. Each (skip, start) pair is packed
 * into one 64-bit key with ElsKeyPacking, and the keys are radix-sorted. RadixSortKeys is the
 * shared sort. StoreSortedKeys fills a slot straight from new keys, while SortElsLists packs a
 * slot's existing lists, sorts them and unpacks them in place. Slot lists are 1-based: entry 0 is
 * a placeholder and entries 1..n hold the ELS.
 */
#include "search/ElsSort.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "search/ElsEngine.h"

namespace qel {

namespace {

// Eleven-bit digits give 2048 buckets per pass, so keys of bit width 41 take passes at shifts 0,
// 11, 22 and 33.
constexpr int kDigitBits = 11;
constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;

}  // namespace

void RadixSortKeys(std::vector<std::uint64_t>& keys) {
    if (keys.size() < 2) return;
    // Only the digits up to the highest bit set in any key are sorted; when every key is below
    // 2^22, two passes suffice.
    std::uint64_t all = 0;
    for (const auto k : keys) all |= k;
    const int bits = std::bit_width(all);
    std::vector<std::uint64_t> spare(keys.size());
    std::array<std::size_t, kBuckets> count{};
    for (int shift = 0; shift < bits; shift += kDigitBits) {
        count.fill(0);
        for (const auto k : keys) ++count[(k >> shift) & (kBuckets - 1)];
        // A digit that every key shares would leave the order unchanged, so that pass is skipped.
        if (std::find(count.begin(), count.end(), keys.size()) != count.end()) continue;
        std::size_t sum = 0;
        // Exclusive prefix sum: each bucket's count becomes the index of its first entry in spare,
        // so counts 3, 0, 2 become 0, 3, 3.
        for (auto& c : count) {
            const std::size_t here = c;
            c = sum;
            sum += here;
        }
        // The scatter keeps keys with equal digits in their current order, which is what lets the
        // lower digits' order survive the later passes.
        for (const auto k : keys) spare[count[(k >> shift) & (kBuckets - 1)]++] = k;
        // After the swap, keys holds this pass's order; the old contents now in spare are
        // overwritten by the next pass.
        keys.swap(spare);
    }
}

void StoreSortedKeys(std::vector<std::uint64_t>& keys, const ElsKeyPacking& packing,
                     T_SL_pELS& slot) {
    RadixSortKeys(keys);
    const std::size_t n = keys.size();
    slot.Count = static_cast<std::int32_t>(n);
    // Entry 0 stays 0 and the sorted ELS go to entries 1..n.
    slot.Starts.assign(n + 1, 0);
    slot.Skips.assign(n + 1, 0);
    std::int32_t skipOne = 0;
    for (std::size_t i = 0; i < n; ++i) {
        slot.Starts[i + 1] = packing.Start(keys[i]);
        slot.Skips[i + 1] = packing.Skip(keys[i]);
        skipOne += slot.Skips[i + 1] == 1;
    }
    slot.SkipOneCount = skipOne;
    slot.Sorted = true;
}

void SortElsLists(T_SL_pELS& slot) {
    if (slot.Starts.empty() || slot.Skips.empty()) {
        slot.Sorted = true;
        return;
    }
    // n is bounded by both lists' lengths as well as by Count, so a negative Count or one larger
    // than a list never reads past its end.
    const auto n = std::min({static_cast<std::size_t>(std::max(slot.Count, 0)),
                             slot.Starts.size() - 1, slot.Skips.size() - 1});
    const auto [minStart, maxStart] =
        std::minmax_element(slot.Starts.begin() + 1, slot.Starts.begin() + 1 + n);
    // ElsKeyPacking stores starts as unsigned low bits, so a negative start would spill into the
    // sign and skip bits.
    if (n > 0 && *minStart < 0) {
        // Not positions: fall back to comparisons.
        std::vector<std::pair<std::int32_t, std::int32_t>> pairs(n);
        for (std::size_t i = 0; i < n; ++i) pairs[i] = {slot.Skips[i + 1], slot.Starts[i + 1]};
        // This gives the same order as the keys: |skip| first, then the negative skip before the
        // positive one, then start.
        std::sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) {
            const auto key = [](const auto& p) {
                return std::make_tuple(p.first < 0 ? -std::int64_t{p.first} : p.first, p.first,
                                       p.second);
            };
            return key(x) < key(y);
        });
        for (std::size_t i = 0; i < n; ++i) {
            slot.Skips[i + 1] = pairs[i].first;
            slot.Starts[i + 1] = pairs[i].second;
        }
        slot.Sorted = true;
        return;
    }
    // The start field is sized to the largest start. For maxStart 1000 it has 10 bits, so skip -3
    // with start 7 packs to 6151 and skip 3 with start 5 packs to 7173, and -3 sorts first.
    const ElsKeyPacking packing(n > 0 ? *maxStart : 1);
    std::vector<std::uint64_t> keys(n);
    for (std::size_t i = 0; i < n; ++i)
        keys[i] = packing.Pack(slot.Skips[i + 1], slot.Starts[i + 1]);
    RadixSortKeys(keys);
    for (std::size_t i = 0; i < n; ++i) {
        slot.Starts[i + 1] = packing.Start(keys[i]);
        slot.Skips[i + 1] = packing.Skip(keys[i]);
    }
    slot.Sorted = true;
}

}  // namespace qel
