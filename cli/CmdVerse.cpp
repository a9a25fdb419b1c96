#include <cstdio>

#include "Commands.h"

namespace qelcli {

int CmdVerse(const Args&) {
    std::fprintf(stderr, "qel-cli verse: not available yet\n");
    return 1;
}

}  // namespace qelcli
