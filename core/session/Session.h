// A search session: what a search is made of (the book and its text, the search lists, the matrix
// parameters and results, the stop requests, the random generator) and the one driver that
// runs a whole search over it. The window, qel-cli, project files and the simulation all
// search through RunSearch.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "corpus/Progress.h"
#include "corpus/QEL_const.h"
#include "matrix/MatrixSearch.h"
#include "matrix/MatrixTree.h"
#include "matrix/MatrixTypes.h"
#include "search/SearchLists.h"

namespace qel {

// The in-memory settings a search and its display depend on; none is stored between runs.
struct SessionSettings {
    bool ReverseHebrewWords = true;
    bool ReverseHebrewWordsDictionary = true;
    bool ViewAsEnglish = false;
    // Keyboard settings; start-up switches them to scheme "CO" and Hebrew keys.
    std::uint8_t TranslitScheme = 1;
    bool KeyboardHebrew = false;
};

struct Session {
    // The opened book (never null: an empty book before one is opened), shared with the runs
    // and views that read it; the translation chosen for it; the text the search reads.
    std::shared_ptr<const qel::Book> Book = std::make_shared<const qel::Book>();
    qel::OpenTranslation Translation;
    qel::Text Text;
    SearchState Search;
    MatrixParameters MatrixParams;  // the "Matrix Search Parameters" group and HighlightColours
    MatrixState Matrix;             // the matrices of the last run
    StopFlags Stop;
    SessionSettings Settings;
    std::mt19937_64 Random;  // seeded from the clock by the front end
};

// How a search ended.
enum class SearchOutcome {
    Done,                // both phases ran to their end
    ElsAborted,          // stopped during the ELS phase: no matrix search ran
    MatrixAborted,       // stopped during the matrix phase
    MatrixLimitReached,  // the matrix search stopped at the matrix limit; its matrices stay
    PlsMode,             // MasterWord 1 is in PLS mode: nothing ran; RunPlsSearch runs it
    OutOfMemory,         // a list outgrew the memory; the results of the run were dropped
    NothingToSearch,     // no MasterWord
};

// What the driver tells its caller as it goes, so that a window can show the rows being
// searched. Every call happens on the thread that called RunSearch.
class SearchDriverObserver {
public:
    virtual ~SearchDriverObserver() = default;
    // The SlaveWords of every MasterWord were put in search order.
    virtual void SlaveWordsSorted() {}
    // The ELS search of MasterWord m is about to run; its results were cleared.
    virtual void ElsSearchStarting(std::int32_t m) { (void)m; }
    // The ELS search of MasterWord m ended (aborted: its list is empty).
    virtual void ElsSearchFinished(std::int32_t m, bool aborted) {
        (void)m;
        (void)aborted;
    }
    // MasterWord m has no SlaveWords: its list was trimmed to its own entry.
    virtual void SlaveWordsTrimmed(std::int32_t m) { (void)m; }
    // The matrix phase is about to start.
    virtual void MatrixSearchStarting() {}
};

// What a search did.
struct SearchReport {
    SearchOutcome Outcome = SearchOutcome::Done;
    bool ElsPhaseRan = false;           // false: the ELS lists were current and kept
    std::int64_t ElsFound = 0;          // ELS found by the runs that completed
    std::int32_t FailedMasterWord = 0;  // the MasterWord whose search ran out of memory
    std::int64_t Matrices = 0;          // matrices recorded (or counted) by the matrix phase
    std::string Message;                // for OutOfMemory and MatrixLimitReached: what to tell
    // The run's last status, as the window's status bar shows it at the end ("N Matrix found
    // in ...", "ELS search canceled by user", the limit or memory message, ...).
    std::string Status;
};

// The whole search over session.Search: with MasterWord 1 in ELS mode, the SlaveWords are
// sorted, every MasterWord is searched over the loaded range (unless ElsResultsCurrent
// holds, in which case only the matrices are searched again), then the matrix search runs
// over every MasterWord. A stop request ends the run at once; ElsResultsCurrent becomes
// true only after both phases completed, or when the matrix search stopped at the matrix
// limit (the ELS lists are whole, so a narrower matrix search may follow at once). With
// session.Matrix.CountOnly the matrix phase counts its matrices and keeps none. When memory runs
// out the run's results are dropped (the ELS lists of the run and every matrix), the search lists
// stay as they were, and OutOfMemory is returned. `threads` workers share each ELS scan (0: one per
// core).
SearchReport RunSearch(Session& session, Progress& progress, MatrixObserver& matrixObserver,
                       SearchDriverObserver& driverObserver, int threads = 0);
SearchReport RunSearch(Session& session, Progress& progress, int threads = 0);

// Drops the matrices of the last run and the flags that say they exist (New search).
void ClearMatrixResults(MatrixState& matrix);

// "New search" on the session: the search lists are emptied, the ELS results marked out of
// date and the matrix results cleared. Nothing happens without a MasterWord.
void NewSearch(Session& session);

}  // namespace qel
