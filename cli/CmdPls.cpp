// qel-cli pls: the PLS experiment on MasterWords and their SlaveWords typed on the command line.
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "CliCommon.h"
#include "Commands.h"
#include "PlsOutput.h"
#include "SimulateMpi.h"
#include "search/SearchListOps.h"
#include "session/Session.h"
#include "simulation/PlsExperiment.h"
#include "simulation/Simulation.h"

namespace qelcli {
namespace {

// The command name that UsageError, Failure and OutOfMemory put in front of their messages.
constexpr const char* kCommand = "pls";

constexpr const char* kHelp =
    "usage: qel-cli pls --master TERM --slave TERM ... [--master TERM --slave TERM ...]\n"
    "                   [--range R] [--from A --to B] [--texts N]\n"
    "                   [--generate-book|--shuffle-terms] [--mw-els-only|--no-mw-els-only]\n"
    "                   [--permutations K] [--seed S] [--threads T] [--json] [--mpi]\n"
    "                   [--scheme CO|MC] [--book STEM] [--data-root DIR] [--quiet]\n"
    "\n"
    "Searches every term with its 125 perturbed spacings and ranks how close each SlaveWord\n"
    "stands to its MasterWord against the perturbed variants; P1 and P2 over all SlaveWords on\n"
    "the real text and on N monkey texts give R1, R2 and a p-value. Each --slave belongs to\n"
    "the --master before it. Terms need four letters or more.\n"
    "  --range R          the text: torah, tanach, BOOK[:CHAPTER[:VERSE]][-...] (default: the "
    "book)\n"
    "  --from A --to B    every term's skip range (default: each term's PLS range, the skips\n"
    "                     that give about 10 ELS)\n"
    "  --texts N          monkey texts (default 1)\n"
    "  --generate-book    a monkey text is the range shuffled (the default)\n"
    "  --shuffle-terms    a monkey text shuffles each SlaveWord's letters instead\n"
    "  --no-mw-els-only   score slot b of a SlaveWord against slot b of its MasterWord (the\n"
    "                     default scores every slot against the MasterWord's plain ELS)\n"
    "  --permutations K   also rank the real pairing of MasterWords and SlaveWord lists among\n"
    "                     K random re-pairings (two MasterWords or more)\n"
    "  --seed S           the seed (default: from the clock); the figures depend on it alone\n"
    "  --threads T        worker threads (default: one per core)\n"
    "  --json             every term's ELS per slot, every SlaveWord's scores, P1/P2 per text\n"
    "  --mpi              share the texts among the ranks of mpirun (needs --seed)\n"
    "Progress goes to stderr; Ctrl-C stops the run (exit code 130).\n";

// One MasterWord and the SlaveWords typed after it, in the order given.
struct Typed {
    std::string Master;
    std::vector<std::string> Slaves;
};

// Everything parsed from the command line. Texts stays a string and is handed as is to PreparePls;
// it is "1" when --texts is absent. Permutations is parsed into Pls.Permutations in ParseArgs.
// Scheme is filled by TakeScheme and passed to TypedTerm.
struct Options {
    CommonOptions Common;
    std::vector<Typed> Terms;
    std::string Range;
    // From and To stay unset unless given; with neither, MakeLists gives each term its own PLS
    // range.
    std::optional<std::int32_t> From;
    std::optional<std::int32_t> To;
    std::string Texts = "1";
    std::string Permutations;
    qel::PlsOptions Pls;
    bool SeedGiven = false;
    bool Json = false;
    bool Mpi = false;
    int Scheme = 0;
};

// --master and --slave in the order typed.
bool TakeTerms(Args& args, std::vector<Typed>& terms, std::string& error) {
    Args rest;
    // Both the "--master X" and the "--master=X" forms are accepted. Other arguments keep their
    // order in rest for the later parsers.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string name;
        std::string value;
        bool given = false;
        for (const char* option : {"--master", "--slave"}) {
            const std::string o = option;
            if (a == o) {
                // The separate form takes the next argument whatever it is, so "--master --slave"
                // uses "--slave" as the term.
                if (i + 1 >= args.size()) {
                    error = o + " needs a term";
                    return false;
                }
                name = o;
                value = args[++i];
                given = true;
            } else if (a.rfind(o + "=", 0) == 0) {
                name = o;
                value = a.substr(o.size() + 1);
                given = true;
            }
        }
        if (!given) {
            rest.push_back(a);
        } else if (name == "--master") {
            terms.push_back({value, {}});
        } else if (terms.empty()) {
            error = "--slave " + value + " comes before any --master";
            return false;
        } else {
            terms.back().Slaves.push_back(value);
        }
    }
    args = rest;
    if (terms.empty()) {
        error = "give at least one --master TERM with its --slave TERMs";
        return false;
    }
    return true;
}

// An absent option leaves out unset and returns true. A present value that ParseInt rejects is a
// usage error.
bool TakeInt(Args& args, const std::string& name, std::optional<std::int32_t>& out,
             std::string& error) {
    std::string text;
    if (!TakeOption(args, name, text, error)) return error.empty();
    std::int32_t v = 0;
    if (!ParseInt(text, v)) {
        error = "--" + name + " takes a whole number, not '" + text + "'";
        return false;
    }
    out = v;
    return true;
}

// Common options and the --master/--slave pairs are taken first. The flags and options after them
// only remove what they recognise, and RejectUnknownOptions catches the rest.
bool ParseArgs(Args args, Options& o, std::string& error) {
    if (!TakeCommonOptions(args, o.Common, error)) return false;
    if (!TakeTerms(args, o.Terms, error)) return false;
    o.Json = TakeFlag(args, "json");
    o.Mpi = TakeFlag(args, "mpi");
    const bool book = TakeFlag(args, "generate-book");
    const bool terms = TakeFlag(args, "shuffle-terms");
    if (book && terms) {
        error = "--generate-book and --shuffle-terms exclude each other";
        return false;
    }
    // Generating a shuffled book is the default; only --shuffle-terms turns it off.
    o.Pls.GenerateBook = !terms;
    const bool only = TakeFlag(args, "mw-els-only");
    const bool notOnly = TakeFlag(args, "no-mw-els-only");
    if (only && notOnly) {
        error = "--mw-els-only and --no-mw-els-only exclude each other";
        return false;
    }
    // MwElsOnly defaults to true; only --no-mw-els-only clears it.
    o.Pls.MwElsOnly = !notOnly;
    if (!TakeOption(args, "range", o.Range, error) && !error.empty()) return false;
    if (!TakeOption(args, "texts", o.Texts, error) && !error.empty()) return false;
    if (!TakeOption(args, "permutations", o.Permutations, error) && !error.empty()) return false;
    if (!TakeInt(args, "from", o.From, error) || !TakeInt(args, "to", o.To, error)) return false;
    std::string seed;
    // stoull would wrap a leading '-' into a large value, so that case is rejected. used != size
    // rejects trailing text such as "12x", and an out-of-range value throws and becomes used = 0.
    if (TakeOption(args, "seed", seed, error)) {
        std::size_t used = 0;
        try {
            o.Pls.Seed = std::stoull(seed, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != seed.size() || seed.empty() || seed[0] == '-') {
            error = "--seed takes a whole number, not '" + seed + "'";
            return false;
        }
        o.SeedGiven = true;
    } else if (!error.empty()) {
        return false;
    }
    // ParseMonkeyTextCount checks the number, and its message is replaced with one that names
    // --permutations.
    if (!o.Permutations.empty()) {
        std::int64_t k = 0;
        if (!qel::ParseMonkeyTextCount(o.Permutations, k, error)) {
            error = "--permutations takes a whole number above 0, not '" + o.Permutations + "'";
            return false;
        }
        o.Pls.Permutations = k;
    }
    if (!TakeThreads(args, o.Pls.Threads, error)) return false;
    if (!TakeScheme(args, o.Scheme, error)) return false;
    return RejectUnknownOptions(args, error);
}

// The lists in PLS mode: each term with the --from/--to range, or the skips that give about
// 10 ELS.
bool MakeLists(const Options& o, qel::Session& session, std::string& error) {
    qel::SearchState& search = session.Search;
    for (const Typed& typed : o.Terms) {
        qel::Term term;
        // The same term object is filled again for every word; AddMasterWord and AddSlaveWord
        // receive it each time.
        if (!TypedTerm(typed.Master, o.Scheme, false, o.From, o.To, session.Text, term, error))
            return false;
        // m is the MasterWord's slot; zero or less means the search state had no room left.
        const int m = qel::AddMasterWord(search, term);
        if (m <= 0) {
            error = "no room for MasterWord '" + typed.Master + "'";
            return false;
        }
        for (const std::string& slave : typed.Slaves) {
            if (!TypedTerm(slave, o.Scheme, false, o.From, o.To, session.Text, term, error))
                return false;
            if (qel::AddSlaveWord(search, m, term, true) <= 0) {
                error = "no room for SlaveWord '" + slave + "'";
                return false;
            }
        }
        // This covers k from 0 through the SlaveWord count inclusive. For example, two SlaveWords
        // give k = 0, 1, 2. Each entry gets Mode 1, and the expected-count range of 10 ELS only
        // when neither --from nor --to was given.
        for (std::int32_t k = 0; k <= search.SlaveWordCounts[static_cast<std::size_t>(m)]; ++k) {
            qel::T_SL_PLS& e = qel::EntryAt(search, m, k);
            e.Mode = 1;
            if (!o.From && !o.To) qel::RangeFromExpected(e, session.Text, 10);
        }
    }
    return true;
}

// Rewrites one stderr line with '\r' after each finished text. shown_ records that such a line is
// open, so EndLine can end it with a newline before other output.
class CliPlsObserver : public qel::PlsObserver {
public:
    explicit CliPlsObserver(bool quiet, std::int64_t texts) : quiet_(quiet), texts_(texts) {}
    void TextDone(std::int64_t t, long double, long double) override {
        if (!quiet_)
            std::fprintf(stderr, "\rtexts done: %lld of %lld", static_cast<long long>(t),
                         static_cast<long long>(texts_));
        // Stays false when quiet, so EndLine prints nothing in that case.
        shown_ = !quiet_;
    }
    void EndLine() {
        if (shown_) std::fprintf(stderr, "\n");
        shown_ = false;
    }

private:
    bool quiet_;
    std::int64_t texts_;
    bool shown_ = false;
};

// MPI is started before the book is opened. A non-zero code from StartMpiRun ends the run at once,
// while 0 lets it go on.
int Run(Options& o) {
    std::string error;
    MpiSession mpi;
    if (const int code = StartMpiRun(kCommand, o.Mpi, mpi, o.Common.Quiet, o.SeedGiven, o.Pls.Seed))
        return code;

    qel::Session session;
    if (!OpenBook(o.Common, session, kCommand)) return 1;
    // Without --range, the whole book is the text.
    if (!o.Range.empty() && !SetRange(session, o.Range, error)) return Failure(kCommand, error);
    if (!MakeLists(o, session, error)) return Failure(kCommand, error);
    return RunPlsOnSession(session, o.Texts, o.Pls, o.Json, o.Common.Quiet, o.Mpi ? &mpi : nullptr,
                           kCommand);
}

}  // namespace

// Kept outside the anonymous namespace so other commands can call it. It prepares the plan, runs
// the texts locally or across MPI ranks, and on success finishes, applies and prints the result.
// Exit 130 means canceled.
int RunPlsOnSession(qel::Session& session, const std::string& texts, const qel::PlsOptions& options,
                    bool json, bool quiet, const MpiSession* mpi, const char* command) {
    const qel::PlsPlan plan =
        qel::PreparePls(session.Text, session.Search, session.MatrixParams.F2, texts, options);
    if (plan.Refused()) return Failure(command, plan.Error);
    StderrProgress loud;
    // With --quiet, phase messages go to SilentProgress instead of stderr.
    qel::Progress& progress = quiet ? qel::SilentProgress() : loud;
    progress.ShowPhase(qel::Phase::Searching, "Searching PLS ...");
    CliPlsObserver observer(quiet, plan.Texts);
    qel::PlsResult result;
    {
        // The guard lives only for this block, so it ends before results are printed.
        InterruptGuard guard(session.Stop.ElsSearchAborted);
        if (mpi) {
            std::string error;
            if (!RunPlsTextsMpi(*mpi, plan, observer, session.Stop, result, error))
                return Failure(command, error);
        } else {
            result = qel::RunPlsTexts(plan, observer, session.Stop);
        }
    }
    // Ends the open progress line before any message or result is printed.
    observer.EndLine();
    // Ranks other than 0 return 0 after their share; only rank 0 reports.
    if (mpi && mpi->Rank() != 0) return 0;
    // Code 130 for a canceled run, as the help text states.
    if (result.Outcome == qel::PlsOutcome::Aborted) {
        progress.ShowPhase(qel::Phase::Canceled, "PLS search canceled by user");
        return 130;
    }
    if (result.Outcome != qel::PlsOutcome::Done) return Failure(command, result.Message);
    // The result is finished against the plan, then copied into the search state, then printed, in
    // that order.
    qel::FinishPls(plan, result, session.Stop.ElsSearchAborted);
    qel::ApplyPlsResults(session.Search, result);
    PrintPlsResult(session, plan, result, json);
    return 0;
}

// Argument errors give a usage error before the try. A bad_alloc anywhere in Run is reported by
// OutOfMemory with kElsMemoryHint.
int CmdPls(const Args& argsIn) {
    Args args = argsIn;
    if (TakeHelp(args, kHelp)) return 0;
    Options o;
    std::string error;
    if (!ParseArgs(args, o, error)) return UsageError(kCommand, error);
    try {
        return Run(o);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(kCommand, "PLS", -1, "", kElsMemoryHint);
    }
}

}  // namespace qelcli
