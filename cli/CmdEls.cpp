// qel-cli els: searches terms as ELS in the open book and prints what the "ELS of" group and
// the search lists would show, followed by every ELS found.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "CliCommon.h"
#include "Commands.h"
#include "corpus/Alphabet.h"
#include "corpus/BookFiles.h"
#include "corpus/TimeFormat.h"
#include "corpus/VerseIndex.h"
#include "matrix/Geometry.h"
#include "search/ElsEngine.h"
#include "search/Expected.h"
#include "search/SearchLists.h"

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
    "\"?\" stands for any letter. A term needs at least 3 letters.\n"
    "  --range RANGE   torah, tanach, BOOK[:C[:V]] or BOOK[:C[:V]]-BOOK[:C[:V]]\n"
    "                  (e.g. Genesis-Exodus:12);\n"
    "                  default: the whole book\n"
    "  --toroidal      close the range into a circle\n"
    "  --from N, --to N  skip range; each defaults to the term's default bound and is kept\n"
    "                  within it\n"
    "  --csv, --json   machine-readable output instead of the table\n"
    "  --count-only    print the counts without the list of ELS\n"
    "  --threads N     search threads (default: all cores)\n"
    "Prints per term the skip range, the expected number of ELS, R factor and odds, the\n"
    "number found and its time, then each ELS: start, skip, the verse of its first letter\n"
    "and its letters. Ctrl-C stops the search.\n";

enum class Format { Table, Csv, Json };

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
    int Threads = 0;
};

// Hebrew letters U+05D0..U+05EA of UTF-8 text as letter bytes; other characters are kept
// as they are when ASCII, and make it fail otherwise.
bool Utf8ToLetterBytes(const std::string& text, std::string& bytes) {
    bytes.clear();
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            bytes.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        if ((c & 0xE0) != 0xC0 || i + 1 >= text.size()) return false;
        const char32_t cp =
            (char32_t{c} & 0x1F) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
        if (cp == 0x05BE) {
            bytes.push_back(' ');  // maqaf
        } else if (cp >= 0x05D0 && cp <= 0x05EA) {
            bytes.push_back(static_cast<char>(0xE0 + (cp - 0x05D0)));
        } else {
            return false;
        }
        i += 2;
    }
    return true;
}

// The search form of a term: Hebrew letters (UTF-8, finals become normal forms) or Latin in
// the scheme; '?' is kept as the wildcard; spaces and punctuation are dropped.
bool TermLetters(const std::string& term, int scheme, std::string& letters, std::string& error) {
    letters.clear();
    const bool hebrew = std::any_of(term.begin(), term.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    std::string bytes = term;
    if (hebrew && !Utf8ToLetterBytes(term, bytes)) {
        error = "'" + term + "' holds a character that is no Hebrew letter";
        return false;
    }
    for (const char ch : bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        if (ch == qel::kWildcard) {
            letters.push_back(ch);
        } else if (qel::IsHebrewLetter(b)) {
            letters.push_back(static_cast<char>(qel::ToNormalForm(b)));
        } else if (ch == ' ' || ch == '-' || ch == '"' || ch == '\'' || ch == '.') {
            continue;
        } else if (!hebrew && qel::AlphabetIndexOfLatin(ch, scheme) != 0) {
            letters.push_back(
                static_cast<char>(qel::ToNormalForm(static_cast<std::uint8_t>(qel::HebrewOfLatin(
                    static_cast<char>(std::toupper(static_cast<unsigned char>(ch))), scheme)))));
        } else {
            error = "'" + term + "' holds '" + std::string(1, ch) + "', which is no letter" +
                    (hebrew                    ? ""
                     : scheme == qel::SchemeCO ? " of scheme CO"
                                               : " of scheme MC");
            return false;
        }
    }
    if (letters.size() < 3 || letters.size() > 255) {
        error = "'" + term + "' needs 3 to 255 letters";
        return false;
    }
    return true;
}

bool ParseArgs(Args args, Options& o, std::string& error) {
    if (!TakeCommonOptions(args, o.Common, error)) return false;
    std::string value;
    TakeOption(args, "range", o.Range, error);
    if (!error.empty()) return false;
    o.Toroidal = TakeFlag(args, "toroidal");
    if ((o.HasFrom = TakeOption(args, "from", value, error)) && !ParseInt(value, o.From)) {
        error = "--from takes a whole number";
    }
    if (!error.empty()) return false;
    if ((o.HasTo = TakeOption(args, "to", value, error)) && !ParseInt(value, o.To)) {
        error = "--to takes a whole number";
    }
    if (!error.empty()) return false;
    if (!TakeScheme(args, o.Scheme, error)) return false;
    std::int32_t threads = 0;
    if (TakeOption(args, "threads", value, error) && (!ParseInt(value, threads) || threads < 1)) {
        error = "--threads takes a number of at least 1";
    }
    if (!error.empty()) return false;
    o.Threads = threads;
    const bool csv = TakeFlag(args, "csv");
    const bool json = TakeFlag(args, "json");
    if (csv && json) {
        error = "--csv and --json exclude each other";
        return false;
    }
    o.Output = csv ? Format::Csv : json ? Format::Json : Format::Table;
    o.CountOnly = TakeFlag(args, "count-only");
    if (!RejectUnknownOptions(args, error)) return false;
    o.Terms = args;
    if (o.Terms.empty()) error = "which term? e.g. qel-cli els TVRH";
    return error.empty();
}

struct TermResult {
    std::string Input;
    qel::T_SL_PLS Entry;
    qel::TermExpectation Expectation;
    qel::ElsRunReport Report;
};

std::string JsonText(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string CsvText(const std::string& s) {
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string out = "\"";
    for (const char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The letters an ELS covers, as they stand in the text (a wildcard shows the letter there).
std::string ElsText(const qel::CorpusState& corpus, std::int64_t start, std::int64_t skip,
                    std::size_t length) {
    std::string letters;
    for (std::size_t i = 0; i < length; ++i) {
        const std::int32_t p =
            qel::WrapPosition(start + static_cast<std::int64_t>(i) * skip, corpus);
        letters.push_back(static_cast<char>(corpus.Letters[static_cast<std::size_t>(p)]));
    }
    return qel::HebrewToUtf8(letters);
}

std::string Reference(const qel::CorpusState& corpus, std::int64_t position) {
    return qel::VerseReference(corpus, qel::VerseOfPosition(corpus, position, corpus.TextLength));
}

std::string FoundText(const TermResult& t) {
    return t.Report.Aborted ? "N/A" : std::to_string(t.Report.Count);
}

void PrintTable(const qel::CorpusState& corpus, const TermResult& t, bool countOnly) {
    const auto& e = t.Entry;
    std::printf("Term %s (%s, %s)  skips %d..%d%s  range %s, %d letters\n",
                qel::HebrewToUtf8(e.TermLetters).c_str(), t.Input.c_str(),
                qel::HebrewToLatin(e.TermLetters, qel::SchemeCO).c_str(), e.FromSkip, e.ToSkip,
                e.Toroidal ? " toroidal" : "", corpus.RangeName.c_str(), corpus.TextLength);
    std::printf("Expected %d  R factor %s  Odds %s%%  Found %s  Time %s\n", e.Expected,
                qel::FormatReal(3, 3, 1, t.Expectation.R).c_str(),
                qel::FormatReal(3, 2, 100, t.Expectation.OddsValue).c_str(), FoundText(t).c_str(),
                qel::FormatLongTime(t.Report.Days).c_str());
    if (countOnly) return;
    const auto& slot = e.Slots[qel::kPlainSlot];
    if (slot.Count > 0) std::printf("%10s %10s  %-24s %s\n", "start", "skip", "verse", "letters");
    for (std::int32_t i = 1; i <= slot.Count; ++i) {
        std::printf("%10d %10d  %-24s %s\n", slot.Starts[i], slot.Skips[i],
                    Reference(corpus, slot.Starts[i]).c_str(),
                    ElsText(corpus, slot.Starts[i], slot.Skips[i], e.TermLetters.size()).c_str());
    }
    std::printf("\n");
}

void PrintCsv(const qel::CorpusState& corpus, const TermResult& t, bool countOnly, bool header) {
    const auto& e = t.Entry;
    const std::string term = qel::HebrewToUtf8(e.TermLetters);
    if (countOnly) {
        if (header) std::printf("term,from,to,toroidal,expected,r_factor,odds_percent,found\n");
        std::printf("%s,%d,%d,%s,%d,%s,%s,%s\n", CsvText(term).c_str(), e.FromSkip, e.ToSkip,
                    e.Toroidal ? "yes" : "no", e.Expected,
                    qel::FormatReal(3, 3, 1, t.Expectation.R).c_str(),
                    qel::FormatReal(3, 2, 100, t.Expectation.OddsValue).c_str(),
                    FoundText(t).c_str());
        return;
    }
    if (header) std::printf("term,start,skip,verse,letters\n");
    const auto& slot = e.Slots[qel::kPlainSlot];
    for (std::int32_t i = 1; i <= slot.Count; ++i) {
        std::printf("%s,%d,%d,%s,%s\n", CsvText(term).c_str(), slot.Starts[i], slot.Skips[i],
                    CsvText(Reference(corpus, slot.Starts[i])).c_str(),
                    ElsText(corpus, slot.Starts[i], slot.Skips[i], e.TermLetters.size()).c_str());
    }
}

void PrintJson(const qel::CorpusState& corpus, const TermResult& t, bool countOnly, bool first) {
    const auto& e = t.Entry;
    std::printf("%s\n  {\"term\": %s, \"input\": %s, \"range\": %s, \"letters_in_range\": %d,\n",
                first ? "" : ",", JsonText(qel::HebrewToUtf8(e.TermLetters)).c_str(),
                JsonText(t.Input).c_str(), JsonText(corpus.RangeName).c_str(), corpus.TextLength);
    std::printf("   \"from\": %d, \"to\": %d, \"toroidal\": %s, \"expected\": %d,\n", e.FromSkip,
                e.ToSkip, e.Toroidal ? "true" : "false", e.Expected);
    std::printf("   \"r_factor\": %s, \"odds_percent\": %s, \"found\": %s, \"time\": %s",
                JsonText(qel::FormatReal(3, 3, 1, t.Expectation.R)).c_str(),
                JsonText(qel::FormatReal(3, 2, 100, t.Expectation.OddsValue)).c_str(),
                t.Report.Aborted ? "null" : std::to_string(t.Report.Count).c_str(),
                JsonText(qel::FormatLongTime(t.Report.Days)).c_str());
    if (!countOnly) {
        std::printf(",\n   \"els\": [");
        const auto& slot = e.Slots[qel::kPlainSlot];
        for (std::int32_t i = 1; i <= slot.Count; ++i) {
            std::printf(
                "%s\n    {\"start\": %d, \"skip\": %d, \"verse\": %s, \"letters\": %s}",
                i == 1 ? "" : ",", slot.Starts[i], slot.Skips[i],
                JsonText(Reference(corpus, slot.Starts[i])).c_str(),
                JsonText(ElsText(corpus, slot.Starts[i], slot.Skips[i], e.TermLetters.size()))
                    .c_str());
        }
        std::printf("%s]", slot.Count > 0 ? "\n   " : "");
    }
    std::printf("}");
}

// The entry as the search list would hold it: the default range, narrowed by --from/--to
// within it, and the rounded expectation.
qel::T_SL_PLS MakeEntry(const Options& o, const std::string& letters,
                        const qel::CorpusState& corpus, qel::TermExpectation& expectation) {
    qel::T_SL_PLS e;
    e.TermLetters = letters;
    e.LetterCount = static_cast<std::int32_t>(letters.size());
    e.IsPalindrome = qel::IsPalindromic(letters);
    e.Toroidal = o.Toroidal;
    const qel::SkipRange def = qel::DefaultSkipRange(letters, o.Toroidal, corpus.TextLength);
    e.FromSkip = o.HasFrom ? std::max(o.From, def.Min) : def.Min;
    e.ToSkip = o.HasTo ? std::min(o.To, def.Max) : def.Max;
    e.DefaultRange =
        qel::IsDefaultRange(corpus.TextLength, letters, e.FromSkip, o.Toroidal, e.ToSkip);
    expectation = qel::ComputeExpectation(letters, o.Toroidal, {e.FromSkip, e.ToSkip}, corpus);
    e.Expected = qel::RoundToInt32(expectation.Expected);
    return e;
}

}  // namespace

int CmdEls(const Args& argsIn) {
    Args args = argsIn;
    if (TakeHelp(args, kHelp)) return 0;
    Options o;
    std::string error;
    if (!ParseArgs(args, o, error)) return UsageError(kCommand, error);
    std::vector<std::string> letters(o.Terms.size());
    for (std::size_t i = 0; i < o.Terms.size(); ++i) {
        if (!TermLetters(o.Terms[i], o.Scheme, letters[i], error))
            return UsageError(kCommand, error);
    }

    qel::CorpusState corpus;
    if (!OpenBook(o.Common, corpus, kCommand)) return 1;
    if (!o.Range.empty() && !SetRange(corpus, o.Range, error)) return Failure(kCommand, error);

    qel::StopFlags stop;
    InterruptGuard interrupt(stop.ElsSearchAborted);
    CliProgress progress(o.Common.Quiet, std::chrono::seconds(1));
    const int threads = o.Threads > 0
                            ? o.Threads
                            : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));

    bool canceled = false;
    bool reported = false;
    if (o.Output == Format::Json) std::printf("[");
    for (std::size_t i = 0; i < o.Terms.size() && !canceled; ++i) {
        TermResult t;
        t.Input = o.Terms[i];
        t.Entry = MakeEntry(o, letters[i], corpus, t.Expectation);
        t.Report = o.Toroidal ? qel::ToroidalElsSearch(t.Entry, corpus, progress, stop, threads)
                              : qel::LinearElsSearch(t.Entry, corpus, progress, stop, threads);
        canceled = t.Report.Aborted || InterruptGuard::Interrupted();
        reported = t.Report.Aborted && !o.Common.Quiet;  // the engine's own status text
        if (canceled) break;
        switch (o.Output) {
            case Format::Table:
                PrintTable(corpus, t, o.CountOnly);
                break;
            case Format::Csv:
                PrintCsv(corpus, t, o.CountOnly, i == 0);
                break;
            case Format::Json:
                PrintJson(corpus, t, o.CountOnly, i == 0);
                break;
        }
        std::fflush(stdout);
    }
    if (o.Output == Format::Json) std::printf("\n]\n");
    if (canceled) {
        if (!reported) std::fprintf(stderr, "ELS search canceled by user\n");
        return 130;
    }
    return 0;
}

}  // namespace qelcli
