// How long operations report progress and learn that the user wants them stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace qel {

// Status panels of the main window's status bar.
enum StatusPanel : int {
    PanelRange = 0,
    PanelLetters = 1,
    PanelStatus = 2,
    PanelInfo = 3,
    PanelStatistics = 4,
    PanelError = 5,
    PanelExtra = 6,
};

// The window implements this on its status bar and gauge and lets pending events run in
// ShowStatus and ProgressStep; the command-line tool prints to stderr; tests stay silent.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void ShowStatus(int panel, const std::string& text) {
        (void)panel;
        (void)text;
    }
    virtual void ProgressStart(std::int64_t maximum) { (void)maximum; }
    virtual void ProgressStep(std::int64_t position) { (void)position; }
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
