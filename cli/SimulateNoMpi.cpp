// A build without MPI: the simulation runs in one process.
#include "SimulateMpi.h"

namespace qelcli {

bool MpiAvailable() {
    return false;
}

bool RunSimulationMpi(const qel::SimulationPlan&, qel::SimulationObserver&,
                      const std::atomic<bool>&, qel::SimulationResult&, std::string& error) {
    error = "this build has no MPI";
    return false;
}

bool MpiPrintsResult() {
    return true;
}

}  // namespace qelcli
