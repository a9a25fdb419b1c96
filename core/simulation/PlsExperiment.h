// The PLS experiment: every term of the search lists searched with its 125 perturbed spacings
// on the real text and on N monkey texts (the range shuffled, or the SlaveWords' letters
// shuffled), each SlaveWord ranked against its MasterWord, P1 and P2 for every text, their ranks
// R1 and R2 among the monkey texts and a p-value; and, with two MasterWords or more, the real
// pairing of MasterWords and SlaveWord lists against random re-pairings. The texts run on the
// trial runner: text t draws from the stream of (seed, t), so every figure depends on the seed
// alone, never on the number of threads or processes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/Progress.h"
#include "corpus/QEL_const.h"
#include "search/SearchLists.h"
#include "session/Session.h"
#include "stats/PlsScores.h"

namespace qel {

// The controls of the "PLS Results" group.
struct PlsOptions {
    bool MwElsOnly = true;     // "MW: ELS only"
    bool GenerateBook = true;  // "Generate book"; otherwise the SlaveWords' letters are shuffled
    std::uint64_t Seed = 0;
    int Threads = 0;                // workers; 0: one per core
    std::int64_t Permutations = 0;  // random re-pairings (0: none)
};

// What a run starts from. The session is not changed by the preparation.
struct PlsPlan {
    std::string Error;  // not empty: refused, and nothing else here holds
    PlsOptions Options;
    std::int64_t Texts = 0;  // N monkey texts
    std::shared_ptr<const Text> Saved;
    // The lists ready to search: SavedTermLetters kept, every slot with its triple and f².
    SearchState Search;

    bool Refused() const { return !Error.empty(); }
};

// Refuses (Error set, with the reason) a count of texts that is not a whole number above 0, empty
// lists, a term of fewer than four letters, and re-pairings with fewer than two MasterWords.
PlsPlan PreparePls(const Text& text, const SearchState& search, long double f2Limit,
                   std::string_view textCount, const PlsOptions& options);

// One text's outcome.
struct PlsTextOutcome {
    bool Aborted = false;
    long double P1 = 0;
    long double P2 = 0;
    std::int64_t Found = 0;              // sequences recorded over every term
    std::unique_ptr<SearchState> Lists;  // text 0 only: the lists with every result
};

// A worker's own text and lists.
class PlsWorker {
public:
    PlsWorker(const PlsPlan& plan, const StopFlags& stop);
    // Text t: 0 is the real one; t >= 1 a monkey text made from the stream of (seed, t).
    PlsTextOutcome Run(std::int64_t t);

private:
    const PlsPlan& plan_;
    const StopFlags& stop_;
    Text text_;
};

// The re-pairing test: RankRatio of every SlaveWord of list j scored against MasterWord i.
struct PairTable {
    std::int32_t Masters = 0;
    std::vector<std::vector<std::vector<long double>>> Ratios;  // [i][j][k], 0-based
    std::vector<long double> P1ByCounts;                        // P1Of(n, s) at n * (total+1) + s
    std::int64_t TotalSlaveWords = 0;
};
PairTable BuildPairTable(const SearchState& lists, bool mwElsOnly);

// P1 and P2 when MasterWord i (0-based) is paired with SlaveWord list listOf[i].
struct PairingValues {
    long double P1 = 0;
    long double P2 = 0;
};
PairingValues PairingProbabilities(const PairTable& table, const std::vector<std::int32_t>& listOf);

struct RepairingResult {
    bool Ran = false;
    std::int64_t Permutations = 0;  // drawn (fewer when stopped)
    long double P1 = 0;             // of the real pairing
    long double P2 = 0;
    std::int64_t P1Count = 0;  // re-pairings with P1 at most the real pairing's
    std::int64_t P2Count = 0;
    std::string P1Value;  // "< 1/K" or "= c/K"
    std::string P2Value;
};
// K random re-pairings (uniform permutations drawn from the seed's own stream).
RepairingResult RunRepairing(const PairTable& table, std::int64_t permutations, std::uint64_t seed,
                             const std::atomic<bool>& stop);

enum class PlsOutcome { Done, Aborted, Refused, OutOfMemory };

struct PlsResult {
    PlsOutcome Outcome = PlsOutcome::Done;
    std::string Message;                // why it was refused or failed
    std::vector<long double> P1Values;  // [0] the real text, [t] monkey text t
    std::vector<long double> P2Values;
    std::int64_t R1Count = 0;
    std::int64_t R2Count = 0;
    PlsLabels Labels;
    std::int64_t Found = 0;  // on the real text
    double Days = 0;
    std::unique_ptr<SearchState> Real;  // the lists with the real text's results
    RepairingResult Repairing;
    std::uint64_t Seed = 0;
};

// What a front end sees during a run; every call comes on the calling thread, texts in order.
class PlsObserver {
public:
    virtual ~PlsObserver() = default;
    virtual void TextDone(std::int64_t t, long double p1, long double p2) {
        (void)t;
        (void)p1;
        (void)p2;
    }
    virtual void Pump() {}
};

// Texts 0..N of the plan on its worker threads; stop.ElsSearchAborted ends the run.
PlsResult RunPlsTexts(const PlsPlan& plan, PlsObserver& observer, const StopFlags& stop);

// The figures once every text is in (P1Values and P2Values of N + 1 texts): R1, R2, labels, and
// the re-pairing test when asked for.
void FinishPls(const PlsPlan& plan, PlsResult& result, const std::atomic<bool>& stop);

// The lists take the real text's results (slots, scores, ranks); the terms stay as they are.
// result.Real is used up.
void ApplyPlsResults(SearchState& search, PlsResult& result);

// The whole PLS search on a session whose MasterWord 1 is in PLS mode: prepared from the
// session's lists, text and f², run, and on success the lists take the real text's results
// (slots, scores, ranks). The letters of the range and every term's letters are the same
// afterwards, whatever the outcome.
PlsResult RunPlsSearch(Session& session, std::string_view textCount, const PlsOptions& options,
                       Progress& progress, PlsObserver& observer);

}  // namespace qel
