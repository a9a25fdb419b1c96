#include "matrix/WindowSearch.h"

#include <algorithm>

#include "search/SearchLists.h"

namespace qel {

namespace {

constexpr std::int32_t kMaxTerm = kMaxMatrixLetters + 1;

// Drops cells that stand for a position already listed for the same letter: only a window
// wider than the whole circle has them.
void DropRepeatedPositions(WindowIndex& index, const CorpusState& corpus) {
    std::vector<std::int32_t> kept;
    kept.reserve(index.Positions.size());
    std::array<std::int32_t, 257> begin{};
    for (int x = 0; x < 256; ++x) {
        begin[x] = static_cast<std::int32_t>(kept.size());
        const auto from = kept.size();
        for (std::int32_t i = index.LetterBegin[x]; i < index.LetterBegin[x + 1]; ++i) {
            const std::int32_t p = index.Positions[i];
            const std::span<const std::int32_t> seen(kept.data() + from, kept.size() - from);
            if (!PositionSeen(p, seen, static_cast<std::int32_t>(seen.size()), corpus)) {
                kept.push_back(p);
            }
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
    // A toroidal term keeps its first two letters as anchors, whose distance is then 1.
    const std::int32_t from = word.Toroidal ? 3 : 1;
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
                  const AnchorPlan& plan, T_SL_ELS& word)
        : allowSkipOne_(allowSkipOne), index_(index), corpus_(corpus), plan_(plan), word_(word) {}

    void Run(std::int64_t minSkip, std::int64_t maxSkip) {
        const Span a = LetterCells(index_, plan_.SortedLetters[1]);
        const Span b = LetterCells(index_, plan_.SortedLetters[2]);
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
    void PairLinear(std::int64_t x, Span b, std::int64_t minSkip, std::int64_t maxSkip) {
        const std::int64_t d = plan_.D;
        std::int64_t p0 = std::max(x + minSkip * d, index_.First);
        if (p0 > index_.Last) return;
        const std::int32_t* y = std::lower_bound(b.Begin, b.End, p0);
        for (; y != b.End; ++y) {
            const std::int64_t gap = *y - x;
            if (gap % d != 0) continue;
            const std::int64_t skip = gap / d;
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

    void Consider(std::int64_t x, std::int64_t skip) {
        for (std::int32_t k = 3; k <= plan_.Verify; ++k) {
            const std::int64_t at = WrapPosition(x + plan_.Offset[k] * skip, corpus_.TextLength,
                                                 corpus_.RangeFirst, corpus_.RangeLast);
            if (corpus_.Letters[at] != plan_.SortedLetters[k]) return;
        }
        const std::int64_t s0 = x - skip * (plan_.Order[1] - 1);
        for (std::int32_t j = 0; j < plan_.Count; ++j) {
            if (!InWindowRow(index_, s0 + j * skip)) return;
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
};

}  // namespace

void SearchWindowELS(bool allowSkipOne, const WindowIndex& index, const CorpusState& corpus,
                     T_SL_ELS& word) {
    word.FoundCount = 0;
    word.Cursor = 0;
    word.Starts.resize(1);
    word.Skips.resize(1);
    const std::int32_t c = word.LetterCount;
    // A single letter has no skip at all.
    if (c < 2 || c > kMaxMatrixLetters || !index.HasLetters) return;
    if (static_cast<std::int32_t>(word.TermLetters.size()) < c) return;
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
    WindowPairing(allowSkipOne, index, corpus, plan, word).Run(minSkip, maxSkip);
}

}  // namespace qel
