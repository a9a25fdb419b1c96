#include <cstdio>

#include "Commands.h"

namespace qelcli {

int CmdEls(const Args&) {
    std::fprintf(stderr, "qel-cli els: not available yet\n");
    return 1;
}

}  // namespace qelcli
