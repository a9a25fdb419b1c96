// A build without MPI: the simulation runs in one process.
#include "SimulateMpi.h"

namespace qelcli {

// Reports false, matching Start below, which always fails in this build.
bool MpiAvailable() {
    return false;
}

MpiSession::~MpiSession() = default;

// Because Start fails, started_ is never set, and Rank and Size keep 0 and 1.
bool MpiSession::Start(std::string& error) {
    error = "this build has no MPI";
    return false;
}

// Both run functions fail at once with the same message and leave their result untouched.
bool RunSimulationMpi(const MpiSession&, const qel::SimulationPlan&, qel::SimulationObserver&,
                      const std::atomic<bool>&, qel::SimulationResult&, std::string& error) {
    error = "this build has no MPI";
    return false;
}

bool RunPlsTextsMpi(const MpiSession&, const qel::PlsPlan&, qel::PlsObserver&,
                    const qel::StopFlags&, qel::PlsResult&, std::string& error) {
    error = "this build has no MPI";
    return false;
}

}  // namespace qelcli
