// The sub-commands of qel-cli. Each lives in its own file and returns the exit code.
#pragma once

#include <string>
#include <vector>

namespace qelcli {

using Args = std::vector<std::string>;  // the arguments after the sub-command's name

int CmdMkbook(const Args& args);
int CmdInfo(const Args& args);
int CmdVerse(const Args& args);
int CmdEls(const Args& args);
int CmdMatrix(const Args& args);
int CmdDate(const Args& args);
int CmdProject(const Args& args);
int CmdSimulate(const Args& args);
int CmdPls(const Args& args);

}  // namespace qelcli
