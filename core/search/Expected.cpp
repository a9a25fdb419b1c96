/*
 * Computes what chance alone predicts for a term's ELS. TermProbability gives the chance that one
 * placement spells the term, and PlacementCount gives how many placements a skip range allows.
 * Their product yields the expected count, the R factor and the odds, which ComputeExpectation
 * bundles. SkipRangeForExpected runs the count backwards to find a range for a wanted expectation.
 * FormatReal prints the results through to_chars with a chosen decimal separator.
 */
#include "search/Expected.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "corpus/QEL_const.h"

namespace qel {

namespace {

// Placements with skips 1..k: skip d leaves n - (L - 1)·d starts.
long double PlacementsUpTo(long double k, std::int64_t n, std::int64_t l) {
    // This is the closed form of the sum of n - (L - 1)·d over d = 1..k, namely k·n - (L - 1)·k·(k
    // + 1)/2; for n = 10, L = 3, k = 2 it gives 8 + 6 = 14.
    return k * static_cast<long double>(n + 1 - l) +
           static_cast<long double>(1 - l) * (k / 2.0L) * (k - 1.0L);
}

std::int32_t ClampToInt32(long double x) {
    // NaN has no clamped value, so it becomes 0.
    if (std::isnan(x)) return 0;
    const long double lo = std::numeric_limits<std::int32_t>::min();
    const long double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(x, lo, hi));
}

// Locale-independent: the window's C library locale may use another decimal point.
std::string Chars(long double v, std::chars_format format, int precision) {
    char buffer[128];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, format, precision);
    // A failed conversion yields an empty string.
    return result.ec == std::errc{} ? std::string(buffer, result.ptr) : std::string();
}

// Scientific form "d.ddE+XX" with the given significant digits.
std::string Scientific(long double v, int significant) {
    // The precision counts digits after the point, hence significant - 1: 123456 with 3
    // significant digits becomes 1.23e+05.
    std::string text = Chars(v, std::chars_format::scientific, significant - 1);
    const std::size_t e = text.find('e');
    if (e == std::string::npos) return text;
    const char sign = text[e + 1];
    std::string digits = text.substr(e + 2);
    while (digits.size() > 2 && digits.front() == '0') digits.erase(0, 1);
    return text.substr(0, e) + 'E' + sign + digits;
}

}  // namespace

bool IsPalindromic(std::string_view letters) {
    // Compares the first half with the reversed string, so the middle letter of an odd length is
    // never compared; an empty or one-letter string counts as a palindrome.
    return std::equal(letters.begin(), letters.begin() + letters.size() / 2, letters.rbegin());
}

SkipRange DefaultSkipRange(std::string_view letters, bool toroidal, std::int32_t n) {
    const auto l = static_cast<std::int64_t>(letters.size());
    SkipRange range;
    // For n = 100 and a 4-letter term, Max is 99 div 3 = 33, the largest skip whose last letter
    // from start 0 still lands inside the range.
    range.Max = static_cast<std::int32_t>((l <= 1 || toroidal) ? n - 1LL : (n - 1LL) / (l - 1));
    range.Min = (toroidal || IsPalindromic(letters)) ? 1 : -range.Max;
    return range;
}

bool IsDefaultRange(std::int32_t n, std::string_view letters, std::int32_t from, bool toroidal,
                    std::int32_t to) {
    return DefaultSkipRange(letters, toroidal, n) == SkipRange{from, to};
}

long double TermProbability(std::int32_t n, std::string_view letters,
                            const std::array<std::int32_t, 256>& letterCounts) {
    if (letters.empty() || n == 0) return 0;
    long double p = 1;
    const auto size = static_cast<long double>(n);
    for (const char c : letters) {
        // A wildcard matches every letter, so it contributes a factor of 1.
        if (c == '?') continue;
        // For n = 1000 with counts A = 100 and B = 50, the term AB gives 0.1 · 0.05 = 0.005.
        p = p * static_cast<long double>(letterCounts[static_cast<unsigned char>(c)]) / size;
    }
    return p;
}

long double PlacementCount(std::int32_t n, std::string_view letters, bool toroidal,
                           std::int32_t min, std::int32_t max) {
    if (letters.empty() || n == 0) return 0;
    // A palindrome read backwards is an ELS already counted forwards: only its positive
    // skips count, and on the circle only those up to half the text (k and n - k coincide).
    const bool palindrome = IsPalindromic(letters);
    if (toroidal) {
        const std::int64_t from = std::max<std::int64_t>(min, 1);
        const std::int64_t to = std::min<std::int64_t>(max, palindrome ? n / 2 : n - 1LL);
        if (to < from) return 0;
        // On the circle every start is valid, so each skip gives n placements.
        return static_cast<long double>(n) * static_cast<long double>(to - from + 1);
    }
    const auto l = static_cast<std::int64_t>(letters.size());
    // One letter has no gap to bound, so hi is n.
    const std::int64_t hi = l > 1 ? (n - 1LL) / (l - 1) : n;
    const std::int64_t lo = -hi;
    // A bound of 0, or one beyond the skips that fit, falls back to the fitting limit on that
    // side.
    std::int64_t from = (min == 0 || min < lo) ? lo : min;
    std::int64_t to = (max == 0 || max > hi) ? hi : max;
    // A term longer than the text bounds both ends at 0, and skip 0 places nothing.
    if (from == 0) from = 1;
    if (to == 0) to = -1;
    if (palindrome) from = std::max<std::int64_t>(from, 1);
    if (from > to) return 0;
    auto s = [&](std::int64_t k) { return PlacementsUpTo(static_cast<long double>(k), n, l); };
    // A range across zero is split into its negative and positive halves, each counted by
    // magnitude. For n = 10 and L = 3, hi is 4 and s(4) = 8 + 6 + 4 + 2 = 20, so -4..4 counts 40.
    if (from < 0 && to >= 0) return s(-from) + s(to);
    if (from >= 0) return s(to) - s(from - 1);
    // When both ends are negative, the magnitudes -to..-from are counted.
    return s(-from) - s(-to - 1);
}

long double ExpectedEls(long double placements, long double probability) {
    return placements * probability;
}

long double RFactorOf(long double x) {
    // -1 marks a product of 0, whose logarithm does not exist; FormatReal shows it as " ~ ".
    return x == 0 ? -1.0L : -std::log10(x);
}

long double RFactor(long double placements, long double probability) {
    return RFactorOf(placements * probability);
}

long double Odds(long double r) {
    // An R of 2 (expectation 0.01) gives 0.01, while an expectation of 1 or more gives R <= 0 and
    // odds 1.
    return r > 0 ? std::pow(10.0L, -r) : 1.0L;
}

std::int64_t RoundHalfEven(long double x) {
    if (std::isnan(x)) return 0;
    const long double f = std::floor(x);
    const long double diff = x - f;
    long double r = f;
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, which is odd)
    // gives -2.
    if (diff > 0.5L || (diff == 0.5L && std::fmod(f, 2.0L) != 0)) r = f + 1;
    // The limit lies just below the int64 maximum, so the conversion cannot overflow; infinities
    // are clamped here too.
    const long double lim = 9.2e18L;
    return static_cast<std::int64_t>(std::clamp(r, -lim, lim));
}

std::int32_t RoundToInt32(long double x) {
    return ClampToInt32(static_cast<long double>(RoundHalfEven(x)));
}

bool SkipRangeForExpected(std::string_view letters, bool toroidal, std::int32_t n,
                          long double& wanted, long double p, SkipRange& range) {
    const auto size = static_cast<long double>(n);
    const bool palindrome = IsPalindromic(letters);
    if (toroidal) {
        // A palindrome's skips beyond half the circle repeat the ones below.
        const std::int64_t last = palindrome ? std::max<std::int64_t>(n / 2, 1) : n - 1LL;
        range.Min = 1;
        std::int64_t k = 1;
        long double c = size * p;
        // Linear search: the toroidal count n·k·p grows by n·p per skip. With n = 1000 and p =
        // 0.001 it equals k, so wanted = 5 stops at k = 5.
        while (!(wanted <= c) && k < last) {
            ++k;
            c = size * static_cast<long double>(k) * p;
        }
        range.Max = static_cast<std::int32_t>(k);
        if (wanted <= c) return true;
        wanted = c;
        return false;
    }
    const auto c = static_cast<long double>(static_cast<std::int64_t>(letters.size()) - 1);
    // The range found is symmetric; a palindrome's negative skips repeat its positive ones, so
    // only half of the range's placements count.
    if (palindrome) p /= 2;
    bool reached = false;
    if (c <= 0) {
        // A term of at most one letter has no gap to solve for, so the default range is used and
        // false is returned.
        range = DefaultSkipRange(letters, false, n);
    } else {
        const long double q = wanted / p;
        // For the symmetric range ±K the count is 2·(K·n − c·K·(K+1)/2) = q, that is c·K² + (c −
        // 2n)·K + q = 0. A negative discriminant means no K reaches q.
        const long double disc = (c - 2 * size) * (c - 2 * size) - 4 * c * q;
        if (disc >= 0) {
            // The smaller root is taken because it lies where the count still grows with K.
            const long double k = std::trunc(((2 * size - c) - std::sqrt(disc)) / (2 * c));
            range.Max = ClampToInt32(k + 2);
            reached = true;
        } else {
            // When the wanted count is unreachable, the widest range is used: the largest skip
            // whose letters still fit.
            range.Max = static_cast<std::int32_t>((n - 1LL) / static_cast<std::int64_t>(c));
        }
        range.Min = -range.Max;
    }
    const auto m = static_cast<long double>(range.Max);
    wanted = std::trunc(2 * p * (m - 1) * (size - c * (m + 2) * 0.5L));
    return reached;
}

std::string FormatReal(int width, int decimals, long double multiplier, long double value,
                       char decimalSeparator) {
    if (value == -1) return " ~ ";
    const long double v = value * multiplier;
    // These clamps keep the to_chars precisions within 1..17 and 0..18.
    const int significant = std::clamp(width, 2, 18);
    const int places = std::clamp(decimals, 0, 18);
    std::string text;
    if (!std::isfinite(v)) {
        text = std::isnan(v) ? "NAN" : (v < 0 ? "-INF" : "INF");
    } else {
        // Rounding to the significant digits first also tells how many integer digits there are.
        const std::string rounded = Chars(v, std::chars_format::scientific, significant - 1);
        const std::size_t e = rounded.find('e');
        long double r = 0;
        std::from_chars(rounded.data(), rounded.data() + rounded.size(), r);
        const int exponent = std::atoi(rounded.c_str() + e + 1);
        // For width 4, 123456 rounds to 1.235e+05, and its 6 integer digits exceed 4, so it prints
        // as 1.235E+05. By contrast, 12.3456 with 2 decimals rounds to 12.35 and prints in fixed
        // form; zero always prints in fixed form.
        text = (r != 0 && exponent + 1 > significant) ? Scientific(v, significant)
                                                      : Chars(r, std::chars_format::fixed, places);
    }
    const std::size_t dot = text.find('.');
    if (dot != std::string::npos) text[dot] = decimalSeparator;
    const std::size_t before = (places > 0 && dot != std::string::npos) ? dot : text.size();
    if (before < static_cast<std::size_t>(width)) {
        // Padding lines up the separators: 12.35 at width 4 gets 2 leading blanks.
        text.insert(0, static_cast<std::size_t>(width) - before, ' ');
    }
    return text;
}

TermExpectation ComputeExpectation(std::string_view letters, bool toroidal, SkipRange range,
                                   const Text& text) {
    TermExpectation e;
    e.Probability = TermProbability(text.TextLength, letters, text.LetterCounts);
    // A 0..0 range, which is SkipRange's default, counts every skip that fits, since
    // PlacementCount reads a 0 bound as "as far as possible".
    e.Placements = PlacementCount(text.TextLength, letters, toroidal, range.Min, range.Max);
    e.Expected = ExpectedEls(e.Placements, e.Probability);
    e.R = RFactor(e.Placements, e.Probability);
    e.OddsValue = Odds(e.R);
    return e;
}

}  // namespace qel
