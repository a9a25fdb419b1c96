/*
 * Holds a run's matrices in two block vectors (matrix headers and their words) plus one
 * per-MasterWord table of terms, and rebuilds the full T_MS_MATCHES and T_MS_ELS records on
 * demand. BeginRun must come before matrices are read, because wrapped starts and default colours
 * use the text range and highlight colours it saves. SetTerms must cover every MasterWord whose
 * matrices are appended, since Score and ExpandWord index terms_ by the header's MasterWord. Ranks
 * and view colours live in maps keyed by (matrix, word) and override the defaults only when set.
 * OrderAfterInserts turns the places matrices took when found into the final "by distance" order.
 */
#include "matrix/MatrixStore.h"

#include <algorithm>
#include <new>

#include "corpus/Positions.h"

namespace qel {

void MatrixStore::Clear() {
    matrices_.clear();
    words_.clear();
    // Swapping with an empty vector releases the capacity, which clear() alone would keep.
    std::vector<std::vector<MatrixTerm>>().swap(terms_);
    ranks_.clear();
    colours_.clear();
}

void MatrixStore::BeginRun(const Text& text, const std::int32_t (&colours)[kHighlightColourCount]) {
    textLength_ = text.TextLength;
    rangeFirst_ = static_cast<std::int32_t>(text.RangeFirst);
    rangeLast_ = static_cast<std::int32_t>(text.RangeLast);
    std::copy(std::begin(colours), std::end(colours), highlight_.begin());
}

// A negative m is ignored; otherwise terms_ grows so that index m exists, and any earlier terms of
// m are replaced.
void MatrixStore::SetTerms(std::int32_t m, std::vector<MatrixTerm> terms) {
    if (m < 0) return;
    if (terms_.size() <= static_cast<std::size_t>(m))
        terms_.resize(static_cast<std::size_t>(m) + 1);
    terms_[static_cast<std::size_t>(m)] = std::move(terms);
}

std::int32_t MatrixStore::Append(StoredMatrix matrix, const StoredWord* words) {
    // Word numbers are 32-bit; a run that far beyond any memory would fail anyway.
    if (words_.size() + matrix.WordCount > std::numeric_limits<std::uint32_t>::max() ||
        matrices_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        // The limits are checked before anything is pushed, so a throw leaves the store unchanged.
        throw std::bad_alloc();
    }
    matrix.FirstWord = static_cast<std::uint32_t>(words_.size());
    for (std::int32_t w = 0; w < matrix.WordCount; ++w) words_.push_back(words[w]);
    matrices_.push_back(matrix);
    return Count();
}

const MatrixTerm& MatrixStore::Term(std::int32_t m, std::int32_t entry) const {
    return terms_[static_cast<std::size_t>(m)][static_cast<std::size_t>(entry)];
}

// Distance and Closeness add up the SlaveWords' d in word order.
MatrixScore MatrixStore::Score(std::int32_t e) const {
    const StoredMatrix& h = Header(e);
    // Word 0 of each matrix is the MasterWord, whose d is 0, so the loop starts at 1 and never
    // divides by it. For example, SlaveWords with d 2 and 4 give Distance 6 and Closeness 0.75.
    if (terms_[h.MasterWord].size() <= 1) return {1.0L, 1.0L};
    MatrixScore out;
    for (std::uint32_t w = 1; w < h.WordCount; ++w) {
        const long double d = words_[h.FirstWord + w].D.Value();
        out.Distance += d;
        out.Closeness += 1.0L / d;
    }
    return out;
}

std::int32_t MatrixStore::WordStart(std::int32_t e, std::int32_t w) const {
    return static_cast<std::int32_t>(
        WrapPosition(Word(e, w).MatrixStart, textLength_, rangeFirst_, rangeLast_));
}

T_MS_ELS MatrixStore::ExpandWord(std::int32_t e, std::int32_t w) const {
    const StoredMatrix& h = Header(e);
    const StoredWord& s = Word(e, w);
    const MatrixTerm& term = Term(h.MasterWord, s.Entry);
    T_MS_ELS out;
    out.Transliteration = term.Transliteration;
    out.HebrewText = term.HebrewText;
    out.Translation = term.Translation;
    out.TermLetters = term.TermLetters;
    out.IsPalindrome = term.IsPalindrome;
    out.Length = term.Length;
    out.Start = WordStart(e, w);
    out.MatrixStart = s.MatrixStart;
    out.Skip = s.Skip;
    out.Toroidal = term.Toroidal;
    out.Mode = term.Mode;
    out.PerturbX = term.PerturbX;
    out.PerturbY = term.PerturbY;
    out.PerturbZ = term.PerturbZ;
    out.PlainText = (s.Flags & kPlainText) != 0;
    out.WithinRow = (s.Flags & kWithinRow) != 0;
    out.Aligned = (s.Flags & kAligned) != 0;
    out.OnMasterLine = (s.Flags & kOnMasterLine) != 0;
    out.SameSkip = (s.Flags & kSameSkip) != 0;
    out.TextCount = term.SkipOneCount;
    const auto rank = ranks_.find({e, w});
    // A rank set by SetRank replaces the TextCount taken from the term's SkipOneCount.
    if (rank != ranks_.end()) std::tie(out.Rank, out.TextCount) = rank->second;
    out.IntraDistance = s.F2.Value();
    out.DistanceToMW = s.D.Value();
    // The MasterWord takes entry 0; SlaveWords cycle through entries 1..5, so w = 2 takes 1, w = 6
    // takes 5 and w = 7 takes 1 again.
    out.CellColour = w <= 1 ? highlight_[0] : highlight_[(w - 2) % 5 + 1];
    out.FontColour =
        (out.CellColour == 0xFF0000 || out.CellColour == 0x0000FF) ? kWhite : kWindowTextColour;
    const auto chosen = colours_.find({e, w});
    if (chosen != colours_.end()) std::tie(out.CellColour, out.FontColour) = chosen->second;
    return out;
}

T_MS_MATCHES MatrixStore::Matrix(std::int32_t e) const {
    const StoredMatrix& h = Header(e);
    T_MS_MATCHES out;
    out.SplitIndex = h.Split;
    out.MatrixSkip = h.MatrixSkip;
    out.CentrePos = h.CentrePos;
    out.WordCount = h.WordCount;
    const MatrixScore score = Score(e);
    out.Distance = score.Distance;
    out.Closeness = score.Closeness;
    // Slot 0 stays empty so that Words[w] matches the 1-based word numbers used by Word and
    // ExpandWord.
    out.Words.resize(static_cast<std::size_t>(h.WordCount) + 1);
    for (std::int32_t w = 1; w <= h.WordCount; ++w) out.Words[w] = ExpandWord(e, w);
    return out;
}

void MatrixStore::SetColours(std::int32_t e, std::int32_t w, std::int32_t cell, std::int32_t font) {
    colours_[{e, w}] = {cell, font};
}

void MatrixStore::SetRank(std::int32_t e, std::int32_t w, std::int32_t rank,
                          std::int32_t textCount) {
    ranks_[{e, w}] = {rank, textCount};
}

std::size_t MatrixStore::BytesReserved() const {
    // Capacity counts whole blocks, so up to one partly used block per vector is included.
    return matrices_.capacity() * sizeof(StoredMatrix) + words_.capacity() * sizeof(StoredWord);
}

std::vector<std::int32_t> DistanceOrder(const MatrixStore& store, std::int32_t first,
                                        std::int32_t last, std::int32_t split) {
    std::vector<Insert> inserts;
    // e is held within 1..Count, so a range reaching past the stored matrices reads none of them.
    for (std::int32_t e = std::max(first, 1); e <= last && e <= store.Count(); ++e) {
        const StoredMatrix& h = store.Header(e);
        if (h.Split == split) inserts.push_back({e, h.DistancePlace});
    }
    return OrderAfterInserts(inserts);
}

// The last insert keeps its place, and each earlier one takes the (Place + 1)-th of the slots
// the later ones leave free, found in a Fenwick tree that counts free slots.
std::vector<std::int32_t> OrderAfterInserts(const std::vector<Insert>& inserts) {
    const std::size_t n = inserts.size();
    std::vector<std::int32_t> free(n + 1);  // 1-based; every slot free
    // Each node i & -i starts with the size of the range it covers, which is a Fenwick tree with
    // every slot free.
    for (std::size_t i = 1; i <= n; ++i) free[i] = static_cast<std::int32_t>(i & (~i + 1));
    std::size_t top = 1;
    while (top * 2 <= n) top *= 2;
    std::vector<std::int32_t> order(n);
    // Inserts are taken from the last back: A at 0, B at 0, C at 1 puts C in slot 2, B in slot 1
    // and A in slot 3, giving B, C, A.
    for (std::size_t i = n; i-- > 0;) {
        // Item i had only i items before it, so its place is held within 0..i.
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
        // Takes the slot out of the free counts for the earlier inserts.
        for (std::size_t j = slot; j <= n; j += j & (~j + 1)) --free[j];
    }
    return order;
}

}  // namespace qel
