// The simulation's trials shared among the ranks of an MPI run, in builds with MPI.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "simulation/PlsExperiment.h"
#include "simulation/Simulation.h"

namespace qelcli {

// True in a build with MPI.
bool MpiAvailable();

// Joins the MPI job (once, before anything is printed); False with error when MPI fails. The
// job is left when the program's MpiSession ends.
class MpiSession {
public:
    MpiSession() = default;
    ~MpiSession();
    MpiSession(const MpiSession&) = delete;
    MpiSession& operator=(const MpiSession&) = delete;
    bool Start(std::string& error);
    int Rank() const { return rank_; }
    int Size() const { return size_; }

private:
    bool started_ = false;
    int rank_ = 0;
    int size_ = 1;
};

// What a command with --mpi does first: joins the job, keeps every rank but 0 quiet and asks
// for a seed, which every rank must share (a clock seed would differ between them); without
// --mpi, a seed not given comes from the clock. 0 to go on, otherwise the exit code (the
// fault is printed).
int StartMpiRun(const char* command, bool useMpi, MpiSession& session, bool& quiet, bool seedGiven,
                std::uint64_t& seed);

// Runs the plan's trials over the ranks of the job: trial i on rank i mod size, with the
// stream of (seed, i) as in one process. Rank 0 gathers the outcomes in trial order into
// `result` (up to the first trial missing after a stop), which then equals a one-process run;
// the other ranks get their own part only. Snapshots are not taken.
bool RunSimulationMpi(const MpiSession& mpi, const qel::SimulationPlan& plan,
                      qel::SimulationObserver& observer, const std::atomic<bool>& stop,
                      qel::SimulationResult& result, std::string& error);

// The PLS texts 0..N shared the same way: text t on rank t mod size. Rank 0 gathers P1 and P2
// of every text (and keeps the real text's lists), so that its result equals a one-process run.
bool RunPlsTextsMpi(const MpiSession& mpi, const qel::PlsPlan& plan, qel::PlsObserver& observer,
                    const qel::StopFlags& stop, qel::PlsResult& result, std::string& error);

}  // namespace qelcli
