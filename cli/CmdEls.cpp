// qel-cli els: searches terms as ELS in the open book and prints what the "ELS of" group and
// the search lists would show, followed by every ELS found.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CliCommon.h"
#include "CliJson.h"
#include "Commands.h"
#include "corpus/Alphabet.h"
#include "corpus/BookFiles.h"
#include "corpus/TimeFormat.h"
#include "corpus/VerseIndex.h"
#include "lists/TableExport.h"
#include "matrix/Geometry.h"
#include "search/ElsEngine.h"
#include "search/Expected.h"
#include "search/SearchLists.h"
#include "search/Term.h"

namespace qelcli {
namespace {

constexpr const char* kCommand = "els";

constexpr const char* kHelp =
    "usage: qel-cli els TERM... [--range RANGE] [--toroidal] [--from N] [--to N]\n"
    "                   [--scheme CO|MC] [--csv | --json] [--count-only] [--threads N]\n"
    "                   [--book STEM] [--data-root DIR] [--quiet]\n"
    "\n"
    "Searches each TERM as an equidistant letter sequence in the book (default BERESHIT).\n"
    "TERM: Hebrew letters (UTF-8), or a Latin transliteration in scheme CO (default) or MC;\n"
    "\"?\" stands for any letter. A term needs 3 to 255 letters, not all of them \"?\".\n"
    "  --range RANGE   torah, tanach, BOOK[:C[:V]] or BOOK[:C[:V]]-BOOK[:C[:V]]\n"
    "                  (e.g. Genesis-Exodus:12);\n"
    "                  default: the whole book\n"
    "  --toroidal      close the range into a circle\n"
    "  --from N, --to N  skip range, From <= To; each defaults to the term's default bound\n"
    "                  and is kept within it\n"
    "  --csv, --json   machine-readable output instead of the table\n"
    "  --count-only    print the counts without the list of ELS\n"
    "  --threads N     search threads, 1 to 256 (default: all cores)\n"
    "Prints per term the skip range, the expected number of ELS, R factor and odds, the\n"
    "number found and its time, then each ELS: start, skip, the verse of its first letter\n"
    "and its letters. Ctrl-C stops the search or the list (exit code 130).\n";

// Chosen once in ParseArgs: --csv and --json exclude each other, and the table is used when
// neither is given.
enum class Format { Table, Csv, Json };

// The parsed command line. HasFrom and HasTo record whether a bound was typed, since From and To
// alone cannot tell a missing bound from a typed 0.
struct Options {
    CommonOptions Common;
    std::vector<std::string> Terms;
    std::string Range;
    bool Toroidal = false;
    bool HasFrom = false;
    bool HasTo = false;
    std::int32_t From = 0;
    std::int32_t To = 0;
    int Scheme = qel::SchemeCO;
    Format Output = Format::Table;
    bool CountOnly = false;
    // 0 means one thread per hardware core, at least 1 (see CmdEls).
    int Threads = 0;
};

// Takes the options out of its own copy of args in a fixed order; whatever is left after
// RejectUnknownOptions is the list of terms. TakeOption reports a bad option through error, so
// error is tested after each call instead of its return value.
bool ParseArgs(Args args, Options& o, std::string& error) {
    if (!TakeCommonOptions(args, o.Common, error)) return false;
    std::string value;
    TakeOption(args, "range", o.Range, error);
    if (!error.empty()) return false;
    o.Toroidal = TakeFlag(args, "toroidal");
    // HasFrom is set as soon as --from is present, even if its value fails to parse; the error
    // then ends parsing on the next line.
    if ((o.HasFrom = TakeOption(args, "from", value, error)) && !ParseInt(value, o.From)) {
        error = "--from takes a whole number";
    }
    if (!error.empty()) return false;
    if ((o.HasTo = TakeOption(args, "to", value, error)) && !ParseInt(value, o.To)) {
        error = "--to takes a whole number";
    }
    if (!error.empty()) return false;
    // Checked only when both bounds are given; a single bound is passed on to TypedTerm, which per
    // the help keeps it within the term's default bound.
    if (o.HasFrom && o.HasTo && o.From > o.To) {
        error = "--from " + std::to_string(o.From) + " is above --to " + std::to_string(o.To);
        return false;
    }
    if (!TakeScheme(args, o.Scheme, error)) return false;
    if (!TakeThreads(args, o.Threads, error)) return false;
    const bool csv = TakeFlag(args, "csv");
    const bool json = TakeFlag(args, "json");
    if (csv && json) {
        error = "--csv and --json exclude each other";
        return false;
    }
    o.Output = csv ? Format::Csv : json ? Format::Json : Format::Table;
    o.CountOnly = TakeFlag(args, "count-only");
    if (!RejectUnknownOptions(args, error)) return false;
    // The terms in the order given; a term typed twice is searched and printed twice.
    o.Terms = args;
    if (o.Terms.empty()) error = "which term? e.g. qel-cli els TVRH";
    return error.empty();
}

// One term through search and printing: Entry holds its search-list entry with the starts and
// skips found, Expectation its R factor and odds, Report the run's time and abort state.
struct TermResult {
    std::string Input;
    qel::T_SL_PLS Entry;
    qel::TermExpectation Expectation;
    qel::ElsRunReport Report;
    std::int64_t Found = 0;  // the list mode's Report.Count, or the count alone
};

// An aborted search prints N/A instead of its partial count.
std::string FoundText(const TermResult& t) {
    return t.Report.Aborted ? "N/A" : std::to_string(t.Found);
}

// Prints the term's ELS through printRow(start, skip), one row at a time; false when Ctrl-C
// stopped it.
template <typename PrintRow>
bool PrintRows(const TermResult& t, PrintRow printRow) {
    // The ELS sit in the plain slot at indexes 1 to Count. The interrupt is checked before every
    // row, so Ctrl-C stops even a very long list between two rows.
    const auto& slot = t.Entry.Slots[qel::kPlainSlot];
    for (std::int32_t i = 1; i <= slot.Count; ++i) {
        if (InterruptGuard::Interrupted()) return false;
        printRow(slot.Starts[i], slot.Skips[i]);
    }
    return true;
}

// Prints two header lines, a column header only when there is at least one ELS, then one row per
// ELS. An interrupted list returns false and leaves out the closing blank line.
bool PrintTable(const qel::Session& session, const TermResult& t, bool countOnly) {
    const auto& e = t.Entry;
    std::printf("Term %s (%s, %s)  skips %d..%d%s  range %s, %d letters\n",
                qel::HebrewToUtf8(e.TermLetters).c_str(), t.Input.c_str(),
                qel::HebrewToLatin(e.TermLetters, qel::SchemeCO).c_str(), e.FromSkip, e.ToSkip,
                e.Toroidal ? " toroidal" : "", session.Text.RangeName.c_str(),
                session.Text.TextLength);
    std::printf("Expected %d  R factor %s  Odds %s%%  Found %s  Time %s\n", e.Expected,
                qel::FormatReal(3, 3, 1, t.Expectation.R).c_str(),
                qel::FormatReal(3, 2, 100, t.Expectation.OddsValue).c_str(), FoundText(t).c_str(),
                qel::FormatLongTime(t.Report.Days).c_str());
    if (countOnly) return true;
    if (e.Slots[qel::kPlainSlot].Count > 0)
        std::printf("%10s %10s  %-24s %s\n", "start", "skip", "verse", "letters");
    const bool done = PrintRows(t, [&](std::int32_t start, std::int32_t skip) {
        std::printf("%10d %10d  %-24s %s\n", start, skip, PositionReference(session, start).c_str(),
                    qel::ElsLetters(session.Text, start, skip, e.TermLetters.size()).c_str());
    });
    if (done) std::printf("\n");
    return done;
}

// header is true only for the first term, so all terms form one CSV table. --count-only uses its
// own eight columns with one line per term; otherwise the columns and rows come from the ELS list
// export.
bool PrintCsv(const qel::Session& session, const TermResult& t, bool countOnly, bool header) {
    const auto& e = t.Entry;
    if (countOnly) {
        if (header) std::printf("term,from,to,toroidal,expected,r_factor,odds_percent,found\n");
        std::fputs(
            qel::CsvLine({qel::HebrewToUtf8(e.TermLetters), std::to_string(e.FromSkip),
                          std::to_string(e.ToSkip), e.Toroidal ? "yes" : "no",
                          std::to_string(e.Expected), qel::FormatReal(3, 3, 1, t.Expectation.R),
                          qel::FormatReal(3, 2, 100, t.Expectation.OddsValue), FoundText(t)})
                .c_str(),
            stdout);
        return true;
    }
    if (header) std::fputs(qel::CsvLine(qel::ElsListColumns()).c_str(), stdout);
    return PrintRows(t, [&](std::int32_t start, std::int32_t skip) {
        std::fputs(
            qel::CsvLine(qel::ElsListRow(*session.Book, session.Text, e.TermLetters, start, skip))
                .c_str(),
            stdout);
    });
}

// One term object; with the list, its "els" rows are written one by one.
bool PrintJson(const qel::Session& session, const TermResult& t, bool countOnly, bool first) {
    // CmdEls has already written "[" before the first term; each term object is preceded by a
    // newline, and every object after the first also by a comma.
    const auto& e = t.Entry;
    Json head;
    head["term"] = qel::HebrewToUtf8(e.TermLetters);
    head["input"] = t.Input;
    head["range"] = session.Text.RangeName;
    head["letters_in_range"] = session.Text.TextLength;
    head["from"] = e.FromSkip;
    head["to"] = e.ToSkip;
    head["toroidal"] = e.Toroidal;
    head["expected"] = e.Expected;
    // An R factor of -1 cannot be computed (nothing is expected).
    head["r_factor"] = t.Expectation.R == -1 ? Json() : JsonNumber(t.Expectation.R);
    // JsonNumber turns an infinite or NaN odds value into null.
    head["odds_percent"] = JsonNumber(t.Expectation.OddsValue * 100);
    // An aborted search gives null rather than a partial count.
    head["found"] = t.Report.Aborted ? Json() : Json(t.Found);
    head["time"] = qel::FormatLongTime(t.Report.Days);
    std::fputs(first ? "\n" : ",\n", stdout);
    if (countOnly) {
        std::fputs(JsonText(head).c_str(), stdout);
        return true;
    }
    std::fputs(JsonOpenArray(head, "els").c_str(), stdout);
    bool firstRow = true;
    // row is reused for every ELS; its keys are set in the same order each time, so each row keeps
    // the order start, skip, verse, letters.
    Json row;
    const bool done = PrintRows(t, [&](std::int32_t start, std::int32_t skip) {
        row["start"] = start;
        row["skip"] = skip;
        row["verse"] = PositionReference(session, start);
        row["letters"] = qel::ElsLetters(session.Text, start, skip, e.TermLetters.size());
        // Each row after the first is preceded by a comma, and every row starts on its own line.
        std::printf("%s\n%s", firstRow ? "" : ",", JsonText(row).c_str());
        firstRow = false;
    });
    // With no rows the term ends as "els":[]} on the same line. After an interrupt nothing is
    // closed here, and CmdEls returns before the outer array's bracket.
    if (done) std::fputs(firstRow ? "]}" : "\n]}", stdout);
    return done;
}

// Each term as the search list would hold it: the default range, narrowed by --from/--to
// within it, and the rounded expectation.
bool MakeEntries(const Options& o, const qel::Text& text, std::vector<TermResult>& results,
                 std::string& error) {
    // results is sized to the number of terms and filled in the same order. Every term is checked
    // before any search starts, so a bad term is a usage error before time is spent on the others.
    results.resize(o.Terms.size());
    for (std::size_t i = 0; i < o.Terms.size(); ++i) {
        TermResult& t = results[i];
        t.Input = o.Terms[i];
        qel::Term term;
        // Only bounds that were typed are passed on; an empty optional leaves the bound to
        // TypedTerm.
        const auto from = o.HasFrom ? std::optional(o.From) : std::nullopt;
        const auto to = o.HasTo ? std::optional(o.To) : std::nullopt;
        if (!TypedTerm(t.Input, o.Scheme, o.Toroidal, from, to, text, term, error)) return false;
        qel::SetEntryTerm(t.Entry, term);
        t.Expectation = term.Expectation;
    }
    return true;
}

// Searches one term: its whole list, or with --count-only its count alone.
void SearchTerm(const Options& o, const qel::Text& text, TermResult& t, qel::Progress& progress,
                qel::StopFlags& stop, int threads) {
    // With --count-only only Aborted, Days and Found are set from CountEls, and Report.Count keeps
    // its default. Otherwise the toroidal or linear search fills the entry and its report, and
    // Found copies Report.Count.
    if (o.CountOnly) {
        // The count needs no list.
        const qel::ElsCount count = qel::CountEls(t.Entry, text, progress, stop, threads);
        t.Report.Aborted = count.Aborted;
        t.Report.Days = count.Days;
        t.Found = count.Count;
        return;
    }
    t.Report = o.Toroidal ? qel::ToroidalElsSearch(t.Entry, text, progress, stop, threads)
                          : qel::LinearElsSearch(t.Entry, text, progress, stop, threads);
    t.Found = t.Report.Count;
}

// Prints one searched term in the chosen format; false when Ctrl-C stopped the list.
bool PrintTerm(const Options& o, const qel::Session& session, const TermResult& t, bool first) {
    // All three formats return false only when Ctrl-C stopped a list while it was being printed.
    switch (o.Output) {
        case Format::Table:
            return PrintTable(session, t, o.CountOnly);
        case Format::Csv:
            return PrintCsv(session, t, o.CountOnly, first);
        case Format::Json:
            return PrintJson(session, t, o.CountOnly, first);
    }
    return true;
}

}  // namespace

// Parses, opens the book and the optional range, builds every entry, then searches and prints one
// term at a time, so each term's list is printed and dropped before the next search starts.
int CmdEls(const Args& argsIn) {
    Args args = argsIn;
    if (TakeHelp(args, kHelp)) return 0;
    Options o;
    std::string error;
    if (!ParseArgs(args, o, error)) return UsageError(kCommand, error);

    qel::Session session;
    if (!OpenBook(o.Common, session, kCommand)) return 1;
    if (!o.Range.empty() && !SetRange(session, o.Range, error)) return Failure(kCommand, error);
    const qel::Text& text = session.Text;
    std::vector<TermResult> results;
    if (!MakeEntries(o, text, results, error)) return UsageError(kCommand, error);

    qel::StopFlags stop;
    // Ctrl-C stops the search and also the printing of its list.
    InterruptGuard interrupt(stop.ElsSearchAborted);
    CliProgress progress(o.Common.Quiet, std::chrono::seconds(1));
    // hardware_concurrency may return 0; std::max raises that to 1.
    const int threads = o.Threads > 0
                            ? o.Threads
                            : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));

    bool searchCanceled = false;
    bool printCanceled = false;
    std::int64_t found = -1;  // ELS of the term at hand, once its search is done
    try {
        // The JSON output is one array of term objects; PrintJson writes the separators between
        // them.
        if (o.Output == Format::Json) std::printf("[");
        for (std::size_t i = 0; i < results.size(); ++i) {
            TermResult& t = results[i];
            // Reset before each search so that a bad_alloc during the search reports -1 and not
            // the previous term's count.
            found = -1;
            SearchTerm(o, text, t, progress, stop, threads);
            found = t.Found;
            // Either the engine's report or the guard's flag may show the interrupt, and either
            // one ends the run.
            searchCanceled = t.Report.Aborted || InterruptGuard::Interrupted();
            if (searchCanceled) {
                // The engine has said so itself unless quiet.
                if (!t.Report.Aborted || o.Common.Quiet)
                    std::fprintf(stderr, "ELS search canceled by user\n");
                break;
            }
            // i == 0 marks the first term, for the CSV header and the JSON separator.
            const bool done = PrintTerm(o, session, t, i == 0);
            std::fflush(stdout);
            // Drops the printed list before the next term is searched.
            t.Entry = {};  // its list is printed
            if (!done) {
                printCanceled = true;
                break;
            }
        }
    } catch (const qel::ElsOutOfMemory& e) {
        progress.EndPercent();
        return OutOfMemory(kCommand, "", e.Found, "ELS", kElsMemoryHint);
    } catch (const std::bad_alloc&) {
        progress.EndPercent();
        return OutOfMemory(kCommand, "", found, "ELS", kElsMemoryHint);
    }
    // Returns 130 before the JSON array's closing bracket is written.
    if (printCanceled) {
        std::fprintf(stderr, "ELS list canceled by user\n");
        return 130;
    }
    // Also reached after a canceled search, so the JSON array is closed then as well; the exit
    // code is still 130.
    if (o.Output == Format::Json) std::printf("\n]\n");
    return searchCanceled ? 130 : 0;
}

}  // namespace qelcli
