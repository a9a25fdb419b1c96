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
#include "matrix/MatrixTree.h"
#include "matrix/MatrixTypes.h"
#include "matrix/WindowSearch.h"
#include "search/SearchLists.h"

namespace qel {

// Row and column of each letter of each word of the current matrix; [u][1] = -1 in LetterCol
// marks word u absent.
using T_LetterTable = std::vector<std::array<std::int32_t, kMaxMatrixLetters + 1>>;

// The results of the last run and the scratch state the matrix list and view reuse.
struct MatrixState {
    // Results.
    std::vector<std::vector<T_MS_MATCHES>> MatchLists;  // [m][e]; [0][0] is the header
    std::vector<std::int32_t> MatchLastIndex;           // [m]: number of m's last matrix
    ClosenessOrder Closeness;                           // the current split, during a run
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
    std::int64_t MatricesCounted = 0;  // matrices of the last run, recorded or counted

    // Scratch of the run.
    std::vector<T_SL_ELS> SearchWords;
    std::vector<bool> Included;
    std::vector<std::int32_t> BaseStart, BaseSkip, SignedSkip, WrappedStart, RawStart;
    std::vector<long double> F2, L2, D;
    T_MatrixRect Rects;
    T_LetterTable LetterRow;
    T_LetterTable LetterCol;
    MatrixWindow Window;  // MatrixPositions, MatrixLetters and the Win* extents
    WindowIndex Index;
    UnwrappedLetters Unwrapped;
    std::int32_t RowLen = 0;
    std::int32_t Shift = 0;
    std::int32_t H = 0;  // rounded WRR row length
    std::int32_t MatrixStart = 0;
};

// Everything a run reads and reports to besides its own state.
struct MatrixEnvironment {
    const CorpusState& Corpus;
    SearchState& Search;
    MatrixParameters& Parameters;
    const SimulationHooks& Simulation;
    MatrixObserver& Observer;
    Progress& Reporter;
    StopFlags& Stop;
};

// Searches MasterWords first..last (1-based). Does nothing unless state.MatrixSearchRequested.
// A MasterWord without ELS gets its node and no matrices; the run goes on with the next one.
void RunMatrixSearch(std::int32_t first, std::int32_t last, MatrixEnvironment& env,
                     MatrixState& state);

// The status of a run that stopped at the matrix limit, e.g. "Matrix search stopped at
// 300,000 matrices: narrow the search (l², box, SlaveWords)".
std::string MatrixLimitMessage(std::int64_t limit);

// Returns 0 .. n − 1, uniformly.
using RandomBelow = std::function<std::int32_t(std::int32_t n)>;

// Replaces TermLetters of SearchLists[m][s] with a shuffle of its SavedTermLetters. With
// rejectPlain the shuffle is repeated until it differs from the saved letters and from their
// reverse (when any arrangement does).
void ShuffleTermLetters(SearchState& search, std::int32_t m, std::int32_t s, bool rejectPlain,
                        const RandomBelow& random, Progress& progress);

}  // namespace qel
