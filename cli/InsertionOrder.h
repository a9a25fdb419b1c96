// The order a list ends in when its items are inserted one by one at given places, as the
// "by distance" matrix tree receives its nodes, computed without shifting a list around.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qelcli {

struct Insert {
    std::int32_t Item = 0;
    std::int32_t Place = 0;  // 0-based, among the items inserted before it
};

// In O(n log n): the last insert keeps its place, and each earlier one takes the (Place + 1)-th
// of the slots the later ones leave free, found in a Fenwick tree that counts free slots.
inline std::vector<std::int32_t> OrderAfterInserts(const std::vector<Insert>& inserts) {
    const std::size_t n = inserts.size();
    std::vector<std::int32_t> free(n + 1);  // 1-based; every slot free
    for (std::size_t i = 1; i <= n; ++i) free[i] = static_cast<std::int32_t>(i & (~i + 1));
    std::size_t top = 1;
    while (top * 2 <= n) top *= 2;
    std::vector<std::int32_t> order(n);
    for (std::size_t i = n; i-- > 0;) {
        std::int32_t rank = std::clamp(inserts[i].Place, 0, static_cast<std::int32_t>(i)) + 1;
        std::size_t slot = 0;  // the last slot before the rank-th free one
        for (std::size_t step = top; step > 0; step /= 2) {
            if (slot + step <= n && free[slot + step] < rank) {
                slot += step;
                rank -= free[slot];
            }
        }
        ++slot;
        order[slot - 1] = inserts[i].Item;
        for (std::size_t j = slot; j <= n; j += j & (~j + 1)) --free[j];
    }
    return order;
}

}  // namespace qelcli
