// The matrix search: around every ELS of a MasterWord and for every row split, finds the
// SlaveWord ELS in a window of the text and records each combination that is compact, close
// and fits the Rows × Columns box as a matrix.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "corpus/Progress.h"
#include "corpus/QEL_const.h"
#include "matrix/Distances.h"
#include "matrix/Geometry.h"
#include "matrix/MatrixStore.h"
#include "matrix/MatrixTree.h"
#include "matrix/MatrixTypes.h"
#include "matrix/WindowSearch.h"
#include "search/SearchLists.h"

namespace qel {

// The results of the last run.
struct MatrixState {
    // The matrices, numbered 1, 2, … across the run; those of MasterWord m run up to
    // MatchLastIndex[m] (0 when it has none).
    MatrixStore Matches;
    std::vector<std::int32_t> MatchLastIndex;  // [m]: number of m's last matrix
    std::int32_t BestDistanceMatrix = 0;       // number of the matrix with the smallest Distance
    std::int32_t BestAreaMatrix = 0;           // number of the matrix with the smallest area
    long double BestDistance = kInfiniteDistance;
    long double BestArea = kInfiniteDistance;
    long double CurrentArea = kInfiniteDistance;
    double MatrixSearchTime = 0;  // days
    bool MatricesAvailable = false;
    bool MatrixSearchRequested = false;
    bool MatrixDisplayed = false;
    bool MatrixLimitReached = false;  // the last run stopped at the matrix limit
    std::int32_t CurrentMasterWord = 0;
    // Set by the caller before a run: count the matrices the run would record and store none
    // (no records, no tree nodes; the matrix limit does not apply).
    bool CountOnly = false;
    // Pick the SlaveWords' ELS in each window out of an index built once per MasterWord when
    // that pays; off, every window searches for them. The results are the same.
    bool IndexSlaveWords = true;
    std::int64_t MatricesCounted = 0;  // matrices of the last run, recorded or counted

    std::int32_t MatrixCount() const { return Matches.Count(); }
    // Matrix e in full.
    T_MS_MATCHES Matrix(std::int32_t e) const { return Matches.Matrix(e); }
};

// Everything a run reads and reports to besides its own state.
struct MatrixEnvironment {
    const qel::Text& Text;
    SearchState& Search;
    MatrixParameters& Parameters;
    const SimulationHooks& Simulation;
    MatrixObserver& Observer;
    Progress& Reporter;
    StopFlags& Stop;
};

// Searches MasterWords first..last (1-based). Does nothing unless state.MatrixSearchRequested.
// A MasterWord without ELS gets its node and no matrices; the run goes on with the next one.
// `threads` workers share the MasterWord ELS of each MasterWord; the matrices, their numbers,
// the tree events and the progress steps come in the order of a run on one thread, from the
// calling thread. A simulation runs on one thread.
void RunMatrixSearch(std::int32_t first, std::int32_t last, MatrixEnvironment& env,
                     MatrixState& state, int threads = 1);

// The status of a run that stopped at the matrix limit, e.g. "Matrix search stopped at
// 2,000,000 matrices: narrow the search (l², box, SlaveWords)".
std::string MatrixLimitMessage(std::int64_t limit);

// Returns 0 .. n − 1, uniformly.
using RandomBelow = std::function<std::int32_t(std::int32_t n)>;

// Replaces TermLetters of SearchLists[m][s] with a shuffle of its SavedTermLetters. With
// rejectPlain the shuffle is repeated until it differs from the saved letters and from their
// reverse (when any arrangement does).
void ShuffleTermLetters(SearchState& search, std::int32_t m, std::int32_t s, bool rejectPlain,
                        const RandomBelow& random, Progress& progress);

}  // namespace qel
