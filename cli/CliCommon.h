// Helpers every qel-cli sub-command shares: option parsing, the data root, opening a book,
// reporting errors.
//
// A sub-command typically does:
//     CommonOptions common;
//     std::string error;
//     if (!TakeCommonOptions(args, common, error)) return UsageError("els", error);
//     ... TakeOption / TakeFlag for its own options ...
//     if (!RejectUnknownOptions(args, "els", error)) return UsageError("els", error);
//     qel::CorpusState corpus;
//     if (!OpenBook(common, corpus, "els")) return 1;
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "Commands.h"
#include "corpus/Progress.h"
#include "corpus/QEL_const.h"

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

// Takes "--scheme CO|MC" (either case) into scheme. False with error on any other value.
bool TakeScheme(Args& args, int& scheme, std::string& error);

// A whole number that is all of text.
bool ParseInt(const std::string& text, std::int32_t& value);

// The data root with a trailing '/'.
std::string DataRootOf(const CommonOptions& options);

// Opens options.Book of the data root into corpus, with progress texts on stderr unless
// quiet. On failure prints "qel-cli COMMAND: error" to stderr and returns false.
bool OpenBook(const CommonOptions& options, qel::CorpusState& corpus, const char* command);

// Narrows the loaded range to "torah", "tanach", PLACE or PLACE-PLACE, where PLACE is
// BOOK[:CHAPTER[:VERSE]] (a lone PLACE is all it names), and counts its letters
// (qel::SelectRange).
bool SetRange(qel::CorpusState& corpus, const std::string& range, std::string& error);

// Prints "qel-cli COMMAND: message" to stderr; returns 1 (a failure) or 2 (a usage error).
int Failure(const char* command, const std::string& message);
int UsageError(const char* command, const std::string& message);

// Prints "qel-cli COMMAND: out of memory", with how many `what` had been found when found is
// not negative, and the advice to narrow the search; returns 1. Allocates nothing.
int OutOfMemory(const char* command, std::int64_t found, const char* what);

// Progress texts of the status panel on stderr.
class StderrProgress : public qel::Progress {
public:
    void ShowStatus(int panel, const std::string& text) override;
};

// Status texts on stderr and, during long loops, a percentage: at most every half second,
// and not before firstAfter has passed, so that quick loops print none.
class CliProgress : public qel::Progress {
public:
    CliProgress(bool quiet, std::chrono::milliseconds firstAfter)
        : quiet_(quiet), firstAfter_(firstAfter) {}
    void ShowStatus(int panel, const std::string& text) override;
    void ProgressStart(std::int64_t maximum) override;
    void ProgressStep(std::int64_t position) override;
    // Ends a percentage line, so that the next text on stderr starts a line of its own.
    void EndPercent();

private:
    bool quiet_;
    std::chrono::milliseconds firstAfter_;
    bool percentShown_ = false;
    int lastPercent_ = -1;
    std::int64_t maximum_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastShown_;
};

// While it lives, Ctrl-C sets the stop flag it watches (the engine polls it) and
// Interrupted(), instead of ending the program; the previous handler comes back when it
// goes. One at a time.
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
};

}  // namespace qelcli
