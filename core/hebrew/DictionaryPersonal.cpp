/*
 * Keeps the personal word list, a text file in which each headword line is followed by a count
 * line and then that many pairs of lines (a Hebrew word, then its part-of-speech mark), with
 * entries sorted by CompareUpper. ParsePersonalList and FormatPersonalList convert between those
 * bytes and entries. PersonalLookup, PersonalAdd and PersonalRemove work on the parsed entries in
 * memory and rely on that order. AddToPersonalList and RemoveFromPersonalList read the whole list,
 * change it, and pass the new bytes to RotatePersonalList. That function writes them to a new
 * file, keeps the current list under a backup name, and renames the new file over it.
 */
#include "hebrew/DictionaryPersonal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "corpus/FileIO.h"
#include "corpus/Lines.h"

namespace qel {

namespace {

// At most nine digits, so the value cannot overflow size_t; an empty field, a sign or a longer
// field is refused.
bool ParseCount(std::string_view s, std::size_t& n) {
    if (s.empty() || s.size() > 9) return false;
    n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

std::string Describe(const std::string& path, int err) {
    return path + ": " + std::strerror(err);
}

// Writes bytes to path (created or truncated) and flushes them to the disk.
bool WriteSynced(const std::string& path, std::string_view bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + Describe(path, errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // EINTR retries the write, and a short write continues from done. A zero-byte write sets
        // no errno, so it is reported as ENOSPC.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + Describe(path, n < 0 ? errno : ENOSPC);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // EINVAL means this file cannot be synced, and it is not counted as a failure.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        error = "cannot write " + Describe(path, errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = "cannot write " + Describe(path, errno);
        return false;
    }
    return true;
}

// Best effort: flushing the directory makes a rename inside it durable, and any error is ignored.
void SyncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool ParsePersonalList(std::string_view bytes, const std::string& fileName,
                       std::vector<PersonalEntry>& entries, std::string& error) {
    const std::vector<std::string_view> lines = SplitLines(bytes);
    std::vector<PersonalEntry> out;
    std::size_t i = 0;
    while (i < lines.size()) {
        PersonalEntry entry;
        entry.Headword = std::string(lines[i]);
        const std::size_t countLine = i + 1;
        if (countLine >= lines.size()) {
            error = fileName + ":" + std::to_string(countLine + 1) + ": the count of \"" +
                    entry.Headword + "\" is missing (the file ends)";
            return false;
        }
        std::size_t n = 0;
        if (!ParseCount(lines[countLine], n)) {
            error = fileName + ":" + std::to_string(countLine + 1) + ": \"" +
                    std::string(lines[countLine]) + "\" is not a count of translations";
            return false;
        }
        // Each translation takes two lines, so n pairs need 2n lines after the count line. With 5
        // lines left, n may be at most 2. Checking this before the loop keeps lines[at + 1] in
        // range.
        if (n > (lines.size() - countLine - 1) / 2) {
            error = fileName + ":" + std::to_string(countLine + 1) + ": \"" + entry.Headword +
                    "\" announces " + std::to_string(n) +
                    " translations but the file ends at line " + std::to_string(lines.size());
            return false;
        }
        for (std::size_t p = 0; p < n; ++p) {
            const std::size_t at = countLine + 1 + 2 * p;
            entry.Pairs.push_back({std::string(lines[at]), std::string(lines[at + 1])});
        }
        out.push_back(std::move(entry));
        // The next headword follows the last pair. Empty input gives no entries and succeeds.
        i = countLine + 1 + 2 * n;
    }
    entries = std::move(out);
    return true;
}

std::string FormatPersonalList(const std::vector<PersonalEntry>& entries) {
    std::string out;
    for (const PersonalEntry& e : entries) {
        out += e.Headword + "\r\n" + std::to_string(e.Pairs.size()) + "\r\n";
        for (const PersonalPair& p : e.Pairs) out += p.Hebrew + "\r\n" + p.Type + "\r\n";
    }
    return out;
}

// The entries must be sorted by CompareUpper, because the scan stops at the first headword greater
// than word. Example: for "light" in APPLE, LIGHT, MOON, APPLE is passed and LIGHT is copied.
// Words go from element 1 on, and a word that is not found gives EntryCount 0.
T_DICO_HE PersonalLookup(const std::vector<PersonalEntry>& entries, std::string_view word) {
    T_DICO_HE result;
    for (const PersonalEntry& e : entries) {
        const int order = CompareUpper(e.Headword, word);
        if (order > 0) break;
        if (order < 0) continue;
        for (const PersonalPair& p : e.Pairs) {
            result.HebrewWords.push_back(p.Hebrew);
            result.WordTypes.push_back(p.Type);
        }
        result.EntryCount = static_cast<std::int32_t>(e.Pairs.size());
        break;
    }
    return result;
}

// Keeps headwords sorted: a new headword goes before the first greater one, or at the end. For an
// existing headword, its spelling is kept and each pair with the same Hebrew is replaced by the
// new one. Otherwise the new pair goes before the first pair whose Hebrew compares greater, or
// last. Example: pairs A, C plus B give A, B, C; plus c give A, c with the new type.
void PersonalAdd(std::vector<PersonalEntry>& entries, std::string_view headword,
                 std::string_view hebrew, std::string_view type) {
    const PersonalPair added{std::string(hebrew), std::string(type)};
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const int order = CompareUpper(it->Headword, headword);
        if (order < 0) continue;
        if (order > 0) {
            entries.insert(it, PersonalEntry{std::string(headword), {added}});
            return;
        }
        // present is found first so that a Hebrew word already listed is replaced in place, not
        // also inserted earlier.
        bool present = false;
        for (const PersonalPair& p : it->Pairs)
            present = present || CompareUpper(p.Hebrew, hebrew) == 0;
        std::vector<PersonalPair> pairs;
        bool written = false;
        for (const PersonalPair& p : it->Pairs) {
            const int cmp = CompareUpper(p.Hebrew, hebrew);
            if (cmp == 0) {
                pairs.push_back(added);
                written = true;
                continue;
            }
            if (cmp > 0 && !present && !written) {
                pairs.push_back(added);
                written = true;
            }
            pairs.push_back(p);
        }
        if (!written) pairs.push_back(added);
        it->Pairs = std::move(pairs);
        return;
    }
    entries.push_back(PersonalEntry{std::string(headword), {added}});
}

// Only the first headword that compares equal is changed. Every pair with that Hebrew goes, and an
// entry left without pairs is dropped. The erase comes just before the return because it
// invalidates it.
void PersonalRemove(std::vector<PersonalEntry>& entries, std::string_view headword,
                    std::string_view hebrew) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (CompareUpper(it->Headword, headword) != 0) continue;
        std::erase_if(it->Pairs,
                      [&](const PersonalPair& p) { return CompareUpper(p.Hebrew, hebrew) == 0; });
        if (it->Pairs.empty()) entries.erase(it);
        return;
    }
}

bool ReadPersonalList(const std::string& dictionariesDir, std::vector<PersonalEntry>& entries,
                      std::string& error) {
    const std::string path = dictionariesDir + kPersonalListFile;
    std::string bytes;
    return ReadWholeFile(path, bytes, error) && ParsePersonalList(bytes, path, entries, error);
}

// The current list and the backup are untouched until the new bytes are on disk, and any failure
// removes the new file. The current list must exist, or the backup step fails.
bool RotatePersonalList(const std::string& dictionariesDir, std::string_view bytes,
                        std::string& error) {
    namespace fs = std::filesystem;
    const std::string current = dictionariesDir + kPersonalListFile;
    const std::string fresh = dictionariesDir + kPersonalNewFile;
    const std::string old = dictionariesDir + kPersonalOldFile;
    std::error_code ec;
    if (!WriteSynced(fresh, bytes, error)) {
        fs::remove(fresh, ec);
        return false;
    }
    // The backup is a second name of the current list, so the list never goes missing; the
    // new file then replaces the list in one rename.
    fs::remove(old, ec);
    if (ec) {
        error = "cannot remove " + old + ": " + ec.message();
        fs::remove(fresh, ec);
        return false;
    }
    fs::create_hard_link(current, old, ec);
    // Where a hard link cannot be made, a copy of the current list serves as the backup.
    if (ec) fs::copy_file(current, old, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot keep " + current + " as " + old + ": " + ec.message();
        fs::remove(fresh, ec);
        return false;
    }
    // rename replaces current in one step, so readers find either the old list or the new one.
    if (std::rename(fresh.c_str(), current.c_str()) != 0) {
        error = "cannot rename " + fresh + " to " + current + ": " + std::strerror(errno);
        fs::remove(fresh, ec);
        return false;
    }
    SyncDirectory(dictionariesDir);
    return true;
}

namespace {

// The cast keeps bytes from 0x80 up, such as Windows-1255 letters, from counting as control
// characters where char is signed.
bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == '\x7F';
}

// A headword is one line of the list: control characters (a pasted line break, a tab)
// become blanks, and blanks at its ends go.
std::string CleanHeadword(std::string_view headword) {
    std::string clean(headword);
    for (char& c : clean) {
        if (IsControl(c)) c = ' ';
    }
    const std::size_t first = clean.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // Example: "\tlight\r" becomes " light " and then "light"; an all-blank headword becomes
    // empty.
    return clean.substr(first, clean.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool AddToPersonalList(const std::string& dictionariesDir, std::string_view headword,
                       std::string_view hebrew, std::string_view type, std::string& error) {
    // A CR or LF in these fields would start a new line and shift every later pair, so control
    // characters are refused here, while the headword is cleaned instead.
    for (const std::string_view field : {hebrew, type}) {
        if (std::any_of(field.begin(), field.end(), IsControl)) {
            error = "the Hebrew word and its part of speech cannot hold a control character";
            return false;
        }
    }
    std::vector<PersonalEntry> entries;
    // A read or parse failure returns before anything is written, so the list on disk stays as it
    // was.
    if (!ReadPersonalList(dictionariesDir, entries, error)) return false;
    PersonalAdd(entries, CleanHeadword(headword), hebrew, type);
    return RotatePersonalList(dictionariesDir, FormatPersonalList(entries), error);
}

bool RemoveFromPersonalList(const std::string& dictionariesDir, std::string_view headword,
                            std::string_view hebrew, std::string& error) {
    std::vector<PersonalEntry> entries;
    if (!ReadPersonalList(dictionariesDir, entries, error)) return false;
    PersonalRemove(entries, CleanHeadword(headword), hebrew);
    // The list is rewritten even when nothing matched.
    return RotatePersonalList(dictionariesDir, FormatPersonalList(entries), error);
}

}  // namespace qel
