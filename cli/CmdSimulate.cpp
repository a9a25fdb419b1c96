// qel-cli simulate: reopens a project and runs the monkey-text simulation of the matrix it kept
// on display, then prints the report (or, with --json, the counts and every trial's best
// matrix).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "CliCommon.h"
#include "CliJson.h"
#include "Commands.h"
#include "MatrixRender.h"
#include "SimulateMpi.h"
#include "SimulationRender.h"
#include "corpus/DataRoot.h"
#include "corpus/TimeFormat.h"
#include "matrix/MatrixDisplay.h"
#include "project/ProjectFile.h"
#include "project/ProjectReopen.h"
#include "search/ElsEngine.h"
#include "session/Session.h"
#include "simulation/Simulation.h"

namespace qelcli {
namespace {

namespace fs = std::filesystem;

// The command's name, used as the prefix in every usage, failure and out-of-memory message.
constexpr const char* kCommand = "simulate";

constexpr const char* kHelp =
    "usage: qel-cli simulate PROJECT.prj --texts N [--fast|--real]\n"
    "                        [--limit-mw-skip|--no-limit-mw-skip] [--limit-f2] [--no-sharing]\n"
    "                        [--no-area-test] [--no-wrr-test] [--seed S] [--threads T]\n"
    "                        [--snapshots DIR] [--json] [--mpi] [--data-root DIR] [--quiet]\n"
    "\n"
    "Reopens the project, searches it again and runs the monkey-text simulation of the matrix\n"
    "it kept on display: how often a text of the same letters in random order gives a matrix\n"
    "of the same words at least as small and as close. Prints the report, whose last line is\n"
    "the seed that repeats the run exactly (on any number of threads).\n"
    "  --texts N          number of monkey texts\n"
    "  --fast | --real    the fast method (default: refill the matrix window around the\n"
    "                     MasterWord ELS) or the real one (shuffle and search the whole text)\n"
    "  --no-limit-mw-skip let the real method's MasterWord take any skip (the default limits\n"
    "                     it to its skip in the matrix)\n"
    "  --limit-f2         limit the SlaveWords' f² (\"Limit SW f²\")\n"
    "  --no-sharing       ELS may not share letters\n"
    "  --no-area-test     a trial need not match the matrix's area\n"
    "  --no-wrr-test      a trial need not match the matrix's distance\n"
    "  --seed S           the seed (default: from the clock)\n"
    "  --threads T        worker threads (default: one per core)\n"
    "  --snapshots DIR    write each matching matrix as DIR/<number>.bmp, the report as\n"
    "                     DIR/Simulation Report.txt and the spread of the trials' best\n"
    "                     distances and areas as DIR/Simulation Distribution.png and .svg\n"
    "  --json             the counts, p-value, seed and each trial's best distance and area\n"
    "  --mpi              share the trials among the ranks of mpirun (builds with MPI only;\n"
    "                     needs --seed, takes no snapshots)\n"
    "Progress goes to stderr; Ctrl-C stops after the current trials and prints the partial\n"
    "result (exit code 130).\n";

// Sim gathers the parsed simulation options directly; SeedGiven records whether Sim.Seed came from
// the command line, which StartMpiRun needs because --mpi requires --seed. Texts is parsed later
// by PrepareSimulation.
struct Options {
    CommonOptions Common;
    std::string File;
    std::string Texts;
    qel::SimulationOptions Sim;
    bool Json = false;
    bool Mpi = false;
    bool SeedGiven = false;
    std::string SnapshotFolder;
};

bool ParseArgs(Args args, Options& o, std::string& error) {
    if (!TakeCommonOptions(args, o.Common, error)) return false;
    o.Json = TakeFlag(args, "json");
    o.Mpi = TakeFlag(args, "mpi");
    const bool fast = TakeFlag(args, "fast");
    const bool real = TakeFlag(args, "real");
    if (fast && real) {
        error = "--fast and --real exclude each other";
        return false;
    }
    // The fast method is the default whenever --real is not given.
    o.Sim.Method = real ? qel::SimulationMethod::Real : qel::SimulationMethod::Fast;
    const bool limit = TakeFlag(args, "limit-mw-skip");
    const bool noLimit = TakeFlag(args, "no-limit-mw-skip");
    if (limit && noLimit) {
        error = "--limit-mw-skip and --no-limit-mw-skip exclude each other";
        return false;
    }
    // Only --no-limit-mw-skip is restricted to --real; --limit-mw-skip restates the default and is
    // accepted with either method.
    if (noLimit && !real) {
        error =
            "the fast method always limits the MasterWord's skip; --no-limit-mw-skip needs "
            "--real";
        return false;
    }
    o.Sim.LimitMasterSkip = !noLimit;
    o.Sim.LimitSlaveF2 = TakeFlag(args, "limit-f2");
    o.Sim.DisableSharing = TakeFlag(args, "no-sharing");
    // The area and distance tests are on unless turned off, so each flag inverts a default of
    // true.
    o.Sim.TestArea = !TakeFlag(args, "no-area-test");
    o.Sim.TestWrr = !TakeFlag(args, "no-wrr-test");
    std::string seed;
    if (TakeOption(args, "seed", seed, error)) {
        // At most 19 digits keeps the value at or below 9999999999999999999, which is below the
        // unsigned 64-bit maximum of 18446744073709551615, so stoull can never throw on a seed
        // that passes this check.
        const bool digits = !seed.empty() && seed.size() <= 19 &&
                            seed.find_first_not_of("0123456789") == std::string::npos;
        if (!digits) {
            error = "--seed takes a whole number from 0 to 9999999999999999999";
            return false;
        }
        o.Sim.Seed = std::stoull(seed);
        o.SeedGiven = true;
    }
    // TakeOption returns false on a malformed --seed too, so its error is checked here, after the
    // if.
    if (!error.empty()) return false;
    std::int32_t threads = 0;
    if (!TakeThreads(args, threads, error)) return false;
    o.Sim.Threads = threads;
    // --texts is required: its absence gets a hint, while a malformed value keeps TakeOption's own
    // error.
    if (!TakeOption(args, "texts", o.Texts, error)) {
        if (error.empty()) error = "how many monkey texts? e.g. --texts 1000";
        return false;
    }
    // The return value is not needed: an empty folder simply means no snapshots, and any parse
    // error is caught on the next line.
    TakeOption(args, "snapshots", o.SnapshotFolder, error);
    if (!error.empty()) return false;
    o.Sim.Snapshots = !o.SnapshotFolder.empty();
    if (!RejectUnknownOptions(args, error)) return false;
    if (args.empty()) {
        error = "which project? e.g. qel-cli simulate Projects/moses.prj --texts 1000";
        return false;
    }
    if (args.size() > 1) {
        error = "unexpected argument '" + args[1] + "'";
        return false;
    }
    o.File = args.front();
    return true;
}

struct SimulateReopenSteps : qel::ReopenSteps {
    bool Quiet = false;
    int Threads = 0;
    std::string LastStatus;
    // The search uses the simulation's thread count, so one --threads value governs both stages.
    qel::SearchReport Search(qel::Session& session) override {
        return RunCommandSearch(session, Quiet, Threads, LastStatus);
    }
};

// Progress on stderr at most twice a second; snapshots drawn with the matrix export.
class CliSimulationObserver : public qel::SimulationObserver {
public:
    // Holds references only, so the options, session and plan must outlive the observer; in
    // Simulate, all three are declared before it.
    CliSimulationObserver(const Options& o, const qel::Session& session,
                          const qel::SimulationPlan& plan)
        : o_(o), session_(session), plan_(plan) {}

    void TrialDone(std::int64_t, const qel::TrialOutcome&,
                   const qel::SimulationProgress& p) override {
        if (o_.Common.Quiet) return;
        const auto now = std::chrono::steady_clock::now();
        // At most one line every 500 ms, but the last trial is always shown; "\r" redraws the same
        // stderr line, and shown_ records that a line is left open.
        if (p.Trials < plan_.Trials && now - lastShown_ < std::chrono::milliseconds(500)) return;
        lastShown_ = now;
        std::fprintf(stderr, "\rtrial %lld/%lld  p-value %s  remaining %s   ",
                     static_cast<long long>(p.Trials), static_cast<long long>(plan_.Trials),
                     p.PValue.c_str(), qel::FormatLongTime(p.RemainingDays).c_str());
        shown_ = true;
    }
    // Snapshots are drawn with default view settings, the matrix's own title and no author; an
    // empty path from WriteSimulationSnapshot means failure, and EndLine first moves the error off
    // the progress line.
    void Snapshot(const qel::SimulationSnapshot& snapshot) override {
        if (o_.SnapshotFolder.empty()) return;
        const qel::T_MS_MATCHES& matrix = snapshot.Display.Matrix;
        const QImage picture =
            MatrixPictureOf(session_, snapshot.Display, matrix, qel::MatrixViewSettings{},
                            qel::MatrixTitle(matrix), "");
        QString error;
        if (qelrender::WriteSimulationSnapshot(picture, QString::fromStdString(o_.SnapshotFolder),
                                               counter_, error)
                .isEmpty()) {
            EndLine();
            std::fprintf(stderr, "qel-cli %s: %s\n", kCommand, error.toStdString().c_str());
        }
    }
    // Closes an open progress line with a newline so later stderr output starts on a line of its
    // own.
    void EndLine() {
        if (shown_) std::fprintf(stderr, "\n");
        shown_ = false;
    }

private:
    const Options& o_;
    const qel::Session& session_;
    const qel::SimulationPlan& plan_;
    std::chrono::steady_clock::time_point lastShown_{};
    bool shown_ = false;
    std::int32_t counter_ = 0;  // the snapshots' numbers, from 1 in each run of the program
};

Json NumberOrNull(long double x) {
    // Values at or above qel::kInfiniteDistance become JSON null, since JSON has no number for
    // infinity.
    if (x >= qel::kInfiniteDistance) return Json();
    return static_cast<double>(x);
}

void PrintResult(const Options& o, const qel::SimulationPlan& plan,
                 const qel::SimulationResult& result, const std::vector<std::string>& lines) {
    // Text output is just the report lines; JSON carries the same lines under "report" alongside
    // the counts.
    if (!o.Json) {
        for (const std::string& line : lines) std::printf("%s\n", line.c_str());
        return;
    }
    Json out;
    out["project"] = o.File;
    out["method"] = plan.Options.Method == qel::SimulationMethod::Fast ? "fast" : "real";
    out["seed"] = plan.Options.Seed;
    // Asked and planned figures sit beside the ones actually run, which can be smaller when the
    // run was aborted.
    out["monkey_texts_asked"] = plan.MonkeyTexts;
    out["monkey_texts"] = result.MonkeyTexts;
    out["trials_planned"] = plan.Trials;
    out["trials"] = result.Trials;
    out["successes"] = result.Successes;
    out["p_value"] = result.PValue;
    out["aborted"] = result.Aborted;
    out["expected_masterword_els"] = static_cast<double>(plan.Eexp);
    out["area"] = static_cast<double>(plan.A0);
    out["distance"] = static_cast<double>(plan.D0);
    Json& trials = out["per_trial"] = Json::array();
    for (const qel::TrialRecord& t : result.PerTrial) {
        trials.push_back({{"success", t.Success},
                          {"best_distance", NumberOrNull(t.BestDistance)},
                          {"best_area", NumberOrNull(t.BestArea)}});
    }
    out["report"] = lines;
    std::printf("%s\n", JsonText(out).c_str());
}

int Simulate(const Args& argsIn) {
    Args args = argsIn;
    if (TakeHelp(args, kHelp)) return 0;
    Options o;
    std::string error;
    if (!ParseArgs(args, o, error)) return UsageError(kCommand, error);
    // --snapshots is refused with --mpi only in a build where MPI is available.
    if (o.Mpi && MpiAvailable() && !o.SnapshotFolder.empty())
        return UsageError(kCommand, "--snapshots does not go with --mpi");
    // Every rank makes the same plan; only rank 0 speaks.
    MpiSession mpi;
    // A non-zero code from StartMpiRun ends the command with that code; every rank then reads the
    // project and searches it the same way.
    if (const int code = StartMpiRun(kCommand, o.Mpi, mpi, o.Common.Quiet, o.SeedGiven, o.Sim.Seed))
        return code;

    qel::ProjectData project;
    const std::string dataRoot = DataRootOf(o.Common);
    if (!qel::ReadProject(o.File, qel::DataDirectoriesOf(dataRoot).Projects, project, error))
        return Failure(kCommand, error);

    qel::Session session;
    SimulateReopenSteps steps;
    steps.Quiet = o.Common.Quiet;
    steps.Threads = o.Sim.Threads;
    StderrProgress loud;
    qel::Progress& progress = o.Common.Quiet ? qel::SilentProgress() : loud;
    const qel::ReopenResult reopened =
        qel::ReopenProject(project, o.File, dataRoot, session, progress, steps);
    if (!reopened.Opened) return Failure(kCommand, reopened.Error);
    // Only aborts and memory failures stop here; every other outcome, including a reached matrix
    // limit, goes on to the kept matrix.
    switch (reopened.Report.Outcome) {
        case qel::SearchOutcome::ElsAborted:
        case qel::SearchOutcome::MatrixAborted:
            return 130;
        case qel::SearchOutcome::OutOfMemory:
            return reopened.Report.FailedMasterWord > 0
                       ? OutOfMemory(kCommand, o.File.c_str(), reopened.Report.ElsFound,
                                     "ELS of the MasterWord", kProjectElsMemoryHint)
                       : OutOfMemory(kCommand, o.File.c_str(), -1, "", kProjectMatrixMemoryHint);
        default:
            break;
    }
    const qel::ProjectMatrixView& view = project.View;
    if (!project.HasMatrixSection || view.CurrentMatrix <= 0)
        return Failure(kCommand, o.File + " keeps no matrix on display");
    // The kept matrix must both be flagged as found again by the reopen and lie within the
    // matrices of the new search.
    if (!reopened.KeptFound || view.CurrentMatrix > session.Matrix.MatrixCount()) {
        return Failure(kCommand, "the kept matrix " + std::to_string(view.CurrentMatrix) +
                                     " was not found again");
    }
    const qel::T_MS_MATCHES matrix = session.Matrix.Matrix(view.CurrentMatrix);
    const qel::MatrixDisplay display =
        qel::BuildMatrixDisplay(matrix, qel::DisplaySkip(matrix, session.Text),
                                session.MatrixParams, *session.Book, session.Text);
    // The simulation is planned for the MasterWord that the kept matrix's header names.
    const std::int32_t m = session.Matrix.Matches.Header(view.CurrentMatrix).MasterWord;
    const qel::SimulationSource source{session.Book,         session.Text, session.Search,
                                       session.MatrixParams, display,      m};
    const qel::SimulationPlan plan = qel::PrepareSimulation(source, o.Sim, o.Texts);
    // PrepareSimulation also checks --texts and the options against the matrix; a refused plan
    // reports its error without running any trial.
    if (plan.Refused()) return Failure(kCommand, plan.Error);

    if (!o.SnapshotFolder.empty()) {
        std::error_code ec;
        // The folder is created before any trial so snapshots can be written during the run; the
        // error_code form reports failure instead of throwing.
        fs::create_directories(o.SnapshotFolder, ec);
        if (ec) return Failure(kCommand, "cannot create " + o.SnapshotFolder + ": " + ec.message());
    }
    std::unique_ptr<QGuiApplication> app;
    // A Qt GUI application is created only when snapshots or distribution pictures will be drawn.
    if (!o.SnapshotFolder.empty()) app = PictureApplication();

    if (!o.Common.Quiet) {
        std::fprintf(stderr, "%s\n",
                     o.Sim.Method == qel::SimulationMethod::Fast
                         ? "Fast Simulation in progress..."
                         : "Real Simulation in progress...");
    }
    CliSimulationObserver observer(o, session, plan);
    qel::SimulationResult result;
    {
        InterruptGuard guard(session.Stop.SimulationStop);
        if (o.Mpi) {
            if (!RunSimulationMpi(mpi, plan, observer, session.Stop.SimulationStop, result, error))
                return Failure(kCommand, error);
        } else {
            result = qel::RunSimulation(plan, observer, session.Stop.SimulationStop);
        }
    }
    observer.EndLine();
    // Ranks other than 0 end silently here; only rank 0 prints the report.
    if (mpi.Rank() != 0) return 0;
    if (!o.Common.Quiet) {
        std::fprintf(stderr, "%s\n",
                     result.Aborted ? "Simulation canceled by user" : "Simulation done");
    }
    const std::vector<std::string> lines = qel::SimulationReportLines(plan, result);
    if (!o.SnapshotFolder.empty()) {
        // Beside the report: the spread of the trials' best matrices, as PNG and SVG.
        QStringList written;
        QString pictureError;
        // If writing the report or the pictures fails, the result is still printed before the
        // failure, and the report's error is shown in preference to the picture's.
        if (!qel::WriteSimulationReport(o.SnapshotFolder, lines, error) ||
            !qelrender::WriteDistributionPictures(
                plan, result, QString::fromStdString(o.SnapshotFolder), written, pictureError)) {
            PrintResult(o, plan, result, lines);
            return Failure(kCommand, error.empty() ? pictureError.toStdString() : error);
        }
    }
    PrintResult(o, plan, result, lines);
    // An aborted run prints its partial result and then exits with 130.
    return result.Aborted ? 130 : 0;
}

}  // namespace

// The project name is unknown at this level, so out-of-memory messages thrown from Simulate carry
// an empty file name.
int CmdSimulate(const Args& args) {
    try {
        return Simulate(args);
    } catch (const qel::ElsOutOfMemory& e) {
        return OutOfMemory(kCommand, "", e.Found, "ELS of the MasterWord", kProjectElsMemoryHint);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(kCommand, "", -1, "", kProjectMatrixMemoryHint);
    }
}

}  // namespace qelcli
