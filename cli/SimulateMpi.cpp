// The simulation over MPI: every rank reopens the same project and makes the same plan; trial
// i runs on rank i mod size with its own stream, and rank 0 gathers the outcomes in order.
#include "SimulateMpi.h"

#include <mpi.h>

#include <algorithm>
#include <functional>
#include <memory>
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

bool RunSimulationMpi(const MpiSession& mpi, const qel::SimulationPlan& plan,
                      qel::SimulationObserver& observer, const std::atomic<bool>& stop,
                      qel::SimulationResult& result, std::string& error) {
    const std::int64_t rank = mpi.Rank();
    const std::int64_t size = mpi.Size();
    const std::int64_t mine = plan.Trials > rank ? (plan.Trials - rank + size - 1) / size : 0;

    // This rank's trials rank, rank + size, ...: success, best distance, best area of each.
    std::vector<double> local;
    local.reserve(static_cast<std::size_t>(3 * mine));
    const std::function<std::unique_ptr<qel::SimulationWorker>()> make = [&plan] {
        return std::make_unique<qel::SimulationWorker>(plan);
    };
    const std::function<qel::TrialOutcome(qel::SimulationWorker&, std::int64_t)> run =
        [rank, size](qel::SimulationWorker& worker, std::int64_t j) {
            return worker.Run(rank + j * size);
        };
    const std::function<void(std::int64_t, qel::TrialOutcome &&)> deliver =
        [&local](std::int64_t, qel::TrialOutcome&& o) {
            local.push_back(o.Success ? 1.0 : 0.0);
            local.push_back(static_cast<double>(o.BestDistance));
            local.push_back(static_cast<double>(o.BestArea));
        };
    const std::function<void()> pump = [&observer] { observer.Pump(); };
    qel::RunTrials<qel::SimulationWorker, qel::TrialOutcome>(mine, plan.Options.Threads, make, run,
                                                             deliver, pump, stop);

    const int count = static_cast<int>(local.size());
    std::vector<int> counts(static_cast<std::size_t>(size));
    if (MPI_Gather(&count, 1, MPI_INT, counts.data(), 1, MPI_INT, 0, MPI_COMM_WORLD) !=
        MPI_SUCCESS) {
        error = "MPI failed while gathering the trials";
        return false;
    }
    std::vector<int> offsets(static_cast<std::size_t>(size), 0);
    std::vector<double> all;
    if (rank == 0) {
        for (std::size_t r = 1; r < counts.size(); ++r) offsets[r] = offsets[r - 1] + counts[r - 1];
        all.resize(static_cast<std::size_t>(offsets.back() + counts.back()));
    }
    if (MPI_Gatherv(local.data(), count, MPI_DOUBLE, all.data(), counts.data(), offsets.data(),
                    MPI_DOUBLE, 0, MPI_COMM_WORLD) != MPI_SUCCESS) {
        error = "MPI failed while gathering the trials";
        return false;
    }
    result = {};
    if (rank != 0) return true;

    // Trial i is the (i div size)-th of rank i mod size; the run goes up to the first one
    // a stopped rank did not finish.
    for (std::int64_t i = 0; i < plan.Trials; ++i) {
        const auto r = static_cast<std::size_t>(i % size);
        const std::int64_t j = i / size;
        if (3 * j >= counts[r]) break;
        const double* t = all.data() + offsets[r] + 3 * j;
        qel::TrialRecord record;
        record.Success = t[0] != 0;
        record.BestDistance = t[1];
        record.BestArea = t[2];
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

}  // namespace qelcli
