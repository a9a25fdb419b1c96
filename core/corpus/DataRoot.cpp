/*
 * Works out where the program's data lives, lays out the fixed subfolders under that root and
 * creates them, and reads and writes the key file of nine text keys. ResolveDataRoot picks the
 * root, and DataDirectoriesOf or SetupDataDirectories turn it into folder paths. GenerateTextKeys
 * fills a key set that FormatKeyFile writes out as lowercase hex lines. ParseKeyFile, through
 * LoadTextKeys, reads those lines back and accepts either case.
 */
#include "corpus/DataRoot.h"

#include <openssl/rand.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "corpus/FileIO.h"
#include "corpus/Lines.h"

namespace qel {
namespace {

// An empty path becomes "./", so that appending a name to it stays in the current folder; "/data"
// becomes "/data/".
std::string WithSlash(std::string path) {
    if (path.empty()) return "./";
    if (path.back() != '/') path.push_back('/');
    return path;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string ResolveDataRoot(const std::string& programFolder, const std::string& overrideRoot) {
    if (!overrideRoot.empty()) return WithSlash(overrideRoot);
    if (const char* env = std::getenv("QEL_DATA_ROOT"); env && *env) return WithSlash(env);
    std::error_code ec;
    // A filesystem error while checking for the marker counts as no marker, so the search goes on
    // to the user folder.
    if (std::filesystem::exists(WithSlash(programFolder) + kBuildTreeMarker, ec))
        return WithSlash(programFolder);
    const std::string user = UserDataFolder();
    // When neither XDG_DATA_HOME nor HOME gives an absolute path, the data sits beside the
    // program.
    return user.empty() ? WithSlash(programFolder) : user;
}

std::string UserDataFolder() {
    // XDG: an absolute $XDG_DATA_HOME, else ~/.local/share.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return WithSlash(xdg) + "QEL/";
    // A relative value such as "data" is passed over in the same way as an unset one.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return WithSlash(home) + ".local/share/QEL/";
    return {};
}

std::string ProgramFolder() {
    std::error_code ec;
    // The link is read without following it; any error, such as /proc being absent, yields "./".
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    return WithSlash(exe.parent_path().string());
}

DataDirectories DataDirectoriesOf(const std::string& dataRoot) {
    DataDirectories d;
    d.DataRoot = WithSlash(dataRoot);
    d.Books = d.DataRoot + "Books/";
    d.Databases = d.DataRoot + "Databases/";
    d.Projects = d.DataRoot + "Projects/";
    d.Matrix = d.DataRoot + "Matrix/";
    d.Dictionaries = d.DataRoot + "Dictionaries/";
    d.Simulation = d.DataRoot + "Simulation/";
    d.Help = d.DataRoot + "Help/";
    d.HelpFile = d.Help + "qel.chm";
    return d;
}

DataDirectories SetupDataDirectories(const std::string& dataRoot) {
    DataDirectories d = DataDirectoriesOf(dataRoot);
    for (const std::string* dir : {&d.Books, &d.Databases, &d.Projects, &d.Matrix, &d.Dictionaries,
                                   &d.Simulation, &d.Help}) {
        std::error_code ec;
        if (std::filesystem::is_directory(*dir, ec)) continue;
        std::filesystem::create_directories(*dir, ec);
        // A folder that already exists makes create_directories report nothing created, so the
        // outcome is judged by checking the folder again; after the first failure the later
        // folders are not attempted, but every path is still returned.
        if (ec || !std::filesystem::is_directory(*dir, ec)) break;
    }
    return d;
}

std::string CorpusFolder() {
    // The variable's value is returned as it is, with no trailing slash added.
    if (const char* env = std::getenv("QEL_CORPUS_DIR"); env && *env) return env;
    return QEL_DEFAULT_CORPUS_DIR;
}

std::string KeyFilePath(const std::string& dataRoot) {
    return WithSlash(dataRoot) + kKeyFileName;
}

bool ParseKeyFile(std::string_view bytes, const std::string& fileName, TextKeySet& keys,
                  std::string& error) {
    // The keys are parsed into a local set, so on any failure the caller's keys stay as they were.
    TextKeySet parsed{};
    int slot = 0;
    const auto lines = SplitLines(bytes);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        const int lineNo = static_cast<int>(n) + 1;
        // Blank lines are skipped but still counted, so error messages give the true line number;
        // a CR before the LF is already stripped by SplitLines.
        if (line.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = fileName + ":" + std::to_string(lineNo) + ": " + what;
            return false;
        };
        // A tenth non-blank line is refused before its format is checked.
        if (slot == 9) return fail("more than nine keys");
        if (line.size() != 64) return fail("a key must be 64 hexadecimal digits");
        for (int i = 0; i < 32; ++i) {
            const int hi = HexValue(line[2 * i]);
            const int lo = HexValue(line[2 * i + 1]);
            if (hi < 0 || lo < 0) return fail("a key must be 64 hexadecimal digits");
            // Two digits make one byte: "3f" gives 3*16 + 15 = 63.
            parsed[slot][i] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        ++slot;
    }
    if (slot != 9) {
        error = fileName + ": holds " + std::to_string(slot) + " keys, nine are needed";
        return false;
    }
    keys = parsed;
    return true;
}

std::string FormatKeyFile(const TextKeySet& keys) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const TextKey& key : keys) {
        for (std::uint8_t b : key) {
            out.push_back(digits[b >> 4]);
            out.push_back(digits[b & 15]);
        }
        out.push_back('\n');
    }
    return out;
}

bool LoadTextKeys(const std::string& dataRoot, TextKeySet& keys, std::string& error) {
    const std::string path = KeyFilePath(dataRoot);
    std::string bytes;
    // The 64 KiB bound is far above the 585 bytes that nine 64-digit lines and their line breaks
    // take.
    if (!ReadWholeFile(path, bytes, error, 1 << 16)) {
        error += " (build the books with qel-cli mkbook, which writes the key file)";
        return false;
    }
    return ParseKeyFile(bytes, path, keys, error);
}

bool GenerateTextKeys(TextKeySet& keys, std::string& error) {
    for (TextKey& key : keys) {
        // RAND_bytes returns 1 on success; a failure can leave the keys before it already
        // overwritten.
        if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
            error = "OpenSSL's random generator failed";
            return false;
        }
    }
    return true;
}

}  // namespace qel
