// How qel-cli prints a PLS run (qel-cli pls, and qel-cli project on a PLS project).
#pragma once

#include <string>

#include "SimulateMpi.h"
#include "session/Session.h"
#include "simulation/PlsExperiment.h"

namespace qelcli {

// The run's figures on stdout: every SlaveWord's rank, P1/P2 of every text, the labels, the
// re-pairing test and the seed; with json, one JSON object that also gives every term's ELS in
// each of the 125 slots and every SlaveWord's slot scores.
void PrintPlsResult(const qel::Session& session, const qel::PlsPlan& plan,
                    const qel::PlsResult& result, bool json);

// Runs the PLS experiment on the session's lists (MasterWord 1 in PLS mode) and prints it;
// over the ranks of `mpi` when given. Returns the exit code.
int RunPlsOnSession(qel::Session& session, const std::string& texts, const qel::PlsOptions& options,
                    bool json, bool quiet, const MpiSession* mpi, const char* command);

}  // namespace qelcli
