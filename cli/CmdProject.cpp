// qel-cli project: loads a project file, opens its book and range, runs its search again and
// prints the matrices of every MasterWord, then the matrix the project kept on display with
// its statistics (or that matrix's picture).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "CliCommon.h"
#include "CliJson.h"
#include "Commands.h"
#include "PlsOutput.h"
#include "corpus/Alphabet.h"
#include "corpus/BookFiles.h"
#include "corpus/DataRoot.h"
#include "corpus/RangeSelection.h"
#include "lists/TableExport.h"
#include "matrix/MatrixDisplay.h"
#include "project/ProjectFile.h"
#include "project/ProjectReopen.h"
#include "search/ElsEngine.h"
#include "session/Session.h"
#include "simulation/Simulation.h"
#include "stats/MatrixStatistics.h"

namespace qelcli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCommand = "project";

// TakeHelp prints this text when help is asked for, and CmdProject then returns 0 without parsing
// anything else.
constexpr const char* kHelp =
    "usage: qel-cli project FILE [--json] [--threads N] [--picture --out DIR]\n"
    "                       [--texts N] [--seed S]\n"
    "                       [--data-root DIR] [--quiet]\n"
    "\n"
    "Loads a project file (read by the format stamp Projects.QEL of its folder), opens the\n"
    "project's book and range, searches its lists again with its matrix parameters and prints\n"
    "the matrices of every MasterWord as `qel-cli matrix` does, then the matrix the project\n"
    "kept on display with its legend and matrix report.\n"
    "  --json          machine-readable output\n"
    "  --threads N     workers sharing each ELS scan (default: one per core)\n"
    "  --texts N --seed S  a PLS project (MasterWord 1 in PLS mode) runs the PLS experiment\n"
    "                  instead, over N monkey texts (default 1) from seed S (default: the clock),\n"
    "                  and prints it as qel-cli pls does\n"
    "  --picture --out DIR  write the kept matrix's picture into DIR as JPEG and PNG (named\n"
    "                  after its title) and print the paths instead\n"
    "Progress goes to stderr; Ctrl-C stops the search or the list (exit code 130).\n";

// Texts stays a string with the default "1" and is handed unparsed to RunPlsOnSession; an empty
// Seed means the PLS run takes its seed from the clock.
struct Options {
    CommonOptions Common;
    std::string File;
    bool Json = false;
    // Stays 0 unless TakeThreads sets it; the same value goes to the reopened search and to a PLS
    // run.
    std::int32_t Threads = 0;
    bool Picture = false;
    std::string PictureFolder;
    std::string Texts = "1";
    std::string Seed;
};

// Args is taken by value so the Take calls can consume options from a local copy; whatever is left
// after RejectUnknownOptions must be exactly one word, the project file.
bool ParseArgs(Args args, Options& o, std::string& error) {
    // --book is refused in both its spaced and its --book=VALUE form, and before any other option
    // is taken, because the book always comes from the project file.
    if (std::find(args.begin(), args.end(), "--book") != args.end() ||
        std::any_of(args.begin(), args.end(),
                    [](const std::string& a) { return a.rfind("--book=", 0) == 0; })) {
        error = "the book is the project's; --book does not apply";
        return false;
    }
    if (!TakeCommonOptions(args, o.Common, error)) return false;
    o.Json = TakeFlag(args, "json");
    if (!TakeThreads(args, o.Threads, error)) return false;
    // TakeOption returns false both when the option is absent and when it is malformed, so only a
    // non-empty error counts as failure; an absent --texts keeps "1".
    if (!TakeOption(args, "texts", o.Texts, error) && !error.empty()) return false;
    if (!TakeOption(args, "seed", o.Seed, error) && !error.empty()) return false;
    o.Picture = TakeFlag(args, "picture");
    // The result is kept so it can be paired with --picture below; the error from a malformed
    // --out is checked on the next line.
    const bool hasOut = TakeOption(args, "out", o.PictureFolder, error);
    if (!error.empty()) return false;
    // The two options must come together: --picture alone asks for a folder, and --out alone is
    // refused as meaningless.
    if (o.Picture != hasOut) {
        error = o.Picture ? "--picture needs --out DIR" : "--out goes with --picture";
        return false;
    }
    if (!RejectUnknownOptions(args, error)) return false;
    // No positional word is left, so no project was named.
    if (args.empty()) {
        error = "which project? e.g. qel-cli project Projects/moses.prj";
        return false;
    }
    if (args.size() > 1) {
        error = "unexpected argument '" + args[1] + "'";
        return false;
    }
    o.File = args.front();
    return true;
}

// The kept matrix as the window shows it again: the search's record, its colours restored.
qel::T_MS_MATCHES KeptMatrix(const qel::MatrixState& state, const qel::ProjectMatrixView& view) {
    // Indexes the matrices by the project's CurrentMatrix without a range check, so callers must
    // first confirm 1 <= CurrentMatrix <= MatrixCount().
    return state.Matrix(view.CurrentMatrix);
}

// qel-cli's part in reopening a project: its search with progress on stderr and Ctrl-C.
struct CliReopenSteps : qel::ReopenSteps {
    bool Quiet = false;
    int Threads = 0;
    std::string LastStatus;
    // Runs the search with the command's quiet flag and thread count; RunCommandSearch fills
    // LastStatus, which the JSON head later reports as "status".
    qel::SearchReport Search(qel::Session& session) override {
        return RunCommandSearch(session, Quiet, Threads, LastStatus);
    }
};

std::string TitleOf(const qel::ProjectMatrixView& view, const qel::T_MS_MATCHES& matrix) {
    // A title saved in the project wins; an empty one falls back to the title MatrixTitle builds
    // from the matrix itself.
    return view.Title.empty() ? qel::MatrixTitle(matrix) : view.Title;
}

// False when Ctrl-C stopped the printing.
bool PrintMasterWords(const Options& o, const qel::Session& session) {
    const qel::SearchState& search = session.Search;
    const qel::MatrixState& state = session.Matrix;
    // MasterWords are numbered from 1, and SearchLists is indexed by that number, with entry 0 of
    // each list holding the MasterWord itself.
    for (std::int32_t m = 1; m <= search.MasterWordCount; ++m) {
        const qel::T_SL_PLS& master = search.SearchLists[static_cast<std::size_t>(m)][0];
        // A MasterWord with no entry in MatchLastIndex gets an empty order, so it prints a header
        // showing 0 matrices instead of indexing past the end.
        const std::vector<std::int32_t> order =
            static_cast<std::size_t>(m) < state.MatchLastIndex.size()
                ? qel::MatrixListOrder(state, m, session.MatrixParams.Split, false)
                : std::vector<std::int32_t>{};
        // The MasterWord's ELS count is the count in its plain slot.
        const std::int32_t els = master.Slots[qel::kPlainSlot].Count;
        if (o.Json) {
            Json head;
            head["number"] = m;
            head["masterword"] = qel::HebrewToUtf8(master.TermLetters);
            head["masterword_els"] = els;
            head["matrices_found"] = order.size();
            // The JSON is streamed by hand: a comma precedes every MasterWord object but the
            // first, and JsonOpenArray leaves its "matrices" array open for the loop below.
            std::printf("%s%s", m > 1 ? "," : "", JsonOpenArray(head, "matrices").c_str());
        } else {
            std::printf("MasterWord %d %s: %d ELS, %zu matrices\n", m,
                        qel::HebrewToUtf8(master.TermLetters).c_str(), els, order.size());
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Checked before each matrix; returning false makes LoadAndPrint report the cancel and
            // exit with 130.
            if (InterruptGuard::Interrupted()) return false;
            const std::int32_t e = order[i];
            // i == 0 tells PrintMatrix that this is the first matrix of the MasterWord.
            PrintMatrix(session, state.Matrix(e), e, state.Matches.Header(e).RowLen, o.Json,
                        i == 0);
        }
        // Closes the "matrices" array and the MasterWord object; the newline is added only when at
        // least one matrix was printed inside.
        if (o.Json) std::printf("%s]}", order.empty() ? "" : "\n");
    }
    return true;
}

// The kept matrix with its legend and report; null in JSON when the project kept none or the
// search did not find it again.
void PrintKeptMatrix(const Options& o, const qel::Session& session,
                     const qel::ProjectData& project) {
    const qel::ProjectMatrixView& view = project.View;
    const qel::MatrixState& state = session.Matrix;
    // A matrix counts as kept only with a matrix section and a positive number; found also needs
    // it to be within the new search's matrices. For example, kept 7 with 5 found prints a note on
    // stderr and then null in JSON, or nothing in text.
    const bool kept = project.HasMatrixSection && view.CurrentMatrix > 0;
    const bool found = kept && view.CurrentMatrix <= state.MatrixCount();
    if (kept && !found) {
        std::fprintf(stderr, "The kept matrix %d was not found again (%d matrices)\n",
                     view.CurrentMatrix, state.MatrixCount());
    }
    if (!found) {
        if (o.Json) std::printf("null");
        return;
    }
    const qel::Text& text = session.Text;
    const qel::T_MS_MATCHES matrix = KeptMatrix(state, view);
    const std::int32_t e = view.CurrentMatrix;
    const std::int32_t rowLen = state.Matches.Header(e).RowLen;
    // The kept matrix is rebuilt for display with the skip DisplaySkip derives from the text, then
    // measured by ComputeStatistics using the session's ReverseHebrewWords setting.
    const qel::MatrixDisplay display = qel::BuildMatrixDisplay(
        matrix, qel::DisplaySkip(matrix, text), session.MatrixParams, *session.Book, text);
    qel::StatisticsOptions options;
    options.ReverseHebrewWords = session.Settings.ReverseHebrewWords;
    const qel::MatrixStatistics stats = qel::ComputeStatistics(matrix, display, text, options);

    const std::string title = TitleOf(view, matrix);
    if (o.Json) {
        Json out;
        out["number"] = e;
        out["masterword"] = view.CurrentMasterWord;
        out["title"] = title;
        out["author"] = view.Author;
        out["matrix"] = MatrixJson(session, matrix, e, rowLen);
        Json& legend = out["legend"] = Json::array();
        // Rows start at 1 and are bounded by both the statistics rows and the matrix's words, so a
        // size mismatch never indexes past either vector.
        for (std::size_t u = 1; u < stats.Rows.size() && u < matrix.Words.size(); ++u) {
            const qel::LegendRow& row = stats.Rows[u];
            legend.push_back({{"term", MatrixWordText(matrix.Words[u])},
                              {"translation", row.Translation},
                              {"skip", row.Skip},
                              {"rank", row.Rank},
                              {"protocol", row.Protocol},
                              {"distance", row.Distance},
                              {"book_r_factor", row.BookRFactor},
                              {"matrix_r_factor", row.MatrixRFactor}});
        }
        out["report"] = stats.Report;
        std::printf("%s", JsonText(out).c_str());
        return;
    }
    std::printf("\nKept matrix %d of MasterWord %d: %s\n", e, view.CurrentMasterWord,
                title.c_str());
    if (!view.Author.empty()) std::printf("Author: %s\n", view.Author.c_str());
    // The false and true arguments ask for a text matrix printed as a first matrix.
    PrintMatrix(session, matrix, e, rowLen, false, true);
    std::printf("Legend (word, translation, skip, rank, protocol, d(MW,SW), book R, matrix R)\n");
    for (std::size_t u = 1; u < stats.Rows.size() && u < matrix.Words.size(); ++u) {
        const qel::LegendRow& row = stats.Rows[u];
        std::printf("  %-12s %-16s %8s %6s %-12s %10s %10s %10s\n",
                    MatrixWordText(matrix.Words[u]).c_str(), row.Translation.c_str(),
                    row.Skip.c_str(), row.Rank.c_str(), row.Protocol.c_str(), row.Distance.c_str(),
                    row.BookRFactor.c_str(), row.MatrixRFactor.c_str());
    }
    std::printf("Matrix report\n");
    for (const std::string& line : stats.Report) std::printf("  %s\n", line.c_str());
}

// Carries out the same kept and found checks as PrintKeptMatrix, but here either failure is an
// error instead of a null; only the matrix colour comes from the project's view settings.
int WriteKeptPicture(const Options& o, const qel::Session& session,
                     const qel::ProjectData& project) {
    const qel::ProjectMatrixView& view = project.View;
    const qel::MatrixState& state = session.Matrix;
    if (!project.HasMatrixSection || view.CurrentMatrix <= 0)
        return Failure(kCommand, o.File + " keeps no matrix on display");
    if (view.CurrentMatrix > state.MatrixCount()) {
        return Failure(kCommand, "the kept matrix " + std::to_string(view.CurrentMatrix) +
                                     " was not found again: there are " +
                                     std::to_string(state.MatrixCount()) + " matrices");
    }
    const qel::T_MS_MATCHES matrix = KeptMatrix(state, view);
    qel::MatrixViewSettings settings;
    settings.MatrixColour = view.MatrixColour;
    return WriteMatrixPicture(session, session.MatrixParams, matrix, settings,
                              TitleOf(view, matrix), view.Author, o.PictureFolder, kCommand);
}

// Reads the project, reopens it, which runs the search through the steps above, and then acts on
// the search outcome before printing or writing the picture.
int LoadAndPrint(const Options& o) {
    std::string error;
    qel::ProjectData project;
    const std::string dataRoot = DataRootOf(o.Common);
    // The project file is read relative to the Projects folder of the data root.
    if (!qel::ReadProject(o.File, qel::DataDirectoriesOf(dataRoot).Projects, project, error))
        return Failure(kCommand, error);

    qel::Session session;
    CliReopenSteps steps;
    steps.Quiet = o.Common.Quiet;
    steps.Threads = o.Threads;
    StderrProgress loud;
    // A quiet run swaps in silent progress; loud must outlive ReopenProject because the reference
    // points at it.
    qel::Progress& progress = o.Common.Quiet ? qel::SilentProgress() : loud;
    const qel::ReopenResult reopened =
        qel::ReopenProject(project, o.File, dataRoot, session, progress, steps);
    if (!reopened.Opened) return Failure(kCommand, reopened.Error);
    const qel::SearchReport& report = reopened.Report;
    const std::string& lastStatus = steps.LastStatus;
    // Only Done and NothingToSearch, plus MatrixLimitReached after its note, fall through to
    // printing; every other outcome returns from here.
    switch (report.Outcome) {
        case qel::SearchOutcome::Done:
        case qel::SearchOutcome::NothingToSearch:
            break;
        case qel::SearchOutcome::MatrixLimitReached:
            // The lists that follow are not the whole search: say so even when quiet.
            if (o.Common.Quiet) std::fprintf(stderr, "%s\n", report.Message.c_str());
            break;
        // A PLS project does not print matrices; --texts and --seed are read only on this path and
        // are ignored by every other outcome.
        case qel::SearchOutcome::PlsMode: {
            qel::PlsOptions pls;
            pls.Threads = o.Threads;
            pls.Seed = qel::ClockSeed();
            if (!o.Seed.empty()) {
                std::size_t used = 0;
                try {
                    pls.Seed = std::stoull(o.Seed, &used);
                } catch (const std::exception&) {
                    used = 0;
                }
                // stoull accepts a minus sign by wrapping the value around, so '-' is refused
                // explicitly; used must also cover the whole string, so "12x" (used 2 of 3) is
                // refused.
                if (used != o.Seed.size() || o.Seed[0] == '-')
                    return UsageError(kCommand,
                                      "--seed takes a whole number, not '" + o.Seed + "'");
            }
            return RunPlsOnSession(session, o.Texts, pls, o.Json, o.Common.Quiet, nullptr,
                                   kCommand);
        }
        case qel::SearchOutcome::OutOfMemory:
            // A positive FailedMasterWord means memory ran out while collecting ELS, so the count
            // found so far is shown; otherwise it ran out during the matrix search.
            return report.FailedMasterWord > 0
                       ? OutOfMemory(kCommand, o.File.c_str(), report.ElsFound,
                                     "ELS of the MasterWord", kProjectElsMemoryHint)
                       : OutOfMemory(kCommand, o.File.c_str(), -1, "", kProjectMatrixMemoryHint);
        case qel::SearchOutcome::ElsAborted:
        case qel::SearchOutcome::MatrixAborted:
            // 130 is the shell's exit code for a process stopped by SIGINT, matching the Ctrl-C
            // exit promised in the help text.
            return 130;
    }
    // With --picture the matrices are not printed; only the picture's paths or its error come out.
    if (o.Picture) return WriteKeptPicture(o, session, project);

    // Ctrl-C during printing sets MatrixSearchAborted for as long as this guard lives, and
    // PrintMasterWords checks it before each matrix.
    InterruptGuard printing(session.Stop.MatrixSearchAborted);
    // The JSON object is assembled in pieces: this head opens "masterwords", a later line closes
    // it and opens "kept_matrix", and the final brace closes the object, so the order of these
    // prints must be kept.
    if (o.Json) {
        Json head;
        head["project"] = o.File;
        head["book"] = session.Book->BookName;
        head["range"] = session.Text.RangeName;
        head["range_first"] = session.Text.RangeFirst;
        head["range_last"] = session.Text.RangeLast;
        // True when the search stopped at the matrix limit, so the lists below are incomplete.
        head["matrix_limit_reached"] = session.Matrix.MatrixLimitReached;
        head["status"] = lastStatus;
        std::printf("%s", JsonOpenArray(head, "masterwords").c_str());
    }
    if (!PrintMasterWords(o, session)) {
        std::fprintf(stderr, "Matrix list canceled by user\n");
        return 130;
    }
    if (o.Json) std::printf("],\"kept_matrix\":");
    PrintKeptMatrix(o, session, project);
    if (o.Json) std::printf("}\n");
    return 0;
}

}  // namespace

// Help is handled before parsing, so "help" never counts as a project name; memory failures thrown
// from the search become the same out-of-memory messages as the reported outcomes.
int CmdProject(const Args& argsIn) {
    Args args = argsIn;
    if (TakeHelp(args, kHelp)) return 0;
    Options o;
    std::string error;
    if (!ParseArgs(args, o, error)) return UsageError(kCommand, error);
    try {
        return LoadAndPrint(o);
    } catch (const qel::ElsOutOfMemory& e) {
        return OutOfMemory(kCommand, o.File.c_str(), e.Found, "ELS of the MasterWord",
                           kProjectElsMemoryHint);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(kCommand, o.File.c_str(), -1, "", kProjectMatrixMemoryHint);
    }
}

}  // namespace qelcli
