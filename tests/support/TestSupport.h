// Helpers shared by the GoogleTest programs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "corpus/QEL_const.h"

namespace qeltest {

// The folder holding the real texts: $QEL_CORPUS_DIR, else the build's default.
std::string CorpusDir();

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// Loads books firstBook..lastBook (1-based, in table order) of a verse table straight into
// the corpus arrays, without book files, with the range covering all loaded letters.
// Fails the calling test (and returns an empty corpus) when the table cannot be read.
qel::CorpusState LoadTsvBooks(const std::string& tsvPath, int firstBook, int lastBook);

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
