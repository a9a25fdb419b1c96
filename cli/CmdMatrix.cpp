// qel-cli matrix: searches a MasterWord's ELS in the open book and the matrices around them
// holding its SlaveWords, and prints the matrices sorted by skip or by distance, or one
// matrix's legend and report.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CliCommon.h"
#include "CliJson.h"
#include "Commands.h"
#include "StatsRender.h"
#include "corpus/Alphabet.h"
#include "corpus/BookFiles.h"
#include "corpus/VerseTable.h"
#include "lists/TableExport.h"
#include "matrix/MatrixDisplay.h"
#include "matrix/MatrixSearch.h"
#include "search/ElsEngine.h"
#include "search/Expected.h"
#include "search/SearchListOps.h"
#include "search/Term.h"
#include "session/Session.h"
#include "stats/MatrixStatistics.h"
#include "stats/Rank.h"

namespace qelcli {
namespace {

constexpr const char* kCommand = "matrix";
// The percentage of a long loop shows from its first half second on.

constexpr const char* kHelp =
    "usage: qel-cli matrix --master TERM [--range RANGE] [--from N] [--to N] [--toroidal]\n"
    "                      [--slave TERM[:and|:or]]... [--columns N] [--rows N] [--split N]\n"
    "                      [--f2 N] [--auto-f2] [--l2 N] [--auto-l2] [--compact]\n"
    "                      [--toroidal-matrix | --no-toroidal-matrix] [--no-sharing]\n"
    "                      [--no-skip-one] [--f2-in-rows | --no-f2-in-rows]\n"
    "                      [--sort skip|distance] [--tree] [--json] [--limit N]\n"
    "                      [--max-matrices N] [--count-only]\n"
    "                      [--picture N --out DIR [--format bmp,jpg,png,svg]]\n"
    "                      [--statistics [--matrix N] [--ranks]]\n"
    "                      [--scheme CO|MC] [--book STEM] [--data-root DIR] [--quiet]\n"
    "\n"
    "Finds the ELS of the MasterWord in the book (default BERESHIT), then around each of them\n"
    "the matrices in which the SlaveWords stand close to it.\n"
    "TERM: Hebrew letters (UTF-8) or a Latin transliteration in scheme CO (default) or MC;\n"
    "\"?\" stands for any letter. A term needs 3 to 255 letters, not all of them \"?\".\n"
    "  --range RANGE   torah, tanach, BOOK[:C[:V]] or BOOK[:C[:V]]-BOOK[:C[:V]] (e.g. Genesis);\n"
    "                  default: the whole book\n"
    "  --from, --to, --toroidal   the MasterWord's skip range, From <= To (default: its\n"
    "                  default range) and circle; SlaveWords take their default range and\n"
    "                  the same circle\n"
    "  --slave TERM[:and|:or]     a SlaveWord; \"and\" (default) must be present, \"or\" may not\n"
    "  --columns, --rows (1..300, default 40), --split (1..10, default 1)\n"
    "  --f2 N (default 25), --auto-f2; --l2 N (turns auto l2 off), --auto-l2 (default)\n"
    "  --compact       compact words only (f2 5)\n"
    "  --no-toroidal-matrix  cut windows at the ends of the text (default: wrap round)\n"
    "  --no-sharing    a SlaveWord may not share a letter with the MasterWord\n"
    "  --no-skip-one   SlaveWords in plain text (skip +1) are not collected\n"
    "  --no-f2-in-rows apply the f2 limit also to SlaveWords whose skip is below a row\n"
    "  --sort          skip (the order found, default) or distance (closest first per split)\n"
    "  --tree          print the matrix tree's node texts instead of the table\n"
    "  --json          machine-readable output\n"
    "  --limit N       print at most N matrices\n"
    "  --max-matrices N  the search stops after N matrices and keeps them; 0: no bound.\n"
    "                  Default: @LIMIT@\n"
    "  --count-only    count the matrices the search finds, keeping none, and print the count\n"
    "  --picture N --out DIR  write the picture of matrix N into DIR (named after its title)\n"
    "                  and print the paths instead of the list\n"
    "  --format LIST   the picture formats, comma-separated: bmp, jpg, png, svg (default\n"
    "                  jpg,png); svg draws the matrix as vectors, the report and legend\n"
    "                  pictures of --statistics come in the other formats given\n"
    "  --statistics    print the legend (one row per word) and the matrix report of matrix\n"
    "                  --matrix N (default 1) or of the --picture matrix, instead of the list;\n"
    "                  with --picture also write \"<title> Analysis\" and \"<title> Stats\"\n"
    "                  (the report and legend pictures) before the matrix\n"
    "  --ranks         with --statistics: compute each word's rank first (one scan of the\n"
    "                  text per word); otherwise the Rank column shows N/A\n"
    "Prints per matrix: number, split, row length, distance, normalized distance, and for each\n"
    "word its letters, start, skip and verse. Progress goes to stderr; Ctrl-C stops the search\n"
    "or the list (exit code 130).\n";

// The help with this machine's default matrix limit.
std::string Help() {
    // Replaces the first "@LIMIT@" with this machine's default matrix limit. The marker must stay
    // in kHelp: if find returned npos, replace would throw std::out_of_range.
    std::string help = kHelp;
    const std::string marker = "@LIMIT@";
    help.replace(help.find(marker), marker.size(), qel::DefaultMatrixLimitText());
    return help;
}

// And is true for a SlaveWord with the suffix ":and" or no suffix, and false for ":or".
struct SlaveOption {
    std::string Term;
    bool And = true;
};

struct Options {
    CommonOptions Common;
    std::string Master;
    std::string Range;
    bool HasFrom = false;
    bool HasTo = false;
    std::int32_t From = 0;
    std::int32_t To = 0;
    bool Toroidal = false;
    std::vector<SlaveOption> Slaves;
    qel::MatrixParameters Params;
    bool ByDistance = false;
    bool Tree = false;
    bool Json = false;
    // -1 prints every matrix found; --limit sets 0 or more.
    std::int64_t Limit = -1;
    bool CountOnly = false;
    std::int32_t Picture = 0;  // matrix number to draw; 0: none
    std::string PictureFolder;
    // Starts as the default list and is replaced as a whole when --format is given.
    std::vector<std::string> PictureFormats = kDefaultPictureFormats;
    bool Statistics = false;
    std::int32_t StatsMatrix = 0;  // the matrix described by --statistics
    bool Ranks = false;
    int Scheme = qel::SchemeCO;
};

// Takes "--name N" as a whole number within lo..hi.
bool TakeNumber(Args& args, const char* name, std::int32_t lo, std::int32_t hi, std::int32_t& value,
                bool& present, std::string& error) {
    std::string text;
    present = TakeOption(args, name, text, error);
    if (!error.empty()) return false;
    if (present && (!ParseInt(text, value) || value < lo || value > hi)) {
        error = std::string("--") + name + " takes a whole number from " + std::to_string(lo) +
                " to " + std::to_string(hi);
        return false;
    }
    return true;
}

// Columns, rows and compact words go through setters; the other fields are assigned directly. The
// order of the takes decides conflicts: --f2 comes after --compact, so a typed --f2 replaces
// whatever --compact set; --auto-l2 comes after --l2 and turns auto back on; for the paired flags
// the one taken second wins when both are given.
bool ParseMatrixParameters(Args& args, Options& o, std::string& error) {
    qel::MatrixParameters& p = o.Params;
    bool present = false;
    std::int32_t v = 0;
    if (!TakeNumber(args, "columns", 1, qel::kMatrixBoxCap, v, present, error)) return false;
    if (present) p.SetColumns(v);
    if (!TakeNumber(args, "rows", 1, qel::kMatrixBoxCap, v, present, error)) return false;
    if (present) p.SetRows(v);
    if (!TakeNumber(args, "split", 1, 10, p.Split, present, error)) return false;
    if (TakeFlag(args, "compact")) p.SetCompactWordsOnly(true);
    if (!TakeNumber(args, "f2", 1, 999999, v, present, error)) return false;
    if (present) p.F2 = v;
    // F2Auto, DisableSharingLetters and DisableSkipOne are set to false unless their flag is
    // given, whatever their defaults were.
    p.F2Auto = TakeFlag(args, "auto-f2");
    if (!TakeNumber(args, "l2", 1, 999999, v, present, error)) return false;
    if (present) {
        p.L2 = v;
        p.L2Auto = false;
    }
    if (TakeFlag(args, "auto-l2")) p.L2Auto = true;
    if (TakeFlag(args, "toroidal-matrix")) p.ToroidalMatrix = true;
    if (TakeFlag(args, "no-toroidal-matrix")) p.ToroidalMatrix = false;
    p.DisableSharingLetters = TakeFlag(args, "no-sharing");
    p.DisableSkipOne = TakeFlag(args, "no-skip-one");
    if (TakeFlag(args, "f2-in-rows")) p.DisableF2InRows = true;
    if (TakeFlag(args, "no-f2-in-rows")) p.DisableF2InRows = false;
    // 0 is accepted; the help gives it as no bound.
    if (!TakeNumber(args, "max-matrices", 0, 2147483647, p.MatrixLimit, present, error))
        return false;
    return true;
}

// Takes the options in a fixed order; each step returns as soon as error is set, so only the first
// problem is reported.
bool ParseArgs(Args args, Options& o, std::string& error) {
    if (!TakeCommonOptions(args, o.Common, error)) return false;
    // TakeOption returning false with an empty error means --master is missing, which gets its own
    // message.
    if (!TakeOption(args, "master", o.Master, error)) {
        if (error.empty()) error = "which MasterWord? e.g. qel-cli matrix --master MCH";
        return false;
    }
    // Both bounds run from -2147483647 to 2147483647, so the lowest int32 value is refused.
    if (!TakeNumber(args, "from", -2147483647, 2147483647, o.From, o.HasFrom, error)) return false;
    if (!TakeNumber(args, "to", -2147483647, 2147483647, o.To, o.HasTo, error)) return false;
    if (o.HasFrom && o.HasTo && o.From > o.To) {
        error = "--from " + std::to_string(o.From) + " is above --to " + std::to_string(o.To);
        return false;
    }
    o.Toroidal = TakeFlag(args, "toroidal");
    TakeOption(args, "range", o.Range, error);
    if (!error.empty()) return false;
    std::vector<std::string> slaves;
    // false with an empty error only means no --slave was given, which is allowed.
    if (!TakeRepeatedOption(args, "slave", slaves, error) && !error.empty()) return false;
    for (const std::string& s : slaves) {
        SlaveOption slave{s, true};
        // The suffix is taken after the last colon, e.g. "ABC:or" gives term "ABC" with And false,
        // "ABC" alone stays an "and" word, and "ABC:x" is refused.
        const std::size_t colon = s.rfind(':');
        if (colon != std::string::npos) {
            const std::string kind = s.substr(colon + 1);
            if (kind != "and" && kind != "or") {
                error = "--slave " + s + ": the suffix is :and or :or";
                return false;
            }
            slave = {s.substr(0, colon), kind == "and"};
        }
        o.Slaves.push_back(slave);
    }
    if (o.Slaves.size() > static_cast<std::size_t>(qel::kMaxSlaveWords)) {
        error = "at most 100 SlaveWords";
        return false;
    }
    if (!ParseMatrixParameters(args, o, error)) return false;
    std::string value;
    // An invalid --sort sets error and leaves ByDistance false; the test after the block returns
    // that error.
    if (TakeOption(args, "sort", value, error)) {
        if (value != "skip" && value != "distance") error = "--sort is skip or distance";
        o.ByDistance = value == "distance";
    }
    if (!error.empty()) return false;
    if (!TakeScheme(args, o.Scheme, error)) return false;
    std::int32_t limit = 0;
    bool hasLimit = false;
    if (!TakeNumber(args, "limit", 0, 2147483647, limit, hasLimit, error)) return false;
    if (hasLimit) o.Limit = limit;
    o.Tree = TakeFlag(args, "tree");
    o.Json = TakeFlag(args, "json");
    o.CountOnly = TakeFlag(args, "count-only");
    bool hasPicture = false;
    if (!TakeNumber(args, "picture", 1, 2147483647, o.Picture, hasPicture, error)) return false;
    const bool hasOut = TakeOption(args, "out", o.PictureFolder, error);
    if (!error.empty()) return false;
    // --picture and --out must be given together, and --format only with --picture.
    if (hasPicture != hasOut) {
        error = hasPicture ? "--picture needs --out DIR" : "--out goes with --picture N";
        return false;
    }
    std::string formats;
    if (TakeOption(args, "format", formats, error)) {
        if (!hasPicture) error = "--format goes with --picture N";
        // ParsePictureFormats replaces the default formats; an error from taking --format stops
        // parsing before it is called.
        if (!error.empty() || !ParsePictureFormats(formats, o.PictureFormats, error)) return false;
    }
    if (!error.empty()) return false;
    o.Statistics = TakeFlag(args, "statistics");
    o.Ranks = TakeFlag(args, "ranks");
    bool hasMatrix = false;
    if (!TakeNumber(args, "matrix", 1, 2147483647, o.StatsMatrix, hasMatrix, error)) return false;
    // --matrix and --ranks need --statistics.
    if ((hasMatrix || o.Ranks) && !o.Statistics) {
        error = std::string(hasMatrix ? "--matrix" : "--ranks") + " goes with --statistics";
        return false;
    }
    if (hasMatrix && hasPicture && o.StatsMatrix != o.Picture) {
        error = "--matrix and --picture name different matrices";
        return false;
    }
    // Without --matrix the statistics describe the --picture matrix, or matrix 1 when there is
    // none.
    if (!hasMatrix) o.StatsMatrix = hasPicture ? o.Picture : 1;
    if (!RejectUnknownOptions(args, error)) return false;
    // A leftover positional argument is an error, since terms come only through --master and
    // --slave.
    if (!args.empty()) error = "unexpected argument '" + args.front() + "'";
    return error.empty();
}

// The lists of the search: the MasterWord with its range, and the SlaveWords on its circle in
// their default ranges. Each term's translation is the text typed for it.
bool FillSearchLists(const Options& o, const qel::Text& text, qel::SearchState& search,
                     std::string& error) {
    // The MasterWord is added first and its index m is given to every SlaveWord, so all of them
    // belong to this one MasterWord. term is reused: TypedTerm fills it anew for each SlaveWord,
    // and Translation is then set to the typed text.
    qel::Term term;
    const auto from = o.HasFrom ? std::optional(o.From) : std::nullopt;
    const auto to = o.HasTo ? std::optional(o.To) : std::nullopt;
    if (!TypedTerm(o.Master, o.Scheme, o.Toroidal, from, to, text, term, error)) return false;
    term.Translation = o.Master;
    const int m = qel::AddMasterWord(search, term);
    for (const SlaveOption& s : o.Slaves) {
        // SlaveWords get no --from/--to, only the MasterWord's range is narrowed, but they share
        // --toroidal.
        if (!TypedTerm(s.Term, o.Scheme, o.Toroidal, std::nullopt, std::nullopt, text, term, error))
            return false;
        term.Translation = s.Term;
        qel::AddSlaveWord(search, m, term, s.And);
    }
    return true;
}

// False when Ctrl-C stopped the printing.
bool PrintResults(const Options& o, const qel::Session& session, const qel::SearchState& search,
                  const qel::MatrixState& state, const std::string& status) {
    // The search holds a single MasterWord, so index 1 is used throughout. order lists the matrix
    // numbers in skip or distance order, and shown caps it at --limit, e.g. 12 matrices with
    // --limit 5 print the first 5 of order, and --limit 0 prints none.
    const std::int32_t m = 1;
    const std::vector<std::int32_t> order =
        qel::MatrixListOrder(state, m, o.Params.Split, o.ByDistance);
    const std::size_t shown =
        o.Limit < 0 ? order.size() : std::min<std::size_t>(order.size(), o.Limit);
    // The JSON head is written with its "matrices" array left open; the matrices follow in the
    // loop, and the array and object are closed after it.
    if (o.Json) {
        const qel::T_SL_PLS& master = search.SearchLists[m][0];
        Json head;
        head["masterword"] = qel::HebrewToUtf8(master.TermLetters);
        head["masterword_els"] = master.Slots[qel::kPlainSlot].Count;
        head["matrices_found"] = state.MatchLastIndex[m];
        head["matrix_limit_reached"] = state.MatrixLimitReached;
        head["status"] = status;
        std::fputs(JsonOpenArray(head, "matrices").c_str(), stdout);
    } else if (o.Tree) {
        std::printf("%s\n",
                    qel::MasterWordNodeText(m, qel::WordName(search.SearchLists[m][0])).c_str());
    }
    // The split last printed; a split node is printed whenever a matrix's split differs from the
    // one before it.
    std::int32_t split = 0;
    for (std::size_t i = 0; i < shown; ++i) {
        // An interrupt returns false here before the JSON array is closed.
        if (InterruptGuard::Interrupted()) return false;
        const std::int32_t e = order[i];
        const qel::StoredMatrix& header = state.Matches.Header(e);
        const std::int32_t rowLen = header.RowLen;
        if (o.Tree && !o.Json) {
            if (header.Split != split)
                std::printf("  %s\n", qel::SplitNodeText(header.Split).c_str());
            split = header.Split;
            std::printf("    %s\n", qel::MatrixNodeText(e, rowLen).c_str());
            // Words of a stored matrix are numbered from 1; each word's length is looked up
            // through its entry in the MasterWord's terms.
            for (std::int32_t w = 1; w <= header.WordCount; ++w) {
                const qel::StoredWord& word = state.Matches.Word(e, w);
                const std::string text = qel::ElsNodeText(state.Matches.WordStart(e, w), word.Skip,
                                                          state.Matches.Term(m, word.Entry).Length);
                std::printf("      %s\n", text.c_str());
            }
            continue;
        }
        // i == 0 marks the first matrix of the list.
        PrintMatrix(session, state.Matrix(e), e, rowLen, o.Json, i == 0);
    }
    // The newline goes before "]}" only when at least one matrix was printed.
    if (o.Json) std::printf("%s]}\n", shown > 0 ? "\n" : "");
    return true;
}

// Returns 0 when matrix e is among the matrices found for MasterWord 1; otherwise it returns
// Failure's code, which callers return at once. Example: e = 7 with 5 matrices gives "--picture 7:
// there are 5 matrices". Numbers below 1 are already refused by TakeNumber.
int CheckMatrixNumber(const qel::MatrixState& state, const char* option, std::int32_t e) {
    if (e <= state.MatchLastIndex[1]) return 0;
    return Failure(kCommand, std::string(option) + " " + std::to_string(e) + ": there are " +
                                 std::to_string(state.MatchLastIndex[1]) + " matrices");
}

// Draws matrix o.Picture as the matrix view shows it first and writes it in o.PictureFormats.
int WritePicture(const Options& o, const qel::Session& session) {
    if (const int bad = CheckMatrixNumber(session.Matrix, "--picture", o.Picture)) return bad;
    // Drawn with default view settings and written in every format of o.PictureFormats.
    const qel::T_MS_MATCHES matrix = session.Matrix.Matrix(o.Picture);
    return WriteMatrixPicture(session, session.MatrixParams, matrix, qel::MatrixViewSettings{},
                              qel::MatrixTitle(matrix), "", o.PictureFolder, kCommand,
                              o.PictureFormats);
}

// Skip, rank, protocol, distance and the two R factor columns are stored as the text the legend
// shows; only book_r and matrix_r are numbers.
Json LegendJson(const qel::LegendRow& row) {
    // R factors that cannot be computed (shown " ~ ") and the MasterWord's matrix R factor
    // are null.
    auto factor = [](long double r) { return r == -1 ? Json(nullptr) : JsonNumber(r); };
    Json j;
    j["word"] = qel::HebrewToUtf8(row.Hebrew);
    j["translation"] = row.Translation;
    j["skip"] = row.Skip;
    j["rank"] = row.Rank;
    j["protocol"] = row.Protocol;
    j["distance"] = row.Distance;
    j["book_r_factor"] = row.BookRFactor;
    j["matrix_r_factor"] = row.MatrixRFactor;
    j["book_r"] = factor(row.BookR);
    j["matrix_r"] = factor(row.MatrixR);
    j["adds_to_r"] = row.AddsToR;
    j["cell_colour"] = row.CellColour;
    j["font_colour"] = row.FontColour;
    return j;
}

// Legend rows start at index 1. JSON gives matrix, legend, r_factor, report and, with --picture,
// the paths written; text gives the tab-separated legend, the report lines, then the paths.
void PrintStatistics(const Options& o, std::int32_t e, const qel::MatrixStatistics& stats,
                     const std::vector<std::string>& paths) {
    if (o.Json) {
        Json j;
        j["matrix"] = e;
        Json& legend = j["legend"] = Json::array();
        for (std::size_t u = 1; u < stats.Rows.size(); ++u)
            legend.push_back(LegendJson(stats.Rows[u]));
        j["r_factor"] = JsonNumber(stats.R);
        j["report"] = stats.Report;
        if (o.Picture > 0) j["pictures"] = paths;
        std::printf("%s\n", JsonText(j).c_str());
        return;
    }
    std::printf("Legend of matrix %d\n", e);
    std::printf(
        "Word\tTranslation\tSkip\tRank\tProtocol\td(MW,SW)\tBook R Factor\t"
        "Matrix R Factor\n");
    for (std::size_t u = 1; u < stats.Rows.size(); ++u) {
        const qel::LegendRow& r = stats.Rows[u];
        std::printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", qel::HebrewToUtf8(r.Hebrew).c_str(),
                    r.Translation.c_str(), r.Skip.c_str(), r.Rank.c_str(), r.Protocol.c_str(),
                    r.Distance.c_str(), r.BookRFactor.c_str(), r.MatrixRFactor.c_str());
    }
    std::printf("\nMatrix Report\n");
    for (const std::string& line : stats.Report) std::printf("%s\n", line.c_str());
    for (const std::string& path : paths) std::printf("%s\n", path.c_str());
}

// --statistics: the legend and report of one matrix; with --picture the report, legend and
// matrix pictures too.
int WriteStatistics(const Options& o, qel::Session& session) {
    // Ranks are computed on the local matrix before the display and statistics are built from it,
    // so that the Rank column has values. The statistics are computed twice: with the Hebrew words
    // in logical order for the terminal, and, with --picture, in display order for the pictures.
    const std::int32_t e = o.StatsMatrix;
    if (const int bad =
            CheckMatrixNumber(session.Matrix, o.Picture > 0 ? "--picture" : "--matrix", e))
        return bad;
    qel::T_MS_MATCHES matrix = session.Matrix.Matrix(e);
    if (o.Ranks) {
        for (std::size_t w = 1; w < matrix.Words.size(); ++w)
            qel::ComputeRank(matrix.Words[w], session.Text);
    }
    const qel::MatrixDisplay display = FirstDisplay(session, session.MatrixParams, matrix);
    qel::StatisticsOptions options;
    options.ReverseHebrewWords = false;  // a terminal lays Hebrew out by itself
    const qel::MatrixStatistics stats =
        qel::ComputeStatistics(matrix, display, session.Text, options);
    std::vector<std::string> paths;
    std::string error;
    bool ok = true;
    if (o.Picture > 0) {
        // Held until the end of the block, while the pictures are drawn and written.
        const auto app = PictureApplication();
        const QString title = QString::fromStdString(qel::MatrixTitle(matrix));
        // The pictures show the Hebrew words in display order, as the window's legend does.
        options.ReverseHebrewWords = true;
        const qel::MatrixStatistics shown =
            qel::ComputeStatistics(matrix, display, session.Text, options);
        const qel::MatrixViewSettings settings;
        // Three pictures in this order: report, legend, then the matrix. Only the matrix has an
        // SVG writer; the report and legend pass {} and come in the other formats given.
        ok = WritePictures(
            {{qelrender::ReportPicture(shown.Report, qelrender::ReportFont()),
              qelrender::ReportFileStem(title),
              {}},
             {qelrender::LegendPicture(shown.Rows, qelrender::DefaultLegendLook()),
              qelrender::LegendFileStem(title),
              {}},
             {MatrixPictureOf(session, display, matrix, settings, title.toStdString(), ""), title,
              MatrixSvgWriter(session, display, matrix, settings, title.toStdString(), "")}},
            o.PictureFolder, o.PictureFormats, paths, error);
    }
    // The statistics are printed even when writing failed; the exit code then reports the error.
    PrintStatistics(o, e, stats, paths);
    return ok ? 0 : Failure(kCommand, error);
}

// The text output is the count alone; JSON adds the MasterWord, its ELS count and the last status.
void PrintCount(const Options& o, const qel::SearchState& search, std::int64_t count,
                const std::string& status) {
    if (!o.Json) {
        std::printf("%lld\n", static_cast<long long>(count));
        return;
    }
    const qel::T_SL_PLS& master = search.SearchLists[1][0];
    Json head;
    head["masterword"] = qel::HebrewToUtf8(master.TermLetters);
    head["masterword_els"] = master.Slots[qel::kPlainSlot].Count;
    head["matrices_counted"] = count;
    head["status"] = status;
    std::printf("%s\n", JsonText(head).c_str());
}

// The parameters and CountOnly are placed on the session before the search, because
// RunCommandSearch receives only the session. threads = 0 is passed to it.
int SearchAndPrint(const Args& argsIn) {
    Args args = argsIn;
    if (TakeHelp(args, Help().c_str())) return 0;
    Options o;
    std::string error;
    if (!ParseArgs(args, o, error)) return UsageError(kCommand, error);

    qel::Session session;
    if (!OpenBook(o.Common, session, kCommand)) return 1;
    if (!o.Range.empty() && !SetRange(session, o.Range, error)) return Failure(kCommand, error);

    session.MatrixParams = o.Params;
    session.Matrix.CountOnly = o.CountOnly;
    qel::SearchState& search = session.Search;
    if (!FillSearchLists(o, session.Text, search, error)) return UsageError(kCommand, error);

    const qel::MatrixState& state = session.Matrix;
    std::string lastStatus;
    const qel::SearchReport report =
        RunCommandSearch(session, o.Common.Quiet, /*threads=*/0, lastStatus);
    // When a MasterWord is named as failed, the ELS message and the number found are reported;
    // otherwise the matrix hint is given with no count.
    if (report.Outcome == qel::SearchOutcome::OutOfMemory) {
        return report.FailedMasterWord > 0 ? OutOfMemory(kCommand, "", report.ElsFound,
                                                         "ELS of the MasterWord", kElsMemoryHint)
                                           : OutOfMemory(kCommand, "", -1, "", kMatrixMemoryHint);
    }
    // With --count-only a finished search prints only its count.
    if (o.CountOnly && report.Outcome == qel::SearchOutcome::Done) {
        PrintCount(o, search, report.Matrices, lastStatus);
        return 0;
    }
    if (report.Outcome == qel::SearchOutcome::MatrixLimitReached) {
        // The list that follows is not the whole search: say so even when quiet.
        if (o.Common.Quiet) std::fprintf(stderr, "%s\n", report.Message.c_str());
    } else if (report.Outcome != qel::SearchOutcome::Done || !state.MatricesAvailable) {
        return 130;
    }
    // --statistics is tried before --picture, because WriteStatistics also draws the --picture
    // matrix.
    if (o.Statistics) return WriteStatistics(o, session);
    if (o.Picture > 0) return WritePicture(o, session);
    // A new guard on the matrix search's stop flag covers the printing of the list.
    InterruptGuard printing(session.Stop.MatrixSearchAborted);
    if (!PrintResults(o, session, search, state, lastStatus)) {
        std::fprintf(stderr, "Matrix list canceled by user\n");
        return 130;
    }
    return 0;
}

}  // namespace

// An ElsOutOfMemory from anywhere in the search or printing reports the ELS found; a plain
// bad_alloc reports the matrix hint with no count.
int CmdMatrix(const Args& args) {
    try {
        return SearchAndPrint(args);
    } catch (const qel::ElsOutOfMemory& e) {
        return OutOfMemory(kCommand, "", e.Found, "ELS of the MasterWord", kElsMemoryHint);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(kCommand, "", -1, "", kMatrixMemoryHint);
    }
}

}  // namespace qelcli
