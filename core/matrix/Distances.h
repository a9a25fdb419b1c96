// WRR distances: how compact an ELS is in the rows of a matrix (f²), how close a SlaveWord
// comes to the MasterWord (l²), and the tests a SlaveWord candidate must pass.
#pragma once

#include <cstdint>

#include "matrix/MatrixTypes.h"

namespace qel {

struct MasterF2Result {
    long double F2 = kInfiniteDistance;
    std::int32_t H = 0;  // the rounded WRR row length
};

// f² of the MasterWord for row split k and its rounded row length h. f² is infinite when
// h ≤ 1 (the MasterWord's letters would stand in one row).
MasterF2Result MasterF2(std::int32_t split, std::int32_t skip, std::int32_t textLength);

// f² of a SlaveWord with the given skip in rows of h letters.
long double SlaveF2(std::int32_t skip, std::int32_t h, std::int32_t textLength);

// l²: the smallest squared row/column distance between a MasterWord letter and a SlaveWord
// letter. Both words are given by their lowest letter and a positive skip. A shared letter
// (l² = 0) counts as infinite when sharing is disabled and l² is within the limit.
long double InterDistance(std::int32_t masterStart, std::int32_t masterSkip,
                          std::int32_t masterCount, std::int32_t slaveStart, std::int32_t slaveSkip,
                          std::int32_t slaveCount, std::int32_t h, long double l2Limit,
                          bool sharingDisabled);

std::int32_t RectArea(const MatrixRect& box);

// The limits in force during one run, and the auto-adapted spin-edit values it updates.
struct DistanceLimits {
    MatrixParameters& Parameters;  // F2 and L2 follow the largest values met when auto
    const SimulationHooks& Simulation;
    long double L2Limit = 0;  // read once when the run starts
    bool F2Met = false;
    bool L2Met = false;
    long double CurrentArea = kInfiniteDistance;

    // The auto f² / auto l² spin edits take the first value met and then the largest.
    void AdaptF2(long double f2);
    void AdaptL2(long double l2);
};

// The MasterWord of the matrix under test.
struct MasterPlacement {
    std::int32_t BaseStart = 0;
    std::int32_t BaseSkip = 0;
    std::int32_t Length = 0;
    std::int32_t H = 0;
    std::int32_t RowLen = 0;
    long double F2 = 0;
};

// A SlaveWord candidate: raw skip as found, and its lowest letter with a positive skip.
struct SlaveCandidate {
    std::int32_t Skip = 0;
    std::int32_t BaseStart = 0;
    std::int32_t BaseSkip = 0;
    std::int32_t Length = 0;
    long double F2Limit = 0;
};

struct SlaveScore {
    bool Passed = false;
    long double F2 = kInfiniteDistance;
    long double L2 = kInfiniteDistance;
    long double D = kInfiniteDistance;
};

// What the SlaveWord tests need of a candidate that does not depend on the other words of
// the matrix. L2 is left infinite when an earlier test already rejects the candidate.
struct SlaveMeasures {
    long double F2 = kInfiniteDistance;
    long double L2 = kInfiniteDistance;
    bool Limited = true;  // its f² is held to the limit
};

SlaveMeasures MeasureSlaveWord(const DistanceLimits& limits, const MasterPlacement& master,
                               const SlaveCandidate& slave, std::int32_t textLength);
// The same in two steps: f² and whether it is held to the limit (cheap), then l² when the f²
// test passes.
SlaveMeasures MeasureSlaveF2(const DistanceLimits& limits, const MasterPlacement& master,
                             const SlaveCandidate& slave, std::int32_t textLength);
void MeasureSlaveL2(const DistanceLimits& limits, const MasterPlacement& master,
                    const SlaveCandidate& slave, SlaveMeasures& measures);

// Runs the SlaveWord tests in order on measured values, adapting the auto limits as they are
// met; the first failure rejects the candidate. box is the bounding box of the words so far,
// including this candidate (used by simulations only).
SlaveScore JudgeSlaveWord(DistanceLimits& limits, long double masterF2, long double f2Limit,
                          const SlaveMeasures& measures, const MatrixRect& box);

// Both steps at once.
SlaveScore TestSlaveWord(DistanceLimits& limits, const MasterPlacement& master,
                         const SlaveCandidate& slave, const MatrixRect& box,
                         std::int32_t textLength);

}  // namespace qel
