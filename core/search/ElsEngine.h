// The ELS engines: every (start, skip) at which a search-list term stands spelled out at a
// constant letter interval in the loaded range, on the straight text or on the circle.
// Results go into the term's plain slot, sorted by |skip|, then skip, then start.
#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "corpus/Progress.h"
#include "corpus/QEL_const.h"
#include "search/SearchLists.h"

namespace qel {

// What one engine run did; the entry's Found and Time carry the same values.
struct ElsRunReport {
    std::int32_t Count = 0;
    double Days = 0;  // duration of the run
    bool Aborted = false;
};

// Thrown by a run whose results do not fit in memory; Found is how many ELS it had collected.
struct ElsOutOfMemory : std::bad_alloc {
    explicit ElsOutOfMemory(std::int64_t found) : Found(found) {}
    const char* what() const noexcept override { return "out of memory in the ELS search"; }
    std::int64_t Found;
};

// How many ELS each worker of a run gathers as sort keys (16 bytes an ELS with the sort's
// spare copy) before the run changes over: it counts the ELS of each skip, then scans again
// and writes each one straight to its place in the sorted lists (8 bytes an ELS).
inline constexpr std::int64_t kElsKeyBudget = std::int64_t{1} << 21;

// Searches entry.TermLetters over [FromSkip, ToSkip] and fills entry.Slots[kPlainSlot].
// Clears stop.ElsSearchAborted on entry; a stop request seen during the scan discards the
// results ("ELS search canceled by user"). `threads` workers share the scan (the results do
// not depend on it); progress is reported from the calling thread only. Runs on different
// entries may proceed at the same time on different threads. Memory running out throws
// ElsOutOfMemory, and so does a list longer than an int32 count can hold.
ElsRunReport LinearElsSearch(T_SL_PLS& entry, const Text& text, Progress& progress, StopFlags& stop,
                             int threads = 1, std::int64_t keyBudget = kElsKeyBudget);

// The same on the range closed into a circle of TextLength letters: skips 1..TextLength-1,
// a backward reading found as the forward skip TextLength - k.
ElsRunReport ToroidalElsSearch(T_SL_PLS& entry, const Text& text, Progress& progress,
                               StopFlags& stop, int threads = 1,
                               std::int64_t keyBudget = kElsKeyBudget);

// What a run would find, without a list: the number of ELS and of those with skip 1.
struct ElsCount {
    std::int64_t Count = 0;
    std::int64_t SkipOneCount = 0;
    double Days = 0;
    bool Aborted = false;  // then both counts are 0
};

// Counts the ELS a run on the entry (linear, or on the circle when entry.Toroidal) would
// store. The entry is left as it is; status, progress and stop behave as in a run.
ElsCount CountEls(const T_SL_PLS& entry, const Text& text, Progress& progress, StopFlags& stop,
                  int threads = 1);

// The driver's entry points on SearchLists[m][k]: nothing happens unless ElsSearchArmed is
// set; the run's duration is added to SearchTimeTotal, ElsFoundTotal holds its count, and
// ElsSearchArmed is cleared.
void LinearElsSearch(SearchState& state, int m, int k, const Text& text, Progress& progress,
                     StopFlags& stop, int threads = 1);
void ToroidalElsSearch(SearchState& state, int m, int k, const Text& text, Progress& progress,
                       StopFlags& stop, int threads = 1);

// Sorts entries 1..Count of the slot's Skips and Starts together by |skip|, then skip, then
// start, and sets Sorted.
void SortElsLists(T_SL_pELS& slot);
void SortElsLists(SearchState& state, int m, int k, int slotNumber);

}  // namespace qel
