// Editing the search-list grids: cells typed into, double-click toggles and context menus.
#include <tuple>

#include "lists/ListCells.h"

namespace qel {

namespace {

// Casts a list number to std::size_t so it can index SlaveWordCounts.
std::size_t Index(int i) {
    return static_cast<std::size_t>(i);
}

// Calls ValidateRange with its flag set, the form the toggles use to restore a range; EditListCell
// passes false instead.
void ResetToDefault(T_SL_PLS& e, const Text& corpus) {
    ValidateRange(e, corpus, true);
}

// The rows of one list: all MasterWords (k = 0) or the SlaveWords of m.
template <typename F>
void ForEachRowOfList(SearchState& s, int m, int k, F f) {
    // Rows are counted from 1, so a list whose count is 0 never calls f.
    if (k == 0) {
        for (int row = 1; row <= s.MasterWordCount; ++row) f(EntryAt(s, row, 0));
    } else {
        for (int row = 1; row <= s.SlaveWordCounts[Index(m)]; ++row) f(EntryAt(s, m, row));
    }
}

}  // namespace

// Takes a snapshot of the five fields that feed an ELS search, then passes the edit to the
// entry-level overload. Only a real change to those fields marks the results stale, so retyping
// the same value keeps them current.
void StoreGridColumnValue(SearchState& s, const Text& corpus, int m, int k, int column,
                          std::string_view text) {
    if (!HoldsTerm(s, m, k)) return;
    T_SL_PLS& e = EntryAt(s, m, k);
    const auto watched = [](const T_SL_PLS& x) {
        return std::make_tuple(x.FromSkip, x.ToSkip, x.Toroidal, x.Mode, x.Expected);
    };
    const auto before = watched(e);
    StoreGridColumnValue(e, corpus, column, text);
    // Only MasterWord rows (k == 0) affect the ELS results; SlaveWord edits leave them current.
    if (k == 0 && before != watched(e)) s.ElsResultsCurrent = false;
    if (column == ColAndOr) RecountAndCounters(s);
}

void EditListCell(SearchState& s, const Text& corpus, int m, int k, int column,
                  std::string_view text) {
    if (!HoldsTerm(s, m, k)) return;
    // Only the three integer columns are handled here; every other column goes through the
    // snapshot path above.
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
    // Text that is not a whole number stores 0 and skips the range checks, but DefaultRange is
    // still recomputed below.
    field = isInteger ? value : 0;
    if (isInteger) {
        // A skip that crosses the other end resets the edited end to 0: typing From 50 while To is
        // 40 leaves From at 0 before ValidateRange runs.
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
    // Unlike StoreGridColumnValue, any edit of these columns on a MasterWord marks the results
    // stale, even if the value is unchanged.
    if (k == 0) s.ElsResultsCurrent = false;
}

// Explains the cell's new value by comparing the typed text with the range before the edit and the
// entry after it; returns an empty string when nothing needs saying.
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
    // Only the skip columns can be flagged as default; the Expected column never is.
    const bool isDefault = (from && now == def.Min) || (to && now == def.Max);

    std::int32_t value = 0;
    if (!ParseListInteger(typed, value)) {
        return "Not a whole number: " + name + " set to " + (isDefault ? "default " : "") + shown;
    }
    if (value == now) return {};
    // Checked against the range before the edit, because after it the edited end has already been
    // reset.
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
    // From here on, only the Expected column is left, and the stored value differs from what was
    // typed.
    if (value < 0) return "Expected below 0: the range gives " + shown;
    if (value == 0) return "Expected 0: the range gives " + shown;
    if (value > now) return "Expected out of reach: the widest range gives " + shown;
    return "Expected set to " + shown;
}

bool ToggleMode(SearchState& s, const Text& corpus, int m, int k) {
    if (!HoldsTerm(s, m, k)) return false;
    // The clicked row decides the new mode (any non-zero mode becomes 0), and every row of the
    // same list takes it. Mode 0 restores each range; mode 1 seeds each range from
    // RangeFromExpected with 10.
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
    // On a MasterWord row, every SlaveWord of m takes the new toroidal flag and has its range
    // reset, so the whole list stays consistent.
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
    // The first MasterWord's AND/OR cannot be toggled: it returns false, the same as for an empty
    // cell.
    if (!HoldsTerm(s, m, k) || (m == 1 && k == 0)) return false;
    EntryAt(s, m, k).AndOr = !EntryAt(s, m, k).AndOr;
    RecountAndCounters(s);
    return true;
}

ListMenuState ListMenuFor(int row, int count, bool isSlaveWordList) {
    ListMenuState menu;
    // A row outside 1..count gets the default menu. For row 1 of 3, MoveUp is false and MoveDown
    // is true; the MasterWord item appears only on SlaveWord lists.
    if (row < 1 || row > count) return menu;
    menu.EditWord = menu.RemoveWord = true;
    menu.MoveUp = row > 1;
    menu.MoveDown = row < count;
    menu.MasterWord = isSlaveWordList;
    return menu;
}

}  // namespace qel
