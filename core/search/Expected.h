// How many ELS of a term chance alone would give in the loaded range, the odds and R factor
// that follow, the default skip range of a term, and the number formatter used to show them.
// Everything is computed in 80-bit long double.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

struct Text;

// A signed skip range Min..Max; skip 0 is never counted.
struct SkipRange {
    std::int32_t Min = 0;
    std::int32_t Max = 0;
    bool operator==(const SkipRange&) const = default;
};

// True when the letters read the same backwards.
bool IsPalindromic(std::string_view letters);

// Default skips of a term on a range of n letters. Max: n - 1 for one letter or a toroidal
// term, else (n - 1) div (L - 1). Min: 1 for a palindrome or a toroidal term (an ELS read
// backwards would repeat a forward one), else -Max.
SkipRange DefaultSkipRange(std::string_view letters, bool toroidal, std::int32_t n);

// True when from..to is exactly the default range.
bool IsDefaultRange(std::int32_t n, std::string_view letters, std::int32_t from, bool toroidal,
                    std::int32_t to);

// Probability that one placement spells the term: the product of count/n over the letters
// that are not wildcards ('?'). 0 for no letters or n = 0.
// letterCounts is indexed by letter byte.
long double TermProbability(std::int32_t n, std::string_view letters,
                            const std::array<std::int32_t, 256>& letterCounts);

// Number of distinct (start, skip) placements of the term with skips in min..max (0
// excluded), each counted once as the engines find it. Toroidal: n for each skip of min..max
// within 1..n - 1. Straight text: the range is first bounded to the skips that fit (a bound
// of 0 stands for "as far as possible"), then each skip d counts n - (L - 1)·|d| starts.
// A palindrome counts its positive skips only, on the circle those up to n div 2: the other
// placements spell the same letters read backwards. An empty range counts 0.
long double PlacementCount(std::int32_t n, std::string_view letters, bool toroidal,
                           std::int32_t min, std::int32_t max);

// placements × probability.
long double ExpectedEls(long double placements, long double probability);

// -log10(placements × probability), or -1 when that product is 0.
long double RFactor(long double placements, long double probability);

// -log10(x), or -1 when x = 0.
long double RFactorOf(long double x);

// 10^(-r) when r > 0, else 1: the expectation itself when below 1. A fraction, not a percentage.
long double Odds(long double r);

// Rounds to the nearest integer, halves to the even neighbour.
std::int64_t RoundHalfEven(long double x);

// The same, clamped into a 32-bit list field.
std::int32_t RoundToInt32(long double x);

// The skip range that should give about `wanted` ELS of a term whose placement probability is
// p (TermProbability), counted as PlacementCount counts them. Returns true when the count is
// reachable. When it is not, the range is the widest one and `wanted` is lowered to the count that
// range can give. On the straight text `wanted` is always replaced by the count the returned range
// gives (its integer part).
bool SkipRangeForExpected(std::string_view letters, bool toroidal, std::int32_t n,
                          long double& wanted, long double p, SkipRange& range);

// value × multiplier in fixed point, rounded to `width` significant digits (2..18) and shown
// with exactly `decimals` decimals; scientific notation when the integer part needs more than
// `width` digits. Left-padded with blanks to `width` characters before the separator (or in
// all when decimals is 0). The value -1 (an R factor that cannot be computed) gives " ~ ".
std::string FormatReal(int width, int decimals, long double multiplier, long double value,
                       char decimalSeparator = '.');

// The values the "ELS of" group shows for a term with a given range.
struct TermExpectation {
    long double Probability = 0;
    long double Placements = 0;
    long double Expected = 0;
    long double R = -1;
    long double OddsValue = 1;  // Odds(R), a fraction
};
TermExpectation ComputeExpectation(std::string_view letters, bool toroidal, SkipRange range,
                                   const Text& text);

}  // namespace qel
