// qel-cli: headless QEL commands over the same core as the application.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "CliCommon.h"
#include "Commands.h"
#include "corpus/Encoding.h"

namespace {

// One entry of the command table: argv[1] is matched against name exactly, and run receives the
// arguments after it.
struct Command {
    const char* name;
    int (*run)(const qelcli::Args&);
    const char* summary;
};

// The table's order is the order in which Usage lists the commands.
const Command kCommands[] = {
    {"mkbook", qelcli::CmdMkbook, "build book files from verse tables or OSIS XML"},
    {"info", qelcli::CmdInfo, "summarise a book: letters, books, verses, translations"},
    {"verse", qelcli::CmdVerse, "print a verse in Hebrew and in a translation"},
    {"els", qelcli::CmdEls, "search terms as equidistant letter sequences"},
    {"matrix", qelcli::CmdMatrix, "search matrices of a MasterWord and its SlaveWords"},
    {"date", qelcli::CmdDate, "the Hebrew date of a civil date and its search terms"},
    {"project", qelcli::CmdProject, "load a project file, search it again and print its matrices"},
    {"simulate", qelcli::CmdSimulate, "how often monkey texts match a project's kept matrix"},
    {"pls", qelcli::CmdPls, "how close SlaveWords stand to MasterWords against perturbed spacings"},
};

void Usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: qel-cli COMMAND [options]   (qel-cli COMMAND --help for details)\n\n");
    // Names are padded to 8 columns so the summaries line up; the longest, simulate, fills them
    // exactly.
    for (const auto& c : kCommands) std::fprintf(out, "  %-8s %s\n", c.name, c.summary);
    std::fprintf(out,
                 "\nCtrl-C stops a search or its list cleanly (exit code 130); SIGTERM does the "
                 "same\n(exit code 143).\n");
}

}  // namespace

int main(int argc, char** argv) {
    // With no command, the usage goes to stderr with exit code 2; an explicit --help or -h prints
    // it to stdout and succeeds.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        Usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    // Only the arguments after the command's name are passed on.
    qelcli::Args args(argv + 2, argv + argc);
    for (const auto& c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        // The searches say themselves how far they came; elsewhere this is the last word.
        try {
            return qelcli::ExitCodeOf(c.run(args));
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "qel-cli %s: out of memory\n", c.name);
            return 1;
        }
    }
    std::fprintf(stderr, "qel-cli: unknown command '%s'\n",
                 qel::EscapeControlBytes(argv[1]).c_str());
    Usage(stderr);
    return 2;
}
