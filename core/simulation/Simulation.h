// The monkey-text simulation: how often does a text whose letters chance has put in order give
// a matrix at least as tight as the one on display? The simulation works on copies of what it
// needs (the matrix, its search list, the matrix parameters, the letters of the range) and
// never changes the session it was taken from. The window and qel-cli both run it through
// PrepareSimulation and RunSimulation.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/QEL_const.h"
#include "matrix/MatrixDisplay.h"
#include "matrix/MatrixSearch.h"
#include "matrix/MatrixTypes.h"
#include "search/SearchLists.h"

namespace qel {

enum class SimulationMethod {
    Fast,  // the MasterWord ELS stays; only the matrix window is refilled with random letters
    Real,  // the whole text is shuffled and searched again
};

// The controls of the simulation group.
struct SimulationOptions {
    SimulationMethod Method = SimulationMethod::Fast;
    bool LimitMasterSkip = true;  // "Limit MW skip" (always on for the fast method)
    bool LimitSlaveF2 = false;    // "Limit SW f²"
    bool DisableSharing = false;  // "Disable sharing letters"
    bool TestWrr = true;          // "Test WRR"
    bool TestArea = true;         // "Test area"
    bool Snapshots = true;        // "Take snapshots of the matrices"
    std::uint64_t Seed = 0;       // one seed per run; every trial's stream derives from it
    int Threads = 0;              // workers; 0: one per core
};

// Reads the "Number of monkey texts": a positive decimal integer, digits only. False with a
// message otherwise.
bool ParseMonkeyTextCount(std::string_view text, std::int64_t& count, std::string& error);

// A seed from the clock, for a run not given one.
std::uint64_t ClockSeed();

// What the session holds that a simulation starts from. Nothing of it is changed.
struct SimulationSource {
    std::shared_ptr<const qel::Book> Book;  // shared with the workers' snapshots, never copied
    const qel::Text& Text;
    const SearchState& Search;
    const MatrixParameters& Parameters;
    // The matrix on display, laid out as the view shows it, and its MasterWord's list.
    const MatrixDisplay& Display;
    std::int32_t MasterWord = 0;
};

// A run made ready: the copies the trials work on and the figures the report states.
struct SimulationPlan {
    std::string Error;  // not empty: the run is refused, and nothing else here holds
    SimulationOptions Options;
    std::shared_ptr<const qel::Book> Book;
    // The letters of the range as they were (element 0 unused, as in Text).
    std::shared_ptr<const qel::Text> Saved;
    // The MasterWord's list rebuilt from the matrix, as the only MasterWord of its own lists.
    SearchState Search;
    MatrixParameters Parameters;  // Columns = Rows = the square box
    SimulationHooks Hooks;        // limits and method; the letter source is set per worker
    T_MS_MATCHES Matrix;          // the matrix on display
    std::int32_t MasterWord = 0;  // its MasterWord in the session
    std::int32_t SplitIndex = 0;
    long double D0 = 0;  // the matrix's distance
    long double A0 = 0;  // the area of its bounding rectangle
    std::int32_t Columns = 0;
    std::int32_t Rows = 0;
    std::int32_t Square = 0;  // the square search box
    std::int32_t SkipLimit = 0;
    long double Eexp = 0;          // expected number of MasterWord ELS
    std::int64_t MonkeyTexts = 0;  // as typed
    std::int64_t Trials = 0;       // fast: Round(MonkeyTexts · Eexp); real: MonkeyTexts

    bool Refused() const { return !Error.empty(); }
};

// The preparation: bounding rectangle, A0, the skip limit, Eexp, the square box, the list of
// the MasterWord rebuilt from the matrix and the method's narrowing of it. Refused (Error set)
// for a count that is not a positive decimal integer, a fast run of 0 trials, or a matrix
// missing from the display.
SimulationPlan PrepareSimulation(const SimulationSource& source, const SimulationOptions& options,
                                 std::string_view monkeyTextCount);

// A picture to take: the best matrix of a successful trial, laid out on that trial's own text
// (so it shows the monkey text's letters).
struct SimulationSnapshot {
    std::int64_t Trial = 0;
    MatrixDisplay Display;
};

// One trial's outcome.
struct TrialOutcome {
    bool Success = false;
    long double BestDistance = kInfiniteDistance;
    long double BestArea = kInfiniteDistance;
    std::int64_t Matrices = 0;
    std::unique_ptr<SimulationSnapshot> Snapshot;  // on success, with snapshots on
};

// A worker's own state: its text, its copy of the list, its matrix results, its generator for
// the current trial.
class SimulationWorker {
public:
    explicit SimulationWorker(const SimulationPlan& plan);
    // Runs trial i of the plan with the stream of (plan seed, i).
    TrialOutcome Run(std::int64_t trial);
    const qel::Text& WorkText() const { return text_; }
    const MatrixState& Matrices() const { return matrix_; }

private:
    std::uint8_t Substitute(std::int32_t start, std::int32_t skip, std::int32_t length,
                            std::int32_t position);

    const SimulationPlan& plan_;
    qel::Text text_;
    SearchState search_;
    MatrixParameters params_;
    SimulationHooks hooks_;
    MatrixState matrix_;
    StopFlags stop_;
    std::mt19937_64 stream_;
    std::vector<std::int32_t> written_;  // positions the letter source changed this trial
    std::vector<T_SL_PLS> adjacent_;     // real method: the SlaveWords at skips -1..1
};

// Fisher–Yates over the range: for i from RangeLast down to RangeFirst + 1, j := RangeFirst +
// random(i − RangeFirst + 1), and letters i and j change places when they differ.
void ShuffleRange(qel::Text& text, std::mt19937_64& stream);

// "< 1/t" without a success, else "= s/t".
std::string PValueText(std::int64_t successes, std::int64_t monkeyTexts);

// Monkey texts that `trials` trials stand for: Round(trials / Eexp) for the fast method, the
// trials themselves for the real one.
std::int64_t MonkeyTextsOf(const SimulationPlan& plan, std::int64_t trials);

// The run so far, as the group's labels show it after each trial.
struct SimulationProgress {
    std::int64_t Trials = 0;  // trials done
    std::int64_t Successes = 0;
    std::int64_t MonkeyTexts = 0;
    std::string PValue;  // PValueText
    double RemainingDays = 0;
};

// What the front end does during a run; every call comes on the thread that called
// RunSimulation, trials in order.
class SimulationObserver {
public:
    virtual ~SimulationObserver() = default;
    // Trial `trial` was delivered; `progress` includes it.
    virtual void TrialDone(std::int64_t trial, const TrialOutcome& outcome,
                           const SimulationProgress& progress) {
        (void)trial;
        (void)outcome;
        (void)progress;
    }
    // A successful trial's picture, in trial order.
    virtual void Snapshot(const SimulationSnapshot& snapshot) { (void)snapshot; }
    // Called often while the workers run (a window lets its events run here).
    virtual void Pump() {}
};

struct TrialRecord {
    bool Success = false;
    long double BestDistance = kInfiniteDistance;
    long double BestArea = kInfiniteDistance;
};

struct SimulationResult {
    bool Aborted = false;
    std::int64_t Trials = 0;  // trials delivered
    std::int64_t Successes = 0;
    std::int64_t MonkeyTexts = 0;  // the denominator of the p-value
    std::string PValue;
    std::vector<TrialRecord> PerTrial;
};

// The trial loop over the plan's trials on its worker threads. `stop` ends it after the
// current trials (the trials finished in order still count).
SimulationResult RunSimulation(const SimulationPlan& plan, SimulationObserver& observer,
                               const std::atomic<bool>& stop);

// The report's ten lines and the seed line.
std::vector<std::string> SimulationReportLines(const SimulationPlan& plan,
                                               const SimulationResult& result);

// Writes the lines, each ended by CR LF, to folder/"Simulation Report.txt", replacing the file
// whole. False with a message naming the file.
bool WriteSimulationReport(const std::string& folder, const std::vector<std::string>& lines,
                           std::string& error);

inline constexpr const char* kSimulationReportFile = "Simulation Report.txt";

}  // namespace qel
