#include "CliCommon.h"

#include <cstdio>

#include "corpus/BookFiles.h"
#include "corpus/DataRoot.h"

namespace qelcli {

bool TakeOption(Args& args, const std::string& name, std::string& value, std::string& error) {
    const std::string flag = "--" + name;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == flag) {
            if (i + 1 >= args.size()) {
                error = flag + " needs a value";
                return false;
            }
            value = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            return true;
        }
        if (args[i].compare(0, flag.size() + 1, flag + "=") == 0) {
            value = args[i].substr(flag.size() + 1);
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

bool TakeRepeatedOption(Args& args, const std::string& name, std::vector<std::string>& values,
                        std::string& error) {
    error.clear();
    std::string value;
    while (TakeOption(args, name, value, error)) values.push_back(value);
    return error.empty();
}

bool TakeFlag(Args& args, const std::string& name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--" + name) {
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

bool TakeCommonOptions(Args& args, CommonOptions& options, std::string& error) {
    error.clear();
    TakeOption(args, "data-root", options.DataRoot, error);
    if (!error.empty()) return false;
    TakeOption(args, "book", options.Book, error);
    if (!error.empty()) return false;
    options.Quiet = TakeFlag(args, "quiet");
    return true;
}

bool RejectUnknownOptions(const Args& args, std::string& error) {
    for (const std::string& a : args) {
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

std::string DataRootOf(const CommonOptions& options) {
    return qel::ResolveDataRoot(qel::ProgramFolder(), options.DataRoot);
}

bool OpenBook(const CommonOptions& options, qel::CorpusState& corpus, const char* command) {
    StderrProgress loud;
    qel::Progress& progress = options.Quiet ? qel::SilentProgress() : loud;
    const qel::OpenBookResult result =
        qel::OpenBookFiles(corpus, DataRootOf(options), options.Book, progress);
    if (!result.Ok) Failure(command, result.Error);
    return result.Ok;
}

int Failure(const char* command, const std::string& message) {
    std::fprintf(stderr, "qel-cli %s: %s\n", command, message.c_str());
    return 1;
}

int UsageError(const char* command, const std::string& message) {
    std::fprintf(stderr, "qel-cli %s: %s (see qel-cli %s --help)\n", command, message.c_str(),
                 command);
    return 2;
}

void StderrProgress::ShowStatus(int panel, const std::string& text) {
    if (panel == qel::PanelStatus || panel == qel::PanelError) {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

}  // namespace qelcli
