/*
 * Finds perturbed letter sequences of a term. The first two letters are read at an exact gap S and
 * the letters between them on multiples of S. The last three letters each take an extra shift in
 * −2..2, and these shifts add up along them. Run takes the first letter's occurrences as anchors
 * and finds second-letter occurrences in the gap window by binary search. It then tests the
 * remaining letters with RangeLetters and files each hit in the slot of its (x, y, z) shift. After
 * the scan every slot is sorted by SortElsLists; an abort empties the slots instead. ArmPlsSlots
 * labels each slot with its shift.
 */
#include "search/PlsSearch.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "corpus/Positions.h"
#include "corpus/TimeFormat.h"
#include "search/ElsEngine.h"

namespace qel {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr std::int64_t kStepEvery = 256;  // first-letter occurrences between progress steps

std::size_t Index(int i) {
    return static_cast<std::size_t>(i);
}

// Letter tests on the range: a wildcard matches every letter, a position outside the range
// none.
class RangeLetters {
public:
    explicit RangeLetters(const Text& text)
        : letters_(text.RangeLetters()), first_(text.RangeFirst), last_(text.RangeLast) {}
    bool Is(std::int64_t p, char letter) const {
        // Bounds are checked first, so even a wildcard fails outside the range, and letters_ is
        // read only at valid offsets.
        if (p < first_ || p > last_) return false;
        return letter == kWildcard || letters_[p - first_] == static_cast<std::uint8_t>(letter);
    }

private:
    const std::uint8_t* letters_;
    std::int64_t first_;
    std::int64_t last_;
};

// Ascending positions of a letter in the range (every position for a wildcard).
std::vector<std::int32_t> Occurrences(const Text& text, char letter) {
    // Every position of the range is visited, so building the two anchor lists costs two passes
    // over the range.
    std::vector<std::int32_t> at;
    const RangeLetters range(text);
    for (std::int64_t p = text.RangeFirst; p <= text.RangeLast; ++p) {
        if (range.Is(p, letter)) at.push_back(static_cast<std::int32_t>(p));
    }
    return at;
}

// Appends after the placeholder entry 0, keeping Count equal to the number of entries past it.
void Record(T_SL_pELS& slot, std::int64_t start, std::int64_t skip) {
    slot.Starts.push_back(static_cast<std::int32_t>(start));
    slot.Skips.push_back(static_cast<std::int32_t>(skip));
    ++slot.Count;
    if (skip == 1) ++slot.SkipOneCount;
}

void EmptySlot(T_SL_pELS& slot, std::size_t capacity) {
    slot.Cursor = 0;
    slot.Count = 0;
    slot.SkipOneCount = 0;
    slot.Sorted = false;
    for (auto* list : {&slot.Starts, &slot.Skips, &slot.SpanLow, &slot.SpanHigh, &slot.DomainLow,
                       &slot.DomainHigh}) {
        // Each list becomes the single placeholder 0, which makes the lists 1-based as
        // SortElsLists expects.
        std::vector<std::int32_t>(1, 0).swap(*list);
    }
    // Only Starts and Skips are reserved, the two lists that Record fills.
    slot.Starts.reserve(capacity);
    slot.Skips.reserve(capacity);
}

double DaysSince(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() /
           kSecondsPerDay;
}

PlsRunReport Run(T_SL_PLS& entry, const Text& text, Progress& progress, const StopFlags& stop,
                 std::int64_t foundBefore) {
    const auto started = std::chrono::steady_clock::now();
    // The expected count is spread evenly over the slots, plus one; a negative Expected is treated
    // as 0.
    const std::size_t capacity = Index(std::max(entry.Expected, 0) / kSlotCount + 1);
    for (int b = 1; b <= kSlotCount; ++b) EmptySlot(entry.Slots[Index(b)], capacity);
    entry.Found = 0;
    entry.Time = 0;
    progress.ShowPhase(Phase::Searching, "Searching PLS ...");

    const std::string& term = entry.TermLetters;
    const auto L = static_cast<std::int64_t>(term.size());
    PlsRunReport report;
    std::vector<std::int32_t> firsts;
    std::vector<std::int32_t> seconds;
    // A term that is too short or an empty text leaves both lists empty, so the loop does nothing
    // and the run ends with 0 found and sorted empty slots.
    if (L >= kPlsMinLetters && text.TextLength > 0) {
        firsts = Occurrences(text, term[0]);
        seconds = Occurrences(text, term[1]);
    }
    progress.ProgressStart(static_cast<std::int64_t>(firsts.size()));

    const RangeLetters at(text);
    std::int64_t done = 0;
    for (const std::int32_t s : firsts) {
        // The stop flag is read only every kStepEvery anchors, so an abort takes effect at the
        // next such step.
        if (done % kStepEvery == 0) {
            if (stop.ElsSearchAborted) {
                report.Aborted = true;
                break;
            }
            progress.ProgressStep(done);
        }
        ++done;
        // The gap limits SkipBounds gives for this start are narrowed further to the entry's own
        // skip range.
        const SkipLimits bounds = SkipBounds(1, s, static_cast<std::int32_t>(L), text);
        std::int64_t lo = std::max<std::int64_t>(bounds.MinSkip, entry.FromSkip);
        const std::int64_t hi = std::min<std::int64_t>(bounds.MaxSkip, entry.ToSkip);
        // A palindrome read backwards spells itself: its negative anchor gaps are not read.
        if (entry.IsPalindrome) lo = std::max<std::int64_t>(lo, 1);
        if (lo > hi) continue;
        // The second-letter occurrences are ascending, so the binary search finds the first one at
        // gap lo or more, and the walk stops past hi.
        auto u = std::lower_bound(seconds.begin(), seconds.end(), s + lo,
                                  [](std::int32_t v, std::int64_t x) { return v < x; });
        for (; u != seconds.end(); ++u) {
            const std::int64_t S = *u - std::int64_t{s};
            if (S > hi) break;
            // Plain-text neighbours are never perturbed sequences; a gap of 0 is none at all.
            if (S >= -1 && S <= 1) continue;
            // With four letters the perturbed letters would include the second, but the second
            // anchor sits at exactly s + S. Instead, x is folded into the skip, which is recorded
            // as S - x, so letters 2, 3 and 4 lie x, x + y and x + y + z past that skip's grid.
            // For example, S = 10 and x = 1 records skip 9, with letter 2 at s + 9 + 1.
            if (L == 4) {
                for (int x = -2; x <= 2; ++x) {
                    for (int y = -2; y <= 2; ++y) {
                        if (!at.Is(s + 2 * S - x + y, term[2])) continue;
                        for (int z = -2; z <= 2; ++z) {
                            if (!at.Is(s + 3 * S - 2 * x + y + z, term[3])) continue;
                            Record(entry.Slots[Index(SlotOf(x, y, z))], s, S - x);
                            ++report.Count;
                        }
                    }
                }
                continue;
            }
            bool middle = true;
            // Letters 3..L-3 must sit exactly on the gap grid; for L = 5 there are none to check.
            for (std::int64_t k = 3; k <= L - 3 && middle; ++k) {
                middle = at.Is(s + (k - 1) * S, term[Index(static_cast<int>(k - 1))]);
            }
            if (!middle) continue;
            const std::int64_t p3 = s + (L - 3) * S;  // letter L-2 before its perturbation
            // The last three letters lie x, x + y and x + y + z past their grid positions, and the
            // recorded skip stays S. Each level is pruned before the next one is tried.
            for (int x = -2; x <= 2; ++x) {
                if (!at.Is(p3 + x, term[Index(static_cast<int>(L - 3))])) continue;
                for (int y = -2; y <= 2; ++y) {
                    if (!at.Is(p3 + S + x + y, term[Index(static_cast<int>(L - 2))])) continue;
                    for (int z = -2; z <= 2; ++z) {
                        if (!at.Is(p3 + 2 * S + x + y + z, term[Index(static_cast<int>(L - 1))])) {
                            continue;
                        }
                        Record(entry.Slots[Index(SlotOf(x, y, z))], s, S);
                        ++report.Count;
                    }
                }
            }
        }
    }

    report.Days = DaysSince(started);
    if (report.Aborted) {
        // A canceled run keeps no partial results: every slot is emptied and the count is reported
        // as 0.
        for (int b = 1; b <= kSlotCount; ++b) EmptySlot(entry.Slots[Index(b)], 1);
        report.Count = 0;
        progress.ShowPhase(Phase::Canceled, "PLS search canceled by user");
        return report;
    }
    progress.ShowPhase(Phase::Sorting, "Sorting PLS by skip...");
    for (int b = 1; b <= kSlotCount; ++b) SortElsLists(entry.Slots[Index(b)]);
    progress.ProgressDone();
    // The time is measured again so that the reported duration includes sorting.
    report.Days = DaysSince(started);
    // foundBefore holds the total of earlier runs, so the message shows the running total.
    progress.ShowPhase(Phase::Finished, std::to_string(foundBefore + report.Count) +
                                            " PLS found in " + FormatLongTime(report.Days));
    return report;
}

}  // namespace

void ArmPlsSlots(T_SL_PLS& entry, long double f2Limit) {
    for (int x = -2; x <= 2; ++x) {
        for (int y = -2; y <= 2; ++y) {
            for (int z = -2; z <= 2; ++z) {
                // Every x, y, z in −2..2 labels its slot with that shift and the F2 limit.
                T_SL_pELS& slot = entry.Slots[Index(SlotOf(x, y, z))];
                slot.PerturbX = x;
                slot.PerturbY = y;
                slot.PerturbZ = z;
                slot.F2Limit = f2Limit;
            }
        }
    }
}

PlsRunReport PlsSearch(T_SL_PLS& entry, const Text& text, Progress& progress,
                       const StopFlags& stop) {
    return Run(entry, text, progress, stop, 0);
}

PlsRunReport PlsSearch(SearchState& state, int m, int k, const Text& text, Progress& progress,
                       const StopFlags& stop) {
    // An unarmed state returns an empty report without touching the entry.
    if (!state.ElsSearchArmed) return {};
    T_SL_PLS& entry = state.SearchLists[Index(m)][Index(k)];
    const PlsRunReport report = Run(entry, text, progress, stop, state.ElsFoundTotal);
    // The totals grow only when the run was not canceled, but the state is disarmed either way, so
    // the next search must be armed again.
    if (!report.Aborted) {
        state.SearchTimeTotal += report.Days;
        state.ElsFoundTotal += static_cast<std::int32_t>(report.Count);
    }
    state.ElsSearchArmed = false;
    return report;
}

std::string PlsTooShortMessage(const std::string& word) {
    return "\"" + word +
           "\" has fewer than 4 letters: a PLS search perturbs the last three gaps "
           "of a term, which for three letters would move its first letter. Use terms of 4 "
           "letters or more in PLS mode.";
}

}  // namespace qel
