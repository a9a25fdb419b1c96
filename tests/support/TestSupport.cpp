/*
 * Implements the shared test helpers: finding and reading corpus files, loading verse tables into
 * books and texts, opening book files as the front ends do, scratch folders, and running the
 * qel-cli binary in a child process. RunCli redirects the child's output to files in a TempDir,
 * optionally interrupts it, and reads the files back before that folder is removed.
 * DefaultBooksRoot uses RunCli once to build books into a TempDir that lives until the program
 * ends.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "corpus/BookFiles.h"
#include "corpus/RangeSelection.h"
#include "corpus/VerseTable.h"

namespace qeltest {

std::string CorpusDir() {
    // An empty variable counts as unset and falls back to the compiled-in default.
    if (const char* env = std::getenv("QEL_CORPUS_DIR"); env && *env) return env;
    return QEL_CORPUS_DIR_DEFAULT;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    // A missing or unreadable file yields an empty string rather than an error, which LoadTsvBook
    // treats as a failure.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

qel::Book LoadTsvBook(const std::string& tsvPath, int firstBook, int lastBook) {
    qel::Book book;
    std::string error;
    const std::string bytes = ReadFileBytes(tsvPath);
    if (bytes.empty() ||
        !qel::LoadVerseTableBooks(bytes, tsvPath, firstBook, lastBook, book, error)) {
        ADD_FAILURE() << "cannot read " << tsvPath << ": " << error;
        return qel::Book{};
    }
    return book;
}

qel::Text CountsOnlyText(unsigned char absent) {
    qel::Text c;
    c.RangeFirst = 1;
    c.RangeLast = 1000;
    c.TextLength = 1000;
    for (int b = 0xE0; b <= 0xFA; ++b) c.LetterCounts[static_cast<std::size_t>(b)] = 40;
    if (absent != 0) c.LetterCounts[absent] = 0;
    return c;
}

qel::Text LoadTsvText(const std::string& tsvPath, int firstBook, int lastBook) {
    const qel::Book book = LoadTsvBook(tsvPath, firstBook, lastBook);
    // The range is the whole book, 1..Length, with an empty range name.
    return qel::MakeText(book, 1, book.Length, "");
}

OpenedBook OpenTestBook(const std::string& dataRoot, const std::string& stem,
                        const qel::TextKeySet* keys, qel::Progress* progress) {
    qel::Book current;
    if (keys != nullptr) {
        current.TextKeys = *keys;
        current.TextKeysLoaded = true;
    }
    qel::OpenBookResult r =
        qel::OpenBookFiles(current, dataRoot, stem, progress ? *progress : qel::SilentProgress());
    OpenedBook out;
    if (!r.Ok) {
        // An empty error is replaced so that Ok(), which tests Error.empty(), is false whenever
        // the open failed.
        out.Error = r.Error.empty() ? "not opened" : r.Error;
        return out;
    }
    out.Book = std::move(r.Book);
    out.Translation = std::move(r.Translation);
    out.Text = qel::WholeBookText(*out.Book);
    return out;
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name already exists, so a clash just draws another
    // random name; after 100 clashes construction throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("qel-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

// args is taken by value because execv needs non-const char pointers, which come from its strings'
// data().
CliOutcome RunCli(std::vector<std::string> args, const std::string& interruptWhen) {
    const TempDir scratch;
    const auto out = scratch.path() / "out.txt";
    const auto err = scratch.path() / "err.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        // In the child, stdout and stderr go to the scratch files; exit code 127 marks a failure
        // to redirect or to exec.
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) {
            _exit(127);
        }
        std::vector<char*> argv{const_cast<char*>(QEL_CLI_PATH)};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(QEL_CLI_PATH, argv.data());
        _exit(127);
    }
    if (!interruptWhen.empty()) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Polls stderr every 10 ms; SIGINT is sent once the text appears, or after 60 s even if it
        // never does.
        while (ReadFileBytes(err).find(interruptWhen) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGINT);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    CliOutcome o;
    // A child ended by a signal reports 128 plus the signal number, the shell's convention.
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Both files are read before scratch goes out of scope and deletes them.
    o.out = ReadFileBytes(out);
    o.err = ReadFileBytes(err);
    return o;
}

const std::filesystem::path& DefaultBooksRoot() {
    // Both statics are made on the first call only, so mkbook runs once per test program and the
    // folder lasts until exit; the failure check sits outside them and fails every caller while
    // the build is bad.
    static const TempDir root;
    static const CliOutcome built =
        RunCli({"mkbook", "--defaults", "--data-root", root.path().string()});
    if (built.code != 0) ADD_FAILURE() << "cannot build the default books: " << built.err;
    return root.path();
}

}  // namespace qeltest
