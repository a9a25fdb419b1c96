/*
 * Runs qel-cli as a forked child. Its standard output comes back through a pipe and its standard
 * error goes to a file in the scratch folder. Optional address-space and file-size limits are set
 * in the child before exec. ReadAtLeast gathers output into read_. Finish drains the pipe, reaps
 * the child and reports its code, its output and the error file. The destructor kills and reaps a
 * child that Finish has not reaped.
 */
#include "CliChild.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace qeltest {

CliChild::CliChild(std::vector<std::string> args, std::uint64_t addressSpace,
                   std::uint64_t fileSize) {
    const std::string err = (scratch_.path() / "err.txt").string();
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("no pipe");
    pid_ = fork();
    // Any setup step that fails in the child exits with 127, which Finish then reports as the
    // code.
    if (pid_ == 0) {
        if (addressSpace > 0) {
            const rlimit limit{addressSpace, addressSpace};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        if (fileSize > 0) {
            // Ignored, the signal lets the write fail with EFBIG instead of ending the program.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSize, fileSize};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
        }
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errFd < 0 || dup2(fds[1], 1) < 0 || dup2(errFd, 2) < 0) _exit(127);
        close(fds[0]);
        std::vector<char*> argv{const_cast<char*>(QEL_CLI_PATH)};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(QEL_CLI_PATH, argv.data());
        _exit(127);
    }
    // Closing the write end here lets read see the end of output once the child's stdout closes;
    // without it Finish would block.
    close(fds[1]);
    out_ = fds[0];
}

CliChild::~CliChild() {
    if (out_ >= 0) close(out_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::size_t CliChild::ReadAtLeast(std::size_t bytes) {
    char buffer[65536];
    while (read_.size() < bytes) {
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) break;
        read_.append(buffer, static_cast<std::size_t>(n));
    }
    return read_.size();
}

void CliChild::Interrupt() {
    Signal(SIGINT);
}

void CliChild::Signal(int signal) {
    kill(pid_, signal);
}

CliOutcome CliChild::Finish() {
    ReadAtLeast(std::string::npos);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    CliOutcome o;
    // A death by signal reads as 128 plus the signal's number: SIGINT gives 130, SIGTERM 143.
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.out = std::move(read_);
    o.err = ReadFileBytes(scratch_.path() / "err.txt");
    return o;
}

}  // namespace qeltest
