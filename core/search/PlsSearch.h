// The perturbed-spacing search: for a term of four letters or more, every letter sequence
// whose first two letters stand S apart (|S| >= 2) and whose last three gaps differ from the
// skip by x, y and z (each -2..2). Sequence (x, y, z) goes to slot SlotOf(x, y, z); slot 63
// holds the plain ELS.
#pragma once

#include <cstdint>
#include <string>

#include "corpus/Progress.h"
#include "corpus/QEL_const.h"
#include "search/SearchLists.h"

namespace qel {

// The fewest letters a term may have to be searched this way: with three letters the
// perturbed gaps would move the first anchor.
inline constexpr std::int32_t kPlsMinLetters = 4;

// What one run did.
struct PlsRunReport {
    std::int64_t Count = 0;  // sequences recorded over all 125 slots
    double Days = 0;
    bool Aborted = false;
};

// Gives every slot of the entry its triple and the f² limit, leaving its lists as they are.
void ArmPlsSlots(T_SL_PLS& entry, long double f2Limit);

// Fills the 125 slots of `entry` from the text (linear only; Toroidal is not looked at).
// Terms of five letters or more keep the skip S of their anchors in every slot; a four-letter
// term records S - x, so that its three gaps read skip + x, skip + y, skip + z. Letters that
// would stand outside the range never match; a wildcard matches any letter; a palindrome is
// read with positive anchor gaps only. A stop request (stop.ElsSearchAborted) empties every
// slot. The entry's Found and Time are left at 0; the report carries the count and the time.
// Terms of fewer than kPlsMinLetters letters record nothing.
PlsRunReport PlsSearch(T_SL_PLS& entry, const Text& text, Progress& progress,
                       const StopFlags& stop);

// The driver's entry point on SearchLists[m][k]: runs only when ElsSearchArmed is set (and
// clears it); adds the duration to SearchTimeTotal and the count to ElsFoundTotal.
PlsRunReport PlsSearch(SearchState& state, int m, int k, const Text& text, Progress& progress,
                       const StopFlags& stop);

// The message given when a term is too short for a PLS search.
std::string PlsTooShortMessage(const std::string& word);

}  // namespace qel
