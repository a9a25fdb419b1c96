// Replacing the files of a book all at once.
//
// A build writes every file of a book into a fresh hidden folder of the books directory
// (kBuildFolderPrefix + a random number). When all are written it commits: it writes the
// marker file kBuildMarker, which names that folder, in one atomic step. Then it moves the
// files into the books directory one by one, removes the folder and at last the marker.
//
// Readers look for a book file first in the folder the marker names and then in the books
// directory. Before the commit they see only the old files; from the commit on, every file
// of the new build, whether it has been moved yet or not. So wherever a build stops (a kill,
// a failed move), a book is all old or all new, and the books directory keeps its plain
// layout: STEM.Book, CORPUS.QELBc/.DAT/.LST/.IDX, CODE.QELBc/.DAT/.IDX.
//
// The next build finishes the moves of a committed build that was stopped and removes the
// folders of builds that never committed.
//
// A reader that opens several files one after the other can still straddle a commit: a
// file read before it is old, one read after it new. So each finished build also raises the
// count in kBuildCount before the marker goes, and a reader runs its reads through
// ReadOneBuild, which reads again when the marker or the count changed meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "corpus/QEL_const.h"

namespace qel {

inline constexpr const char* kBuildMarker = ".qel-build-commit";
inline constexpr const char* kBuildFolderPrefix = ".qel-build-";
inline constexpr const char* kBuildLock = ".qel-build-lock";
inline constexpr const char* kBuildCount = ".qel-build-count";

// Which build readers of booksDir see: it changes with every commit (the marker names a new
// folder) and stays changed after it (the count rises before the marker goes).
std::string BuildStamp(const std::string& booksDir);

// Runs read, which reads files of booksDir, until no build committed while it ran, so that
// the files it read belong to one build; its own error counts only then. When builds keep
// committing, gives up after a few tries with an error that says so.
[[nodiscard]] bool ReadOneBuild(const std::string& booksDir,
                                const std::function<bool(std::string& error)>& read,
                                std::string& error);

// Where a reader looks for a book file, in this order: the committed build's folder (when
// a build is being moved into place), then booksDir itself. booksDir ends with '/'.
std::vector<std::string> BookFilePaths(const std::string& booksDir, const std::string& fileName);

// The most a book file may hold (1 GiB). The Tanach's largest file has a few megabytes; a
// file beyond this is damaged or not a book file, and is refused without being read.
inline constexpr std::uint64_t kMaxBookFileSize = std::uint64_t{1} << 30;

// Reads a book file (a regular file of at most kMaxBookFileSize bytes) from where readers see
// it. Errors name booksDir + fileName.
[[nodiscard]] bool ReadBookFile(const std::string& booksDir, const std::string& fileName,
                                std::string& bytes, std::string& error);
bool BookFileExists(const std::string& booksDir, const std::string& fileName);
// The file readers see as fileName now; all zero when there is none.
BookFileId BookFileIdOf(const std::string& booksDir, const std::string& fileName);

// Called before each step of putting a build in place: step 0 is the commit, steps 1..n
// move the n files, step n + 1 removes the folder and the marker. Returning false stops the
// build right there, leaving the disk as a kill would; tests use it.
using BuildStepHook = std::function<bool(int step)>;

// Holds the books directory's build lock while it lives, so that two builds never clear up
// each other's folders. The system drops the lock of a killed process.
class BuildLock {
public:
    explicit BuildLock(const std::string& booksDir);
    ~BuildLock();
    BuildLock(const BuildLock&) = delete;
    BuildLock& operator=(const BuildLock&) = delete;
    bool Locked() const { return fd_ >= 0; }
    // Why it is not locked: another build holds it, or the lock file cannot be made.
    const std::string& Error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

// Finishes a committed build that was stopped, then removes the folders of builds that never
// committed. Call it holding the lock.
[[nodiscard]] bool FinishStoppedBuilds(const std::string& booksDir, std::string& error);

// A fresh build folder in booksDir (its name starts with kBuildFolderPrefix).
[[nodiscard]] bool MakeBuildFolder(const std::string& booksDir, std::string& folderName,
                                   std::string& error);

// Commits the build in folderName and moves its files into booksDir, as described above.
// On a failure before the commit the folder is removed and the old book stays; after it,
// the new book is in place for readers and the next build finishes the moves.
[[nodiscard]] bool CommitBuildFolder(const std::string& booksDir, const std::string& folderName,
                                     const BuildStepHook& hook, std::string& error);

}  // namespace qel
