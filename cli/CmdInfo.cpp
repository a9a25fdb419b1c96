// qel-cli info: summarises a book.
#include <cstdio>

#include "CliCommon.h"
#include "Commands.h"
#include "corpus/Alphabet.h"
#include "corpus/Encoding.h"
#include "corpus/VerseIndex.h"

namespace qelcli {
namespace {

constexpr const char* kCommand = "info";

constexpr const char* kHelp =
    "usage: qel-cli info [--book STEM] [--data-root DIR] [--quiet]\n"
    "\n"
    "Opens the book (default BERESHIT) and prints its corpus name, the letters of the range,\n"
    "its books, verses, translations and letter counts (UTF-8).\n";

// Removes leading spaces only; an empty or all-space name becomes "". Example: "  abc " becomes
// "abc ".
std::string Trimmed(const std::string& s) {
    const std::size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? "" : s.substr(start);
}

// Books and translations are numbered from 1, so index 0 of their lists is never printed.
void PrintSummary(const qel::Session& session) {
    const qel::Book& c = *session.Book;
    const qel::Text& text = session.Text;
    std::printf("Corpus:        %s%s%s\n", c.BookName.c_str(), c.BookTitle.empty() ? "" : " - ",
                c.BookTitle.c_str());
    std::printf("Descriptor:    %s.Book\n", c.DescriptorName.c_str());
    std::printf("Range:         %s (letters %lld..%lld)\n", text.RangeName.c_str(),
                static_cast<long long>(text.RangeFirst), static_cast<long long>(text.RangeLast));
    std::printf("Letters:       %d\n", text.TextLength);
    std::printf("Books:         %d\n", c.BookCount);
    for (int b = 1; b <= c.BookCount; ++b) {
        std::printf("  %2d %-16s %3d chapters, letters %lld..%lld\n", b,
                    c.BookList[static_cast<std::size_t>(b)].c_str(), qel::ChapterCount(c, b),
                    static_cast<long long>(qel::BookFirstLetter(c, b)),
                    static_cast<long long>(qel::BookLastLetter(c, b)));
    }
    std::printf("Verses:        %d\n", c.VerseCount);
    std::printf("Translations:  %d\n", c.TranslationCount);
    for (int t = 1; t <= c.TranslationCount; ++t) {
        // The translation whose Number equals the session's current one is marked "(current)".
        std::printf("  %d %-8s %s%s\n", t, c.TranslationCodes[static_cast<std::size_t>(t)].c_str(),
                    Trimmed(c.TranslationNames[static_cast<std::size_t>(t)]).c_str(),
                    t == session.Translation.Number ? "  (current)" : "");
    }
    std::printf("Letter counts (final forms counted with their letter):\n");
    // Walks the letter bytes from 0xE0 to 0xFA and skips the final forms, which the heading says
    // are counted with their letter. Each row shows the letter in UTF-8, its CO transliteration,
    // its count and its share of the range.
    for (int b = 0xE0; b <= 0xFA; ++b) {
        if (qel::IsFinalForm(static_cast<std::uint8_t>(b))) continue;
        const std::int32_t n = text.LetterCounts[static_cast<std::size_t>(b)];
        // An empty range prints 0% instead of dividing by zero.
        const double share = text.TextLength > 0 ? 100.0 * n / text.TextLength : 0.0;
        const std::string letter = qel::HebrewToUtf8(std::string(1, static_cast<char>(b)));
        std::printf("  %s %c %8d %6.3f%%\n", letter.c_str(),
                    qel::LatinOfHebrew(static_cast<std::uint8_t>(b), qel::SchemeCO), n, share);
    }
}

}  // namespace

// Only the common options are accepted; any positional argument is refused before the book is
// opened.
int CmdInfo(const Args& argsIn) {
    Args args = argsIn;
    if (TakeHelp(args, kHelp)) return 0;
    CommonOptions common;
    std::string error;
    if (!TakeCommonOptions(args, common, error) || !RejectUnknownOptions(args, error)) {
        return UsageError(kCommand, error);
    }
    if (!args.empty()) return UsageError(kCommand, "unexpected argument " + args.front());
    qel::Session session;
    if (!OpenBook(common, session, kCommand)) return 1;
    PrintSummary(session);
    return 0;
}

}  // namespace qelcli
