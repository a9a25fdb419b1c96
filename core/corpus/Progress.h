// How long operations report progress and learn that the user wants them stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace qel {

// What a long operation is doing when it reports. Each report carries a message for the user;
// the front end decides where it goes.
enum class Phase {
    OpeningBook,  // reading a book's files
    BookOpened,   // the book is in memory
    Searching,    // an engine starts a run: what an earlier run reported no longer holds
    Sorting,      // the found ELS are put in skip order
    Shuffling,    // letters are shuffled for a simulated text
    Note,         // a word on the way (letters left out, a search not available)
    Finished,     // the run ended; the message is its final status
    Canceled,     // the user stopped the run
    Failed,       // the run could not go on (out of memory); the message says why
};

// The window implements this on its status bar and gauge and lets pending events run in
// ShowPhase and ProgressStep; the command-line tool prints to stderr; tests stay silent.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void ShowPhase(Phase phase, const std::string& message) {
        (void)phase;
        (void)message;
    }
    virtual void ProgressStart(std::int64_t maximum) { (void)maximum; }
    virtual void ProgressStep(std::int64_t position) { (void)position; }
    // How many results (ELS, matrices) the run has found so far; reported between steps.
    virtual void ProgressCount(std::int64_t found) { (void)found; }
    virtual void ProgressDone() {}
};

// A Progress that does nothing, for tests and headless callers.
inline Progress& SilentProgress() {
    static Progress silent;
    return silent;
}

// Set by "Abort search"; polled by the loops of the engines. Atomic so that a signal
// handler or another thread may set them.
struct StopFlags {
    std::atomic<bool> ElsSearchAborted{false};
    std::atomic<bool> MatrixSearchAborted{false};
    std::atomic<bool> SimulationStop{false};

    void AbortAll() {
        ElsSearchAborted = true;
        MatrixSearchAborted = true;
        SimulationStop = true;
    }
};

}  // namespace qel
