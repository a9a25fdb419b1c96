// Helpers every qel-cli sub-command shares: option parsing, the data root, opening a book,
// reporting errors.
//
// A sub-command typically does:
//     CommonOptions common;
//     std::string error;
//     if (!TakeCommonOptions(args, common, error)) return UsageError("els", error);
//     ... TakeOption / TakeFlag for its own options ...
//     if (!RejectUnknownOptions(args, "els", error)) return UsageError("els", error);
//     qel::Session session;
//     if (!OpenBook(common, session, "els")) return 1;
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CliJson.h"
#include "Commands.h"
#include "corpus/Progress.h"
#include "corpus/QEL_const.h"
#include "matrix/MatrixDisplay.h"
#include "matrix/MatrixSearch.h"
#include "search/Term.h"
#include "session/Session.h"

namespace qelcli {

struct CommonOptions {
    std::string DataRoot;  // from --data-root; empty: $QEL_DATA_ROOT, else the program's folder
    std::string Book = "BERESHIT";  // descriptor stem, from --book
    bool Quiet = false;             // --quiet: no progress texts on stderr
};

// Takes "--data-root DIR", "--book STEM" and "--quiet" (also written "--opt=value") out of
// args. False with error when an option lacks its value.
bool TakeCommonOptions(Args& args, CommonOptions& options, std::string& error);

// Takes "--help" out of args and prints help to stdout; true then (the command returns 0).
bool TakeHelp(Args& args, const char* help);

// Takes "--name VALUE" (or "--name=VALUE") out of args. Returns true when present; a
// missing value sets error (check it when the result is false).
bool TakeOption(Args& args, const std::string& name, std::string& value, std::string& error);
// Takes every occurrence of a repeatable option, in order.
bool TakeRepeatedOption(Args& args, const std::string& name, std::vector<std::string>& values,
                        std::string& error);
// Takes "--name" out of args; true when it was there.
bool TakeFlag(Args& args, const std::string& name);
// Fails (with error naming it) when an argument starting with "--" is left.
bool RejectUnknownOptions(const Args& args, std::string& error);

// Takes "--threads N" into threads (left as it is when the option is not there). N is a whole
// number from 1 to kMaxThreads; false with error otherwise.
inline constexpr std::int32_t kMaxThreads = 256;
bool TakeThreads(Args& args, std::int32_t& threads, std::string& error);

// Takes "--scheme CO|MC" (either case) into scheme. False with error on any other value.
bool TakeScheme(Args& args, int& scheme, std::string& error);

// A whole number that is all of text.
bool ParseInt(const std::string& text, std::int32_t& value);

// The data root with a trailing '/'.
std::string DataRootOf(const CommonOptions& options);

// Opens options.Book of the data root into the session, its whole text the one searched, with
// progress texts on stderr unless quiet. On failure prints "qel-cli COMMAND: error" to stderr
// and returns false.
bool OpenBook(const CommonOptions& options, qel::Session& session, const char* command);

// Narrows the loaded range to "torah", "tanach", PLACE or PLACE-PLACE, where PLACE is
// BOOK[:CHAPTER[:VERSE]] (a lone PLACE is all it names), and counts its letters
// (qel::SelectRange).
bool SetRange(qel::Session& session, const std::string& range, std::string& error);

// A term typed on the command line (qel::MakeTerm, '?' a wildcard), its skip range narrowed
// by --from/--to within its default range. False with the message when the text makes no
// term or the bounds leave no skip.
bool TypedTerm(const std::string& typed, int scheme, bool toroidal,
               std::optional<std::int32_t> from, std::optional<std::int32_t> to,
               const qel::Text& text, qel::Term& term, std::string& error);

// Prints "qel-cli COMMAND: message" to stderr; returns 1 (a failure) or 2 (a usage error).
int Failure(const char* command, const std::string& message);
int UsageError(const char* command, const std::string& message);

// What bounds the memory of a run, for OutOfMemory: the ELS a term's search keeps, or the
// matrices of a matrix search (of qel-cli matrix, of a project).
inline constexpr const char* kElsMemoryHint =
    "narrow the skip range (--from, --to) or the text (--range)";
inline constexpr const char* kMatrixMemoryHint =
    "lower l2 (--l2) or the box (--columns, --rows), drop SlaveWords, or keep fewer matrices "
    "(--max-matrices N)";
inline constexpr const char* kProjectElsMemoryHint =
    "narrow the MasterWord's skip range or the project's range";
inline constexpr const char* kProjectMatrixMemoryHint =
    "lower the project's l2 or its box (Columns, Rows), or drop SlaveWords";

// Prints "qel-cli COMMAND: [SUBJECT: ]out of memory", with how many `what` had been found when
// found is not negative, and the hint; returns 1. Allocates nothing.
int OutOfMemory(const char* command, const char* subject, std::int64_t found, const char* what,
                const char* hint);

// Progress texts of the status panel on stderr.
class StderrProgress : public qel::Progress {
public:
    void ShowPhase(qel::Phase phase, const std::string& message) override;
};

// Status texts on stderr and, during long loops, a percentage: at most every half second,
// and not before firstAfter has passed, so that quick loops print none.
class CliProgress : public qel::Progress {
public:
    CliProgress(bool quiet, std::chrono::milliseconds firstAfter)
        : quiet_(quiet), firstAfter_(firstAfter) {}
    void ShowPhase(qel::Phase phase, const std::string& message) override;
    void ProgressStart(std::int64_t maximum) override;
    void ProgressStep(std::int64_t position) override;
    void ProgressCount(std::int64_t found) override { found_ = found; }
    // Ends a percentage line, so that the next text on stderr starts a line of its own.
    void EndPercent();

private:
    bool quiet_;
    std::chrono::milliseconds firstAfter_;
    bool percentShown_ = false;
    int lastPercent_ = -1;  // in tenths
    std::int64_t maximum_ = 0;
    std::int64_t found_ = -1;  // the run's count so far, when it reports one
    int shownWidth_ = 0;       // characters of the percentage line on screen
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastShown_;
};

// While it lives, Ctrl-C (SIGINT) and SIGTERM set the stop flag it watches (the engine polls
// it) and Interrupted(), instead of ending the program; the previous handlers come back when
// it goes. One at a time.
class InterruptGuard {
public:
    explicit InterruptGuard(std::atomic<bool>& stop);
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
    // Points Ctrl-C at another flag, for the next phase of a search.
    void Watch(std::atomic<bool>& stop);
    static bool Interrupted();

private:
    void (*previous_)(int);
    void (*previousTerm_)(int);
};

// The program's exit code for a command that returned `code`: a stop (130) that SIGTERM asked
// for ends with 143, as a program ended by that signal does.
int ExitCodeOf(int code);

// A whole search of the session as the commands run it: progress on stderr (none when
// quiet), Ctrl-C stopping whichever phase runs. `lastStatus` is the report's Status.
qel::SearchReport RunCommandSearch(qel::Session& session, bool quiet, int threads,
                                   std::string& lastStatus);

// Matrices as the commands print them.

// The verse reference of a letter position of the range.
std::string PositionReference(const qel::Session& session, std::int64_t position);

// A matrix word as written, final forms included, in UTF-8.
std::string MatrixWordText(const qel::T_MS_ELS& word);

// Matrix e (row length rowLen) as a JSON row: number, split, row length, skip, distance,
// normalized distance and each word's term, start, skip and verse.
Json MatrixJson(const qel::Session& session, const qel::T_MS_MATCHES& matrix, std::int32_t e,
                std::int32_t rowLen);

// Prints matrix e: its JSON row on a line of its own (after a comma unless first) or a
// heading line and one line per word.
void PrintMatrix(const qel::Session& session, const qel::T_MS_MATCHES& matrix, std::int32_t e,
                 std::int32_t rowLen, bool json, bool first);

// Fonts need a GUI application; pictures need no screen. Keep it while drawing.
std::unique_ptr<QGuiApplication> PictureApplication();

// A matrix laid out as the matrix view first shows it.
qel::MatrixDisplay FirstDisplay(const qel::Session& session, const qel::MatrixParameters& params,
                                const qel::T_MS_MATCHES& matrix);

// The matrix export's picture of a display: title and author (the export's default author
// when empty) around the matrix.
QImage MatrixPictureOf(const qel::Session& session, const qel::MatrixDisplay& display,
                       const qel::T_MS_MATCHES& matrix, const qel::MatrixViewSettings& settings,
                       const std::string& title, const std::string& author);

// The picture formats, as file extensions: "bmp", "jpg", "png" and "svg"; JPEG and PNG unless
// --format names others.
inline const std::vector<std::string> kDefaultPictureFormats{"jpg", "png"};
// Reads --format's comma-separated list into formats, each once in the order given. False,
// with error naming it, for a format not in the list above or SVG in a build without it.
bool ParsePictureFormats(const std::string& list, std::vector<std::string>& formats,
                         std::string& error);

// A picture to write: the image, its file stem and, for a matrix, how to draw it as SVG (the
// others have no SVG form and are written in the other formats only).
struct PictureOut {
    QImage Picture;
    QString Stem;
    std::function<bool(const QString& path, QString& error)> Svg;
};
// Writes each picture as folder/stem.EXT for each of formats, in order, and collects the paths.
bool WritePictures(const std::vector<PictureOut>& pictures, const std::string& folder,
                   const std::vector<std::string>& formats, std::vector<std::string>& paths,
                   std::string& error);
// The SVG writer of a matrix picture: the same picture as MatrixPictureOf, as vectors.
std::function<bool(const QString&, QString&)> MatrixSvgWriter(
    const qel::Session& session, const qel::MatrixDisplay& display, const qel::T_MS_MATCHES& matrix,
    const qel::MatrixViewSettings& settings, const std::string& title, const std::string& author);

// Draws a matrix as the matrix view first shows it, with title and author around it, writes it
// into folder in formats named after the title and prints the paths. Returns the command's
// exit code.
int WriteMatrixPicture(const qel::Session& session, const qel::MatrixParameters& params,
                       const qel::T_MS_MATCHES& matrix, const qel::MatrixViewSettings& settings,
                       const std::string& title, const std::string& author,
                       const std::string& folder, const char* command,
                       const std::vector<std::string>& formats = kDefaultPictureFormats);

}  // namespace qelcli
