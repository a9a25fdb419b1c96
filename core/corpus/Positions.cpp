/*
 * Computes the skip range that keeps every letter of a term inside a range.
 */
#include "corpus/Positions.h"

#include <algorithm>

namespace qel {

// For n=2, p=10, m=4 on [1, 20]: MaxSkip = min(9/1, 10/2) = 5 and MinSkip = -min(9/2, 10/1) = -4.
SkipLimits SkipBounds(std::int32_t n, std::int64_t p, std::int32_t m, std::int64_t first,
                      std::int64_t last) {
    auto quotient = [](std::int64_t span, std::int64_t letters) -> std::int64_t {
        return letters == 0 ? kUnboundedSkip : span / letters;
    };
    const std::int64_t before = p - first;
    const std::int64_t after = last - p;
    const std::int64_t lettersBefore = n - 1;
    const std::int64_t lettersAfter = std::int64_t{m} - n;
    SkipLimits limits;
    limits.MaxSkip = static_cast<std::int32_t>(
        std::min(quotient(before, lettersBefore), quotient(after, lettersAfter)));
    limits.MinSkip = static_cast<std::int32_t>(
        -std::min(quotient(before, lettersAfter), quotient(after, lettersBefore)));
    return limits;
}

}  // namespace qel
