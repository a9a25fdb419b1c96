/*
 * Runs the PLS experiment. Trial 0 is the real text with the real terms; trials 1..N shuffle
 * either the book or the SlaveWord letters. Each trial searches every term in PLS mode and scores
 * the lists into two probabilities, P1 and P2. PreparePls checks the request and copies the text
 * and lists into a shared plan. RunPlsTexts hands trial numbers to PlsWorker objects through
 * RunTrials and keeps only trial 0's lists. FinishPls ranks the values and may run a re-pairing
 * permutation test on those lists. ApplyPlsResults moves the real slots and ranks into the
 * session's lists. RunPlsSearch calls these steps in that order and reports each outcome through
 * Progress.
 */
#include "simulation/PlsExperiment.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <new>
#include <numeric>

#include "corpus/TimeFormat.h"
#include "matrix/MatrixSearch.h"
#include "search/PlsSearch.h"
#include "search/Term.h"
#include "simulation/Simulation.h"
#include "simulation/TrialRunner.h"

namespace qel {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// The re-pairing stream is apart from every text's: texts use trials 0..N.
constexpr std::int64_t kRepairingStream = -1;

std::size_t Index(std::int64_t i) {
    return static_cast<std::size_t>(i);
}

// True for an empty string too. It refreshes IsPalindrome after shuffled letters are copied into a
// term.
bool IsPalindromic(const std::string& s) {
    return std::equal(s.begin(), s.end(), s.rbegin());
}

// Every term of the lists, MasterWords first in each list.
template <class State, class F>
void ForEachTerm(State& s, F f) {
    // Visits k = 0 (the MasterWord) and then SlaveWords 1..SlaveWordCounts[m]; row 0 of
    // SearchLists is never visited.
    for (std::int32_t m = 1; m <= s.MasterWordCount; ++m) {
        for (std::int32_t k = 0; k <= s.SlaveWordCounts[Index(m)]; ++k) {
            f(m, k, s.SearchLists[Index(m)][Index(k)]);
        }
    }
}

}  // namespace

PlsPlan PreparePls(const Text& text, const SearchState& search, long double f2Limit,
                   std::string_view textCount, const PlsOptions& options) {
    PlsPlan plan;
    plan.Options = options;
    // On a bad count, ParseMonkeyTextCount fills plan.Error, and the plan returns carrying only
    // that error.
    if (!ParseMonkeyTextCount(textCount, plan.Texts, plan.Error)) return plan;
    if (search.MasterWordCount < 1) {
        plan.Error = "There is no MasterWord to search";
        return plan;
    }
    ForEachTerm(search, [&](std::int32_t, std::int32_t, const T_SL_PLS& e) {
        // Only the first term shorter than kPlsMinLetters is named; later terms are still visited
        // but leave the message as it is.
        if (plan.Error.empty() &&
            static_cast<std::int32_t>(e.TermLetters.size()) < kPlsMinLetters) {
            plan.Error = PlsTooShortMessage(WordName(e));
        }
    });
    if (!plan.Error.empty()) return plan;
    // A negative count is refused, and so is any re-pairing with a single MasterWord, which has
    // nothing to be re-paired with. Zero permutations means no re-pairing test.
    if (options.Permutations < 0 || (options.Permutations > 0 && search.MasterWordCount < 2)) {
        plan.Error =
            "The re-pairing test needs at least two MasterWords, each with its "
            "SlaveWords, and a positive number of re-pairings";
        return plan;
    }
    // The text is copied once into shared read-only storage that every worker reads.
    plan.Saved = std::make_shared<const Text>(text);
    plan.Search = search;
    // Rows past the last MasterWord are dropped from the plan's copy of the lists.
    plan.Search.SearchLists.resize(Index(search.MasterWordCount) + 1);
    ForEachTerm(plan.Search, [&](std::int32_t, std::int32_t, T_SL_PLS& e) {
        // Each term keeps its letters as they stood before any trial shuffles them, and
        // LetterCount is set before the slots are armed.
        e.SavedTermLetters = e.TermLetters;
        e.LetterCount = static_cast<std::int32_t>(e.TermLetters.size());
        ArmPlsSlots(e, f2Limit);
    });
    return plan;
}

PlsWorker::PlsWorker(const PlsPlan& plan, const StopFlags& stop) : plan_(plan), stop_(stop) {
    // Only a worker that shuffles the book needs a text of its own. The copy is made once per
    // worker and reused for every trial it runs.
    if (plan.Options.GenerateBook) text_ = *plan.Saved;
}

PlsTextOutcome PlsWorker::Run(std::int64_t t) {
    PlsTextOutcome out;
    // Each trial works on its own copy of the lists, so workers share only the read-only plan.
    SearchState search = plan_.Search;
    const Text* text = plan_.Saved.get();
    if (t >= 1) {
        // The trial's stream is drawn from the seed and its number t.
        std::mt19937_64 stream = TrialStream(plan_.Options.Seed, t);
        if (plan_.Options.GenerateBook) {
            // The saved letters are written over the worker's buffer before each shuffle, so every
            // trial shuffles the original text, not the previous trial's.
            std::copy(plan_.Saved->Letters.begin(), plan_.Saved->Letters.end(),
                      text_.Letters.begin());
            ShuffleRange(text_, stream);
            text = &text_;
        } else {
            // SlaveWord k of MasterWord 1 is shuffled; SlaveWord k of every other MasterWord
            // takes the same letters.
            const RandomBelow random = [&stream](std::int32_t n) {
                return UniformBelow(stream, n);
            };
            // Example: if MasterWord 1 has 3 SlaveWords and MasterWord 2 has 5, SlaveWords 1..3 of
            // MasterWord 2 take MasterWord 1's shuffled letters, while 4 and 5 keep their own.
            const std::int32_t first = search.SlaveWordCounts[1];
            for (std::int32_t k = 1; k <= first; ++k) {
                ShuffleTermLetters(search, 1, k, true, random, SilentProgress());
            }
            // Starting at m = 1 also refreshes LetterCount and IsPalindrome of MasterWord 1's own
            // shuffled SlaveWords.
            for (std::int32_t m = 1; m <= search.MasterWordCount; ++m) {
                const std::int32_t shared = std::min(first, search.SlaveWordCounts[Index(m)]);
                for (std::int32_t k = 1; k <= shared; ++k) {
                    T_SL_PLS& e = search.SearchLists[Index(m)][Index(k)];
                    e.TermLetters = search.SearchLists[1][Index(k)].TermLetters;
                    e.LetterCount = static_cast<std::int32_t>(e.TermLetters.size());
                    e.IsPalindrome = IsPalindromic(e.TermLetters);
                }
            }
        }
    }
    for (std::int32_t m = 1; m <= search.MasterWordCount; ++m) {
        for (std::int32_t k = 0; k <= search.SlaveWordCounts[Index(m)]; ++k) {
            T_SL_PLS& e = search.SearchLists[Index(m)][Index(k)];
            const PlsRunReport report = PlsSearch(e, *text, SilentProgress(), stop_);
            // A stop ends the trial at once; the outcome then carries only Aborted.
            if (report.Aborted) {
                out.Aborted = true;
                return out;
            }
            out.Found += report.Count;
            for (std::size_t b = 1; b <= kSlotCount; ++b) {
                ComputeSpans(e.Slots[b], e.LetterCount);
                ComputeDomains(e.Slots[b], text->RangeFirst, text->RangeLast);
            }
        }
        // Scoring and ranking run per MasterWord, after all of its terms are searched and their
        // spans and domains computed.
        ScoreSlaveWords(search, m, plan_.Options.MwElsOnly);
        RankSlaveWords(search, m);
    }
    out.P1 = ComputeP1(search);
    out.P2 = ComputeP2(search);
    // Only trial 0 keeps its lists, for the re-pairing test and ApplyPlsResults; other trials give
    // only their values.
    if (t == 0) out.Lists = std::make_unique<SearchState>(std::move(search));
    return out;
}

PairTable BuildPairTable(const SearchState& lists, bool mwElsOnly) {
    PairTable table;
    // Ratios[i-1][j-1] holds the rank ratio of each of MasterWord j's SlaveWords when paired with
    // MasterWord i. Any pairing can then be scored without searching again.
    const std::int32_t M = lists.MasterWordCount;
    table.Masters = M;
    table.Ratios.assign(Index(M), std::vector<std::vector<long double>>(Index(M)));
    for (std::int32_t i = 1; i <= M; ++i) {
        const T_SL_PLS& master = lists.SearchLists[Index(i)][0];
        for (std::int32_t j = 1; j <= M; ++j) {
            auto& ratios = table.Ratios[Index(i - 1)][Index(j - 1)];
            for (std::int32_t k = 1; k <= lists.SlaveWordCounts[Index(j)]; ++k) {
                const T_SL_PLS& slave = lists.SearchLists[Index(j)][Index(k)];
                ratios.push_back(RankOfScores(SlaveWordScores(master, slave, mwElsOnly)).RankRatio);
            }
        }
    }
    for (std::int32_t j = 1; j <= M; ++j) table.TotalSlaveWords += lists.SlaveWordCounts[Index(j)];
    // P1Of is tabled for every count n of SlaveWords and every s ≤ n. Example: with 4 SlaveWords
    // in all, side is 5, and the entry for n = 3, s = 1 sits at 3·5+1 = 16.
    const std::int64_t side = table.TotalSlaveWords + 1;
    table.P1ByCounts.resize(Index(side * side));
    for (std::int64_t n = 0; n < side; ++n) {
        for (std::int64_t s = 0; s <= n; ++s) table.P1ByCounts[Index(n * side + s)] = P1Of(n, s);
    }
    return table;
}

PairingValues PairingProbabilities(const PairTable& table,
                                   const std::vector<std::int32_t>& listOf) {
    std::int64_t n = 0;
    std::int64_t s = 0;
    long double x = 1;
    // In the order ComputeP1 and ComputeP2 take the SlaveWords, so that the real pairing gives
    // their very values.
    for (std::int32_t i = 0; i < table.Masters; ++i) {
        for (const long double ratio : table.Ratios[Index(i)][Index(listOf[Index(i)])]) {
            // A ratio of 0 counts toward neither n nor s, nor the product.
            if (ratio == 0) continue;
            ++n;
            // Example: ratios 0.1, 0.5 and 0 give n = 2, s = 1 and x = 0.05.
            if (ratio <= 0.2L) ++s;
            x *= ratio;
        }
    }
    return {table.P1ByCounts[Index(n * (table.TotalSlaveWords + 1) + s)], P2Of(n, x)};
}

RepairingResult RunRepairing(const PairTable& table, std::int64_t permutations, std::uint64_t seed,
                             const std::atomic<bool>& stop) {
    RepairingResult result;
    result.Ran = true;
    std::vector<std::int32_t> listOf(Index(table.Masters));
    // The identity pairing, each MasterWord with its own SlaveWords, gives the real values the
    // permutations are measured against.
    std::iota(listOf.begin(), listOf.end(), 0);
    const PairingValues real = PairingProbabilities(table, listOf);
    result.P1 = real.P1;
    result.P2 = real.P2;
    std::mt19937_64 stream = TrialStream(seed, kRepairingStream);
    for (std::int64_t k = 0; k < permutations; ++k) {
        // The stop flag is read only when k is a multiple of 65,536. A stop leaves the counts over
        // the permutations done so far.
        if ((k & 0xFFFF) == 0 && stop) break;
        std::iota(listOf.begin(), listOf.end(), 0);
        // A Fisher–Yates shuffle of the pairing: position i swaps with a uniform position in 0..i.
        for (std::int32_t i = table.Masters - 1; i >= 1; --i) {
            std::swap(listOf[Index(i)], listOf[Index(UniformBelow(stream, i + 1))]);
        }
        const PairingValues v = PairingProbabilities(table, listOf);
        // Ties count: a permutation scores when its value is at most the real one.
        result.P1Count += v.P1 <= real.P1;
        result.P2Count += v.P2 <= real.P2;
        ++result.Permutations;
    }
    result.P1Value = PValueText(result.P1Count, result.Permutations);
    result.P2Value = PValueText(result.P2Count, result.Permutations);
    return result;
}

PlsResult RunPlsTexts(const PlsPlan& plan, PlsObserver& observer, const StopFlags& stop) {
    PlsResult result;
    result.Seed = plan.Options.Seed;
    const auto started = std::chrono::steady_clock::now();
    // Trial 0 plus plan.Texts shuffled trials.
    const std::int64_t count = plan.Texts + 1;
    const std::function<std::unique_ptr<PlsWorker>()> make = [&] {
        return std::make_unique<PlsWorker>(plan, stop);
    };
    const std::function<PlsTextOutcome(PlsWorker&, std::int64_t)> run =
        [](PlsWorker& worker, std::int64_t t) { return worker.Run(t); };
    bool aborted = false;
    const std::function<void(std::int64_t, PlsTextOutcome &&)> deliver = [&](std::int64_t t,
                                                                             PlsTextOutcome&& o) {
        // After one trial aborts, every later delivery is ignored, so the value lists stop
        // growing.
        if (aborted || o.Aborted) {
            aborted = true;
            return;
        }
        result.P1Values.push_back(o.P1);
        result.P2Values.push_back(o.P2);
        if (t == 0) {
            result.Found = o.Found;
            result.Real = std::move(o.Lists);
        }
        observer.TextDone(t, o.P1, o.P2);
    };
    const std::function<void()> pump = [&observer] { observer.Pump(); };
    try {
        RunTrials<PlsWorker, PlsTextOutcome>(count, plan.Options.Threads, make, run, deliver, pump,
                                             stop.ElsSearchAborted);
    } catch (const std::bad_alloc&) {
        result.Outcome = PlsOutcome::OutOfMemory;
        result.Message = "Out of memory: the PLS search was dropped";
        result.Real.reset();
        return result;
    }
    result.Days =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() /
        kSecondsPerDay;
    // A run counts as aborted when any trial aborted, when the stop flag is set, or when fewer
    // trials were delivered than asked. The real lists are then dropped, so ApplyPlsResults
    // changes nothing.
    if (aborted || stop.ElsSearchAborted ||
        static_cast<std::int64_t>(result.P1Values.size()) < count) {
        result.Outcome = PlsOutcome::Aborted;
        result.Real.reset();
    }
    return result;
}

void FinishPls(const PlsPlan& plan, PlsResult& result, const std::atomic<bool>& stop) {
    result.R1Count = RankAmongTexts(result.P1Values);
    result.R2Count = RankAmongTexts(result.P2Values);
    result.Labels = MakePlsLabels(result.P1Values, result.P2Values, plan.Search.MasterWordCount);
    // The re-pairing test needs the real lists, which RunPlsTexts keeps only for a complete run.
    if (plan.Options.Permutations > 0 && result.Real) {
        const PairTable table = BuildPairTable(*result.Real, plan.Options.MwElsOnly);
        result.Repairing = RunRepairing(table, plan.Options.Permutations, plan.Options.Seed, stop);
    }
}

void ApplyPlsResults(SearchState& search, PlsResult& result) {
    if (!result.Real) return;
    ForEachTerm(search, [&](std::int32_t m, std::int32_t k, T_SL_PLS& e) {
        T_SL_PLS& done = result.Real->SearchLists[Index(m)][Index(k)];
        // Applied once: result.Real is reset at the end, so a second call returns at once.
        e.Slots = std::move(done.Slots);
        e.ScoreRank = done.ScoreRank;
        e.ValidSlots = done.ValidSlots;
        e.RankRatio = done.RankRatio;
        // Found and Time are zeroed for each term; the run's totals go on the search instead.
        e.Found = 0;
        e.Time = 0;
    });
    search.SearchTimeTotal = result.Days;
    search.ElsFoundTotal = static_cast<std::int32_t>(result.Found);
    result.Real.reset();
}

PlsResult RunPlsSearch(Session& session, std::string_view textCount, const PlsOptions& options,
                       Progress& progress, PlsObserver& observer) {
    // Cleared first, because the workers and RunTrials watch ElsSearchAborted as their stop flag.
    session.Stop.ElsSearchAborted = false;
    const PlsPlan plan =
        PreparePls(session.Text, session.Search, session.MatrixParams.F2, textCount, options);
    if (plan.Refused()) {
        PlsResult refused;
        refused.Outcome = PlsOutcome::Refused;
        refused.Message = plan.Error;
        progress.ShowPhase(Phase::Failed, plan.Error);
        return refused;
    }
    progress.ShowPhase(Phase::Searching, "Searching PLS ...");
    PlsResult result = RunPlsTexts(plan, observer, session.Stop);
    if (result.Outcome == PlsOutcome::Aborted) {
        progress.ShowPhase(Phase::Canceled, "PLS search canceled by user");
        return result;
    }
    if (result.Outcome == PlsOutcome::OutOfMemory) {
        progress.ShowPhase(Phase::Failed, result.Message);
        return result;
    }
    // Reached only for a complete run; the re-pairing test can still be stopped by the same flag.
    FinishPls(plan, result, session.Stop.ElsSearchAborted);
    ApplyPlsResults(session.Search, result);
    progress.ShowPhase(Phase::Finished, std::to_string(result.Found) + " PLS found in " +
                                            FormatLongTime(result.Days));
    return result;
}

}  // namespace qel
