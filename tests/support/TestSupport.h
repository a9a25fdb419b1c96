// Helpers shared by the GoogleTest programs.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "corpus/Progress.h"
#include "corpus/QEL_const.h"

namespace qeltest {

// The folder holding the real texts: $QEL_CORPUS_DIR, else the build's default.
std::string CorpusDir();

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// Loads books firstBook..lastBook (1-based, in table order) of a verse table straight into
// the corpus arrays of a book, without book files. Fails the calling test (and returns an empty
// book) when the table cannot be read.
qel::Book LoadTsvBook(const std::string& tsvPath, int firstBook, int lastBook);
// The same book's whole text.
qel::Text LoadTsvText(const std::string& tsvPath, int firstBook, int lastBook);

// A text known only by its counts, for the expectation formulas: 1000 letters, each of the 27
// letter codes 40 times (so 1080 counted: the formulas read the counts, not the length), with
// the letter `absent` (when not 0) never occurring.
qel::Text CountsOnlyText(unsigned char absent = 0);

// A book opened as the front ends open it: the book, its first translation and its whole
// text; Error says why it did not open (Book is then empty).
struct OpenedBook {
    std::shared_ptr<const qel::Book> Book = std::make_shared<const qel::Book>();
    qel::OpenTranslation Translation;
    qel::Text Text;
    std::string Error;
    bool Ok() const { return Error.empty(); }
};
// Opens stem of dataRoot's books folder, with keys when given, else with the data root's key
// file; progress, when given, hears the open.
OpenedBook OpenTestBook(const std::string& dataRoot, const std::string& stem,
                        const qel::TextKeySet* keys = nullptr, qel::Progress* progress = nullptr);

// A fresh temporary folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// How a qel-cli run ended (128 + the signal when one ended it) and what it printed.
struct CliOutcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs qel-cli with args, catching its output. With interruptWhen, sends it SIGINT once its
// stderr holds that text (or a minute has passed).
CliOutcome RunCli(std::vector<std::string> args, const std::string& interruptWhen = "");

// A data root with the default books (qel-cli mkbook --defaults), built on first use and
// shared by the tests of the program; fails the calling test when it cannot be built.
const std::filesystem::path& DefaultBooksRoot();

}  // namespace qeltest
