#include "matrix/WindowSearch.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "search/SearchLists.h"

namespace qel {

namespace {

constexpr std::int32_t kMaxTerm = kMaxMatrixLetters + 1;

// Drops cells that stand for a position already listed for the same letter: only a window
// wider than the whole circle has them. The first cell of each position stays, in window
// order; sorting keeps this fast for windows of thousands of cells.
void DropRepeatedPositions(WindowIndex& index, const CorpusState& corpus) {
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
            order.emplace_back(WrapPosition(index.Positions[i], corpus), i - from);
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

void IndexWindow(const MatrixWindow& window, const CorpusState& corpus, WindowIndex& index) {
    const auto& letters = window.MatrixLetters;
    const auto& positions = window.MatrixPositions;
    index.Columns = std::max(window.Extents.Width(), 0);
    index.Rows = index.Columns > 0 ? std::max(window.Extents.Height(), 0) : 0;
    index.CellCounts.fill(0);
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
    if (spanEnd - index.Origin >= corpus.TextLength) DropRepeatedPositions(index, corpus);
}

void UnwrappedLetters::Build(const CorpusState& corpus) {
    const std::int64_t n = corpus.TextLength;
    Letters.clear();
    if (n <= 0) {
        Low = 0;
        High = -1;
        return;
    }
    Low = corpus.RangeFirst - n;
    High = corpus.RangeLast + 2 * n;
    Letters.reserve(static_cast<std::size_t>(High - Low + 1));
    for (int copy = 0; copy < 3; ++copy) {
        Letters.insert(Letters.end(), corpus.Letters.begin() + corpus.RangeFirst,
                       corpus.Letters.begin() + corpus.RangeLast + 1);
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
    WindowPairing(bool allowSkipOne, const WindowIndex& index, const CorpusState& corpus,
                  const AnchorPlan& plan, T_SL_ELS& word, const UnwrappedLetters* unwrapped)
        : allowSkipOne_(allowSkipOne),
          index_(index),
          corpus_(corpus),
          plan_(plan),
          word_(word),
          unwrapped_(unwrapped),
          fullRows_(index.Columns >= index.RowStep),
          end_(index.Origin + (index.Rows - 1) * index.RowStep + index.Columns - 1) {}

    void Run(std::int64_t minSkip, std::int64_t maxSkip) {
        const Span a = AnchorCells(plan_.SortedLetters[1]);
        const Span b = AnchorCells(plan_.SortedLetters[2]);
        if (a.Begin == a.End || b.Begin == b.End) return;
        for (const std::int32_t* x = a.Begin; x != a.End; ++x) {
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
        const std::int64_t n = corpus_.TextLength;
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
        return corpus_.Letters[static_cast<std::size_t>(
            WrapPosition(p, corpus_.TextLength, corpus_.RangeFirst, corpus_.RangeLast))];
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
    const CorpusState& corpus_;
    const AnchorPlan& plan_;
    T_SL_ELS& word_;
    const UnwrappedLetters* unwrapped_;
    bool fullRows_;
    std::int64_t end_;  // position of the last cell
};

}  // namespace

void SearchWindowELS(bool allowSkipOne, const WindowIndex& index, const CorpusState& corpus,
                     T_SL_ELS& word, const UnwrappedLetters* unwrapped) {
    word.FoundCount = 0;
    word.Cursor = 0;
    word.Starts.resize(1);
    word.Skips.resize(1);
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
    WindowPairing(allowSkipOne, index, corpus, plan, word, unwrapped).Run(minSkip, maxSkip);
}

}  // namespace qel
