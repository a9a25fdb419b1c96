/*
 * Shared plumbing for the qel-cli sub-commands. It takes options out of a mutable argument list,
 * opens a book into a session, prints errors and progress on stderr, routes SIGINT and SIGTERM
 * into engine stop flags, and prints or draws matrices. Options are taken by erasing them from
 * args, so a command takes all of its own options before RejectUnknownOptions checks what is left.
 * A search runs under an InterruptGuard; the signal handler writes g_interrupted and the flag
 * g_stop points at, and PhaseWatch re-points g_stop when the matrix phase starts. Pictures are
 * drawn under the QGuiApplication from PictureApplication, which must live until writing ends.
 */
#include "CliCommon.h"

#include <QDir>
#include <QGuiApplication>
#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "MatrixRender.h"
#include "SimulateMpi.h"
#include "corpus/Alphabet.h"
#include "corpus/BookFiles.h"
#include "corpus/DataRoot.h"
#include "corpus/Encoding.h"
#include "corpus/RangeSelection.h"
#include "corpus/VerseIndex.h"
#include "search/Expected.h"

namespace qelcli {
namespace {

// Set from the SIGINT and SIGTERM handler: the engine polls the first, the command the second
// (the signal's number).
std::atomic<std::atomic<bool>*> g_stop{nullptr};
// Holds the number of the last signal caught, 0 when none; volatile sig_atomic_t is the type a
// handler may write.
volatile std::sig_atomic_t g_interrupted = 0;
// A signal handler may only touch lock-free atomics, so the pointer load in OnInterrupt depends on
// this holding.
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);

// Records which signal came, then raises the watched flag; with no flag watched (g_stop null) only
// the number is recorded.
extern "C" void OnInterrupt(int signal) {
    g_interrupted = signal;
    if (std::atomic<bool>* stop = g_stop.load()) stop->store(true);
}

std::string Normalized(long double closeness) {
    return qel::FormatReal(3, 3, 1, closeness);
}

// Half-way values go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
long long Rounded(long double distance) {
    return static_cast<long long>(qel::RoundHalfEven(distance));
}

}  // namespace

bool TakeHelp(Args& args, const char* help) {
    if (!TakeFlag(args, "help")) return false;
    std::fputs(help, stdout);
    return true;
}

// Only the first match is taken, scanning left to right. With {"--book","X","a"}, value is "X" and
// args shrink to {"a"}. A trailing "--book" sets "--book needs a value", returns false and leaves
// args as they were. The word after the flag is taken even if it starts with "--". error is never
// cleared here, so false means absent unless error is set.
bool TakeOption(Args& args, const std::string& name, std::string& value, std::string& error) {
    const std::string flag = "--" + name;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == flag) {
            if (i + 1 >= args.size()) {
                error = flag + " needs a value";
                return false;
            }
            value = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            return true;
        }
        // A prefix test: "--book=" yields an empty value, while "--bookx=1" does not match.
        if (args[i].compare(0, flag.size() + 1, flag + "=") == 0) {
            value = args[i].substr(flag.size() + 1);
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

bool TakeRepeatedOption(Args& args, const std::string& name, std::vector<std::string>& values,
                        std::string& error) {
    // Cleared because TakeOption never clears it. values is appended to, not emptied, and the loop
    // ends at the first absent or valueless occurrence.
    error.clear();
    std::string value;
    while (TakeOption(args, name, value, error)) values.push_back(value);
    return error.empty();
}

// Removes only the first "--name"; a repeated flag leaves the second for RejectUnknownOptions.
// "--name=x" does not match.
bool TakeFlag(Args& args, const std::string& name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--" + name) {
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

bool TakeCommonOptions(Args& args, CommonOptions& options, std::string& error) {
    error.clear();
    // Each result is checked through error, since TakeOption's false alone cannot tell absent from
    // valueless.
    TakeOption(args, "data-root", options.DataRoot, error);
    if (!error.empty()) return false;
    TakeOption(args, "book", options.Book, error);
    if (!error.empty()) return false;
    // Overwrites Quiet, so an earlier true is lost when the flag is absent.
    options.Quiet = TakeFlag(args, "quiet");
    return true;
}

bool RejectUnknownOptions(const Args& args, std::string& error) {
    for (const std::string& a : args) {
        // A bare "--" and single-dash words pass; anything longer starting with "--" fails.
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

bool TakeThreads(Args& args, std::int32_t& threads, std::string& error) {
    std::string value;
    // Absent leaves threads unchanged and succeeds. "0", "257" and "4x" fail; "256" is accepted.
    if (!TakeOption(args, "threads", value, error)) return error.empty();
    std::int32_t n = 0;
    if (!ParseInt(value, n) || n < 1 || n > kMaxThreads) {
        error = "--threads takes a whole number from 1 to " + std::to_string(kMaxThreads);
        return false;
    }
    threads = n;
    return true;
}

bool TakeScheme(Args& args, int& scheme, std::string& error) {
    std::string value;
    if (TakeOption(args, "scheme", value, error)) {
        // Only these exact spellings match; "Co" is rejected. When the option is absent, scheme is
        // left as it was.
        if (value == "CO" || value == "co") {
            scheme = qel::SchemeCO;
        } else if (value == "MC" || value == "mc") {
            scheme = qel::SchemeMC;
        } else {
            error = "--scheme is CO or MC";
        }
    }
    return error.empty();
}

bool ParseInt(const std::string& text, std::int32_t& value) {
    // The whole string must parse: "12 " and "" fail, "-5" parses, "+5" fails, and a value beyond
    // int32 fails. For "12x" value is already set to 12 although false is returned.
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && p == text.data() + text.size();
}

std::string DataRootOf(const CommonOptions& options) {
    return qel::ResolveDataRoot(qel::ProgramFolder(), options.DataRoot);
}

// session.Book is dereferenced before it is replaced, so it must already point at a book. loud
// lives for this call only, which is as long as progress refers to it.
bool OpenBook(const CommonOptions& options, qel::Session& session, const char* command) {
    StderrProgress loud;
    qel::Progress& progress = options.Quiet ? qel::SilentProgress() : loud;
    qel::OpenBookResult result =
        qel::OpenBookFiles(*session.Book, DataRootOf(options), options.Book, progress);
    // On failure Book, Translation and Text are not reassigned here.
    if (!result.Ok) {
        Failure(command, result.Error);
        return false;
    }
    session.Book = std::move(result.Book);
    session.Translation = std::move(result.Translation);
    // Text is rebuilt from the new book, so it covers the whole book and any earlier range is
    // dropped.
    session.Text = qel::WholeBookText(*session.Book);
    return true;
}

bool SetRange(qel::Session& session, const std::string& range, std::string& error) {
    return qel::SelectRange(*session.Book, session.Text, range, error);
}

bool TypedTerm(const std::string& typed, int scheme, bool toroidal,
               std::optional<std::int32_t> from, std::optional<std::int32_t> to,
               const qel::Text& text, qel::Term& term, std::string& error) {
    qel::MadeTerm made = qel::MakeTerm(typed, scheme, toroidal, text);
    if (!made) {
        error = made.Error;
        return false;
    }
    term = std::move(made.Value);
    // Narrowing runs only when --from or --to was given. On its failure term has already been
    // assigned, and the message cites the default range, derived from the term's letters, the
    // toroidal flag and the text length.
    if ((from || to) && !qel::NarrowTermRange(term, from, to, text)) {
        const qel::SkipRange def = qel::DefaultSkipRange(term.Letters, toroidal, text.TextLength);
        error = "'" + typed + "': --from and --to leave no skip within its default range " +
                std::to_string(def.Min) + ".." + std::to_string(def.Max);
        return false;
    }
    return true;
}

// Messages quote what the user typed and what files hold: never a control byte raw.
int Failure(const char* command, const std::string& message) {
    std::fprintf(stderr, "qel-cli %s: %s\n", command, qel::EscapeControlBytes(message).c_str());
    return 1;
}

int UsageError(const char* command, const std::string& message) {
    std::fprintf(stderr, "qel-cli %s: %s (see qel-cli %s --help)\n", command,
                 qel::EscapeControlBytes(message).c_str(), command);
    return 2;
}

// Builds no std::string, only fixed-format writes, so it can report after an allocation failed.
// subject must be non-null. ("els", "", 42, "ELS", hint) prints "qel-cli els: out of memory after
// 42 ELS found; hint"; a negative found drops the count.
int OutOfMemory(const char* command, const char* subject, std::int64_t found, const char* what,
                const char* hint) {
    std::fprintf(stderr, "qel-cli %s: ", command);
    if (subject[0] != '\0') std::fprintf(stderr, "%s: ", subject);
    std::fprintf(stderr, "out of memory");
    if (found >= 0)
        std::fprintf(stderr, " after %lld %s found", static_cast<long long>(found), what);
    std::fprintf(stderr, "; %s\n", hint);
    return 1;
}

// The phase is ignored and every message is printed, empty ones included.
void StderrProgress::ShowPhase(qel::Phase, const std::string& message) {
    std::fprintf(stderr, "%s\n", qel::EscapeControlBytes(message).c_str());
}

void CliProgress::ShowPhase(qel::Phase, const std::string& message) {
    if (quiet_ || message.empty()) return;
    // Erases a percentage line in place: carriage return, shownWidth_ blanks, carriage return, so
    // the message starts at column 0.
    if (percentShown_) std::fprintf(stderr, "\r%*s\r", shownWidth_, "");
    percentShown_ = false;
    std::fprintf(stderr, "%s\n", qel::EscapeControlBytes(message).c_str());
}

void CliProgress::EndPercent() {
    if (percentShown_) std::fputs("\n", stderr);
    percentShown_ = false;
}

// shownWidth_ and percentShown_ are kept. lastShown_ starts at the start time, so the first
// percentage needs both firstAfter_ and half a second to pass.
void CliProgress::ProgressStart(std::int64_t maximum) {
    maximum_ = maximum;
    lastPercent_ = -1;
    found_ = -1;
    started_ = std::chrono::steady_clock::now();
    lastShown_ = started_;
}

void CliProgress::ProgressStep(std::int64_t position) {
    if (quiet_ || maximum_ <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - started_ < firstAfter_ || now - lastShown_ < std::chrono::milliseconds(500)) return;
    lastShown_ = now;
    // In tenths, so that a long first step of a long run shows that it moves.
    const int permille = static_cast<int>(position * 1000 / maximum_);
    // lastShown_ has already moved on, so an unchanged value still waits a further half second
    // before the next try.
    if (permille == lastPercent_) return;  // keep a log of stderr short
    lastPercent_ = permille;
    char line[64];
    int width = std::snprintf(line, sizeof line, "%3d.%d%%", permille / 10, permille % 10);
    if (found_ >= 0) {
        // Adds the count only after ProgressCount reported one, since found_ is reset to -1 at
        // start.
        width += std::snprintf(line + width, sizeof line - static_cast<std::size_t>(width),
                               "  %lld found", static_cast<long long>(found_));
    }
    // Blanks over the end of a longer line before.
    std::fprintf(stderr, "\r%s%*s", line, std::max(shownWidth_ - width, 0), "");
    // Never shrinks, so every later line is padded to the widest one shown since construction.
    shownWidth_ = std::max(shownWidth_, width);
    percentShown_ = true;
}

// Resetting g_interrupted keeps an earlier run's signal from counting. g_stop is set before the
// handlers go in, so a signal arriving at once finds its flag.
InterruptGuard::InterruptGuard(std::atomic<bool>& stop) {
    g_interrupted = 0;
    g_stop = &stop;
    previous_ = std::signal(SIGINT, OnInterrupt);
    previousTerm_ = std::signal(SIGTERM, OnInterrupt);
}

// Handlers are restored before g_stop is cleared; g_interrupted is kept, so Interrupted() and
// ExitCodeOf still see the signal after the guard is gone.
InterruptGuard::~InterruptGuard() {
    std::signal(SIGINT, previous_);
    std::signal(SIGTERM, previousTerm_);
    g_stop = nullptr;
}

// Only the pointer moves; the earlier flag keeps whatever value it had.
void InterruptGuard::Watch(std::atomic<bool>& stop) {
    g_stop = &stop;
}

bool InterruptGuard::Interrupted() {
    return g_interrupted != 0;
}

int ExitCodeOf(int code) {
    // 130 is the stop code; only when SIGTERM caused it does the exit code become 128 plus
    // SIGTERM's number.
    return code == 130 && g_interrupted == SIGTERM ? 128 + SIGTERM : code;
}

std::string PositionReference(const qel::Session& session, std::int64_t position) {
    const qel::Book& book = *session.Book;
    return qel::VerseReference(book, qel::VerseOfPosition(book, session.Text, position));
}

std::string MatrixWordText(const qel::T_MS_ELS& word) {
    // HebrewText is preferred; TermLetters is used only when HebrewText is empty.
    return qel::HebrewToUtf8(word.HebrewText.empty() ? word.TermLetters : word.HebrewText);
}

Json MatrixJson(const qel::Session& session, const qel::T_MS_MATCHES& mx, std::int32_t e,
                std::int32_t rowLen) {
    Json row;
    row["number"] = e;
    row["split"] = mx.SplitIndex;
    row["row_length"] = rowLen;
    row["skip"] = mx.MatrixSkip;
    row["distance"] = Rounded(mx.Distance);
    row["normalized_distance"] = JsonNumber(mx.Closeness);
    Json& words = row["words"] = Json::array();
    // Words are listed from index 1; entry 0 is not output.
    for (std::size_t w = 1; w < mx.Words.size(); ++w) {
        const qel::T_MS_ELS& word = mx.Words[w];
        words.push_back({{"term", MatrixWordText(word)},
                         {"start", word.Start},
                         {"skip", word.Skip},
                         {"verse", PositionReference(session, word.Start)}});
    }
    return row;
}

void PrintMatrix(const qel::Session& session, const qel::T_MS_MATCHES& mx, std::int32_t e,
                 std::int32_t rowLen, bool json, bool first) {
    if (json) {
        // The comma goes before a row, not after it, so rows can be joined without knowing which
        // is last; no newline follows the row.
        std::printf("%s\n%s", first ? "" : ",",
                    JsonText(MatrixJson(session, mx, e, rowLen)).c_str());
        return;
    }
    std::printf("Matrix %d  split %d  row length %d  distance %lld  normalized distance %s\n", e,
                mx.SplitIndex, rowLen, Rounded(mx.Distance), Normalized(mx.Closeness).c_str());
    for (std::size_t w = 1; w < mx.Words.size(); ++w) {
        const qel::T_MS_ELS& word = mx.Words[w];
        std::printf("  %-12s %10d %10d  %s\n", MatrixWordText(word).c_str(), word.Start, word.Skip,
                    PositionReference(session, word.Start).c_str());
    }
}

qel::SearchReport RunCommandSearch(qel::Session& session, bool quiet, int threads,
                                   std::string& lastStatus) {
    // A firstAfter of zero lets the percentage show once half a second has passed.
    CliProgress progress(quiet, std::chrono::milliseconds{0});
    qel::StopFlags& stop = session.Stop;
    // Ctrl-C first raises ElsSearchAborted; the guard is destroyed on return, restoring the
    // previous handlers.
    InterruptGuard interrupt(stop.ElsSearchAborted);
    // Ctrl-C stops whichever phase is running.
    struct PhaseWatch : qel::SearchDriverObserver {
        InterruptGuard* guard;
        qel::StopFlags* stop;
        // Switches the signal to MatrixSearchAborted when the driver reports the matrix phase
        // starting.
        void MatrixSearchStarting() override { guard->Watch(stop->MatrixSearchAborted); }
    } phases;
    phases.guard = &interrupt;
    phases.stop = &stop;
    const qel::SearchReport report =
        qel::RunSearch(session, progress, qel::SilentMatrixObserver(), phases, threads);
    lastStatus = report.Status;
    return report;
}

std::unique_ptr<QGuiApplication> PictureApplication() {
    // Set only when unset, so a platform the user chose wins; setenv is the POSIX call.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static because the application object needs argc and argv to stay valid for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "qel-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

qel::MatrixDisplay FirstDisplay(const qel::Session& session, const qel::MatrixParameters& params,
                                const qel::T_MS_MATCHES& matrix) {
    return qel::BuildMatrixDisplay(matrix, qel::DisplaySkip(matrix, session.Text), params,
                                   *session.Book, session.Text);
}

namespace {

// The title, author, skip and split an exported matrix picture carries, in every format.
qelrender::MatrixExportTexts ExportTextsOf(const qel::MatrixDisplay& display,
                                           const qel::T_MS_MATCHES& matrix,
                                           const std::string& title, const std::string& author) {
    qelrender::MatrixExportTexts texts;
    texts.Title = QString::fromStdString(title);
    // An empty author leaves the export's default in place. Skip comes from the display, split
    // from the matrix.
    if (!author.empty()) texts.Author = QString::fromStdString(author);
    texts.Skip = display.Skip;
    texts.Split = matrix.SplitIndex;
    return texts;
}

}  // namespace

QImage MatrixPictureOf(const qel::Session& session, const qel::MatrixDisplay& display,
                       const qel::T_MS_MATCHES& matrix, const qel::MatrixViewSettings& settings,
                       const std::string& title, const std::string& author) {
    return qelrender::MatrixExportPicture(display, settings, *session.Book, session.Text,
                                          ExportTextsOf(display, matrix, title, author));
}

bool ParsePictureFormats(const std::string& list, std::vector<std::string>& formats,
                         std::string& error) {
    formats.clear();
    std::size_t start = 0;
    // Running up to and including size yields an empty item for an empty list or a trailing comma,
    // and that item is rejected: "png," fails on ''. "png,png,jpg" gives {png, jpg}. On failure
    // formats holds the items accepted so far.
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string format = list.substr(start, end - start);
        if (format != "bmp" && format != "jpg" && format != "png" && format != "svg") {
            error = "--format: '" + format + "' is none of bmp, jpg, png, svg";
            return false;
        }
        if (format == "svg" && !qelrender::SvgAvailable()) {
            error = "--format svg: this build has no SVG support";
            return false;
        }
        if (std::find(formats.begin(), formats.end(), format) == formats.end())
            formats.push_back(format);
        start = end + 1;
    }
    return true;
}

bool WritePictures(const std::vector<PictureOut>& pictures, const std::string& folder,
                   const std::vector<std::string>& formats, std::vector<std::string>& paths,
                   std::string& error) {
    const QString dir = QString::fromStdString(folder);
    // mkpath creates nested folders and succeeds when the folder already exists.
    if (!QDir().mkpath(dir)) {
        error = "cannot create " + folder;
        return false;
    }
    for (const PictureOut& out : pictures) {
        for (const std::string& format : formats) {
            QStringList written;
            QString why;
            bool ok = true;
            // Each picture is written in every format. SVG is written only when the picture has an
            // Svg writer, and is skipped otherwise.
            if (format != "svg") {
                ok = qelrender::WritePictureFiles(out.Picture, dir, out.Stem,
                                                  {QString::fromStdString(format)}, written, why);
            } else if (out.Svg) {
                const QString path = QDir(dir).filePath(qelrender::PictureFileStem(out.Stem) +
                                                        QStringLiteral(".svg"));
                ok = out.Svg(path, why);
                if (ok) written << path;
            }
            // Paths written before a failure are still collected, so the caller can list them;
            // writing stops at the first failure.
            for (const QString& path : written) paths.push_back(path.toStdString());
            if (!ok) {
                error = why.toStdString();
                return false;
            }
        }
    }
    return true;
}

std::function<bool(const QString&, QString&)> MatrixSvgWriter(
    const qel::Session& session, const qel::MatrixDisplay& display, const qel::T_MS_MATCHES& matrix,
    const qel::MatrixViewSettings& settings, const std::string& title, const std::string& author) {
    // session, display and settings are captured by reference and must outlive the returned
    // function; texts is a copy, and matrix is used only to build it.
    return [&session, &display, &settings, texts = ExportTextsOf(display, matrix, title, author)](
               const QString& path, QString& error) {
        return qelrender::SaveMatrixSvg(display, settings, *session.Book, session.Text, texts, path,
                                        error);
    };
}

int WriteMatrixPicture(const qel::Session& session, const qel::MatrixParameters& params,
                       const qel::T_MS_MATCHES& matrix, const qel::MatrixViewSettings& settings,
                       const std::string& title, const std::string& author,
                       const std::string& folder, const char* command,
                       const std::vector<std::string>& formats) {
    // The application object is made first and lives until the return, covering drawing and
    // writing.
    const auto app = PictureApplication();
    const qel::MatrixDisplay display = FirstDisplay(session, params, matrix);
    const QImage picture = MatrixPictureOf(session, display, matrix, settings, title, author);
    std::vector<std::string> paths;
    std::string error;
    const bool ok =
        WritePictures({{picture, QString::fromStdString(title),
                        MatrixSvgWriter(session, display, matrix, settings, title, author)}},
                      folder, formats, paths, error);
    // Paths are printed even when a later write failed, before the failure message.
    for (const std::string& path : paths) std::printf("%s\n", path.c_str());
    return ok ? 0 : Failure(command, error);
}

// Returns 0 to go on, or an exit code to end with. Under MPI, ranks other than 0 are made quiet,
// and a seed must be given so every rank uses the same one; without MPI a missing seed comes from
// the clock.
int StartMpiRun(const char* command, bool useMpi, MpiSession& session, bool& quiet, bool seedGiven,
                std::uint64_t& seed) {
    if (useMpi) {
        if (!MpiAvailable()) return UsageError(command, "this build has no MPI");
        std::string error;
        if (!session.Start(error)) return Failure(command, error);
        if (session.Rank() != 0) quiet = true;
        if (!seedGiven) return UsageError(command, "--mpi needs --seed S, the same on every rank");
    }
    if (!seedGiven) seed = qel::ClockSeed();
    return 0;
}

}  // namespace qelcli
