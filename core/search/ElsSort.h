// The order of an ELS list (|skip|, then skip, then start) as one 64-bit key per ELS, so
// that a list is put in order by a radix sort instead of comparisons.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "search/SearchLists.h"

namespace qel {

// key = |skip| << (StartBits + 1) | (skip > 0) << StartBits | start. Starts are positions
// (0 <= start < 2^StartBits); |skip| fits 32 bits, so every int32 pair fits 64 bits.
struct ElsKeyPacking {
    int StartBits = 31;

    ElsKeyPacking() = default;
    explicit ElsKeyPacking(std::int64_t maxStart)
        : StartBits(std::max(1, static_cast<int>(std::bit_width(
                                    static_cast<std::uint64_t>(maxStart > 0 ? maxStart : 1))))) {}

    std::uint64_t Pack(std::int64_t skip, std::int64_t start) const {
        const auto magnitude = static_cast<std::uint64_t>(skip < 0 ? -skip : skip);
        return magnitude << (StartBits + 1) | std::uint64_t{skip > 0} << StartBits |
               static_cast<std::uint64_t>(start);
    }
    std::int32_t Start(std::uint64_t key) const {
        return static_cast<std::int32_t>(key & ((std::uint64_t{1} << StartBits) - 1));
    }
    std::int32_t Skip(std::uint64_t key) const {
        const auto magnitude = static_cast<std::int64_t>(key >> (StartBits + 1));
        return static_cast<std::int32_t>((key >> StartBits & 1U) ? magnitude : -magnitude);
    }
};

// Sorts the keys ascending (LSD radix sort; `keys` is reordered in place).
void RadixSortKeys(std::vector<std::uint64_t>& keys);

// Sorts the keys and stores them as the slot's lists: Count, Starts and Skips (n + 1
// entries each), SkipOneCount, Sorted.
void StoreSortedKeys(std::vector<std::uint64_t>& keys, const ElsKeyPacking& packing,
                     T_SL_pELS& slot);

}  // namespace qel
