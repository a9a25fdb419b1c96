// Positions on the loaded range and on the range closed into a circle, and the skips that
// keep a term inside the range: what the ELS engines, the matrices and the statistics share.
#pragma once

#include <cstdint>

#include "corpus/QEL_const.h"

namespace qel {

// Stands for "no limit" in skip bounds.
inline constexpr std::int32_t kUnboundedSkip = 268435455;  // 2^28 - 1

// Brings p into [first, last] by adding or subtracting whole steps: first raised above
// `first`, then lowered below `last`, exactly as repeated single steps would. A position
// already inside the range is returned unchanged. A step <= 0 leaves p unchanged.
constexpr std::int64_t WrapPosition(std::int64_t p, std::int64_t step, std::int64_t first,
                                    std::int64_t last) {
    if (step <= 0) return p;
    if (p < first) p += ((first - p + step - 1) / step) * step;
    if (p > last) p -= ((p - last + step - 1) / step) * step;
    return p;
}

// The same on a text's range with step TextLength: the position on the circle.
inline std::int32_t WrapPosition(std::int64_t p, const Text& text) {
    return static_cast<std::int32_t>(
        WrapPosition(p, text.TextLength, text.RangeFirst, text.RangeLast));
}

// A positive skip longer than half the circle of n letters becomes the equivalent negative
// skip d - n; every other skip (negative ones included) is returned unchanged.
constexpr std::int32_t CircularSkip(std::int32_t d, std::int32_t n) {
    const std::int64_t rest = std::int64_t{n} - d;
    return rest < d ? static_cast<std::int32_t>(d - std::int64_t{n}) : d;
}

struct SkipLimits {
    std::int32_t MaxSkip = 0;  // largest positive skip
    std::int32_t MinSkip = 0;  // most negative skip (<= 0 for an anchor inside the range)
};

// Skips that keep every letter of a term of m letters inside [first, last] when its letter
// number n (1-based) stands at p. A side with no letters beyond the anchor (n = 1 or n = m)
// is unbounded: kUnboundedSkip. Divisions are 64-bit, truncating.
SkipLimits SkipBounds(std::int32_t n, std::int64_t p, std::int32_t m, std::int64_t first,
                      std::int64_t last);
inline SkipLimits SkipBounds(std::int32_t n, std::int64_t p, std::int32_t m, const Text& text) {
    return SkipBounds(n, p, m, text.RangeFirst, text.RangeLast);
}

}  // namespace qel
