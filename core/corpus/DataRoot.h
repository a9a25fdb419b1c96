// The data root, its directories, the corpus folder setting and the key file.
#pragma once

#include <string>
#include <string_view>

#include "corpus/QEL_const.h"

namespace qel {

// The directory paths; each ends with '/'.
struct DataDirectories {
    std::string DataRoot;
    std::string Books;
    std::string Databases;
    std::string Projects;
    std::string Matrix;
    std::string Dictionaries;
    std::string Simulation;
    std::string Help;
    std::string HelpFile;  // Help + "qel.chm"
};

// The file a build writes beside its programs: a program folder holding it is a build tree.
inline constexpr const char* kBuildTreeMarker = "QEL.buildtree";

// The data root: overrideRoot when not empty (--data-root), else $QEL_DATA_ROOT when set
// and not empty, else programFolder when it is a build tree, else the user's data folder
// (programFolder when there is none). Returned with a trailing '/'.
std::string ResolveDataRoot(const std::string& programFolder, const std::string& overrideRoot);

// The installed program's data root: $XDG_DATA_HOME/QEL/ or ~/.local/share/QEL/; empty when
// neither is known.
std::string UserDataFolder();

// The folder of the running program (from /proc/self/exe), with a trailing '/'; "./" when
// it cannot be found.
std::string ProgramFolder();

// The directory paths under dataRoot, without touching the disk.
DataDirectories DataDirectoriesOf(const std::string& dataRoot);

// Computes the paths and creates the directories that are missing, with their parents, in
// the order books, databases, projects, matrix, dictionaries, simulation, help. The first
// one that can be neither found nor created ends the creation silently.
DataDirectories SetupDataDirectories(const std::string& dataRoot);

// The folder holding the source texts: $QEL_CORPUS_DIR when set, else the build's default.
std::string CorpusFolder();

// The key file of a data root: nine lines of 64 hexadecimal digits, slot 0 (the Hebrew
// corpus) first, then slots 1..8 (the translations).
inline constexpr const char* kKeyFileName = "QEL.keys";
std::string KeyFilePath(const std::string& dataRoot);

[[nodiscard]] bool ParseKeyFile(std::string_view bytes, const std::string& fileName,
                                TextKeySet& keys, std::string& error);
std::string FormatKeyFile(const TextKeySet& keys);
// Reads dataRoot's key file. A missing or malformed file is an error naming it.
[[nodiscard]] bool LoadTextKeys(const std::string& dataRoot, TextKeySet& keys, std::string& error);
// Fresh keys from OpenSSL's random generator.
[[nodiscard]] bool GenerateTextKeys(TextKeySet& keys, std::string& error);

}  // namespace qel
