// The operations on the two search lists as data: looking up, adding, removing, moving and
// reordering entries, and their skip ranges. Rows are addressed as in the lists: m =
// 1..MasterWordCount is a MasterWord, k = 0 the MasterWord itself, k = 1..SlaveWordCounts[m]
// its SlaveWords. Functions given a row that does not hold a term do nothing (and say so
// through their result where they have one). How the window shows and edits the lists is in
// lists/ListCells.h.
//
// Whatever changes what a MasterWord search would find (a term added, removed, moved, swapped
// or created; a MasterWord's skip range or expectation changed) clears ElsResultsCurrent. The
// "and" counters are recounted after every change, so they always match the entries.
#pragma once

#include <cstdint>
#include <string>

#include "corpus/QEL_const.h"
#include "search/Expected.h"
#include "search/SearchLists.h"
#include "search/Term.h"

namespace qel {

// ---- Looking at the lists -------------------------------------------------------------

// True when (m, k) names a term of the lists.
bool HoldsTerm(const SearchState& s, int m, int k);

// The entry at (m, k); only for rows that HoldsTerm.
T_SL_PLS& EntryAt(SearchState& s, int m, int k);
const T_SL_PLS& EntryAt(const SearchState& s, int m, int k);

// ---- Adding ---------------------------------------------------------------------------

// Why no term can go into the lists there now, in words for the status panel, or empty when one
// can: to the MasterWords (slaveWord false; row m is ignored) or to the SlaveWords of m, as a
// new row (editRow 0) or written back into editRow. AddMasterWord and AddSlaveWord refuse
// exactly when this is not empty.
std::string ListRefusal(const SearchState& s, bool slaveWord, int m, int editRow = 0);

// Adds the term as a new MasterWord, or writes it back into MasterWord editRow when editRow > 0
// (the row's result slots stay). The row is in ELS mode, "and", with no Found and no Time.
// Returns the row, or 0 when refused.
int AddMasterWord(SearchState& s, const Term& term, int editRow = 0);

// The same for a SlaveWord of MasterWord m, "and" or "or" as andOr says.
int AddSlaveWord(SearchState& s, int m, const Term& term, bool andOr, int editRow = 0);

// ---- Removing, moving, swapping -------------------------------------------------------
// An entry moves with all its fields; an entry in ELS mode carries only its slot 63 lists
// (the other slots of the entries moved are emptied), one in PLS mode all 125 slots.

// Removes MasterWord m with its SlaveWords; the rows below move up. False for no term.
bool RemoveMasterWord(SearchState& s, int m);
// Removes SlaveWord k (>= 1) of MasterWord m; the rows below move up.
bool RemoveSlaveWord(SearchState& s, int m, int k);

// Exchange the row with its neighbour: MasterWords with all their SlaveWords and counts,
// SlaveWords within their list. Returns the row the moved entry now has, or 0 when refused
// (first row up, last row down, no term).
int MoveMasterWordUp(SearchState& s, int m);
int MoveMasterWordDown(SearchState& s, int m);
int MoveSlaveWordUp(SearchState& s, int m, int k);
int MoveSlaveWordDown(SearchState& s, int m, int k);

// "MasterWord → Swap": MasterWord m and its SlaveWord k exchange places; the new MasterWord is
// "and". False for no such SlaveWord.
bool SwapWithMasterWord(SearchState& s, int m, int k);

// "MasterWord → Create": a new last MasterWord row is a copy of row m with all its SlaveWords,
// in which the MasterWord and SlaveWord k then exchange places; the new MasterWord is "and".
// Returns the new row, or 0 when refused (no such SlaveWord, or 100 MasterWords already).
int CreateMasterWordFrom(SearchState& s, int m, int k);

// Orders the SlaveWords of m: "and" before "or", then by smaller Expected, by the exchange
// sort the matrix engine's results depend on (entries move with their slot lists).
void SortSlaveWords(SearchState& s, int m);

// "New search": no MasterWords; the lists hold one unused empty entry. ELS results are stale.
void ClearSearchLists(SearchState& s);

// Sets AndMasterWordCount and AndSlaveWordCounts from the entries.
void RecountAndCounters(SearchState& s);

// Empties an ELS result set (its perturbation triple and f² limit stay).
void ClearSlot(T_SL_pELS& slot);

// ---- Ranges and expectations ----------------------------------------------------------

// Brings the entry's range inside its default range (a bound of 0 becomes the default; with
// reset both bounds start at 0), then recomputes Expected and DefaultRange. A palindrome or
// a toroidal term never keeps a From skip below 1.
void ValidateRange(T_SL_PLS& e, const Text& corpus, bool reset);

// Derives the range from a wanted expectation: a negative value is 0; 0 validates the range
// without reset; otherwise SkipRangeForExpected decides the range, and Expected becomes the
// wanted value or, when that is out of reach, the rounded count the range can give.
void RangeFromExpected(T_SL_PLS& e, const Text& corpus, std::int64_t wanted);

// The same on a list row, clearing ElsResultsCurrent for a MasterWord.
void ValidateRange(SearchState& s, const Text& corpus, int m, int k, bool reset);
void RangeFromExpected(SearchState& s, const Text& corpus, int m, int k, std::int64_t wanted);

}  // namespace qel
