#include "CliCommon.h"

#include <cctype>
#include <charconv>
#include <csignal>
#include <cstdio>

#include "corpus/Alphabet.h"
#include "corpus/BookFiles.h"
#include "corpus/DataRoot.h"
#include "corpus/VerseIndex.h"

namespace qelcli {
namespace {

// Set from the SIGINT handler: the engine polls the first, the command the second.
std::atomic<std::atomic<bool>*> g_stop{nullptr};
volatile std::sig_atomic_t g_interrupted = 0;
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
    g_interrupted = 1;
    if (std::atomic<bool>* stop = g_stop.load()) stop->store(true);
}

// One end of a range, "BOOK[:C[:V]]": the first letter of what it names, or with `last`
// its last letter. 0 with error set when there is no such place.
std::int64_t RangeEnd(const qel::CorpusState& corpus, const std::string& text, bool last,
                      std::string& error) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t colon; (colon = text.find(':', from)) != std::string::npos; from = colon + 1) {
        parts.push_back(text.substr(from, colon - from));
    }
    parts.push_back(text.substr(from));
    std::int32_t chapter = 0;
    std::int32_t verse = 0;
    if (parts.size() > 3 || parts[0].empty() ||
        (parts.size() > 1 && !ParseInt(parts[1], chapter)) ||
        (parts.size() > 2 && !ParseInt(parts[2], verse))) {
        error = "'" + text + "' is not BOOK[:CHAPTER[:VERSE]]";
        return 0;
    }
    std::string lookUpError;
    const std::int32_t v = qel::ParseVerseReference(corpus, parts[0] + " 1:1", lookUpError);
    if (v == 0) {
        error = "no book '" + parts[0] + "' in " + corpus.DescriptorName;
        return 0;
    }
    const int book = corpus.VerseIndex[static_cast<std::size_t>(v)].Book;
    if (parts.size() == 1)
        return last ? qel::BookLastLetter(corpus, book) : qel::BookFirstLetter(corpus, book);
    if (parts.size() == 2) verse = last ? qel::VersesInChapter(corpus, book, chapter) : 1;
    const std::int32_t found = qel::FindVerse(corpus, book, chapter, verse);
    if (found < 1 || found > corpus.VerseCount) {
        error = "no verse " + text;
        return 0;
    }
    const auto& record = corpus.VerseIndex[static_cast<std::size_t>(found)];
    return last ? std::int64_t{record.FirstLetter} + record.LetterCount - 1 : record.FirstLetter;
}

}  // namespace

bool TakeHelp(Args& args, const char* help) {
    if (!TakeFlag(args, "help")) return false;
    std::fputs(help, stdout);
    return true;
}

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
    error.clear();
    std::string value;
    while (TakeOption(args, name, value, error)) values.push_back(value);
    return error.empty();
}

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
    TakeOption(args, "data-root", options.DataRoot, error);
    if (!error.empty()) return false;
    TakeOption(args, "book", options.Book, error);
    if (!error.empty()) return false;
    options.Quiet = TakeFlag(args, "quiet");
    return true;
}

bool RejectUnknownOptions(const Args& args, std::string& error) {
    for (const std::string& a : args) {
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

bool TakeScheme(Args& args, int& scheme, std::string& error) {
    std::string value;
    if (TakeOption(args, "scheme", value, error)) {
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
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && p == text.data() + text.size();
}

std::string DataRootOf(const CommonOptions& options) {
    return qel::ResolveDataRoot(qel::ProgramFolder(), options.DataRoot);
}

bool OpenBook(const CommonOptions& options, qel::CorpusState& corpus, const char* command) {
    StderrProgress loud;
    qel::Progress& progress = options.Quiet ? qel::SilentProgress() : loud;
    const qel::OpenBookResult result =
        qel::OpenBookFiles(corpus, DataRootOf(options), options.Book, progress);
    if (!result.Ok) Failure(command, result.Error);
    return result.Ok;
}

bool SetRange(qel::CorpusState& corpus, const std::string& range, std::string& error) {
    std::string lower;
    for (const char c : range)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    std::int64_t first = 0;
    std::int64_t last = 0;
    if (lower == "torah" || lower == "tanach") {
        const int lastBook = lower == "torah" ? 5 : corpus.BookCount;
        if (corpus.BookCount < lastBook || lastBook < 1) {
            error = "the book has no " + lower;
            return false;
        }
        first = qel::BookFirstLetter(corpus, 1);
        last = qel::BookLastLetter(corpus, lastBook);
    } else {
        const std::size_t dash = range.find('-');
        first = RangeEnd(corpus, range.substr(0, dash), false, error);
        if (first == 0) return false;
        last = RangeEnd(corpus, dash == std::string::npos ? range : range.substr(dash + 1), true,
                        error);
        if (last == 0) return false;
    }
    const auto letters = static_cast<std::int64_t>(corpus.Letters.size()) - 1;
    if (first < 1 || last < first || last > letters) {
        error = "the range " + range + " holds no letters";
        return false;
    }
    corpus.RangeFirst = first;
    corpus.RangeLast = last;
    corpus.TextLength = static_cast<std::int32_t>(last - first + 1);
    qel::CountLetters(corpus, first);
    corpus.RangeName = qel::CanonicalRangeName(corpus, first, last);
    if (corpus.RangeName.empty()) corpus.RangeName = range;
    return true;
}

int Failure(const char* command, const std::string& message) {
    std::fprintf(stderr, "qel-cli %s: %s\n", command, message.c_str());
    return 1;
}

int UsageError(const char* command, const std::string& message) {
    std::fprintf(stderr, "qel-cli %s: %s (see qel-cli %s --help)\n", command, message.c_str(),
                 command);
    return 2;
}

int OutOfMemory(const char* command, std::int64_t found, const char* what) {
    std::fprintf(stderr, "qel-cli %s: out of memory", command);
    if (found >= 0)
        std::fprintf(stderr, " after %lld %s found", static_cast<long long>(found), what);
    std::fprintf(stderr, "; narrow the skip range (--from, --to) or the text (--range)\n");
    return 1;
}

void StderrProgress::ShowStatus(int panel, const std::string& text) {
    if (panel == qel::PanelStatus || panel == qel::PanelError) {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

void CliProgress::ShowStatus(int panel, const std::string& text) {
    if (quiet_ || panel != qel::PanelStatus) return;
    if (percentShown_) std::fputs("\r    \r", stderr);
    percentShown_ = false;
    std::fprintf(stderr, "%s\n", text.c_str());
}

void CliProgress::EndPercent() {
    if (percentShown_) std::fputs("\n", stderr);
    percentShown_ = false;
}

void CliProgress::ProgressStart(std::int64_t maximum) {
    maximum_ = maximum;
    lastPercent_ = -1;
    started_ = std::chrono::steady_clock::now();
    lastShown_ = started_;
}

void CliProgress::ProgressStep(std::int64_t position) {
    if (quiet_ || maximum_ <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - started_ < firstAfter_ || now - lastShown_ < std::chrono::milliseconds(500)) return;
    lastShown_ = now;
    const int percent = static_cast<int>(position * 100 / maximum_);
    if (percent == lastPercent_) return;  // keep a log of stderr short
    lastPercent_ = percent;
    std::fprintf(stderr, "\r%3d%%", percent);
    percentShown_ = true;
}

InterruptGuard::InterruptGuard(std::atomic<bool>& stop) {
    g_interrupted = 0;
    g_stop = &stop;
    previous_ = std::signal(SIGINT, OnInterrupt);
}

InterruptGuard::~InterruptGuard() {
    std::signal(SIGINT, previous_);
    g_stop = nullptr;
}

void InterruptGuard::Watch(std::atomic<bool>& stop) {
    g_stop = &stop;
}

bool InterruptGuard::Interrupted() {
    return g_interrupted != 0;
}

}  // namespace qelcli
