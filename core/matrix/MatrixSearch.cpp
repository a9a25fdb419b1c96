#include "matrix/MatrixSearch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "corpus/TimeFormat.h"

namespace qel {

namespace {

double NowDays() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count() / 86400.0;
}

// A single MasterWord ELS may have hundreds of thousands of matrices. Its enumeration steps
// the gauge again at this interval, so that the window stays live and "Abort search" is
// seen; the clock is read only every so many candidates to keep the cost out of the loop.
constexpr auto kStepInterval = std::chrono::milliseconds(50);
constexpr std::int32_t kCandidatesPerClockRead = 4096;
// Gauge units per MasterWord ELS and split: the gauge moves on within a window of many
// matrices.
constexpr std::int64_t kStepsPerEls = 1000;
// Below this many windows per MasterWord, building the SlaveWords' indexes costs more than
// the windows' own searches.
constexpr std::int64_t kIndexMinimumWindows = 16;

bool IsAborted(const StopFlags& stop) {
    return stop.MatrixSearchAborted.load(std::memory_order_relaxed);
}

// The auto f² and l² values met over a stretch of the run: whether any was met, and the
// largest (the spin edits take the first value met and then the largest).
struct AutoValues {
    bool F2Met = false;
    long double F2 = 0;
    bool L2Met = false;
    long double L2 = 0;
};

// A task is one MasterWord ELS at one split. What it found, before the matrices are numbered.
struct TaskOutput {
    std::vector<StoredMatrix> Matrices;  // FirstWord: into Words
    std::vector<StoredWord> Words;
    std::vector<AutoValues> Autos;   // per matrix, with auto f² or l²: the values met until then
    std::vector<long double> Areas;  // per matrix, in simulations: CurrentArea when found
    std::int64_t Counted = 0;        // counting only
    AutoValues Auto;                 // at the end of the task

    void Reset() {
        // A task of very many matrices does not keep its memory for the next ones.
        constexpr std::size_t kKept = std::size_t{1} << 16;
        if (Words.capacity() > kKept * 4) {
            std::vector<StoredMatrix>().swap(Matrices);
            std::vector<StoredWord>().swap(Words);
            std::vector<AutoValues>().swap(Autos);
            std::vector<long double>().swap(Areas);
        }
        Matrices.clear();
        Words.clear();
        Autos.clear();
        Areas.clear();
        Counted = 0;
        Auto = {};
    }
};

// What every task of a run reads.
struct RunContext {
    RunContext(const qel::Text& text, const SimulationHooks& simulation, const StopFlags& stop)
        : Text(text), Simulation(simulation), Stop(stop) {}
    const qel::Text& Text;
    const SimulationHooks& Simulation;
    const StopFlags& Stop;
    UnwrappedLetters Unwrapped;
    LetterCounts RangeCounts{};  // counted once a run, when the first index is built
    bool RangeCountsReady = false;
    std::int32_t Columns = 0;
    std::int32_t Rows = 0;
    long double L2Limit = 0;
    bool CountOnly = false;
    bool TrackAuto = false;  // auto f² or auto l²
    // The matrices one task may hold: past the limit, the run surely stops within them.
    std::size_t PendingLimit = std::numeric_limits<std::size_t>::max();
    std::atomic<bool> Quit{false};  // the merge wants no more matrices
};

// What the tasks of one MasterWord read.
struct MasterContext {
    std::int32_t M = 0;
    std::int32_t N = 0;  // SlaveWords
    std::int32_t ElsCount = 0;
    std::int32_t Splits = 0;
    const std::vector<std::int32_t>* Starts = nullptr;
    const std::vector<std::int32_t>* Skips = nullptr;
    std::vector<T_SL_ELS> Words;         // [0] the MasterWord, [1..N] its SlaveWords
    std::vector<SlaveElsIndex> Indexes;  // [1..N]
    bool AllIndexed = false;
    std::int64_t TaskCount() const { return std::int64_t{Splits} * ElsCount; }
};

// One SlaveWord ELS of a window with what its tests need, measured once per window.
struct Candidate {
    std::int32_t RawStart = 0;
    std::int32_t Skip = 0;
    std::int32_t BaseStart = 0;  // lowest letter
    std::int32_t BaseSkip = 0;   // positive skip
    MatrixRect Rect;             // the rows and columns of its letters
    bool Fits = false;           // alone it fits the box
    SlaveMeasures Measures;
};

class MatrixRun;

// Runs tasks: lays out the window of a MasterWord ELS at a split, finds the SlaveWord ELS in
// it and enumerates the matrices depth first.
class TaskWorker {
public:
    TaskWorker(RunContext& run, const MatrixParameters& params)
        : run_(run), params_(params), limits_{params_, run.Simulation} {
        limits_.L2Limit = run.L2Limit;
    }

    void StartMasterWord(const MasterContext& mc);
    // stepper: the run, when this worker runs on the calling thread.
    void Run(std::int64_t task, TaskOutput& out, MatrixRun* stepper);
    // How far the enumeration of the current task went, 0 .. kStepsPerEls.
    std::int64_t Position() const;

private:
    bool BuildWindow(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t k);
    bool FindMasterStart(const WindowPlacement& place, std::int32_t a, std::int32_t g,
                         std::int32_t width, std::int32_t height);
    bool LayoutAndFind(std::int64_t h, std::int32_t g, const WindowExtents& extents, std::int32_t a,
                       std::int32_t b, std::int32_t c);
    bool SearchSlaves();
    bool PlaceMaster(std::int32_t b, std::int32_t k);
    MatrixRect LetterBox(std::int32_t start, std::int32_t skip, std::int32_t count) const;
    void MeasureCandidates(std::int32_t u);
    void Descend(std::int32_t u);
    bool TestSlave(std::int32_t u);
    void Record();
    StoredWord MakeWord(std::int32_t u) const;
    AutoValues CurrentAuto() const {
        return {limits_.F2Met, params_.F2, limits_.L2Met, params_.L2};
    }
    bool Stopped() const {
        return overflow_ || run_.Quit.load(std::memory_order_relaxed) || IsAborted(run_.Stop);
    }
    void CountCandidate();

    RunContext& run_;
    MatrixParameters params_;  // its own copy: the auto values it meets are merged in order
    DistanceLimits limits_;
    const MasterContext* mc_ = nullptr;
    std::int32_t n_ = 0;
    std::int32_t k_ = 0;
    std::int64_t task_ = 0;
    TaskOutput* out_ = nullptr;
    MatrixRun* stepper_ = nullptr;
    bool overflow_ = false;
    std::int32_t sinceClockRead_ = 0;
    bool searching_ = false;  // in SearchSlaves: Position follows searchShare_
    double searchShare_ = 0;  // the share of the SlaveWords' window search done

    std::vector<T_SL_ELS> words_;
    std::vector<std::vector<Candidate>> candidates_;
    std::vector<bool> included_;
    std::vector<std::int32_t> cursor_;
    std::vector<MatrixRect> rects_;
    std::vector<long double> f2_, d_;
    MatrixWindow window_;
    WindowIndex index_;
    std::int32_t masterStart_ = 0;  // the MasterWord's first letter in the window
    std::int32_t signedSkip0_ = 0;
    std::int32_t baseStart0_ = 0;
    std::int32_t baseSkip0_ = 0;
    std::int32_t rowLen_ = 0;
    std::int32_t shift_ = 0;
    std::int32_t h_ = 0;  // rounded WRR row length
    bool pick_ = false;   // the window picks its SlaveWord ELS from the indexes
};

// The tasks of one MasterWord on their way from the workers to the merge: at most Size of them
// run ahead of the merge, each writing into its place of the ring. Guarded by Mutex.
struct TaskRing {
    TaskRing(std::int64_t total, std::size_t size)
        : Total(total), Size(size), Outputs(size), Ready(size, 0) {}
    TaskOutput& OutputOf(std::int64_t t) { return Outputs[static_cast<std::size_t>(t) % Size]; }
    char& ReadyOf(std::int64_t t) { return Ready[static_cast<std::size_t>(t) % Size]; }

    const std::int64_t Total;
    const std::size_t Size;
    std::vector<TaskOutput> Outputs;
    std::vector<char> Ready;
    std::mutex Mutex;
    std::condition_variable Changed;
    std::int64_t Next = 0;    // the next task to run
    std::int64_t Merged = 0;  // tasks merged so far
    std::exception_ptr Failure;
};

// One run over MasterWords first..last: prepares each MasterWord, has its tasks run (on the
// calling thread, and on helpers when asked), and takes their matrices in task order.
class MatrixRun {
public:
    MatrixRun(MatrixEnvironment& env, MatrixState& state, int threads)
        : env_(env),
          text_(env.Text),
          params_(env.Parameters),
          st_(state),
          threads_(std::max(threads, 1)) {}

    void Run(std::int32_t first, std::int32_t last);
    void StepIfDue(std::int64_t position) {
        if (std::chrono::steady_clock::now() - lastStep_ >= kStepInterval) Step(position);
    }

private:
    void Start();
    void SearchMasterWord(std::int32_t m);
    void PrepareMaster(std::int32_t m);
    void RunTasks();
    void HelpWithTasks(TaskRing& ring, const MatrixParameters& params);
    void MergeTasks(TaskRing& ring);
    void Merge(TaskOutput& out, std::int64_t task);
    void FoldAuto(const AutoValues& values);
    void Finish(double started);
    void Step(std::int64_t position);
    bool Aborted() const { return IsAborted(env_.Stop); }
    bool Stopped() const { return limitReached_ || Aborted(); }
    void Report(const MatrixNodeEvent& event) {
        if (!countOnly_) env_.Observer.NodeAdded(event);
    }

    MatrixEnvironment& env_;
    const Text& text_;
    MatrixParameters& params_;
    MatrixState& st_;
    int threads_;
    std::unique_ptr<RunContext> run_;
    std::unique_ptr<TaskWorker> worker_;  // the calling thread's
    MasterContext mc_;
    ClosenessOrder closeness_;
    std::int32_t m_ = 0;
    std::int64_t counted_ = 0;
    bool countOnly_ = false;
    bool limitReached_ = false;
    AutoValues auto_;
    std::chrono::steady_clock::time_point lastStep_{};
    std::int64_t lastPosition_ = 0;
};

// ---- TaskWorker ----

void TaskWorker::StartMasterWord(const MasterContext& mc) {
    mc_ = &mc;
    n_ = mc.N;
    words_ = mc.Words;
    const auto size = static_cast<std::size_t>(n_) + 1;
    candidates_.resize(size);
    included_.assign(size, true);
    cursor_.assign(size, 0);
    rects_.assign(size, MatrixRect{});
    f2_.assign(size, 0);
    d_.assign(size, 0);
}

std::int64_t TaskWorker::Position() const {
    if (searching_) return static_cast<std::int64_t>(searchShare_ * kStepsPerEls);
    long double share = kStepsPerEls;
    long double within = 0;
    for (std::int32_t u = 1; u <= n_ && share >= 1; ++u) {
        const T_SL_ELS& w = words_[u];
        const std::int32_t choices =
            static_cast<std::int32_t>(candidates_[u].size()) + (w.AndOr ? 0 : 1);
        if (!included_[u] || choices <= 1) continue;  // one choice: no share to split
        const std::int32_t index = w.AndOr ? cursor_[u] - 1 : std::max(cursor_[u], 0);
        share /= choices;
        within += share * std::clamp(index, 0, choices - 1);
    }
    return static_cast<std::int64_t>(within);
}

void TaskWorker::CountCandidate() {
    if (stepper_ == nullptr || ++sinceClockRead_ < kCandidatesPerClockRead) return;
    sinceClockRead_ = 0;
    stepper_->StepIfDue(task_ * kStepsPerEls + Position());
}

void TaskWorker::Run(std::int64_t task, TaskOutput& out, MatrixRun* stepper) {
    task_ = task;
    out_ = &out;
    stepper_ = stepper;
    overflow_ = false;
    limits_.F2Met = false;
    limits_.L2Met = false;
    k_ = static_cast<std::int32_t>(task / mc_->ElsCount) + 1;
    const auto i = static_cast<std::size_t>(task % mc_->ElsCount) + 1;
    const std::int32_t a = (*mc_->Starts)[i];
    const std::int32_t b = (*mc_->Skips)[i];
    for (std::int32_t s = 1; s <= n_; ++s) cursor_[s] = -1;
    if (BuildWindow(a, b, words_[0].LetterCount, k_) && PlaceMaster(b, k_) && SearchSlaves()) {
        if (n_ > 0) limits_.AdaptF2(f2_[0]);
        for (std::int32_t u = 1; u <= n_; ++u) MeasureCandidates(u);
        Descend(1);
    }
    out.Auto = CurrentAuto();
}

bool TaskWorker::BuildWindow(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t k) {
    const Text& text = run_.Text;
    const std::int32_t n = text.TextLength;
    const std::int64_t b1 = CircularSkip(b, n);
    const std::int32_t g = MatrixRowLength(b, k, n, run_.Columns);
    std::int64_t h = a + b1 * (c / 2);
    if (c % 2 == 0) h -= std::int64_t{k / 2} * g;
    std::int64_t minV = 0, maxV = 0, minO = 0, maxO = 0;
    for (std::int32_t i = 0; i < c; ++i) {
        const std::int64_t p = a + b1 * i;
        const std::int64_t v = PositionToCell(p, g, 0).Row;
        const std::int64_t o = (std::llabs(p - h) + (g + 1) / 2) % g;
        minV = i == 0 ? v : std::min(minV, v);
        maxV = i == 0 ? v : std::max(maxV, v);
        minO = i == 0 ? o : std::min(minO, o);
        maxO = i == 0 ? o : std::max(maxO, o);
    }
    const std::int64_t budgetColumns = 2 * std::int64_t{run_.Columns} - (maxO - minO + 1);
    const std::int64_t budgetRows = 2 * std::int64_t{run_.Rows} - (maxV - minV + 1);
    if (budgetColumns < 0 || budgetRows < 0) return false;
    const auto x = static_cast<std::int32_t>(std::min<std::int64_t>(g, budgetColumns));
    const WindowExtents extents =
        WindowExtentsFor(WindowKind::Search, x, static_cast<std::int32_t>(budgetRows));
    const WindowPlacement place =
        PlaceWindow(h, g, extents, WindowKind::Search, params_.ToroidalMatrix, text);
    const std::int32_t width = std::max(place.Extents.Width(), 0);
    const std::int32_t height = width > 0 ? std::max(place.Extents.Height(), 0) : 0;
    // A window narrower than the circle takes its SlaveWord ELS from the indexes.
    const std::int64_t span = std::int64_t{std::max(height - 1, 0)} * g + width;
    pick_ = !run_.Simulation.FastSimulation && span < n;
    // Without SlaveWords the window is needed for the MasterWord's place alone.
    if ((pick_ && mc_->AllIndexed) || n_ == 0) {
        if (!FindMasterStart(place, a, g, width, height)) return false;
        WindowGeometry(place.Origin, g, width, height, index_);
        return true;
    }
    return LayoutAndFind(h, g, extents, a, b, c);
}

// The cell of the MasterWord's first letter, taken as the first row (from the top) whose
// first and last cells wrap to positions on either side of it holds it.
bool TaskWorker::FindMasterStart(const WindowPlacement& place, std::int32_t a, std::int32_t g,
                                 std::int32_t width, std::int32_t height) {
    const Text& text = run_.Text;
    for (std::int32_t i = 0; i < height; ++i) {
        const std::int64_t rowFirst = place.Origin + std::int64_t{i} * g;
        const std::int32_t first = WrapPosition(rowFirst, text);
        if (first > a || WrapPosition(rowFirst + width - 1, text) < a) continue;
        // The row does not wrap inside (its ends would be the other way round).
        masterStart_ = static_cast<std::int32_t>(rowFirst + (a - first));
        return true;
    }
    return false;
}

bool TaskWorker::LayoutAndFind(std::int64_t h, std::int32_t g, const WindowExtents& extents,
                               std::int32_t a, std::int32_t b, std::int32_t c) {
    const Text& text = run_.Text;
    MatrixWindow& w = window_;
    LayoutWindow(h, g, extents, WindowKind::Search, params_.ToroidalMatrix, text, w);
    const std::int32_t width = std::max(w.Extents.Width(), 0);
    const std::int32_t height = width > 0 ? std::max(w.Extents.Height(), 0) : 0;
    const SimulationHooks& sim = run_.Simulation;
    if (sim.FastSimulation && sim.SubstituteLetter) {
        for (std::int32_t j = 0; j < width; ++j) {
            for (std::int32_t i = 0; i < height; ++i) {
                w.MatrixLetters[j][i] = sim.SubstituteLetter(a, b, c, w.MatrixPositions[j][i]);
            }
        }
    }
    bool found = false;
    for (std::int32_t i = 0; i < height && !found; ++i) {
        if (WrapPosition(w.MatrixPositions[0][i], text) > a) continue;
        if (WrapPosition(w.MatrixPositions[width - 1][i], text) < a) continue;
        for (std::int32_t j = 0; j < width; ++j) {
            if (WrapPosition(w.MatrixPositions[j][i], text) == a) {
                masterStart_ = w.MatrixPositions[j][i];
                found = true;
                break;
            }
        }
    }
    if (!found) return false;
    IndexWindow(w, text, index_);
    return true;
}

// The SlaveWords' ELS in the window; false when an And word has none. Picked from an index,
// those whose skip fails the f² test are left out when that changes nothing but the work.
bool TaskWorker::SearchSlaves() {
    SkipFilter filter;
    const bool filtered = !params_.F2Auto && !run_.Simulation.SimulationRunning && h_ > 1;
    if (filtered) {
        filter.FreeBelow = params_.DisableF2InRows ? rowLen_ : 0;
        filter.H = h_;
        filter.Half = run_.Text.TextLength / 2;
    }
    searching_ = true;
    searchShare_ = 0;
    const struct Searched {
        bool& flag;
        ~Searched() { flag = false; }
    } searched{searching_};
    for (std::int32_t s = 1; s <= n_; ++s) {
        T_SL_ELS& slave = words_[s];
        if (pick_ && mc_->Indexes[s].Usable) {
            const long double limit = std::min<long double>(slave.F2Limit, 4e18L);
            filter.Limit = static_cast<std::int64_t>(limit);
            PickWindowELS(!params_.DisableSkipOne, index_, mc_->Indexes[s], run_.Text,
                          run_.Unwrapped, slave, filtered ? &filter : nullptr);
        } else {
            // A SlaveWord of few letters in a big window can take long: the progress moves
            // and a stop is heard meanwhile.
            const WindowSearchPoll poll = [this, s](double done) {
                searchShare_ = (s - 1 + done) / n_;
                if (stepper_ != nullptr) stepper_->StepIfDue(task_ * kStepsPerEls + Position());
                return !Stopped();
            };
            SearchWindowELS(!params_.DisableSkipOne, index_, run_.Text, slave, &run_.Unwrapped,
                            &poll);
            if (Stopped()) return false;
        }
        included_[s] = slave.FoundCount > 0;
        if (slave.AndOr && slave.FoundCount == 0) return false;
    }
    return true;
}

// The MasterWord's row length, centring, box and f²; its f² is noted among the auto values
// only once the SlaveWords are found.
bool TaskWorker::PlaceMaster(std::int32_t b, std::int32_t k) {
    const Text& text = run_.Text;
    const std::int32_t n = text.TextLength;
    signedSkip0_ = CircularSkip(b, n);
    std::int32_t step = b;
    std::int32_t base = masterStart_;
    if (words_[0].Toroidal) step = CircularSkip(step, n);
    if (step < 0) {
        base += (words_[0].LetterCount - 1) * step;
        step = -step;
    }
    baseStart0_ = base;
    baseSkip0_ = step;
    // A row shorter than one letter falls back to the box width; such an ELS has no f².
    rowLen_ = MatrixRowLength(baseSkip0_, k, n, run_.Columns);
    shift_ = CentreShift(baseStart0_, rowLen_);
    const MatrixRect box = LetterBox(baseStart0_, baseSkip0_, words_[0].LetterCount);
    if (box.Right - box.Left + 1 > run_.Columns || box.Bottom - box.Top + 1 > run_.Rows) {
        return false;
    }
    rects_[0] = box;
    h_ = 0;
    if (n_ == 0) {
        f2_[0] = 1.0L;
        return true;
    }
    const MasterF2Result f2 = MasterF2(k, b, n);
    if (f2.F2 == kInfiniteDistance) return false;
    f2_[0] = f2.F2;
    h_ = f2.H;
    return true;
}

// The rows and columns the letters of an ELS take in the matrix.
MatrixRect TaskWorker::LetterBox(std::int32_t start, std::int32_t skip, std::int32_t count) const {
    // Rows split at multiples of the row length, also before the start of the text, so every
    // letter lands in a column 1..RowLen.
    const MatrixCell first = PositionToCell(start, rowLen_, shift_);
    MatrixRect box{first.Column, first.Row, first.Column, first.Row};
    std::int64_t p = start;
    for (std::int32_t i = 2; i <= count; ++i) {
        p += skip;
        const MatrixCell cell = PositionToCell(p, rowLen_, shift_);
        box.Left = std::min(box.Left, cell.Column);
        box.Right = std::max(box.Right, cell.Column);
        box.Top = std::min(box.Top, cell.Row);
        box.Bottom = std::max(box.Bottom, cell.Row);
    }
    return box;
}

void TaskWorker::MeasureCandidates(std::int32_t u) {
    const T_SL_ELS& w = words_[u];
    std::vector<Candidate>& list = candidates_[u];
    list.clear();
    const std::int32_t n = run_.Text.TextLength;
    const MasterPlacement master{baseStart0_, baseSkip0_, words_[0].LetterCount,
                                 h_,          rowLen_,    f2_[0]};
    // A candidate that fails whatever the other words are, before the tests note anything
    // (the auto values met, a simulation's area), is left out of the enumeration; the cheap
    // tests go first.
    const bool simulation = run_.Simulation.SimulationRunning;
    for (std::int32_t c = 1; c <= w.FoundCount; ++c) {
        if ((c & 4095) == 0 && Stopped()) return;
        Candidate x;
        x.RawStart = w.Starts[c];
        x.Skip = w.Skips[c];
        std::int32_t base = x.RawStart;
        std::int32_t step = x.Skip;
        if (w.Toroidal) step = CircularSkip(step, n);
        if (step < 0) {
            base += (w.LetterCount - 1) * step;
            step = -step;
        }
        x.BaseStart = base;
        x.BaseSkip = step;
        const SlaveCandidate slave{x.Skip, base, step, w.LetterCount, w.F2Limit};
        x.Measures = MeasureSlaveF2(limits_, master, slave, n);
        if (x.Measures.F2 == kInfiniteDistance) continue;
        if (!params_.F2Auto && x.Measures.Limited && x.Measures.F2 > w.F2Limit) continue;
        x.Rect = LetterBox(base, step, w.LetterCount);
        x.Fits = x.Rect.Right - x.Rect.Left + 1 <= run_.Columns &&
                 x.Rect.Bottom - x.Rect.Top + 1 <= run_.Rows;
        if (!x.Fits) continue;
        MeasureSlaveL2(limits_, master, slave, x.Measures);
        if (!params_.F2Auto) {
            if (x.Measures.L2 == kInfiniteDistance) continue;
            if (!params_.L2Auto && !simulation && x.Measures.L2 > limits_.L2Limit) continue;
        }
        list.push_back(x);
    }
}

// Word u with its current ELS: the box grown by its letters must fit, then the distance tests.
bool TaskWorker::TestSlave(std::int32_t u) {
    const Candidate& x = candidates_[u][static_cast<std::size_t>(cursor_[u] - 1)];
    if (!x.Fits) return false;
    const MatrixRect& before = rects_[u - 1];
    const MatrixRect box{std::min(before.Left, x.Rect.Left), std::min(before.Top, x.Rect.Top),
                         std::max(before.Right, x.Rect.Right),
                         std::max(before.Bottom, x.Rect.Bottom)};
    if (box.Right - box.Left + 1 > run_.Columns || box.Bottom - box.Top + 1 > run_.Rows) {
        return false;
    }
    rects_[u] = box;
    const SlaveScore score = JudgeSlaveWord(limits_, f2_[0], words_[u].F2Limit, x.Measures, box);
    f2_[u] = score.F2;
    d_[u] = score.D;
    return score.Passed;
}

// Depth-first over the SlaveWords from u on: an Or word absent first, then each of its ELS
// in the window; an And word each of its ELS. Every complete assignment is a matrix.
void TaskWorker::Descend(std::int32_t u) {
    if (u > n_) {
        if (Stopped()) return;
        Record();
        CountCandidate();
        return;
    }
    T_SL_ELS& w = words_[u];
    if (!included_[u] || !w.AndOr) {
        cursor_[u] = -1;
        rects_[u] = rects_[u - 1];
        Descend(u + 1);
    }
    if (included_[u]) {
        const auto count = static_cast<std::int32_t>(candidates_[u].size());
        for (cursor_[u] = 1; cursor_[u] <= count && !Stopped(); ++cursor_[u]) {
            if (TestSlave(u)) Descend(u + 1);
            CountCandidate();
        }
    }
    cursor_[u] = w.AndOr ? 0 : -1;
}

void TaskWorker::Record() {
    TaskOutput& out = *out_;
    if (run_.CountOnly) {
        ++out.Counted;
        return;
    }
    StoredMatrix mx{};
    mx.FirstWord = static_cast<std::uint32_t>(out.Words.size());
    mx.RowLen = rowLen_;
    mx.MatrixSkip = signedSkip0_ / k_;
    const MatrixRect& box = rects_[n_];
    mx.CentrePos =
        ((box.Top + box.Bottom) / 2) * rowLen_ + (rowLen_ - (box.Left + box.Right) / 2) - shift_;
    mx.MasterWord = static_cast<std::uint16_t>(mc_->M);
    mx.Split = static_cast<std::uint8_t>(k_);
    out.Words.push_back(MakeWord(0));
    std::int32_t count = 1;
    for (std::int32_t s = 1; s <= n_; ++s) {
        if (cursor_[s] < 1) continue;
        out.Words.push_back(MakeWord(s));
        ++count;
    }
    mx.WordCount = static_cast<std::uint8_t>(count);
    out.Matrices.push_back(mx);
    if (run_.TrackAuto) out.Autos.push_back(CurrentAuto());
    if (run_.Simulation.SimulationRunning) out.Areas.push_back(limits_.CurrentArea);
    if (out.Matrices.size() >= run_.PendingLimit) overflow_ = true;
}

StoredWord TaskWorker::MakeWord(std::int32_t u) const {
    const Text& text = run_.Text;
    StoredWord w{};
    std::int32_t base = baseStart0_;
    std::int32_t skip = baseSkip0_;
    if (u == 0) {
        w.MatrixStart = masterStart_;
        w.Skip = signedSkip0_;
    } else {
        const Candidate& x = candidates_[u][static_cast<std::size_t>(cursor_[u] - 1)];
        w.MatrixStart = x.RawStart;
        w.Skip = CircularSkip(x.Skip, text.TextLength);
        base = x.BaseStart;
        skip = x.BaseSkip;
    }
    w.Entry = static_cast<std::uint8_t>(u);
    w.F2 = Extended10::From(f2_[u]);
    w.D = Extended10::From(u == 0 ? 0 : d_[u]);
    const std::int32_t length = words_[u].LetterCount;
    const std::int32_t master = baseSkip0_;
    const bool withinRow = std::int64_t{rowLen_} >= std::int64_t{length - 1} * skip + 1;
    const bool aligned = !withinRow && skip != 0 &&
                         (skip % rowLen_ == 0 || skip % master == 0 || master % skip == 0);
    std::uint8_t flags = 0;
    if (std::abs(w.Skip) == 1) flags |= kPlainText;
    if (withinRow) flags |= kWithinRow;
    if (aligned) {
        flags |= kAligned;
        const std::int32_t step = std::min(master, skip);
        if (WrapPosition(base, text) % step == WrapPosition(baseStart0_, text) % step) {
            flags |= kOnMasterLine;
        }
    }
    if (skip == master) flags |= kSameSkip;
    w.Flags = flags;
    return w;
}

// ---- MatrixRun ----

void MatrixRun::Step(std::int64_t position) {
    lastStep_ = std::chrono::steady_clock::now();
    lastPosition_ = std::max(lastPosition_, position);
    env_.Reporter.ProgressStep(lastPosition_);
    env_.Reporter.ProgressCount(counted_);
}

void MatrixRun::Run(std::int32_t first, std::int32_t last) {
    if (!st_.MatrixSearchRequested) return;
    const double started = NowDays();
    Start();
    for (std::int32_t m = first; m <= last && !Stopped(); ++m) SearchMasterWord(m);
    Finish(started);
}

void MatrixRun::Start() {
    env_.Stop.MatrixSearchAborted = false;
    st_.MatricesAvailable = false;
    st_.MatrixDisplayed = false;
    st_.MatrixLimitReached = false;
    st_.MatricesCounted = 0;
    countOnly_ = st_.CountOnly;
    env_.Observer.TreesCleared();
    if (params_.F2Auto) params_.F2 = kSpinMaximum;
    if (params_.L2Auto) params_.L2 = kSpinMaximum;
    auto_ = {};
    st_.MatchLastIndex.assign(static_cast<std::size_t>(env_.Search.MasterWordCount) + 1, 0);
    st_.Matches.Clear();
    st_.Matches.BeginRun(text_, params_.HighlightColours);
    closeness_.Clear();
    st_.BestDistance = kInfiniteDistance;
    st_.BestArea = kInfiniteDistance;
    st_.CurrentArea = kInfiniteDistance;
    st_.BestDistanceMatrix = 0;
    st_.BestAreaMatrix = 0;
    env_.Reporter.ShowPhase(Phase::Searching, "Searching Matrices ...");

    run_ = std::make_unique<RunContext>(text_, env_.Simulation, env_.Stop);
    run_->Unwrapped.Build(text_);
    run_->Columns = params_.Columns;
    run_->Rows = params_.Rows;
    run_->L2Limit = static_cast<long double>(static_cast<std::int64_t>(params_.L2));
    run_->CountOnly = countOnly_;
    run_->TrackAuto = params_.F2Auto || params_.L2Auto;
    if (!countOnly_ && params_.MatrixLimit > 0) {
        run_->PendingLimit = static_cast<std::size_t>(params_.MatrixLimit) + 1;
    }
    worker_ = std::make_unique<TaskWorker>(*run_, params_);
}

void MatrixRun::SearchMasterWord(std::int32_t m) {
    m_ = m;
    st_.CurrentMasterWord = m;
    const T_SL_PLS& master = env_.Search.SearchLists[m][0];
    const T_SL_pELS& els = master.Slots[kPlainSlot];
    st_.MatchLastIndex[m] = 0;
    MatrixNodeEvent node;
    node.Kind = MatrixNodeKind::MasterWord;
    node.MasterWord = m;
    node.Translation = master.Translation;
    node.Hebrew = master.HebrewText.empty() ? master.TermLetters : master.HebrewText;
    Report(node);
    // A MasterWord without ELS has nothing to show; the others are still searched.
    if (els.Count <= 0) return;
    PrepareMaster(m);
    env_.Reporter.ProgressStart(mc_.TaskCount() * kStepsPerEls);
    lastPosition_ = 0;
    RunTasks();
}

void MatrixRun::PrepareMaster(std::int32_t m) {
    std::int32_t n = std::min(env_.Search.SlaveWordCounts[m], kMaxMatrixWords - 1);
    auto& entries = env_.Search.SearchLists[m];
    n = std::min<std::int32_t>(n, static_cast<std::int32_t>(entries.size()) - 1);
    const T_SL_pELS& els = entries[0].Slots[kPlainSlot];
    mc_.M = m;
    mc_.N = n;
    mc_.ElsCount = els.Count;
    mc_.Splits = params_.Split;
    mc_.Starts = &els.Starts;
    mc_.Skips = &els.Skips;
    mc_.Words.assign(static_cast<std::size_t>(n) + 1, T_SL_ELS{});
    std::vector<MatrixTerm> terms(static_cast<std::size_t>(n) + 1);
    for (std::int32_t u = 0; u <= n; ++u) {
        T_SL_PLS& entry = entries[u];
        T_SL_ELS& w = mc_.Words[u];
        w.TermLetters = entry.TermLetters;
        w.IsPalindrome = entry.IsPalindrome;
        w.LetterCount = std::min(entry.LetterCount, kMaxMatrixLetters);
        w.FromSkip = entry.FromSkip;
        w.ToSkip = entry.ToSkip;
        w.DefaultRange = entry.DefaultRange;
        w.Toroidal = entry.Toroidal;
        w.Mode = entry.Mode;
        w.AndOr = entry.AndOr;
        w.F2Limit = params_.F2;
        entry.Slots[kPlainSlot].F2Limit = params_.F2;
        if (countOnly_) continue;
        MatrixTerm& t = terms[u];
        const T_SL_pELS& slot = entry.Slots[kPlainSlot];
        t.Transliteration = entry.Transliteration;
        t.HebrewText = entry.HebrewText;
        t.Translation = entry.Translation;
        t.TermLetters = entry.TermLetters;
        t.IsPalindrome =
            std::equal(t.TermLetters.begin(), t.TermLetters.end(), t.TermLetters.rbegin());
        t.Length = w.LetterCount;
        t.Toroidal = entry.Toroidal;
        t.Mode = entry.Mode;
        t.PerturbX = slot.PerturbX;
        t.PerturbY = slot.PerturbY;
        t.PerturbZ = slot.PerturbZ;
        t.SkipOneCount = slot.SkipOneCount;
    }
    mc_.Words[0].FoundCount = els.Count;
    if (!countOnly_) st_.Matches.SetTerms(m, std::move(terms));

    // The widest window of the MasterWord's ELS: at most 2·Rows + 1 rows of its row length.
    mc_.Indexes.assign(static_cast<std::size_t>(n) + 1, SlaveElsIndex{});
    mc_.AllIndexed = false;
    const bool index = st_.IndexSlaveWords && !env_.Simulation.FastSimulation &&
                       mc_.TaskCount() >= kIndexMinimumWindows;
    if (!index) return;
    std::int64_t widest = params_.Columns;
    for (std::int32_t i = 1; i <= els.Count; ++i) {
        widest = std::max<std::int64_t>(
            widest, MatrixRowLength(els.Skips[i], 1, text_.TextLength, params_.Columns));
    }
    const std::int64_t maxSpan = (2 * std::int64_t{params_.Rows} + 1) * widest;
    if (!run_->RangeCountsReady) {
        run_->RangeCounts = CountRangeLetters(text_);
        run_->RangeCountsReady = true;
    }
    const LetterCounts& counts = run_->RangeCounts;
    mc_.AllIndexed = true;
    for (std::int32_t u = 1; u <= n; ++u) {
        BuildSlaveElsIndex(mc_.Words[u], maxSpan, text_, run_->Unwrapped, counts, mc_.Indexes[u]);
        mc_.AllIndexed = mc_.AllIndexed && mc_.Indexes[u].Usable;
    }
}

// Tasks are taken in order by the calling thread and the helpers; at most `ring` tasks run
// ahead of the merge, which takes each task's matrices in task order on the calling thread.
void MatrixRun::RunTasks() {
    const std::int64_t total = mc_.TaskCount();
    const bool parallel = threads_ > 1 && !env_.Simulation.SimulationRunning && total > 1;
    const int helpers =
        parallel ? static_cast<int>(std::min<std::int64_t>(threads_ - 1, total - 1)) : 0;
    TaskRing ring(total, static_cast<std::size_t>(4 * (helpers + 1)));
    run_->Quit = false;
    worker_->StartMasterWord(mc_);

    std::vector<std::thread> pool;
    const auto joinAll = [&] {
        {
            std::lock_guard<std::mutex> lock(ring.Mutex);
            run_->Quit = true;
        }
        ring.Changed.notify_all();
        for (std::thread& t : pool) t.join();
        pool.clear();
    };
    try {
        // The helpers work with the parameters as the MasterWord starts.
        for (int i = 0; i < helpers; ++i) {
            pool.emplace_back([this, &ring, params = params_] { HelpWithTasks(ring, params); });
        }
        MergeTasks(ring);
    } catch (...) {
        joinAll();
        throw;
    }
    joinAll();
    if (ring.Failure) std::rethrow_exception(ring.Failure);
}

// A helper thread: runs the next task in reach until there is none or the run quits. A failure
// is kept for the calling thread and makes everyone quit.
void MatrixRun::HelpWithTasks(TaskRing& ring, const MatrixParameters& params) {
    try {
        TaskWorker worker(*run_, params);
        worker.StartMasterWord(mc_);
        for (;;) {
            std::int64_t t = 0;
            {
                std::unique_lock<std::mutex> lock(ring.Mutex);
                ring.Changed.wait(lock, [&] {
                    return run_->Quit || ring.Next >= ring.Total ||
                           ring.Next < ring.Merged + static_cast<std::int64_t>(ring.Size);
                });
                if (run_->Quit || ring.Next >= ring.Total) return;
                t = ring.Next++;
            }
            TaskOutput& out = ring.OutputOf(t);
            out.Reset();
            worker.Run(t, out, nullptr);
            {
                std::lock_guard<std::mutex> lock(ring.Mutex);
                ring.ReadyOf(t) = 1;
            }
            ring.Changed.notify_all();
        }
    } catch (...) {
        std::lock_guard<std::mutex> lock(ring.Mutex);
        if (!ring.Failure) ring.Failure = std::current_exception();
        run_->Quit = true;
        ring.Changed.notify_all();
    }
}

// The calling thread: merges the finished tasks in task order, runs a task itself when one is
// in reach, and otherwise keeps the progress going while the helpers work.
void MatrixRun::MergeTasks(TaskRing& ring) {
    std::unique_lock<std::mutex> lock(ring.Mutex);
    while (ring.Merged < ring.Total && !ring.Failure) {
        if (ring.ReadyOf(ring.Merged)) {
            lock.unlock();
            Merge(ring.OutputOf(ring.Merged), ring.Merged);
            lock.lock();
            ring.ReadyOf(ring.Merged) = 0;
            ++ring.Merged;
            ring.Changed.notify_all();
            if (Stopped()) break;
            continue;
        }
        if (ring.Next < ring.Total &&
            ring.Next < ring.Merged + static_cast<std::int64_t>(ring.Size)) {
            const std::int64_t t = ring.Next++;
            lock.unlock();
            Step(t * kStepsPerEls);  // as each MasterWord ELS starts
            if (Aborted()) break;
            TaskOutput& out = ring.OutputOf(t);
            out.Reset();
            worker_->Run(t, out, this);
            lock.lock();
            ring.ReadyOf(t) = 1;
            continue;
        }
        // Every task in reach runs on a helper: keep the window alive meanwhile.
        ring.Changed.wait_for(lock, kStepInterval);
        lock.unlock();
        StepIfDue(ring.Merged * kStepsPerEls);
        lock.lock();
        if (Aborted()) break;
    }
}

void MatrixRun::FoldAuto(const AutoValues& values) {
    if (values.F2Met && params_.F2Auto) {
        params_.F2 = auto_.F2Met ? std::max(params_.F2, values.F2) : values.F2;
        auto_.F2Met = true;
    }
    if (values.L2Met && params_.L2Auto) {
        params_.L2 = auto_.L2Met ? std::max(params_.L2, values.L2) : values.L2;
        auto_.L2Met = true;
    }
}

void MatrixRun::Merge(TaskOutput& out, std::int64_t task) {
    const auto k = static_cast<std::int32_t>(task / mc_.ElsCount) + 1;
    const auto i = static_cast<std::int32_t>(task % mc_.ElsCount) + 1;
    if (i == 1) {
        closeness_.Clear();
        MatrixNodeEvent node;
        node.Kind = MatrixNodeKind::Split;
        node.MasterWord = m_;
        node.Split = k;
        Report(node);
    }
    env_.Search.SearchLists[m_][0].Slots[kPlainSlot].Cursor = i;
    counted_ += out.Counted;
    MatrixStore& store = st_.Matches;
    const std::size_t count = out.Matrices.size();
    for (std::size_t j = 0; j < count; ++j) {
        if (Aborted()) return;
        // The run keeps the first MatrixLimit matrices and stops before the next.
        if (params_.MatrixLimit > 0 && store.Count() >= params_.MatrixLimit) {
            limitReached_ = true;
            if (!out.Autos.empty()) FoldAuto(out.Autos[j]);
            return;
        }
        const StoredMatrix& pending = out.Matrices[j];
        const std::int32_t e = store.Append(pending, out.Words.data() + pending.FirstWord);
        counted_ = e;
        st_.MatchLastIndex[m_] = e;
        const MatrixScore score = store.Score(e);
        const long double area = out.Areas.empty() ? st_.CurrentArea : out.Areas[j];
        st_.CurrentArea = area;
        if (e == 1) {
            st_.BestArea = area;
            st_.BestDistance = score.Distance;
            st_.BestDistanceMatrix = 1;
        } else {
            if (area < st_.BestArea) {
                st_.BestArea = area;
                st_.BestAreaMatrix = e;
            }
            if (score.Distance < st_.BestDistance) {
                st_.BestDistance = score.Distance;
                st_.BestDistanceMatrix = e;
            }
        }
        // The distance tree breaks ties on the number of words, so the key counts them already.
        const ClosenessKey key{score.Closeness, pending.WordCount, pending.MatrixSkip};
        const std::int32_t place = closeness_.Insert(key, pending.RowLen);
        store.SetDistancePlace(e, place);

        MatrixNodeEvent node;
        node.MasterWord = m_;
        node.Split = k;
        node.Matrix = e;
        node.Kind = MatrixNodeKind::Matrix;
        node.DistancePlace = place;
        node.RowLen = pending.RowLen;
        Report(node);
        node.DistancePlace = 0;
        node.RowLen = 0;
        for (std::int32_t w = 1; w <= pending.WordCount; ++w) {
            node.Kind = w == 1 ? MatrixNodeKind::MasterWordEls : MatrixNodeKind::SlaveWordEls;
            node.ElsStart = store.WordStart(e, w);
            node.ElsSkip = store.Word(e, w).Skip;
            node.ElsLength = store.Term(m_, store.Word(e, w).Entry).Length;
            Report(node);
        }
        if ((j & 15) == 15) {
            StepIfDue(
                task * kStepsPerEls +
                static_cast<std::int64_t>(j * kStepsPerEls / std::max<std::size_t>(count, 1)));
        }
    }
    FoldAuto(out.Auto);
}

void MatrixRun::Finish(double started) {
    worker_.reset();
    run_.reset();
    closeness_.Clear();
    Progress& out = env_.Reporter;
    st_.MatricesCounted = counted_;
    if (Aborted()) {
        st_.MatrixSearchRequested = false;
        st_.MatricesAvailable = false;
        out.ShowPhase(Phase::Canceled, "Matrix search canceled by user");
        return;
    }
    out.ProgressDone();
    st_.MatrixSearchTime = NowDays() - started;
    st_.MatrixSearchRequested = false;
    if (limitReached_) {
        // Stopped like an abort, but what was found stays to be seen.
        st_.MatrixLimitReached = true;
        st_.MatricesAvailable = true;
        out.ShowPhase(Phase::Finished, MatrixLimitMessage(params_.MatrixLimit));
        return;
    }
    const std::string time = FormatLongTime(env_.Search.SearchTimeTotal + st_.MatrixSearchTime);
    if (countOnly_) {
        out.ShowPhase(Phase::Finished, GroupThousands(counted_) +
                                           (counted_ == 1 ? " Matrix" : " Matrices") +
                                           " counted in " + time);
        return;
    }
    const std::int32_t e = st_.Matches.Count();
    out.ShowPhase(Phase::Finished,
                  std::to_string(e) + (e > 1 ? " Matrices found in " : " Matrix found in ") + time);
    st_.MatricesAvailable = true;
}

}  // namespace

void RunMatrixSearch(std::int32_t first, std::int32_t last, MatrixEnvironment& env,
                     MatrixState& state, int threads) {
    MatrixRun(env, state, threads).Run(first, last);
}

std::string MatrixLimitMessage(std::int64_t limit) {
    return "Matrix search stopped at " + GroupThousands(limit) +
           " matrices: narrow the search (l², box, SlaveWords)";
}

void ShuffleTermLetters(SearchState& search, std::int32_t m, std::int32_t s, bool rejectPlain,
                        const RandomBelow& random, Progress& progress) {
    T_SL_PLS& entry = search.SearchLists[m][s];
    const std::string& saved = entry.SavedTermLetters;
    progress.ShowPhase(Phase::Shuffling, "Shuffling expression letters...");
    const std::string reversed(saved.rbegin(), saved.rend());
    // Letters all alike, or two letters, have no arrangement other than the saved one and its
    // reverse; one pass is all there is to do.
    const bool possible =
        saved.size() >= 3 &&
        saved.find_first_not_of(saved.empty() ? '\0' : saved[0]) != std::string::npos;
    std::string out;
    do {
        out = saved;
        for (auto i = static_cast<std::int32_t>(out.size()); i >= 2; --i) {
            const std::int32_t j = random(i);
            if (out[i - 1] != out[j]) std::swap(out[i - 1], out[j]);
        }
    } while (rejectPlain && possible && (out == saved || out == reversed));
    entry.TermLetters = out;
}

}  // namespace qel
