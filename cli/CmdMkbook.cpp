// qel-cli mkbook: builds book files from a verse table or OSIS XML files.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "CliCommon.h"
#include "Commands.h"
#include "corpus/BookBuilder.h"
#include "corpus/DataRoot.h"
#include "corpus/FileIO.h"
#include "corpus/OsisReader.h"
#include "hebrew/Dictionary.h"

namespace qelcli {
namespace {

// The command name that UsageError and Failure put in front of their messages.
constexpr const char* kCommand = "mkbook";

constexpr const char* kHelp =
    "usage: qel-cli mkbook --defaults [--corpus-dir DIR] [--data-root DIR] [--keys FILE]\n"
    "                      [--new-keys]\n"
    "       qel-cli mkbook --dictionary FILE [--data-root DIR] [--keys FILE]\n"
    "       qel-cli mkbook (--table FILE | --osis DIR) --name STEM [--corpus-name STEM]\n"
    "                      [--title TEXT] [--translation CODE:NAME:FILE ...]\n"
    "                      [--data-root DIR] [--keys FILE] [--new-keys]\n"
    "\n"
    "Builds a book in the books directory of the data root: the descriptor STEM.Book, the\n"
    "encrypted corpus and its verse index, book list and chunk index, and the same files for\n"
    "each translation.\n"
    "  --defaults          the default books from the corpus folder ($QEL_CORPUS_DIR or the\n"
    "                      build's default): BERESHIT (Tanach, WLC, with KJV, WEB, RV1909)\n"
    "                      and KOREN (the Koren Torah), and the dictionary from\n"
    "                      ../dictionary/dictionary-en-he.tsv beside the corpus folder\n"
    "  --dictionary FILE   the main dictionary DICO.QELBc and DICO.IDX from a table\n"
    "                      HEADWORD<TAB>HEBREW<TAB>TYPE (UTF-8), with or without a book\n"
    "  --table FILE        Hebrew verse table: BOOK<TAB>CHAPTER<TAB>VERSE<TAB>TEXT (UTF-8)\n"
    "  --osis DIR          a folder of OSIS XML files, one book a file\n"
    "  --name STEM         the descriptor's name (STEM.Book)\n"
    "  --corpus-name STEM  the corpus files' name (default: the descriptor's)\n"
    "  --title TEXT        the title on the descriptor's first line\n"
    "  --translation CODE:NAME:FILE  an aligned translation table (one line per Hebrew\n"
    "                      verse, same references); up to 8\n"
    "  --keys FILE         take the text keys from FILE (nine lines of 64 hex digits)\n"
    "                      instead of the data root's QEL.keys or fresh random keys\n"
    "  --new-keys          make fresh keys although the data root's QEL.keys is missing\n"
    "                      while books are there: those books can no longer be opened\n"
    "The data root's key file QEL.keys is written when it is missing.\n";

// One translation source, split into its code, display name and file. The same shape also lists
// the built-in default translations, where File is a name inside the corpus folder's translations
// directory.
struct TranslationArg {
    std::string Code;
    std::string Name;
    std::string File;
};

// Splits at the first and the last colon, so only NAME may hold colons. For example, "KJV:English:
// KJV:k.tsv" gives code "KJV", name "English: KJV" and file "k.tsv". A single colon fails because
// first equals last. Empty parts are accepted: "::" gives three empty strings.
bool ParseTranslationArg(const std::string& arg, TranslationArg& t, std::string& error) {
    const std::size_t first = arg.find(':');
    const std::size_t last = arg.rfind(':');
    if (first == std::string::npos || first == last) {
        error = "--translation " + arg + ": expected CODE:NAME:FILE";
        return false;
    }
    // The name's length is last - first - 1. For "KJV:Eng:f.tsv", first is 3 and last is 7, so the
    // name is substr(4, 3), which is "Eng".
    t = {arg.substr(0, first), arg.substr(first + 1, last - first - 1), arg.substr(last + 1)};
    return true;
}

// The descriptors in the books directory of dataRoot, for messages.
std::vector<std::string> BooksIn(const std::string& dataRoot) {
    std::vector<std::string> books;
    // With the error_code form, a books directory that cannot be opened yields an empty list
    // instead of throwing.
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(qel::DataDirectoriesOf(dataRoot).Books, ec)) {
        // Only files ending in ".Book" count, compared case-sensitively. The stem drops that
        // extension, so "KOREN.Book" lists as "KOREN".
        if (entry.path().extension() == ".Book") books.push_back(entry.path().stem().string());
    }
    // Sorted so the error message lists the books in a stable order.
    std::sort(books.begin(), books.end());
    return books;
}

// The keys for the build: --keys FILE, else the data root's key file, else fresh ones. The
// data root's key file is written when missing; one that holds other keys is an error, since
// every book of a data root is read with that file. Fresh keys while books are there would
// leave those books unreadable: they are made only when asked for with --new-keys.
bool PrepareKeys(const std::string& dataRoot, const std::string& keysFile, bool newKeys,
                 qel::TextKeySet& keys, std::string& error) {
    const std::string rootKeys = qel::KeyFilePath(dataRoot);
    std::error_code ec;
    // An error while checking existence counts as a missing key file.
    const bool rootHasKeys = std::filesystem::exists(rootKeys, ec);
    // --new-keys is refused when either the data root's key file exists or --keys is given. Past
    // this point it can only matter in the branch with neither.
    if (newKeys && (rootHasKeys || !keysFile.empty())) {
        error = rootHasKeys ? "--new-keys: " + rootKeys +
                                  " exists and reads the books of the data root; remove it first "
                                  "if those books are to go"
                            : "--new-keys and --keys FILE exclude each other";
        return false;
    }
    if (!keysFile.empty()) {
        std::string bytes;
        if (!qel::ReadWholeFile(keysFile, bytes, error) ||
            !qel::ParseKeyFile(bytes, keysFile, keys, error)) {
            return false;
        }
        // A given key file must match the data root's, because the root's file is the one every
        // book there is read with.
        if (rootHasKeys) {
            qel::TextKeySet existing;
            if (!qel::LoadTextKeys(dataRoot, existing, error)) return false;
            if (existing != keys) {
                error = keysFile + " holds other keys than " + rootKeys +
                        ", which reads every book of the data root";
                return false;
            }
        }
    } else if (rootHasKeys) {
        // This returns at once, so nothing is written when the root's keys are used.
        return qel::LoadTextKeys(dataRoot, keys, error);
    } else {
        const std::vector<std::string> books = BooksIn(dataRoot);
        if (!books.empty() && !newKeys) {
            std::string names;
            // Joins the book names with ", ", for example "BERESHIT, KOREN".
            for (const std::string& b : books) names += (names.empty() ? "" : ", ") + b;
            error = rootKeys + " is missing, but the books directory holds books (" + names +
                    ") that were made with its keys. Put the key file back, or give its copy "
                    "with --keys FILE. --new-keys makes new keys instead: every book there "
                    "that is not built again can then no longer be opened";
            return false;
        }
        if (!qel::GenerateTextKeys(keys, error)) return false;
    }
    // When the root already had a key file (reached here only with a matching --keys), there is
    // nothing to write.
    if (rootHasKeys) return true;
    // Makes the data root so the key file can be written. This call's error is ignored; a failure
    // shows up as a failed WriteFileAtomic.
    std::filesystem::create_directories(dataRoot, ec);
    // The keys open every text of the data root: readable by their owner only.
    return qel::WriteFileAtomic(rootKeys, qel::FormatKeyFile(keys), error, true, 0600);
}

// Reads the two fixed books from corpusDir. Tanach's Hebrew must be read before its translations,
// which are aligned against it. Both books are appended only after every read succeeds, so a
// failure leaves builds unchanged.
bool ReadDefaultBooks(const std::string& corpusDir, std::vector<qel::BookBuild>& builds,
                      std::string& error) {
    qel::BookBuild tanach;
    tanach.DescriptorStem = "BERESHIT";
    tanach.CorpusStem = "TANACH";
    tanach.Title = "Hebrew Bible (Westminster Leningrad Codex)";
    if (!qel::ReadVerseTableBook(corpusDir + "/tanach-wlc.tsv", tanach.Hebrew, error)) {
        return false;
    }
    const TranslationArg translations[] = {
        {"KJV", "English (King James Version)", "KJV-aligned.tsv"},
        {"WEB", "English (World English Bible)", "WEB-aligned.tsv"},
        {"RV1909", "Spanish (Reina-Valera 1909)", "RV1909-aligned.tsv"},
    };
    for (const TranslationArg& t : translations) {
        // The third member starts empty; ReadAlignedTranslation fills it by aligning the file with
        // tanach.Hebrew.
        qel::SourceTranslation st{t.Code, t.Name, {}};
        if (!qel::ReadAlignedTranslation(corpusDir + "/translations/" + t.File, tanach.Hebrew, st,
                                         error)) {
            return false;
        }
        tanach.Translations.push_back(std::move(st));
    }
    qel::BookBuild koren;
    koren.DescriptorStem = "KOREN";
    koren.CorpusStem = "KOREN";
    koren.Title = "Torah (Koren edition)";
    if (!qel::ReadVerseTableBook(corpusDir + "/koren-torah.tsv", koren.Hebrew, error)) {
        return false;
    }
    // Appended only here, after all reads succeeded.
    builds.push_back(std::move(tanach));
    builds.push_back(std::move(koren));
    return true;
}

// Fills one BookBuild from --table or --osis plus the --translation arguments. The first failure
// stops it with the message in error.
bool ReadOwnBook(const std::string& table, const std::string& osis, const std::string& name,
                 const std::string& corpusName, const std::string& title,
                 const std::vector<std::string>& translationArgs, qel::BookBuild& build,
                 std::string& error) {
    // This fails both when neither source is given and when both are.
    if (table.empty() == osis.empty()) {
        error = "give exactly one of --table FILE, --osis DIR, --defaults";
        return false;
    }
    if (name.empty()) {
        error = "--name STEM is needed";
        return false;
    }
    build.DescriptorStem = name;
    // The corpus files take the descriptor's name unless --corpus-name is given.
    build.CorpusStem = corpusName.empty() ? name : corpusName;
    build.Title = title;
    const bool read = table.empty() ? qel::ReadOsisFolder(osis, build.Hebrew, error)
                                    : qel::ReadVerseTableBook(table, build.Hebrew, error);
    if (!read) return false;
    // Translations are read in the order typed, each aligned with build.Hebrew; the first bad
    // argument or file stops the build.
    for (const std::string& arg : translationArgs) {
        TranslationArg t;
        if (!ParseTranslationArg(arg, t, error)) return false;
        qel::SourceTranslation st{t.Code, t.Name, {}};
        if (!qel::ReadAlignedTranslation(t.File, build.Hebrew, st, error)) return false;
        build.Translations.push_back(std::move(st));
    }
    return true;
}

}  // namespace

int CmdMkbook(const Args& argsIn) {
    // A working copy, because the Take* helpers remove each argument they consume.
    Args args = argsIn;
    if (TakeHelp(args, kHelp)) return 0;
    CommonOptions common;
    std::string error;
    std::string table, osis, name, corpusName, title, keysFile, corpusDir, dictionary;
    std::vector<std::string> translationArgs;
    const bool defaults = TakeFlag(args, "defaults");
    const bool newKeys = TakeFlag(args, "new-keys");
    // ok chains the parsing steps; once it is false, the later Take calls are skipped and the
    // first error is kept.
    bool ok = TakeCommonOptions(args, common, error);
    for (auto [option, value] : {std::pair{"table", &table},
                                 {"osis", &osis},
                                 {"name", &name},
                                 {"corpus-name", &corpusName},
                                 {"title", &title},
                                 {"keys", &keysFile},
                                 {"corpus-dir", &corpusDir},
                                 {"dictionary", &dictionary}}) {
        // TakeOption returning false with an empty error means the option was absent, which is
        // fine. A non-empty error means it was malformed.
        if (ok && !TakeOption(args, option, *value, error)) ok = error.empty();
    }
    ok = ok && TakeRepeatedOption(args, "translation", translationArgs, error) &&
         RejectUnknownOptions(args, error);
    // Anything left after all options are taken is an unknown positional argument.
    if (ok && !args.empty()) {
        error = "unexpected argument " + args.front();
        ok = false;
    }
    if (!ok) return UsageError(kCommand, error);

    std::vector<qel::BookBuild> builds;
    if (defaults) {
        if (!table.empty() || !osis.empty() || !name.empty() || !translationArgs.empty()) {
            return UsageError(kCommand,
                              "--defaults takes no --table, --osis, --name or --translation");
        }
        // --corpus-dir overrides qel::CorpusFolder().
        const std::string folder = corpusDir.empty() ? qel::CorpusFolder() : corpusDir;
        if (!ReadDefaultBooks(folder, builds, error)) return Failure(kCommand, error);
        const std::string dicoTable = folder + "/../dictionary/dictionary-en-he.tsv";
        // The dictionary beside the corpus folder is used only when --dictionary was not given and
        // that file exists.
        if (dictionary.empty() && std::filesystem::exists(dicoTable)) dictionary = dicoTable;
    } else if (dictionary.empty() || !table.empty() || !osis.empty() || !name.empty()) {
        qel::BookBuild build;
        if (!ReadOwnBook(table, osis, name, corpusName, title, translationArgs, build, error)) {
            return Failure(kCommand, error);
        }
        builds.push_back(std::move(build));
    }
    const std::string dataRoot = DataRootOf(common);
    qel::TextKeySet keys;
    // Keys are prepared only after every source was read, so a bad source never leaves a new key
    // file behind.
    if (!PrepareKeys(dataRoot, keysFile, newKeys, keys, error)) return Failure(kCommand, error);
    // Books are written in order and the first failure stops the command; books already written
    // stay.
    for (const qel::BookBuild& build : builds) {
        if (!qel::WriteBookFiles(build, keys, dataRoot, error)) return Failure(kCommand, error);
        if (!common.Quiet) {
            std::fprintf(stderr, "Built %sBooks/%s.Book: %zu books, %zu verses, %zu translations\n",
                         dataRoot.c_str(), build.DescriptorStem.c_str(),
                         build.Hebrew.BookNames.size() - 1, build.Hebrew.Verses.size(),
                         build.Translations.size());
        }
    }
    if (!dictionary.empty()) {
        std::size_t count = 0;
        // The dictionary is encrypted with the same keys as the books. count receives the number
        // of headwords for the message.
        if (!qel::BuildDictionary(dictionary, keys, dataRoot, error, &count))
            return Failure(kCommand, error);
        if (!common.Quiet)
            std::fprintf(stderr, "Built %sDictionaries/DICO.QELBc: %zu headwords\n",
                         dataRoot.c_str(), count);
    }
    return 0;
}

}  // namespace qelcli
