#include <cstdio>

#include "Commands.h"

namespace qelcli {

int CmdMkbook(const Args&) {
    std::fprintf(stderr, "qel-cli mkbook: not available yet\n");
    return 1;
}

}  // namespace qelcli
