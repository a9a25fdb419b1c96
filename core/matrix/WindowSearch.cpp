#include "matrix/WindowSearch.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "search/SearchLists.h"

namespace qel {

namespace {

constexpr std::int32_t kMaxTerm = kMaxMatrixLetters + 1;

// Drops cells that stand for a position already listed for the same letter: only a window
// wider than the whole circle has them. The first cell of each position stays, in window
// order; sorting keeps this fast for windows of thousands of cells.
void DropRepeatedPositions(WindowIndex& index, const Text& text) {
    std::vector<std::int32_t> kept;
    kept.reserve(index.Positions.size());
    std::vector<std::pair<std::int32_t, std::int32_t>> order;  // (position on the circle, i)
    std::vector<bool> repeated;
    std::array<std::int32_t, 257> begin{};
    for (int x = 0; x < 256; ++x) {
        begin[x] = static_cast<std::int32_t>(kept.size());
        const std::int32_t from = index.LetterBegin[x];
        const std::int32_t to = index.LetterBegin[x + 1];
        order.clear();
        for (std::int32_t i = from; i < to; ++i)
            order.emplace_back(WrapPosition(index.Positions[i], text), i - from);
        std::sort(order.begin(), order.end());
        repeated.assign(order.size(), false);
        for (std::size_t r = 1; r < order.size(); ++r) {
            if (order[r].first == order[r - 1].first) repeated[order[r].second] = true;
        }
        for (std::int32_t i = from; i < to; ++i) {
            if (!repeated[i - from]) kept.push_back(index.Positions[i]);
        }
    }
    begin[256] = static_cast<std::int32_t>(kept.size());
    index.Positions.swap(kept);
    index.LetterBegin = begin;
}

}  // namespace

void IndexWindow(const MatrixWindow& window, const Text& text, WindowIndex& index) {
    const auto& letters = window.MatrixLetters;
    const auto& positions = window.MatrixPositions;
    index.Columns = std::max(window.Extents.Width(), 0);
    index.Rows = index.Columns > 0 ? std::max(window.Extents.Height(), 0) : 0;
    index.CellCounts.fill(0);
    index.CountsReady = true;
    index.HasLetters = false;
    if (index.Rows == 0) {
        index.LetterBegin.fill(0);
        index.Positions.clear();
        return;
    }
    index.Origin = positions[0][0];
    index.RowStep = index.Rows > 1 ? positions[0][1] - index.Origin : index.Columns;

    for (std::int32_t i = 0; i < index.Rows; ++i) {
        for (std::int32_t j = 0; j < index.Columns; ++j) {
            if (letters[j][i] != 0) ++index.CellCounts[letters[j][i]];
        }
    }
    // The span starts at the first row whose first letter lies in the text.
    bool firstFound = false;
    for (std::int32_t i = 0; i < index.Rows && !firstFound; ++i) {
        for (std::int32_t j = 0; j < index.Columns; ++j) {
            if (letters[j][i] == 0) continue;
            if (positions[j][i] >= 1) {
                index.First = positions[j][i];
                firstFound = true;
            }
            break;
        }
    }
    for (std::int32_t i = index.Rows - 1; i >= 0 && !index.HasLetters; --i) {
        for (std::int32_t j = index.Columns - 1; j >= 0; --j) {
            if (letters[j][i] != 0) {
                index.Last = positions[j][i];
                index.HasLetters = true;
                break;
            }
        }
    }
    if (!firstFound) index.HasLetters = false;

    std::int32_t total = 0;
    for (int x = 0; x < 256; ++x) {
        index.LetterBegin[x] = total;
        total += index.CellCounts[x];
    }
    index.LetterBegin[256] = total;
    index.Positions.resize(total);
    std::array<std::int32_t, 256> fill{};
    for (int x = 0; x < 256; ++x) fill[x] = index.LetterBegin[x];
    for (std::int32_t i = 0; i < index.Rows; ++i) {
        for (std::int32_t j = 0; j < index.Columns; ++j) {
            const std::uint8_t x = letters[j][i];
            if (x != 0) index.Positions[fill[x]++] = positions[j][i];
        }
    }
    const std::int64_t spanEnd = positions[index.Columns - 1][index.Rows - 1];
    if (spanEnd - index.Origin >= text.TextLength) DropRepeatedPositions(index, text);
}

void UnwrappedLetters::Build(const Text& text) {
    const std::int64_t n = text.TextLength;
    Letters.clear();
    if (n <= 0) {
        Low = 0;
        High = -1;
        return;
    }
    Low = text.RangeFirst - n;
    High = text.RangeLast + 2 * n;
    // Four copies: the range before it, itself and the two after it.
    Letters.reserve(static_cast<std::size_t>(High - Low + 1));
    for (int copy = 0; copy < 4; ++copy) {
        Letters.insert(Letters.end(), text.Letters.begin() + 1, text.Letters.end());
    }
}

bool InWindowRow(const WindowIndex& index, std::int64_t p) {
    const std::int64_t rel = p - index.Origin;
    if (rel < 0 || index.RowStep <= 0) return false;
    const std::int64_t row = rel / index.RowStep;
    return row < index.Rows && rel - row * index.RowStep < index.Columns;
}

namespace {

// The term's letters reordered rarest first, and what the pairing needs from that order.
struct AnchorPlan {
    std::int32_t Count = 0;
    std::array<std::int32_t, kMaxTerm + 1> Order{};
    std::array<std::int32_t, kMaxTerm + 1> WindowCounts{};
    std::array<std::int64_t, kMaxTerm + 1> Offset{};
    std::array<std::uint8_t, kMaxTerm + 1> SortedLetters{};
    std::int32_t D = 0;
    std::int32_t Verify = 0;  // sorted letters 3..Verify are compared in the text
};

// Returns false when a letter of the term (other than the wildcard) is missing in the window.
bool PlanAnchors(const T_SL_ELS& word, const WindowIndex& index, AnchorPlan& plan) {
    const std::int32_t c = word.LetterCount;
    const std::int32_t total = index.Rows * index.Columns;
    plan.Count = c;
    for (std::int32_t i = 1; i <= c; ++i) {
        const auto x = static_cast<std::uint8_t>(word.TermLetters[i - 1]);
        std::int32_t n = index.CellCounts[x];
        if (n == 0) {
            if (x != static_cast<std::uint8_t>(kWildcard)) return false;
            n = total;
        }
        plan.Order[i] = i;
        plan.WindowCounts[i] = n;
    }
    // A toroidal term is anchored on two neighbouring letters, so that the anchors' distance
    // is 1: the first two that are not wildcards, or failing that a letter and its wildcard
    // neighbour (whose cells are all cells).
    std::int32_t from = 1;
    if (word.Toroidal && c >= 2) {
        const auto wild = [&](std::int32_t i) { return word.TermLetters[i - 1] == kWildcard; };
        std::int32_t i = 1;
        while (i < c && (wild(i) || wild(i + 1))) ++i;
        if (i == c) {
            i = 1;
            while (i < c - 1 && wild(i)) ++i;
        }
        // Letters i and i + 1 first, the others after them in term order.
        std::rotate(plan.Order.begin() + 1, plan.Order.begin() + i, plan.Order.begin() + i + 2);
        std::rotate(plan.WindowCounts.begin() + 1, plan.WindowCounts.begin() + i,
                    plan.WindowCounts.begin() + i + 2);
        from = 3;
    }
    for (std::int32_t i = from; i <= c - 1; ++i) {
        for (std::int32_t j = i + 1; j <= c; ++j) {
            if (plan.WindowCounts[j] < plan.WindowCounts[i]) {
                std::swap(plan.WindowCounts[i], plan.WindowCounts[j]);
                std::swap(plan.Order[i], plan.Order[j]);
            }
        }
    }
    if (plan.Order[2] < plan.Order[1]) {
        std::swap(plan.WindowCounts[1], plan.WindowCounts[2]);
        std::swap(plan.Order[1], plan.Order[2]);
    }
    plan.D = plan.Order[2] - plan.Order[1];
    for (std::int32_t k = 1; k <= c; ++k) {
        plan.Offset[k] = plan.Order[k] - plan.Order[1];
        plan.SortedLetters[k] = static_cast<std::uint8_t>(word.TermLetters[plan.Order[k] - 1]);
    }
    plan.Verify = c;
    for (std::int32_t k = 2; k < c; ++k) {
        if (plan.WindowCounts[k + 1] == total) {
            plan.Verify = k;
            break;
        }
    }
    return true;
}

struct Span {
    const std::int32_t* Begin;
    const std::int32_t* End;
};

Span LetterCells(const WindowIndex& index, std::uint8_t x) {
    const std::int32_t* base = index.Positions.data();
    return {base + index.LetterBegin[x], base + index.LetterBegin[x + 1]};
}

class WindowPairing {
public:
    WindowPairing(bool allowSkipOne, const WindowIndex& index, const Text& text,
                  const AnchorPlan& plan, T_SL_ELS& word, const UnwrappedLetters* unwrapped)
        : allowSkipOne_(allowSkipOne),
          index_(index),
          text_(text),
          plan_(plan),
          word_(word),
          unwrapped_(unwrapped),
          fullRows_(index.Columns >= index.RowStep),
          end_(index.Origin + (index.Rows - 1) * index.RowStep + index.Columns - 1) {}

    void Run(std::int64_t minSkip, std::int64_t maxSkip, const WindowSearchPoll* poll) {
        const Span a = AnchorCells(plan_.SortedLetters[1]);
        const Span b = AnchorCells(plan_.SortedLetters[2]);
        if (a.Begin == a.End || b.Begin == b.End) return;
        const auto anchors = static_cast<double>(a.End - a.Begin);
        for (const std::int32_t* x = a.Begin; x != a.End; ++x) {
            // Each anchor may pair with every cell of a big window.
            constexpr std::ptrdiff_t kAnchorsPerPoll = 32;
            if (poll != nullptr && (x - a.Begin) % kAnchorsPerPoll == kAnchorsPerPoll - 1 &&
                !(*poll)(static_cast<double>(x - a.Begin) / anchors)) {
                return;
            }
            if (word_.Toroidal) {
                PairToroidal(*x, b, maxSkip);
            } else {
                PairLinear(*x, b, minSkip, maxSkip);
            }
        }
    }

private:
    // A wildcard anchor of a toroidal term stands in every cell; the toroidal pairing needs
    // the cells in no particular order.
    Span AnchorCells(std::uint8_t x) const {
        if (word_.Toroidal && x == static_cast<std::uint8_t>(kWildcard)) {
            return {index_.Positions.data(), index_.Positions.data() + index_.Positions.size()};
        }
        return LetterCells(index_, x);
    }

    void PairLinear(std::int64_t x, Span b, std::int64_t minSkip, std::int64_t maxSkip) {
        // Skips that would carry the first or last letter beyond the window's first or last
        // cell cannot pass the row check; leaving them out early changes nothing found.
        const std::int64_t before = plan_.Order[1] - 1;
        const std::int64_t after = plan_.Count - plan_.Order[1];
        const std::int64_t below = x - index_.Origin;
        const std::int64_t above = end_ - x;
        if (before > 0) {
            maxSkip = std::min(maxSkip, below / before);
            minSkip = std::max(minSkip, -(above / before));
        }
        if (after > 0) {
            maxSkip = std::min(maxSkip, above / after);
            minSkip = std::max(minSkip, -(below / after));
        }
        if (minSkip > maxSkip) return;
        const std::int64_t d = plan_.D;
        std::int64_t p0 = std::max(x + minSkip * d, index_.First);
        if (p0 > index_.Last) return;
        const std::int32_t* y = std::lower_bound(b.Begin, b.End, p0);
        for (; y != b.End; ++y) {
            // Window positions differ by far less than 2^31, and a 32-bit division is cheap.
            const auto gap = static_cast<std::int32_t>(*y - x);
            std::int64_t skip = gap;
            if (d != 1) {
                const auto d32 = static_cast<std::int32_t>(d);
                if (gap % d32 != 0) continue;
                skip = gap / d32;
            }
            if (skip > maxSkip || skip < minSkip) return;
            if (word_.IsPalindrome && skip < 0) return;
            Consider(x, skip);
        }
    }

    void PairToroidal(std::int64_t x, Span b, std::int64_t maxSkip) {
        const std::int64_t n = text_.TextLength;
        for (const std::int32_t* y = b.Begin; y != b.End; ++y) {
            std::int64_t to = *y;
            if (to < x && n > 0) to += ((x - to + n - 1) / n) * n;
            const std::int64_t skip = to - x;
            if (skip > maxSkip) continue;
            // Skips k and n − k read a palindrome alike; the raised candidates do not come
            // in skip order, so only this one is passed over.
            if (word_.IsPalindrome && skip > n / 2) continue;
            Consider(x, skip);
        }
    }

    std::uint8_t LetterAt(std::int64_t p) const {
        if (unwrapped_ && p >= unwrapped_->Low && p <= unwrapped_->High) {
            return unwrapped_->Letters[static_cast<std::size_t>(p - unwrapped_->Low)];
        }
        return text_.At(WrapPosition(p, text_.TextLength, text_.RangeFirst, text_.RangeLast));
    }

    void Consider(std::int64_t x, std::int64_t skip) {
        for (std::int32_t k = 3; k <= plan_.Verify; ++k) {
            if (LetterAt(x + plan_.Offset[k] * skip) != plan_.SortedLetters[k]) return;
        }
        const std::int64_t s0 = x - skip * (plan_.Order[1] - 1);
        for (std::int32_t j = 0; j < plan_.Count; ++j) {
            const std::int64_t p = s0 + j * skip;
            // A window of whole rows holds every position between its first and last cell.
            const bool inside =
                fullRows_ ? p >= index_.Origin && p <= end_ : InWindowRow(index_, p);
            if (!inside) return;
        }
        // Skip 0 would spell the term on one letter.
        if (skip == 0 || (skip == 1 && !allowSkipOne_)) return;
        word_.FoundCount += 1;
        word_.Starts.push_back(static_cast<std::int32_t>(s0));
        word_.Skips.push_back(static_cast<std::int32_t>(skip));
    }

    bool allowSkipOne_;
    const WindowIndex& index_;
    const Text& text_;
    const AnchorPlan& plan_;
    T_SL_ELS& word_;
    const UnwrappedLetters* unwrapped_;
    bool fullRows_;
    std::int64_t end_;  // position of the last cell
};

std::uint8_t UnwrappedLetter(const UnwrappedLetters& letters, const Text& text, std::int64_t p) {
    if (p >= letters.Low && p <= letters.High) {
        return letters.Letters[static_cast<std::size_t>(p - letters.Low)];
    }
    return text.At(WrapPosition(p, text.TextLength, text.RangeFirst, text.RangeLast));
}

// Letters of the rarest pair of term letters tried as anchors over the whole range beyond which
// the index costs more than it saves.
constexpr long double kIndexPairBudget = 2e8L;

void FillCellCounts(WindowIndex& index, const Text& text, const UnwrappedLetters& letters) {
    index.CellCounts.fill(0);
    for (std::int32_t r = 0; r < index.Rows; ++r) {
        const std::int64_t a = index.Origin + std::int64_t{r} * index.RowStep;
        const std::int64_t b = a + index.Columns - 1;
        if (a >= letters.Low && b <= letters.High) {
            const std::uint8_t* x = letters.Letters.data() + (a - letters.Low);
            for (std::int32_t j = 0; j < index.Columns; ++j) ++index.CellCounts[x[j]];
        } else {
            for (std::int64_t p = a; p <= b; ++p)
                ++index.CellCounts[UnwrappedLetter(letters, text, p)];
        }
    }
    index.CellCounts[0] = 0;
    index.CountsReady = true;
}

// No ELS found yet; the cursor on the first.
void ForgetFound(T_SL_ELS& word) {
    word.FoundCount = 0;
    word.Cursor = 0;
    word.Starts.resize(1);
    word.Skips.resize(1);
}

struct PickedEls {
    std::int64_t Start;
    std::int64_t Skip;
};

// Orders ELS by the cell of their letter `before` places after the first, then by skip: the
// order the window search finds them in. Counts the ELS per cell when they are many.
void SortByAnchor(std::vector<PickedEls>& found, std::int64_t before, std::int64_t origin,
                  std::size_t cells) {
    const auto cellOf = [&](const PickedEls& x) {
        return static_cast<std::size_t>(x.Start + before * x.Skip - origin);
    };
    if (found.size() * 2 < cells) {
        std::sort(found.begin(), found.end(), [&](const PickedEls& x, const PickedEls& y) {
            const std::size_t cx = cellOf(x);
            const std::size_t cy = cellOf(y);
            return cx != cy ? cx < cy : x.Skip < y.Skip;
        });
        return;
    }
    thread_local std::vector<std::uint32_t> end;
    thread_local std::vector<PickedEls> sorted;
    end.assign(cells + 1, 0);
    for (const PickedEls& x : found) ++end[cellOf(x) + 1];
    for (std::size_t i = 1; i <= cells; ++i) end[i] += end[i - 1];
    sorted.resize(found.size());
    for (const PickedEls& x : found) sorted[end[cellOf(x)]++] = x;
    // end[i] is now where the ELS of cell i end.
    std::size_t from = 0;
    for (std::size_t i = 0; i < cells && from < sorted.size(); ++i) {
        const std::size_t to = end[i];
        if (to - from > 1) {
            std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(from),
                      sorted.begin() + static_cast<std::ptrdiff_t>(to),
                      [](const PickedEls& x, const PickedEls& y) { return x.Skip < y.Skip; });
        }
        from = to;
    }
    found.swap(sorted);
}

}  // namespace

LetterCounts CountRangeLetters(const Text& text) {
    LetterCounts counts{};
    const std::uint8_t* letters = text.RangeLetters();
    for (std::int64_t i = 0; i < text.TextLength; ++i) ++counts[letters[i]];
    return counts;
}

namespace {

// The pair of the term's letters (first < second, 1-based) with the fewest candidate pairs in
// the text; returns that number, weighed by the letters' distance.
long double CheapestLetterPair(const T_SL_ELS& word, const LetterCounts& counts,
                               std::int32_t& first, std::int32_t& second) {
    const std::int32_t c = word.LetterCount;
    const auto term = [&](std::int32_t i) {
        return static_cast<std::uint8_t>(word.TermLetters[i - 1]);
    };
    first = 1;
    second = 2;
    long double pairs = -1;
    for (std::int32_t i = 1; i < c; ++i) {
        for (std::int32_t j = i + 1; j <= c; ++j) {
            const long double cost = static_cast<long double>(counts[term(i)]) *
                                     static_cast<long double>(counts[term(j)]) * (j - i);
            if (pairs < 0 || cost < pairs) {
                pairs = cost;
                first = i;
                second = j;
            }
        }
    }
    return pairs;
}

// Every ELS of the term with a skip in minSkip..maxSkip whose lowest letter is in the range,
// found from the places of its letters first and second, appended to index.List as
// (lowest position, skip).
void CollectPairEls(const T_SL_ELS& word, const Text& text, const UnwrappedLetters& letters,
                    std::int32_t first, std::int32_t second, std::int64_t minSkip,
                    std::int64_t maxSkip, std::int64_t reach, SlaveElsIndex& index) {
    const std::int32_t c = word.LetterCount;
    const auto term = [&](std::int32_t i) {
        return static_cast<std::uint8_t>(word.TermLetters[i - 1]);
    };
    const std::int64_t d = second - first;
    // Letters of ELS that start in the range reach up to `end`, read round the circle.
    const std::int64_t end = text.RangeLast + (c - 1) * reach;
    std::vector<std::int32_t> anchors, partners;
    for (std::int64_t p = text.RangeFirst; p <= end; ++p) {
        const std::uint8_t x = UnwrappedLetter(letters, text, p);
        if (x == term(first)) anchors.push_back(static_cast<std::int32_t>(p));
        if (x == term(second)) partners.push_back(static_cast<std::int32_t>(p));
    }
    for (const std::int32_t x : anchors) {
        auto y = std::lower_bound(partners.begin(), partners.end(), x + minSkip * d);
        for (; y != partners.end() && *y <= x + maxSkip * d; ++y) {
            const std::int64_t gap = *y - x;
            if (gap % d != 0) continue;
            const std::int64_t skip = gap / d;
            if (skip == 0) continue;
            const std::int64_t s0 = x - (first - 1) * skip;
            const std::int64_t low = skip > 0 ? s0 : s0 + (c - 1) * skip;
            if (low < text.RangeFirst || low > text.RangeLast) continue;
            bool match = true;
            for (std::int32_t k = 1; k <= c && match; ++k) {
                if (k == first || k == second) continue;
                match = UnwrappedLetter(letters, text, s0 + (k - 1) * skip) == term(k);
            }
            if (match) {
                index.List.push_back(
                    {static_cast<std::int32_t>(low), static_cast<std::int32_t>(skip)});
            }
        }
    }
}

// Orders the list by band of |skip| (kBandWidth skips each, up to reach), then by position
// and skip, and notes where each band begins.
void SortIntoBands(SlaveElsIndex& index, std::int64_t reach) {
    const auto band = [](const SlaveElsIndex::Els& x) {
        return (std::abs(std::int64_t{x.Skip}) - 1) / SlaveElsIndex::kBandWidth;
    };
    std::sort(index.List.begin(), index.List.end(),
              [&](const SlaveElsIndex::Els& x, const SlaveElsIndex::Els& y) {
                  const std::int64_t bx = band(x);
                  const std::int64_t by = band(y);
                  return bx != by ? bx < by : x < y;
              });
    const std::int64_t bands = (reach - 1) / SlaveElsIndex::kBandWidth + 1;
    index.BandBegin.assign(static_cast<std::size_t>(bands) + 1, 0);
    std::size_t at = 0;
    for (std::int64_t b = 0; b <= bands; ++b) {
        while (at < index.List.size() && band(index.List[at]) < b) ++at;
        index.BandBegin[static_cast<std::size_t>(b)] = static_cast<std::uint32_t>(at);
    }
}

}  // namespace

void BuildSlaveElsIndex(const T_SL_ELS& word, std::int64_t maxSpan, const Text& text,
                        const UnwrappedLetters& letters, const LetterCounts& counts,
                        SlaveElsIndex& index) {
    index.Usable = false;
    index.List.clear();
    const std::int32_t c = word.LetterCount;
    const std::int64_t n = text.TextLength;
    if (word.Toroidal || c < 2 || c > kMaxMatrixLetters || n <= 0) return;
    if (static_cast<std::int32_t>(word.TermLetters.size()) < c) return;
    for (std::int32_t i = 0; i < c; ++i) {
        if (word.TermLetters[static_cast<std::size_t>(i)] == kWildcard) return;
    }
    if (maxSpan >= n || letters.High < text.RangeLast + n) return;
    const std::int64_t reach = maxSpan / (c - 1);  // the largest |skip| a window can hold
    std::int64_t minSkip = std::max<std::int64_t>(word.FromSkip, -reach);
    const std::int64_t maxSkip = std::min<std::int64_t>(word.ToSkip, reach);
    if (word.IsPalindrome) minSkip = std::max<std::int64_t>(minSkip, 1);

    // Anchor on the pair of letters with the fewest candidate pairs, unless even they are
    // too many for an index to pay.
    std::int32_t first = 1;
    std::int32_t second = 2;
    const long double pairs = CheapestLetterPair(word, counts, first, second);
    if (pairs * 2 * static_cast<long double>(reach + 1) / static_cast<long double>(n) >
        kIndexPairBudget) {
        return;
    }
    CollectPairEls(word, text, letters, first, second, minSkip, maxSkip, reach, index);
    SortIntoBands(index, reach);
    index.Usable = true;
}

std::int64_t SkipFilter::Bound() const {
    // f² = q² + r² with |r| ≤ H / 2: beyond (√Limit + 1)·H every skip has q² > Limit.
    const auto root = static_cast<std::int64_t>(std::sqrt(static_cast<long double>(Limit)));
    const std::int64_t bound = (root + 2) * (H + 1);
    return std::max(bound, FreeBelow);
}

void WindowGeometry(std::int64_t origin, std::int32_t rowStep, std::int32_t width,
                    std::int32_t height, WindowIndex& index) {
    index.Columns = std::max(width, 0);
    index.Rows = index.Columns > 0 ? std::max(height, 0) : 0;
    index.Origin = origin;
    index.RowStep = index.Rows > 1 ? rowStep : index.Columns;
    index.First = origin;
    index.Last = origin + std::int64_t{index.Rows - 1} * index.RowStep + index.Columns - 1;
    index.HasLetters = index.Rows > 0;
    index.CountsReady = false;
    index.Positions.clear();
}

void PickWindowELS(bool allowSkipOne, WindowIndex& index, const SlaveElsIndex& els,
                   const Text& text, const UnwrappedLetters& letters, T_SL_ELS& word,
                   const SkipFilter* filter) {
    ForgetFound(word);
    const std::int32_t c = word.LetterCount;
    if (c < 2 || c > kMaxMatrixLetters || !index.HasLetters) return;
    const std::int64_t n = text.TextLength;
    const bool fullRows = index.Columns >= index.RowStep;
    thread_local std::vector<PickedEls> found;
    found.clear();
    // No ELS of a wider skip fits between the window's first and last cells.
    const std::int64_t reach = (index.Last - index.First) / (c - 1);
    // The bands of skips that can reach across the window (and pass the filter).
    std::int64_t widest = reach;
    if (filter != nullptr && filter->Bound() < filter->Half)
        widest = std::min(widest, filter->Bound());
    const auto bands = static_cast<std::size_t>(
        std::min<std::int64_t>((widest - 1) / SlaveElsIndex::kBandWidth + 1,
                               static_cast<std::int64_t>(els.BandBegin.size()) - 1));
    const auto take = [&](std::int64_t from, std::int64_t to, std::int64_t offset) {
        for (std::size_t band = 0; band < bands; ++band) {
            const auto bandEnd = els.List.begin() + els.BandBegin[band + 1];
            auto it =
                std::lower_bound(els.List.begin() + els.BandBegin[band], bandEnd,
                                 SlaveElsIndex::Els{static_cast<std::int32_t>(from), INT32_MIN});
            for (; it != bandEnd && it->Low <= to; ++it) {
                const std::int64_t low = it->Low + offset;
                const std::int64_t step = it->Skip < 0 ? -std::int64_t{it->Skip} : it->Skip;
                if (step > reach || (filter != nullptr && !filter->Passes(step))) continue;
                const std::int64_t high = low + (c - 1) * step;
                bool inside = high <= index.Last;
                for (std::int32_t k = 0; k < c && inside && !fullRows; ++k) {
                    inside = InWindowRow(index, low + k * step);
                }
                if (!inside || (it->Skip == 1 && !allowSkipOne)) continue;
                found.push_back({it->Skip > 0 ? low : high, it->Skip});
            }
        }
    };
    // A window whose rows leave small gaps is read as one stretch; one of narrow rows (a skip
    // far above the box width) row by row.
    const bool stretch = index.Columns * 2 >= index.RowStep;
    const std::int64_t segments = stretch ? 1 : index.Rows;
    for (std::int64_t r = 0; r < segments; ++r) {
        const std::int64_t a = index.Origin + r * index.RowStep;
        const std::int64_t length = stretch ? index.Last - index.Origin + 1 : index.Columns;
        const std::int64_t wrapped = WrapPosition(a, n, text.RangeFirst, text.RangeLast);
        const std::int64_t b = wrapped + length - 1;
        take(wrapped, std::min<std::int64_t>(b, text.RangeLast), a - wrapped);
        if (b > text.RangeLast) {
            take(text.RangeFirst, text.RangeFirst + (b - text.RangeLast) - 1, a - wrapped + n);
        }
    }
    if (found.size() >= 2) {
        // The window search finds them by their rarest letters in the window: by the first
        // anchor's cell, then by skip.
        if (!index.CountsReady) FillCellCounts(index, text, letters);
        AnchorPlan plan;
        if (!PlanAnchors(word, index, plan)) return;
        SortByAnchor(found, plan.Order[1] - 1, index.Origin,
                     static_cast<std::size_t>(index.Last - index.Origin + 1));
    }
    word.Starts.resize(found.size() + 1);
    word.Skips.resize(found.size() + 1);
    for (std::size_t i = 0; i < found.size(); ++i) {
        word.Starts[i + 1] = static_cast<std::int32_t>(found[i].Start);
        word.Skips[i + 1] = static_cast<std::int32_t>(found[i].Skip);
    }
    word.FoundCount = static_cast<std::int32_t>(found.size());
}

void SearchWindowELS(bool allowSkipOne, const WindowIndex& index, const Text& text, T_SL_ELS& word,
                     const UnwrappedLetters* unwrapped, const WindowSearchPoll* poll) {
    ForgetFound(word);
    const std::int32_t c = word.LetterCount;
    // A single letter has no skip at all.
    if (c < 2 || c > kMaxMatrixLetters || !index.HasLetters) return;
    if (static_cast<std::int32_t>(word.TermLetters.size()) < c) return;
    // As in the whole text: two letters that are not wildcards are needed to anchor on.
    if (std::count(word.TermLetters.begin(), word.TermLetters.begin() + c, kWildcard) > c - 2) {
        return;
    }
    AnchorPlan plan;
    if (!PlanAnchors(word, index, plan)) return;

    const std::int64_t p = (index.Last - index.First) / (c - 1);
    std::int64_t maxSkip = std::min<std::int64_t>(p, word.ToSkip);
    std::int64_t minSkip = std::max<std::int64_t>(-p, word.FromSkip);
    if (word.IsPalindrome) minSkip = 1;
    if (word.Toroidal) {
        maxSkip = word.ToSkip;
        minSkip = word.FromSkip;
    }
    WindowPairing(allowSkipOne, index, text, plan, word, unwrapped).Run(minSkip, maxSkip, poll);
}

}  // namespace qel
