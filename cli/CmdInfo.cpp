#include <cstdio>

#include "Commands.h"

namespace qelcli {

int CmdInfo(const Args&) {
    std::fprintf(stderr, "qel-cli info: not available yet\n");
    return 1;
}

}  // namespace qelcli
