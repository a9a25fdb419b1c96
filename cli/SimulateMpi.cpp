// The simulation over MPI: every rank reopens the same project and makes the same plan; trial
// i runs on rank i mod size with its own stream, and rank 0 gathers the outcomes in order.
#include "SimulateMpi.h"

#include <mpi.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "simulation/TrialRunner.h"

namespace qelcli {

bool MpiAvailable() {
    return true;
}

MpiSession::~MpiSession() {
    if (started_) MPI_Finalize();
}

bool MpiSession::Start(std::string& error) {
    int provided = 0;
    // Only the calling thread of each rank talks to MPI; the workers never do.
    if (MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided) != MPI_SUCCESS) {
        error = "MPI could not start";
        return false;
    }
    started_ = true;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &size_);
    return true;
}

namespace {

// Every rank's items reach rank 0: perRank[r] holds rank r's there, and nothing elsewhere.
// They travel as bytes, so that rank 0 gets the very values the other ranks computed.
template <typename T>
bool GatherToRoot(const std::vector<T>& local, int rank, int size,
                  std::vector<std::vector<T>>& perRank, const char* what, std::string& error) {
    static_assert(std::is_trivially_copyable_v<T>);
    const int bytes = static_cast<int>(local.size() * sizeof(T));
    std::vector<int> counts(static_cast<std::size_t>(size));
    std::vector<int> offsets(static_cast<std::size_t>(size), 0);
    std::vector<char> all;
    if (MPI_Gather(&bytes, 1, MPI_INT, counts.data(), 1, MPI_INT, 0, MPI_COMM_WORLD) !=
        MPI_SUCCESS) {
        error = std::string("MPI failed while gathering the ") + what;
        return false;
    }
    if (rank == 0) {
        for (std::size_t r = 1; r < counts.size(); ++r) offsets[r] = offsets[r - 1] + counts[r - 1];
        all.resize(static_cast<std::size_t>(offsets.back() + counts.back()));
    }
    if (MPI_Gatherv(local.data(), bytes, MPI_BYTE, all.data(), counts.data(), offsets.data(),
                    MPI_BYTE, 0, MPI_COMM_WORLD) != MPI_SUCCESS) {
        error = std::string("MPI failed while gathering the ") + what;
        return false;
    }
    perRank.assign(static_cast<std::size_t>(size), {});
    if (rank != 0) return true;
    for (std::size_t r = 0; r < perRank.size(); ++r) {
        perRank[r].resize(static_cast<std::size_t>(counts[r]) / sizeof(T));
        if (!perRank[r].empty())
            std::memcpy(perRank[r].data(), all.data() + offsets[r], perRank[r].size() * sizeof(T));
    }
    return true;
}

}  // namespace

bool RunSimulationMpi(const MpiSession& mpi, const qel::SimulationPlan& plan,
                      qel::SimulationObserver& observer, const std::atomic<bool>& stop,
                      qel::SimulationResult& result, std::string& error) {
    const std::int64_t rank = mpi.Rank();
    const std::int64_t size = mpi.Size();
    const std::int64_t mine = plan.Trials > rank ? (plan.Trials - rank + size - 1) / size : 0;

    // This rank's trials rank, rank + size, ...: success, best distance, best area of each.
    struct Figures {
        double Success;
        double BestDistance;
        double BestArea;
    };
    std::vector<Figures> local;
    local.reserve(static_cast<std::size_t>(mine));
    const std::function<std::unique_ptr<qel::SimulationWorker>()> make = [&plan] {
        return std::make_unique<qel::SimulationWorker>(plan);
    };
    const std::function<qel::TrialOutcome(qel::SimulationWorker&, std::int64_t)> run =
        [rank, size](qel::SimulationWorker& worker, std::int64_t j) {
            return worker.Run(rank + j * size);
        };
    const std::function<void(std::int64_t, qel::TrialOutcome &&)> deliver =
        [&local](std::int64_t, qel::TrialOutcome&& o) {
            local.push_back({o.Success ? 1.0 : 0.0, static_cast<double>(o.BestDistance),
                             static_cast<double>(o.BestArea)});
        };
    const std::function<void()> pump = [&observer] { observer.Pump(); };
    qel::RunTrials<qel::SimulationWorker, qel::TrialOutcome>(mine, plan.Options.Threads, make, run,
                                                             deliver, pump, stop);

    std::vector<std::vector<Figures>> perRank;
    if (!GatherToRoot(local, static_cast<int>(rank), static_cast<int>(size), perRank, "trials",
                      error))
        return false;
    result = {};
    if (rank != 0) return true;

    // Trial i is the (i div size)-th of rank i mod size; the run goes up to the first one
    // a stopped rank did not finish.
    for (std::int64_t i = 0; i < plan.Trials; ++i) {
        const auto& theirs = perRank[static_cast<std::size_t>(i % size)];
        const auto j = static_cast<std::size_t>(i / size);
        if (j >= theirs.size()) break;
        qel::TrialRecord record;
        record.Success = theirs[j].Success != 0;
        record.BestDistance = theirs[j].BestDistance;
        record.BestArea = theirs[j].BestArea;
        result.Successes += record.Success;
        result.PerTrial.push_back(record);
    }
    result.Trials = static_cast<std::int64_t>(result.PerTrial.size());
    result.Aborted = result.Trials < plan.Trials;
    result.MonkeyTexts =
        result.Aborted ? qel::MonkeyTextsOf(plan, result.Trials) : plan.MonkeyTexts;
    result.PValue = qel::PValueText(result.Successes, result.MonkeyTexts);
    return true;
}

bool RunPlsTextsMpi(const MpiSession& mpi, const qel::PlsPlan& plan, qel::PlsObserver& observer,
                    const qel::StopFlags& stop, qel::PlsResult& result, std::string& error) {
    const std::int64_t rank = mpi.Rank();
    const std::int64_t size = mpi.Size();
    const std::int64_t count = plan.Texts + 1;
    const std::int64_t mine = count > rank ? (count - rank + size - 1) / size : 0;

    // This rank's texts rank, rank + size, ...: P1, P2 and the count found, as bytes, so that
    // rank 0 gets the very values a one-process run computes.
    struct Figures {
        long double P1;
        long double P2;
        std::int64_t Found;
    };
    std::vector<Figures> local;
    std::unique_ptr<qel::SearchState> real;
    const std::function<std::unique_ptr<qel::PlsWorker>()> make = [&] {
        return std::make_unique<qel::PlsWorker>(plan, stop);
    };
    const std::function<qel::PlsTextOutcome(qel::PlsWorker&, std::int64_t)> run =
        [rank, size](qel::PlsWorker& worker, std::int64_t j) {
            return worker.Run(rank + j * size);
        };
    bool aborted = false;
    const std::function<void(std::int64_t, qel::PlsTextOutcome &&)> deliver =
        [&](std::int64_t j, qel::PlsTextOutcome&& o) {
            if (aborted || o.Aborted) {
                aborted = true;
                return;
            }
            local.push_back({o.P1, o.P2, o.Found});
            if (rank + j * size == 0) real = std::move(o.Lists);
        };
    const std::function<void()> pump = [&observer] { observer.Pump(); };
    qel::RunTrials<qel::PlsWorker, qel::PlsTextOutcome>(mine, plan.Options.Threads, make, run,
                                                        deliver, pump, stop.ElsSearchAborted);

    std::vector<std::vector<Figures>> perRank;
    if (!GatherToRoot(local, static_cast<int>(rank), static_cast<int>(size), perRank, "texts",
                      error))
        return false;
    result = {};
    result.Seed = plan.Options.Seed;
    if (rank != 0) return true;
    // Text t is the (t div size)-th of rank t mod size; the run goes up to the first text a
    // stopped rank did not finish.
    for (std::int64_t t = 0; t < count; ++t) {
        const auto& theirs = perRank[static_cast<std::size_t>(t % size)];
        const auto j = static_cast<std::size_t>(t / size);
        if (j >= theirs.size()) break;
        const Figures& f = theirs[j];
        result.P1Values.push_back(f.P1);
        result.P2Values.push_back(f.P2);
        if (t == 0) result.Found = f.Found;
        observer.TextDone(t, f.P1, f.P2);
    }
    if (static_cast<std::int64_t>(result.P1Values.size()) < count || !real) {
        result.Outcome = qel::PlsOutcome::Aborted;
        return true;
    }
    result.Real = std::move(real);
    return true;
}

}  // namespace qelcli
