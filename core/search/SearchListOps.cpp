// Adding, removing, moving and reordering search-list entries; their ranges.
#include "search/SearchListOps.h"

#include <algorithm>
#include <utility>

#include "corpus/Alphabet.h"

namespace qel {

namespace {

// Negative ints would wrap to huge sizes, so every caller checks the sign before indexing with
// this.
std::size_t Index(int i) {
    return static_cast<std::size_t>(i);
}

// Also requires the row to be non-empty and all three per-MasterWord arrays to reach m, so [m][0]
// and both counters can be read without further checks.
bool HoldsMasterWord(const SearchState& s, int m) {
    return m >= 1 && m <= s.MasterWordCount && Index(m) < s.SearchLists.size() &&
           !s.SearchLists[Index(m)].empty() && Index(m) < s.SlaveWordCounts.size() &&
           Index(m) < s.AndSlaveWordCounts.size();
}

// An entry that moved in ELS mode carries only its plain ELS.
void KeepMovedSlots(T_SL_PLS& e) {
    // Called after every remove, exchange or copy; PLS-mode entries (Mode 1) keep all 125 slots
    // and their scores.
    if (e.Mode == 0) e.Slots.DropPerturbed();
}

// Used when a whole MasterWord row moves, so each of its SlaveWords is trimmed too.
void KeepMovedSlots(std::vector<T_SL_PLS>& list) {
    for (T_SL_PLS& e : list) KeepMovedSlots(e);
}

// The per-MasterWord arrays always have MasterWordCount + 1 entries.
void SizeCounters(SearchState& s) {
    // SearchLists only grows here, while the two counter arrays are set to exactly MasterWordCount
    // + 1, with new counters 0; e.g. MasterWordCount 3 gives size 4, index 0 unused.
    const auto size = Index(s.MasterWordCount + 1);
    s.SearchLists.resize(std::max(size, s.SearchLists.size()));
    s.SlaveWordCounts.resize(size, 0);
    s.AndSlaveWordCounts.resize(size, 0);
}

// Every structural change ends here, so the "and" counters and ElsResultsCurrent cannot lag behind
// the entries.
void ListChanged(SearchState& s) {
    RecountAndCounters(s);
    s.ElsResultsCurrent = false;
}

}  // namespace

// k = 0 is the MasterWord itself; k must lie within both SlaveWordCounts[m] and the list's real
// size.
bool HoldsTerm(const SearchState& s, int m, int k) {
    if (!HoldsMasterWord(s, m) || k < 0 || Index(m) >= s.SlaveWordCounts.size()) return false;
    return k <= s.SlaveWordCounts[Index(m)] && Index(k) < s.SearchLists[Index(m)].size();
}

// Does no bounds check; callers test HoldsTerm or HoldsMasterWord first.
T_SL_PLS& EntryAt(SearchState& s, int m, int k) {
    return s.SearchLists[Index(m)][Index(k)];
}

const T_SL_PLS& EntryAt(const SearchState& s, int m, int k) {
    return s.SearchLists[Index(m)][Index(k)];
}

// Each list is cut back to its single unused entry 0 (lists are numbered from 1) and its capacity
// released.
void ClearSlot(T_SL_pELS& slot) {
    slot.Cursor = 0;
    slot.Count = 0;
    for (auto* list : {&slot.Starts, &slot.Skips, &slot.SpanLow, &slot.SpanHigh, &slot.DomainLow,
                       &slot.DomainHigh}) {
        list->assign(1, 0);
        list->shrink_to_fit();
    }
    slot.SkipOneCount = 0;
    slot.Sorted = false;
}

// A MasterWord counts as "and" by its own entry [0]; the SlaveWord loop stops at whichever is
// smaller, the count or the list size.
void RecountAndCounters(SearchState& s) {
    SizeCounters(s);
    s.AndMasterWordCount = 0;
    for (int m = 1; m <= s.MasterWordCount; ++m) {
        const auto& list = s.SearchLists[Index(m)];
        if (!list.empty() && list[0].AndOr) ++s.AndMasterWordCount;
        std::int32_t ands = 0;
        for (int k = 1; k <= s.SlaveWordCounts[Index(m)] && Index(k) < list.size(); ++k) {
            if (list[Index(k)].AndOr) ++ands;
        }
        s.AndSlaveWordCounts[Index(m)] = ands;
    }
}

// Checks run in order: a SlaveWord needs a valid MasterWord; writing back into editRow only needs
// that row to exist, so a full list never blocks an edit; the capacity limits apply only to new
// rows.
std::string ListRefusal(const SearchState& s, bool slaveWord, int m, int editRow) {
    if (slaveWord && !HoldsMasterWord(s, m)) return "Select a MasterWord first";
    if (editRow > 0) {
        const bool there = slaveWord ? HoldsTerm(s, m, editRow) : HoldsMasterWord(s, editRow);
        return there ? std::string() : "Row " + std::to_string(editRow) + " holds no term";
    }
    if (!slaveWord && s.MasterWordCount >= kMaxMasterWords) {
        return "The MasterWords list is full (" + std::to_string(kMaxMasterWords) + " terms)";
    }
    if (slaveWord && s.SlaveWordCounts[Index(m)] >= kMaxSlaveWords) {
        return "This MasterWord has " + std::to_string(kMaxSlaveWords) +
               " SlaveWords, the most it can hold";
    }
    return {};
}

// A new row gets one default entry and counters sized before indexing; with editRow the existing
// entry is overwritten field by field, so its Slots survive.
int AddMasterWord(SearchState& s, const Term& term, int editRow) {
    if (!ListRefusal(s, false, 0, editRow).empty()) return 0;
    int m = editRow;
    if (editRow == 0) {
        m = ++s.MasterWordCount;
        SizeCounters(s);
        s.SearchLists[Index(m)].assign(1, T_SL_PLS{});
        s.SlaveWordCounts[Index(m)] = 0;
    }
    SetEntryTerm(EntryAt(s, m, 0), term);
    ListChanged(s);
    return m;
}

// The new entry k is reset to default after the resize. andOr is set after SetEntryTerm because
// SetEntryTerm always makes the entry "and".
int AddSlaveWord(SearchState& s, int m, const Term& term, bool andOr, int editRow) {
    if (!ListRefusal(s, true, m, editRow).empty()) return 0;
    int k = editRow;
    if (editRow == 0) {
        k = ++s.SlaveWordCounts[Index(m)];
        s.SearchLists[Index(m)].resize(Index(k + 1));
        s.SearchLists[Index(m)][Index(k)] = T_SL_PLS{};
    }
    T_SL_PLS& e = EntryAt(s, m, k);
    SetEntryTerm(e, term);
    e.AndOr = andOr;
    ListChanged(s);
    return k;
}

// All three per-MasterWord arrays are erased at the same index so they stay aligned; every row
// from m on has moved up and is trimmed.
bool RemoveMasterWord(SearchState& s, int m) {
    if (!HoldsMasterWord(s, m)) return false;
    s.SearchLists.erase(s.SearchLists.begin() + m);
    s.SlaveWordCounts.erase(s.SlaveWordCounts.begin() + m);
    s.AndSlaveWordCounts.erase(s.AndSlaveWordCounts.begin() + m);
    --s.MasterWordCount;
    for (int row = m; row <= s.MasterWordCount; ++row) KeepMovedSlots(s.SearchLists[Index(row)]);
    ListChanged(s);
    return true;
}

// k >= 1 keeps the MasterWord at index 0 from being removed here.
bool RemoveSlaveWord(SearchState& s, int m, int k) {
    if (k < 1 || !HoldsTerm(s, m, k)) return false;
    auto& list = s.SearchLists[Index(m)];
    list.erase(list.begin() + k);
    --s.SlaveWordCounts[Index(m)];
    for (std::size_t row = Index(k); row < list.size(); ++row) KeepMovedSlots(list[row]);
    ListChanged(s);
    return true;
}

namespace {

// AndSlaveWordCounts is not swapped; ListChanged recounts it from the swapped lists.
int ExchangeMasterWords(SearchState& s, int m, int other) {
    std::swap(s.SearchLists[Index(m)], s.SearchLists[Index(other)]);
    std::swap(s.SlaveWordCounts[Index(m)], s.SlaveWordCounts[Index(other)]);
    KeepMovedSlots(s.SearchLists[Index(m)]);
    KeepMovedSlots(s.SearchLists[Index(other)]);
    ListChanged(s);
    return other;
}

// The whole entry moves, Slots included (its perturbed sets travel by pointer); both sides are
// then trimmed if in ELS mode.
void ExchangeEntries(T_SL_PLS& a, T_SL_PLS& b) {
    std::swap(a, b);
    KeepMovedSlots(a);
    KeepMovedSlots(b);
}

// Returns the row the moved entry now occupies.
int ExchangeSlaveWords(SearchState& s, int m, int k, int other) {
    ExchangeEntries(EntryAt(s, m, k), EntryAt(s, m, other));
    ListChanged(s);
    return other;
}

}  // namespace

int MoveMasterWordUp(SearchState& s, int m) {
    // m < 2 refuses the first row, which has nothing above it.
    if (m < 2 || !HoldsMasterWord(s, m)) return 0;
    return ExchangeMasterWords(s, m, m - 1);
}

int MoveMasterWordDown(SearchState& s, int m) {
    // m >= MasterWordCount refuses the last row.
    if (m >= s.MasterWordCount || !HoldsMasterWord(s, m)) return 0;
    return ExchangeMasterWords(s, m, m + 1);
}

int MoveSlaveWordUp(SearchState& s, int m, int k) {
    if (k < 2 || !HoldsTerm(s, m, k)) return 0;
    return ExchangeSlaveWords(s, m, k, k - 1);
}

int MoveSlaveWordDown(SearchState& s, int m, int k) {
    // k >= the SlaveWord count refuses the last SlaveWord.
    if (k < 1 || !HoldsTerm(s, m, k) || k >= s.SlaveWordCounts[Index(m)]) return 0;
    return ExchangeSlaveWords(s, m, k, k + 1);
}

// The former MasterWord, now at k, keeps whatever AndOr it had; only the new MasterWord is forced
// to "and".
bool SwapWithMasterWord(SearchState& s, int m, int k) {
    if (k < 1 || !HoldsTerm(s, m, k)) return false;
    ExchangeEntries(EntryAt(s, m, 0), EntryAt(s, m, k));
    EntryAt(s, m, 0).AndOr = true;
    ListChanged(s);
    return true;
}

int CreateMasterWordFrom(SearchState& s, int m, int k) {
    if (k < 1 || !HoldsTerm(s, m, k) || s.MasterWordCount >= kMaxMasterWords) return 0;
    // Copies entries 0..SlaveWordCounts[m], e.g. 4 entries for 3 SlaveWords, before SizeCounters
    // can reallocate SearchLists.
    std::vector<T_SL_PLS> copy(s.SearchLists[Index(m)].begin(),
                               s.SearchLists[Index(m)].begin() + s.SlaveWordCounts[Index(m)] + 1);
    const int c = ++s.MasterWordCount;
    SizeCounters(s);
    s.SearchLists[Index(c)] = std::move(copy);
    s.SlaveWordCounts[Index(c)] = s.SlaveWordCounts[Index(m)];
    KeepMovedSlots(s.SearchLists[Index(c)]);
    // A plain swap suffices because every copied entry was already trimmed above; with k = 2 the
    // new row holds old SlaveWord 2 at [0] and the old MasterWord at [2].
    std::swap(EntryAt(s, c, 0), EntryAt(s, c, k));
    EntryAt(s, c, 0).AndOr = true;
    ListChanged(s);
    return c;
}

// Exchange sort: for each i, every later j that should come first is swapped in. Example: or5,
// and9, and4 becomes and9, or5, and4, then and4, or5, and9, then and4, and9, or5. The number of
// "and" entries is unchanged, so no recount is done.
void SortSlaveWords(SearchState& s, int m) {
    if (!HoldsMasterWord(s, m)) return;
    const int n = s.SlaveWordCounts[Index(m)];
    for (int i = 1; i < n; ++i) {
        for (int j = i + 1; j <= n; ++j) {
            T_SL_PLS& a = EntryAt(s, m, i);
            T_SL_PLS& b = EntryAt(s, m, j);
            if ((b.AndOr && !a.AndOr) || (b.AndOr == a.AndOr && b.Expected < a.Expected)) {
                ExchangeEntries(a, b);
            }
        }
    }
}

void ClearSearchLists(SearchState& s) {
    // Back to the initial shape: one outer row holding one unused entry, with counters of size 1.
    s.SearchLists.assign(1, std::vector<T_SL_PLS>(1));
    s.MasterWordCount = 0;
    s.SlaveWordCounts.assign(1, 0);
    s.AndMasterWordCount = 0;
    s.AndSlaveWordCounts.assign(1, 0);
    s.ElsResultsCurrent = false;
}

void ValidateRange(T_SL_PLS& e, const Text& corpus, bool reset) {
    // A bound of 0 means "use the default"; with reset both bounds take the default before
    // clamping, e.g. default 2..1000 and bounds 0..5000 give 2..1000.
    if (reset) e.FromSkip = e.ToSkip = 0;
    const SkipRange def = DefaultSkipRange(e.TermLetters, e.Toroidal, corpus.TextLength);
    if (e.FromSkip == 0) e.FromSkip = def.Min;
    if (e.ToSkip == 0) e.ToSkip = def.Max;
    e.FromSkip = std::max(e.FromSkip, def.Min);
    e.ToSkip = std::min(e.ToSkip, def.Max);
    const TermExpectation x =
        ComputeExpectation(e.TermLetters, e.Toroidal, {e.FromSkip, e.ToSkip}, corpus);
    e.Expected = RoundToInt32(x.Expected);
    e.DefaultRange =
        IsDefaultRange(corpus.TextLength, e.TermLetters, e.FromSkip, e.Toroidal, e.ToSkip);
}

void RangeFromExpected(T_SL_PLS& e, const Text& corpus, std::int64_t wanted) {
    // For a non-positive wanted value, Expected is zeroed and then recomputed by ValidateRange
    // from the current range.
    if (wanted <= 0) {
        e.Expected = 0;
        ValidateRange(e, corpus, false);
        return;
    }
    long double count = static_cast<long double>(wanted);
    const long double p = TermProbability(corpus.TextLength, e.TermLetters, corpus.LetterCounts);
    SkipRange range;
    // On failure, Expected is rounded from count as SkipRangeForExpected leaves it rather than
    // from wanted.
    const bool reached =
        SkipRangeForExpected(e.TermLetters, e.Toroidal, corpus.TextLength, count, p, range);
    e.FromSkip = range.Min;
    e.ToSkip = range.Max;
    e.Expected = reached ? RoundToInt32(static_cast<long double>(wanted)) : RoundToInt32(count);
    e.DefaultRange =
        IsDefaultRange(corpus.TextLength, e.TermLetters, e.FromSkip, e.Toroidal, e.ToSkip);
}

// Only a MasterWord (k = 0) clears ElsResultsCurrent; a SlaveWord's range does not change a
// MasterWord search.
void ValidateRange(SearchState& s, const Text& corpus, int m, int k, bool reset) {
    if (!HoldsTerm(s, m, k)) return;
    ValidateRange(EntryAt(s, m, k), corpus, reset);
    if (k == 0) s.ElsResultsCurrent = false;
}

void RangeFromExpected(SearchState& s, const Text& corpus, int m, int k, std::int64_t wanted) {
    if (!HoldsTerm(s, m, k)) return;
    RangeFromExpected(EntryAt(s, m, k), corpus, wanted);
    if (k == 0) s.ElsResultsCurrent = false;
}

}  // namespace qel
