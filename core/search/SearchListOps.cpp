// Adding, removing, moving and reordering search-list entries; ranges and toggles.
#include "search/SearchListOps.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "corpus/Alphabet.h"

namespace qel {

namespace {

std::size_t Index(int i) {
    return static_cast<std::size_t>(i);
}

bool HoldsMasterWord(const SearchState& s, int m) {
    return m >= 1 && m <= s.MasterWordCount && Index(m) < s.SearchLists.size() &&
           !s.SearchLists[Index(m)].empty() && Index(m) < s.SlaveWordCounts.size() &&
           Index(m) < s.AndSlaveWordCounts.size();
}

// An entry that moved in ELS mode carries only its plain ELS.
void KeepMovedSlots(T_SL_PLS& e) {
    if (e.Mode != 0) return;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (slot != kPlainSlot) ClearSlot(e.Slots[Index(slot)]);
    }
}

void KeepMovedSlots(std::vector<T_SL_PLS>& list) {
    for (T_SL_PLS& e : list) KeepMovedSlots(e);
}

// The per-MasterWord arrays always have MasterWordCount + 1 entries.
void SizeCounters(SearchState& s) {
    const auto size = Index(s.MasterWordCount + 1);
    s.SearchLists.resize(std::max(size, s.SearchLists.size()));
    s.SlaveWordCounts.resize(size, 0);
    s.AndSlaveWordCounts.resize(size, 0);
}

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Fills an entry from the term being typed, as an added row's cells give it.
void FillFromTermEntry(T_SL_PLS& e, TermEntryState& entry, const Text& corpus) {
    entry.Transliteration = Trimmed(entry.Transliteration);
    entry.DisplayForm = LatinToHebrew(entry.Transliteration, entry.Scheme, true);
    e.Transliteration = entry.Transliteration;
    e.HebrewText = entry.DisplayForm;
    e.Translation = entry.Translation;
    e.TermLetters = entry.SearchForm;
    e.LetterCount = entry.LetterCount;
    e.IsPalindrome = entry.IsPalindrome;
    StoreGridColumnValue(e, corpus, ColFromSkip, entry.Labels.SkipMin);
    StoreGridColumnValue(e, corpus, ColToSkip, entry.Labels.SkipMax);
    e.Mode = 0;
    e.Toroidal = false;
    e.AndOr = true;
    StoreGridColumnValue(e, corpus, ColExpected, entry.Labels.ExpectedEls);
    e.Found = 0;
    e.Time = 0;
    e.DefaultRange =
        IsDefaultRange(corpus.TextLength, e.TermLetters, e.FromSkip, e.Toroidal, e.ToSkip);
}

void ListChanged(SearchState& s) {
    RecountAndCounters(s);
    s.ElsResultsCurrent = false;
}

void ResetToDefault(T_SL_PLS& e, const Text& corpus) {
    ValidateRange(e, corpus, true);
}

// The rows of one list: all MasterWords (k = 0) or the SlaveWords of m.
template <typename F>
void ForEachRowOfList(SearchState& s, int m, int k, F f) {
    if (k == 0) {
        for (int row = 1; row <= s.MasterWordCount; ++row) f(EntryAt(s, row, 0));
    } else {
        for (int row = 1; row <= s.SlaveWordCounts[Index(m)]; ++row) f(EntryAt(s, m, row));
    }
}

}  // namespace

bool HoldsTerm(const SearchState& s, int m, int k) {
    if (!HoldsMasterWord(s, m) || k < 0 || Index(m) >= s.SlaveWordCounts.size()) return false;
    return k <= s.SlaveWordCounts[Index(m)] && Index(k) < s.SearchLists[Index(m)].size();
}

T_SL_PLS& EntryAt(SearchState& s, int m, int k) {
    return s.SearchLists[Index(m)][Index(k)];
}

const T_SL_PLS& EntryAt(const SearchState& s, int m, int k) {
    return s.SearchLists[Index(m)][Index(k)];
}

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

std::string AddRefusal(const SearchState& s, bool slaveWord, int m, int editRow) {
    const std::int32_t letters = s.TermEntry.LetterCount;
    if (letters < 3) {
        return "A term needs at least 3 letters (it has " + std::to_string(letters) + ")";
    }
    if (letters > kMaxTermLetters) {
        return "A term holds at most " + std::to_string(kMaxTermLetters) + " letters (it has " +
               std::to_string(letters) + ")";
    }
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

int AddMasterWord(SearchState& s, const Text& corpus, int editRow) {
    if (!AddRefusal(s, false, 0, editRow).empty()) return 0;
    int m = editRow;
    if (editRow == 0) {
        m = ++s.MasterWordCount;
        SizeCounters(s);
        s.SearchLists[Index(m)].assign(1, T_SL_PLS{});
        s.SlaveWordCounts[Index(m)] = 0;
    }
    FillFromTermEntry(EntryAt(s, m, 0), s.TermEntry, corpus);
    ClearTermEntry(s.TermEntry);
    ListChanged(s);
    return m;
}

int AddSlaveWord(SearchState& s, const Text& corpus, int m, int editRow) {
    if (!AddRefusal(s, true, m, editRow).empty()) return 0;
    int k = editRow;
    if (editRow == 0) {
        k = ++s.SlaveWordCounts[Index(m)];
        s.SearchLists[Index(m)].resize(Index(k + 1));
        s.SearchLists[Index(m)][Index(k)] = T_SL_PLS{};
    }
    T_SL_PLS& e = EntryAt(s, m, k);
    FillFromTermEntry(e, s.TermEntry, corpus);
    e.Toroidal = EntryAt(s, m, 0).Toroidal;
    ResetToDefault(e, corpus);
    ClearTermEntry(s.TermEntry);
    ListChanged(s);
    return k;
}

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

int ExchangeMasterWords(SearchState& s, int m, int other) {
    std::swap(s.SearchLists[Index(m)], s.SearchLists[Index(other)]);
    std::swap(s.SlaveWordCounts[Index(m)], s.SlaveWordCounts[Index(other)]);
    KeepMovedSlots(s.SearchLists[Index(m)]);
    KeepMovedSlots(s.SearchLists[Index(other)]);
    ListChanged(s);
    return other;
}

void ExchangeEntries(T_SL_PLS& a, T_SL_PLS& b) {
    std::swap(a, b);
    KeepMovedSlots(a);
    KeepMovedSlots(b);
}

int ExchangeSlaveWords(SearchState& s, int m, int k, int other) {
    ExchangeEntries(EntryAt(s, m, k), EntryAt(s, m, other));
    ListChanged(s);
    return other;
}

}  // namespace

int MoveMasterWordUp(SearchState& s, int m) {
    if (m < 2 || !HoldsMasterWord(s, m)) return 0;
    return ExchangeMasterWords(s, m, m - 1);
}

int MoveMasterWordDown(SearchState& s, int m) {
    if (m >= s.MasterWordCount || !HoldsMasterWord(s, m)) return 0;
    return ExchangeMasterWords(s, m, m + 1);
}

int MoveSlaveWordUp(SearchState& s, int m, int k) {
    if (k < 2 || !HoldsTerm(s, m, k)) return 0;
    return ExchangeSlaveWords(s, m, k, k - 1);
}

int MoveSlaveWordDown(SearchState& s, int m, int k) {
    if (k < 1 || !HoldsTerm(s, m, k) || k >= s.SlaveWordCounts[Index(m)]) return 0;
    return ExchangeSlaveWords(s, m, k, k + 1);
}

bool SwapWithMasterWord(SearchState& s, int m, int k) {
    if (k < 1 || !HoldsTerm(s, m, k)) return false;
    ExchangeEntries(EntryAt(s, m, 0), EntryAt(s, m, k));
    EntryAt(s, m, 0).AndOr = true;
    ListChanged(s);
    return true;
}

int CreateMasterWordFrom(SearchState& s, int m, int k) {
    if (k < 1 || !HoldsTerm(s, m, k) || s.MasterWordCount >= kMaxMasterWords) return 0;
    std::vector<T_SL_PLS> copy(s.SearchLists[Index(m)].begin(),
                               s.SearchLists[Index(m)].begin() + s.SlaveWordCounts[Index(m)] + 1);
    const int c = ++s.MasterWordCount;
    SizeCounters(s);
    s.SearchLists[Index(c)] = std::move(copy);
    s.SlaveWordCounts[Index(c)] = s.SlaveWordCounts[Index(m)];
    KeepMovedSlots(s.SearchLists[Index(c)]);
    std::swap(EntryAt(s, c, 0), EntryAt(s, c, k));
    EntryAt(s, c, 0).AndOr = true;
    ListChanged(s);
    return c;
}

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
    s.SearchLists.assign(1, std::vector<T_SL_PLS>(1));
    s.MasterWordCount = 0;
    s.SlaveWordCounts.assign(1, 0);
    s.AndMasterWordCount = 0;
    s.AndSlaveWordCounts.assign(1, 0);
    s.ElsResultsCurrent = false;
}

void ValidateRange(T_SL_PLS& e, const Text& corpus, bool reset) {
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
    if (wanted <= 0) {
        e.Expected = 0;
        ValidateRange(e, corpus, false);
        return;
    }
    long double count = static_cast<long double>(wanted);
    const long double p = TermProbability(corpus.TextLength, e.TermLetters, corpus.LetterCounts);
    SkipRange range;
    const bool reached =
        SkipRangeForExpected(e.TermLetters, e.Toroidal, corpus.TextLength, count, p, range);
    e.FromSkip = range.Min;
    e.ToSkip = range.Max;
    e.Expected = reached ? RoundToInt32(static_cast<long double>(wanted)) : RoundToInt32(count);
    e.DefaultRange =
        IsDefaultRange(corpus.TextLength, e.TermLetters, e.FromSkip, e.Toroidal, e.ToSkip);
}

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

void StoreGridColumnValue(SearchState& s, const Text& corpus, int m, int k, int column,
                          std::string_view text) {
    if (!HoldsTerm(s, m, k)) return;
    T_SL_PLS& e = EntryAt(s, m, k);
    const auto watched = [](const T_SL_PLS& x) {
        return std::make_tuple(x.FromSkip, x.ToSkip, x.Toroidal, x.Mode, x.Expected);
    };
    const auto before = watched(e);
    StoreGridColumnValue(e, corpus, column, text);
    if (k == 0 && before != watched(e)) s.ElsResultsCurrent = false;
    if (column == ColAndOr) RecountAndCounters(s);
}

void EditListCell(SearchState& s, const Text& corpus, int m, int k, int column,
                  std::string_view text) {
    if (!HoldsTerm(s, m, k)) return;
    if (column != ColFromSkip && column != ColToSkip && column != ColExpected) {
        StoreGridColumnValue(s, corpus, m, k, column, text);
        return;
    }
    T_SL_PLS& e = EntryAt(s, m, k);
    std::int32_t value = 0;
    const bool isInteger = ParseListInteger(text, value);
    std::int32_t& field = column == ColFromSkip ? e.FromSkip
                          : column == ColToSkip ? e.ToSkip
                                                : e.Expected;
    field = isInteger ? value : 0;
    if (isInteger) {
        if (column == ColFromSkip && e.FromSkip > e.ToSkip) e.FromSkip = 0;
        if (column == ColToSkip && e.ToSkip < e.FromSkip) e.ToSkip = 0;
        if (column == ColExpected) {
            RangeFromExpected(e, corpus, value);
        } else {
            ValidateRange(e, corpus, false);
        }
    }
    e.DefaultRange =
        IsDefaultRange(corpus.TextLength, e.TermLetters, e.FromSkip, e.Toroidal, e.ToSkip);
    if (k == 0) s.ElsResultsCurrent = false;
}

std::string CellEditNote(SkipRange before, const T_SL_PLS& after, int column,
                         std::string_view typed, const Text& corpus) {
    // Short enough for the status panel: what the cell holds now, and why.
    if (column != ColFromSkip && column != ColToSkip && column != ColExpected) return {};
    const bool from = column == ColFromSkip;
    const bool to = column == ColToSkip;
    const std::string name = from ? "From skip" : to ? "To skip" : "Expected";
    const std::int32_t now = from ? after.FromSkip : to ? after.ToSkip : after.Expected;
    const std::string shown = std::to_string(now);
    const SkipRange def = DefaultSkipRange(after.TermLetters, after.Toroidal, corpus.TextLength);
    const bool isDefault = (from && now == def.Min) || (to && now == def.Max);

    std::int32_t value = 0;
    if (!ParseListInteger(typed, value)) {
        return "Not a whole number: " + name + " set to " + (isDefault ? "default " : "") + shown;
    }
    if (value == now) return {};
    if (from && value > before.Max) return "From skip above To skip: back to default " + shown;
    if (to && value < before.Min) return "To skip below From skip: back to default " + shown;
    if ((from || to) && value < def.Min) {
        const char* lowest = after.IsPalindrome ? "lowest for a palindrome"
                             : after.Toroidal   ? "lowest for a toroidal term"
                                                : "the lowest skip";
        return name + " raised to " + shown + ", " + lowest;
    }
    if ((from || to) && value > def.Max)
        return name + " lowered to " + shown + ", the highest skip";
    if (from || to) {
        return value == 0 ? name + " 0 means the default: " + shown : name + " set to " + shown;
    }
    if (value < 0) return "Expected below 0: the range gives " + shown;
    if (value == 0) return "Expected 0: the range gives " + shown;
    if (value > now) return "Expected out of reach: the widest range gives " + shown;
    return "Expected set to " + shown;
}

bool ToggleMode(SearchState& s, const Text& corpus, int m, int k) {
    if (!HoldsTerm(s, m, k)) return false;
    const std::int32_t mode = EntryAt(s, m, k).Mode == 0 ? 1 : 0;
    ForEachRowOfList(s, m, k, [&](T_SL_PLS& e) {
        e.Mode = mode;
        if (mode == 0) {
            ResetToDefault(e, corpus);
        } else {
            RangeFromExpected(e, corpus, 10);
        }
    });
    if (k == 0) s.ElsResultsCurrent = false;
    return true;
}

bool ToggleToroidal(SearchState& s, const Text& corpus, int m, int k) {
    if (!HoldsTerm(s, m, k)) return false;
    T_SL_PLS& e = EntryAt(s, m, k);
    e.Toroidal = !e.Toroidal;
    ResetToDefault(e, corpus);
    if (k == 0) {
        for (int row = 1; row <= s.SlaveWordCounts[Index(m)]; ++row) {
            EntryAt(s, m, row).Toroidal = e.Toroidal;
            ResetToDefault(EntryAt(s, m, row), corpus);
        }
        s.ElsResultsCurrent = false;
    }
    return true;
}

bool ToggleAndOr(SearchState& s, int m, int k) {
    if (!HoldsTerm(s, m, k) || (m == 1 && k == 0)) return false;
    EntryAt(s, m, k).AndOr = !EntryAt(s, m, k).AndOr;
    RecountAndCounters(s);
    return true;
}

ListMenuState ListMenuFor(int row, int count, bool isSlaveWordList) {
    ListMenuState menu;
    if (row < 1 || row > count) return menu;
    menu.EditWord = menu.RemoveWord = true;
    menu.MoveUp = row > 1;
    menu.MoveDown = row < count;
    menu.MasterWord = isSlaveWordList;
    return menu;
}

}  // namespace qel
