/*
 * Computes the WRR distances and decides whether a SlaveWord candidate passes. MasterF2 gives the
 * rounded row length h and the MasterWord's f². For each candidate, MeasureSlaveF2 runs first, and
 * MeasureSlaveL2 runs only when the f² test allows it. JudgeSlaveWord then applies the limits.
 * DistanceLimits holds a reference to MatrixParameters, so the auto f² and l² values it adapts are
 * written back there.
 */
#include "matrix/Distances.h"

#include "matrix/Geometry.h"

#include <algorithm>
#include <cstdlib>

namespace qel {

MasterF2Result MasterF2(std::int32_t split, std::int32_t skip, std::int32_t textLength) {
    // With tie 1, halves round up. Circular distance 25 with split 2 gives q = 13 and r = -1, so H
    // = 13 and F2 = 4 + 1 = 5.
    const RoundedQuotient rd = RoundedDivide(CircularDistance(skip, textLength), split, 1);
    MasterF2Result out;
    out.H = static_cast<std::int32_t>(rd.q);
    if (out.H > 1) out.F2 = static_cast<long double>(split) * split + rd.r * rd.r;
    return out;
}

long double SlaveF2(std::int32_t skip, std::int32_t h, std::int32_t textLength) {
    if (h <= 1) return kInfiniteDistance;
    // With tie 0, halves round down. Skip 25 with h = 13 gives q = 2 and r = -1, so f² = 5.
    const RoundedQuotient rd = RoundedDivide(CircularDistance(skip, textLength), h, 0);
    return static_cast<long double>(rd.q * rd.q + rd.r * rd.r);
}

long double InterDistance(std::int32_t masterStart, std::int32_t masterSkip,
                          std::int32_t masterCount, std::int32_t slaveStart, std::int32_t slaveSkip,
                          std::int32_t slaveCount, std::int32_t h, long double l2Limit,
                          bool sharingDisabled) {
    long double best = kInfiniteDistance;
    if (h <= 0) return best;
    // Tries every pair of letters. Each gap splits into q rows and a column offset r, rounded to
    // the nearest row with halves kept low. With h = 10, a gap of 23 gives 4 + 9 = 13, and a gap
    // of 25 gives 4 + 25 = 29.
    for (std::int32_t i = 0; i < masterCount; ++i) {
        const std::int64_t pos = masterStart + std::int64_t{i} * masterSkip;
        for (std::int32_t j = 0; j < slaveCount; ++j) {
            const std::int64_t gap = std::llabs(slaveStart + std::int64_t{j} * slaveSkip - pos);
            std::int64_t q = gap / h;
            std::int64_t r = gap % h;
            if (h < 2 * r) {
                r -= h;
                q += 1;
            }
            best = std::min(best, static_cast<long double>(q * q + r * r));
        }
    }
    // best is 0 here, so the limit test only asks whether l2Limit is non-negative.
    if (l2Limit >= best && sharingDisabled && best == 0) best = kInfiniteDistance;
    return best;
}

std::int32_t RectArea(const MatrixRect& box) {
    // The bounds are inclusive: Top 2, Bottom 4, Left 1, Right 3 gives an area of 9.
    return (box.Bottom - box.Top + 1) * (box.Right - box.Left + 1);
}

void DistanceLimits::AdaptF2(long double f2) {
    if (!Parameters.F2Auto) return;
    // The first value is taken as it is, even if it is below the current value; after that only
    // the larger value is kept.
    Parameters.F2 = F2Met ? std::max(f2, Parameters.F2) : f2;
    F2Met = true;
}

void DistanceLimits::AdaptL2(long double l2) {
    if (!Parameters.L2Auto) return;
    Parameters.L2 = L2Met ? std::max(l2, Parameters.L2) : l2;
    L2Met = true;
}

SlaveMeasures MeasureSlaveF2(const DistanceLimits& limits, const MasterPlacement& master,
                             const SlaveCandidate& slave, std::int32_t textLength) {
    SlaveMeasures out;
    out.F2 = SlaveF2(slave.Skip, master.H, textLength);
    if (out.F2 == kInfiniteDistance) return out;
    const SimulationHooks& sim = limits.Simulation;
    // Limited starts true. A simulation sets it from its own flag. Otherwise DisableF2InRows frees
    // a candidate whose base skip is at least the MasterWord's row length.
    if (sim.SimulationRunning) {
        out.Limited = sim.LimitSlaveF2;
    } else if (limits.Parameters.DisableF2InRows) {
        out.Limited = slave.BaseSkip >= master.RowLen;
    }
    return out;
}

void MeasureSlaveL2(const DistanceLimits& limits, const MasterPlacement& master,
                    const SlaveCandidate& slave, SlaveMeasures& measures) {
    // Skips the costly pair search, leaving L2 infinite, when f² is infinite or is held to a limit
    // it exceeds.
    if (measures.F2 == kInfiniteDistance || (measures.Limited && measures.F2 > slave.F2Limit)) {
        return;
    }
    measures.L2 = InterDistance(master.BaseStart, master.BaseSkip, master.Length, slave.BaseStart,
                                slave.BaseSkip, slave.Length, master.H, limits.L2Limit,
                                limits.Parameters.DisableSharingLetters);
}

SlaveMeasures MeasureSlaveWord(const DistanceLimits& limits, const MasterPlacement& master,
                               const SlaveCandidate& slave, std::int32_t textLength) {
    SlaveMeasures out = MeasureSlaveF2(limits, master, slave, textLength);
    MeasureSlaveL2(limits, master, slave, out);
    return out;
}

SlaveScore JudgeSlaveWord(DistanceLimits& limits, long double masterF2, long double f2Limit,
                          const SlaveMeasures& measures, const MatrixRect& box) {
    SlaveScore out;
    out.F2 = measures.F2;
    if (out.F2 == kInfiniteDistance) return out;
    // The auto f² adapts before the limit test, so rejected candidates can still raise it; the
    // auto l² does the same below.
    limits.AdaptF2(out.F2);
    if (measures.Limited && out.F2 > f2Limit) return out;
    out.L2 = measures.L2;
    if (out.L2 == kInfiniteDistance) return out;
    limits.AdaptL2(out.L2);
    const SimulationHooks& sim = limits.Simulation;
    // Outside simulations, l² must stay within L2Limit. Inside them, the total D and, optionally,
    // the area decide instead.
    if (!sim.SimulationRunning && out.L2 > limits.L2Limit) return out;
    out.D = masterF2 + out.F2 + out.L2;
    if (sim.SimulationRunning) {
        // CurrentArea is recorded even when the candidate is then rejected.
        limits.CurrentArea = RectArea(box);
        if (sim.TestArea && limits.CurrentArea > sim.SimAreaLimit) return out;
        if (out.D > sim.SimDistanceLimit) return out;
    }
    out.Passed = true;
    return out;
}

SlaveScore TestSlaveWord(DistanceLimits& limits, const MasterPlacement& master,
                         const SlaveCandidate& slave, const MatrixRect& box,
                         std::int32_t textLength) {
    return JudgeSlaveWord(limits, master.F2, slave.F2Limit,
                          MeasureSlaveWord(limits, master, slave, textLength), box);
}

}  // namespace qel
