/*
 * Drives a whole search over a session: an ELS phase that fills each MasterWord's plain slot, then
 * a matrix phase over all MasterWords, with stop requests, observer calls and out-of-memory
 * recovery around them. RunSearch wraps the caller's Progress in a StatusKeeper so that the last
 * status message lands in the report. It then calls RunSearchKeepingStatus, which checks the
 * preconditions, sorts SlaveWords, runs RunElsPhase unless ElsResultsCurrent holds, and calls
 * RunMatrixSearch. ElsResultsCurrent is the state shared between runs that lets a later run skip
 * the ELS phase. DropRun and ClearMatrixResults give back a run's memory when allocation fails.
 */
#include <algorithm>
#include <new>
#include <utility>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <thread>

#include "search/ElsEngine.h"
#include "search/SearchListOps.h"
#include "session/Session.h"

namespace qel {
namespace {

// Zero or a negative count means one worker per core. hardware_concurrency may report 0, hence the
// floor of 1.
int WorkerCount(int threads) {
    if (threads > 0) return threads;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Empties the plain slot of an entry and gives its memory back.
void DropPlainList(T_SL_PLS& entry) {
    T_SL_pELS& slot = entry.Slots[kPlainSlot];
    const T_SL_pELS empty;
    slot.Count = 0;
    slot.Cursor = 0;
    slot.SkipOneCount = 0;
    slot.Sorted = false;
    slot.Starts = empty.Starts;
    slot.Skips = empty.Skips;
    slot.SpanLow = empty.SpanLow;
    slot.SpanHigh = empty.SpanHigh;
    slot.DomainLow = empty.DomainLow;
    slot.DomainHigh = empty.DomainHigh;
    entry.Found = 0;
    entry.Time = 0;
}

// The ELS phase: every MasterWord over the whole range. False when it was stopped.
bool RunElsPhase(Session& s, Progress& progress, SearchDriverObserver& observer, int threads,
                 SearchReport& report) {
    SearchState& search = s.Search;
    for (std::int32_t m = 1; m <= search.MasterWordCount; ++m) {
        // Armed again for each MasterWord; DropRun clears it if memory runs out.
        search.ElsSearchArmed = true;
        T_SL_PLS& entry = search.SearchLists[static_cast<std::size_t>(m)][0];
        T_SL_pELS& slot = entry.Slots[kPlainSlot];
        slot.PerturbX = 0;
        slot.PerturbY = 0;
        slot.PerturbZ = 0;
        DropPlainList(entry);
        // Recorded before the search so that, if the search throws for lack of memory, DropRun can
        // name this MasterWord and its skips. It is reset once the search returns.
        report.FailedMasterWord = m;
        observer.ElsSearchStarting(m);
        if (entry.Toroidal) {
            ToroidalElsSearch(search, m, 0, s.Text, progress, s.Stop, threads);
        } else {
            LinearElsSearch(search, m, 0, s.Text, progress, s.Stop, threads);
        }
        report.FailedMasterWord = 0;
        // A stopped search leaves a partial list, which is dropped so that no half result reaches
        // ElsFound or the matrix phase.
        const bool aborted = s.Stop.ElsSearchAborted.load();
        if (aborted) DropPlainList(entry);
        observer.ElsSearchFinished(m, aborted);
        if (aborted) return false;
        report.ElsFound += slot.Count;
        // A MasterWord without SlaveWords that still holds extra rows is cut back to its own
        // entry, and the totals are recounted.
        if (search.SlaveWordCounts[static_cast<std::size_t>(m)] == 0 &&
            search.SearchLists[static_cast<std::size_t>(m)].size() > 1) {
            search.SearchLists[static_cast<std::size_t>(m)].resize(1);
            RecountAndCounters(search);
            observer.SlaveWordsTrimmed(m);
        }
    }
    return true;
}

// Gives back what a run that ran out of memory built, so that the program can go on with the
// lists as they were before the search.
void DropRun(Session& s, SearchReport& report, Progress& progress) {
    SearchState& search = s.Search;
    ClearMatrixResults(s.Matrix);
    // ELS lists are dropped only when this run built them. If the failure came in the matrix phase
    // after current lists were reused, those lists stay.
    if (report.ElsPhaseRan) {
        for (std::int32_t m = 1; m <= search.MasterWordCount; ++m)
            DropPlainList(search.SearchLists[static_cast<std::size_t>(m)][0]);
    }
    // Marked out of date in every case, so the next run searches the ELS again.
    search.ElsResultsCurrent = false;
    search.ElsSearchArmed = false;
    report.Outcome = SearchOutcome::OutOfMemory;
    // FailedMasterWord is nonzero only while an ELS search runs, so zero means the matrix phase
    // ran out of memory.
    if (report.FailedMasterWord > 0) {
        const T_SL_PLS& entry =
            search.SearchLists[static_cast<std::size_t>(report.FailedMasterWord)][0];
        report.Message = "Not enough memory for the ELS of " + entry.Transliteration +
                         " at skips " + std::to_string(entry.FromSkip) + ".." +
                         std::to_string(entry.ToSkip) + ": narrow the skip range";
    } else {
        report.Message =
            "Not enough memory for the matrices: narrow the search (l², box, SlaveWords)";
    }
    progress.ShowPhase(Phase::Failed, report.Message);
}

// Passes everything on to the caller's progress and keeps the last status text.
class StatusKeeper : public Progress {
public:
    explicit StatusKeeper(Progress& to) : to_(to) {}
    void ShowPhase(Phase phase, const std::string& message) override {
        // Every phase message passes through here; RunSearch copies the last one into
        // SearchReport::Status, including any failure message DropRun shows.
        Last = message;
        to_.ShowPhase(phase, message);
    }
    void ProgressStart(std::int64_t maximum) override { to_.ProgressStart(maximum); }
    void ProgressStep(std::int64_t position) override { to_.ProgressStep(position); }
    void ProgressCount(std::int64_t found) override { to_.ProgressCount(found); }
    void ProgressDone() override { to_.ProgressDone(); }
    std::string Last;

private:
    Progress& to_;
};

// Declared ahead so that RunSearch, outside the anonymous namespace, can call it; it is defined
// further below.
SearchReport RunSearchKeepingStatus(Session& s, Progress& progress, MatrixObserver& matrixObserver,
                                    SearchDriverObserver& driverObserver, int threads);

}  // namespace

void ClearMatrixResults(MatrixState& matrix) {
    // A fresh state also gives back the memory of the run's matrices and scratch arrays.
    matrix = MatrixState{};
#if defined(__GLIBC__)
    // Millions of small records leave the heap full of free space that the allocator would
    // otherwise keep; hand it back so that the memory a search took is visible as free.
    malloc_trim(0);
#endif
}

void NewSearch(Session& session) {
    // Without a MasterWord, the lists and matrices are left exactly as they are.
    if (session.Search.MasterWordCount == 0) return;
    session.Search.ElsResultsCurrent = false;
    ClearSearchLists(session.Search);
    ClearMatrixResults(session.Matrix);
}

SearchReport RunSearch(Session& s, Progress& progress, MatrixObserver& matrixObserver,
                       SearchDriverObserver& driverObserver, int threads) {
    StatusKeeper keeper(progress);
    SearchReport report =
        RunSearchKeepingStatus(s, keeper, matrixObserver, driverObserver, threads);
    report.Status = std::move(keeper.Last);
    return report;
}

namespace {

SearchReport RunSearchKeepingStatus(Session& s, Progress& progress, MatrixObserver& matrixObserver,
                                    SearchDriverObserver& driverObserver, int threads) {
    SearchReport report;
    SearchState& search = s.Search;
    if (search.MasterWordCount == 0) {
        report.Outcome = SearchOutcome::NothingToSearch;
        return report;
    }
    // Cleared at the start of each run so that a stop request from an earlier run does not end
    // this one at once.
    s.Stop.ElsSearchAborted = false;
    s.Stop.MatrixSearchAborted = false;
    // Only MasterWord 1's mode decides. A list in PLS mode is left to RunPlsSearch, and nothing
    // here runs.
    if (search.SearchLists[1][0].Mode != 0) {
        report.Outcome = SearchOutcome::PlsMode;
        return report;
    }
    // SlaveWords are sorted on every run, before either phase, even when the ELS lists are reused.
    for (std::int32_t m = 1; m <= search.MasterWordCount; ++m) SortSlaveWords(search, m);
    driverObserver.SlaveWordsSorted();

    const int workers = WorkerCount(threads);
    try {
        search.SearchTimeTotal = 0;
        if (!search.ElsResultsCurrent) {
            report.ElsPhaseRan = true;
            if (!RunElsPhase(s, progress, driverObserver, workers, report)) {
                ClearMatrixResults(s.Matrix);
                report.Outcome = SearchOutcome::ElsAborted;
                return report;
            }
        }
        driverObserver.MatrixSearchStarting();
        const SimulationHooks noSimulation;
        MatrixEnvironment env{s.Text,         search,   s.MatrixParams, noSimulation,
                              matrixObserver, progress, s.Stop};
        s.Matrix.MatrixSearchRequested = true;
        RunMatrixSearch(1, search.MasterWordCount, env, s.Matrix, workers);
        report.Matrices = s.Matrix.MatricesCounted;
        // Returning here leaves ElsResultsCurrent unchanged, so a stop in the matrix phase never
        // marks ELS lists from this run as current.
        if (s.Stop.MatrixSearchAborted.load()) {
            report.Outcome = SearchOutcome::MatrixAborted;
            return report;
        }
        // Reached both when the matrix search completes and when it stops at the limit. In both
        // cases the ELS lists are whole, so a later run may reuse them.
        search.ElsResultsCurrent = true;
        if (s.Matrix.MatrixLimitReached) {
            report.Outcome = SearchOutcome::MatrixLimitReached;
            report.Message = MatrixLimitMessage(s.MatrixParams.MatrixLimit);
        }
        return report;
    } catch (const ElsOutOfMemory& e) {
        report.ElsFound = e.Found;
        DropRun(s, report, progress);
        return report;
    } catch (const std::bad_alloc&) {
        DropRun(s, report, progress);
        return report;
    }
}

}  // namespace

SearchReport RunSearch(Session& session, Progress& progress, int threads) {
    // Observers whose default methods do nothing, for callers that show neither trees nor rows.
    MatrixObserver noTrees;
    SearchDriverObserver noDriver;
    return RunSearch(session, progress, noTrees, noDriver, threads);
}

}  // namespace qel
