#include <cstdio>

#include "Commands.h"

namespace qelcli {

int CmdMatrix(const Args&) {
    std::fprintf(stderr, "qel-cli matrix: not available yet\n");
    return 1;
}

}  // namespace qelcli
