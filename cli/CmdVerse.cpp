// qel-cli verse: prints a verse in Hebrew and in a translation.
#include <charconv>
#include <cstdio>

#include "CliCommon.h"
#include "Commands.h"
#include "corpus/BookFiles.h"
#include "corpus/Encoding.h"
#include "corpus/VerseIndex.h"

namespace qelcli {
namespace {

constexpr const char* kCommand = "verse";

constexpr const char* kHelp =
    "usage: qel-cli verse REFERENCE [--translation N] [--book STEM] [--data-root DIR]\n"
    "\n"
    "Prints the reference, the verse's Hebrew text (UTF-8, logical order) and its line in\n"
    "the current translation (the first, or number N of the book's translations).\n"
    "REFERENCE: \"Genesis 1:1\", \"Gen 1:1\", \"1_Samuel 3:4\", \"1 Samuel 3:4\".\n";

// A verse line starts with an 8-character prefix, a 3-character label and a separator.
constexpr std::size_t kLineHead = 12;

// Drops the 12-character head and keeps the rest, so a 20-character line yields its last 8
// characters. A line of 12 characters or fewer yields an empty body instead of calling substr.
std::string Body(const std::string& line) {
    return line.size() > kLineHead ? line.substr(kLineHead) : "";
}

}  // namespace

int CmdVerse(const Args& argsIn) {
    // The option helpers below are given this copy, and the arguments still in it afterwards are
    // read as the verse reference.
    Args args = argsIn;
    if (TakeHelp(args, kHelp)) return 0;
    CommonOptions common;
    std::string error;
    std::string translationText;
    if (!TakeCommonOptions(args, common, error)) return UsageError(kCommand, error);
    const bool pickTranslation = TakeOption(args, "translation", translationText, error);
    // error is checked apart from TakeOption's result, so a fault it reports is caught whether or
    // not the option was found.
    if (!error.empty() || !RejectUnknownOptions(args, error)) return UsageError(kCommand, error);
    int translation = 0;
    if (pickTranslation) {
        auto [p, ec] = std::from_chars(
            translationText.data(), translationText.data() + translationText.size(), translation);
        // The whole text must parse: "3x" stops before the x and is rejected, and an empty value
        // fails outright.
        if (ec != std::errc() || p != translationText.data() + translationText.size()) {
            return UsageError(kCommand, "--translation takes a number");
        }
    }
    if (args.empty()) return UsageError(kCommand, "which verse? e.g. \"Genesis 1:1\"");
    std::string reference;
    // Joins the remaining arguments with single spaces, so Gen 1:1 typed unquoted as two arguments
    // reads the same as "Gen 1:1".
    for (const std::string& a : args) reference += (reference.empty() ? "" : " ") + a;

    qel::Session session;
    if (!OpenBook(common, session, kCommand)) return 1;
    const qel::Book& corpus = *session.Book;
    if (pickTranslation &&
        !qel::SelectTranslation(corpus, translation, session.Translation, error)) {
        return Failure(kCommand, error);
    }
    const std::int32_t v = qel::ParseVerseReference(corpus, reference, error);
    // ParseVerseReference returns 0 for a reference it cannot resolve and explains why in error.
    if (v == 0) return Failure(kCommand, error);
    std::string hebrew;
    if (!qel::ReadVerseText(corpus, v, hebrew, error)) return Failure(kCommand, error);
    std::printf("%s\n%s\n", qel::VerseReference(corpus, v).c_str(),
                qel::HebrewToUtf8(Body(hebrew)).c_str());
    // The translation line is printed only when the current translation has a positive number;
    // otherwise the output stops after the Hebrew.
    if (session.Translation.Number > 0) {
        std::string line;
        if (!qel::ReadTranslationText(corpus, session.Translation, v, line, error))
            return Failure(kCommand, error);
        std::printf("%s\n", Body(line).c_str());
    }
    return 0;
}

}  // namespace qelcli
