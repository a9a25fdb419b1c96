// The simulation's trials shared among the ranks of an MPI run, in builds with MPI.
#pragma once

#include <atomic>
#include <string>

#include "simulation/Simulation.h"

namespace qelcli {

// True in a build with MPI.
bool MpiAvailable();

// Runs the plan's trials over the ranks of the MPI job: trial i on rank i mod size, with the
// stream of (seed, i); rank 0 gathers the outcomes in trial order into `result`, which then
// equals a one-process run. Ranks other than 0 leave `result` empty. False with error when MPI
// fails.
bool RunSimulationMpi(const qel::SimulationPlan& plan, qel::SimulationObserver& observer,
                      const std::atomic<bool>& stop, qel::SimulationResult& result,
                      std::string& error);

// False on the ranks of an MPI run other than 0, which print nothing.
bool MpiPrintsResult();

}  // namespace qelcli
