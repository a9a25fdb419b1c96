// A qel-cli run whose standard output the test reads through a pipe while it runs, so that it
// can interrupt the program in the middle of a long list.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace qeltest {

class CliChild {
public:
    // Starts qel-cli with args; a non-zero addressSpace limits the child's address space
    // (bytes), as `ulimit -v` does; a non-zero fileSize the size of each file it writes, as
    // `ulimit -f` does (writes past it fail as on a full disk).
    explicit CliChild(std::vector<std::string> args, std::uint64_t addressSpace = 0,
                      std::uint64_t fileSize = 0);
    ~CliChild();
    CliChild(const CliChild&) = delete;
    CliChild& operator=(const CliChild&) = delete;

    // Reads standard output until at least `bytes` have come or it ends; the count read.
    std::size_t ReadAtLeast(std::size_t bytes);
    void Interrupt();
    void Signal(int signal);
    // Reads standard output to its end and waits for the program.
    CliOutcome Finish();

private:
    TempDir scratch_;
    pid_t pid_ = -1;
    int out_ = -1;
    std::string read_;
};

}  // namespace qeltest
