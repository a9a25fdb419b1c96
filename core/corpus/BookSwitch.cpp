/*
 * Puts a rebuilt book in place so that readers see it all old or all new, and lets readers find
 * its files meanwhile. A build makes a folder with MakeBuildFolder and fills it. CommitBuildFolder
 * then writes the marker naming that folder, moves each file out, removes the folder, raises the
 * count and removes the marker; FinishStoppedBuilds redoes those last steps for a build stopped
 * after its marker was written. Readers look through BookFilePaths, the marked folder before the
 * books directory, and ReadOneBuild compares BuildStamp (marker plus count) around a batch of
 * reads. BuildLock keeps two builds from running these steps at once.
 */
#include "corpus/BookSwitch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "corpus/FileIO.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// The folder the marker names, or "" when no build is being moved into place.
std::string CommittedFolder(const std::string& booksDir) {
    std::string name;
    std::string error;
    // A missing or unreadable marker, or one over 4096 bytes, means no build is being moved into
    // place.
    if (!ReadWholeFile(booksDir + kBuildMarker, name, error, 4096)) return "";
    const std::string prefix = kBuildFolderPrefix;
    // Only a name that starts with the folder prefix and holds no '/' is taken, so booksDir + name
    // always names an entry directly inside booksDir.
    if (name.compare(0, prefix.size(), prefix) != 0 || name.find('/') != std::string::npos) {
        return "";
    }
    return name;
}

// Raises the count of finished builds. Called before the marker is removed, so that a
// reader that began before the commit sees a new stamp however late it looks again.
bool RaiseBuildCount(const std::string& booksDir, std::string& error) {
    std::string bytes;
    std::string ignored;
    unsigned long long count = 0;
    // A missing, unreadable or non-numeric count counts as 0, so the first finished build writes
    // 1.
    if (ReadWholeFile(booksDir + kBuildCount, bytes, ignored, 64)) {
        try {
            count = std::stoull(bytes);
        } catch (const std::exception&) {
            count = 0;
        }
    }
    return WriteFileAtomic(booksDir + kBuildCount, std::to_string(count + 1), error);
}

// Moves the files of folder into booksDir; the hook is asked before each move, step counting
// the moves.
bool MoveFiles(const fs::path& booksDir, const fs::path& folder, const BuildStepHook& hook,
               int& step, std::string& error) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec)) files.push_back(entry.path());
    if (ec) {
        error = "cannot read " + folder.string() + ": " + ec.message();
        return false;
    }
    for (const fs::path& file : files) {
        // The hook is asked with step before it is counted, so with step starting at 1 the k-th
        // move is step k, as BuildStepHook numbers them.
        if (hook && !hook(step)) {
            error = "stopped before step " + std::to_string(step);
            return false;
        }
        ++step;
        const fs::path target = booksDir / file.filename();
        fs::rename(file, target, ec);
        if (ec) {
            error = "cannot move " + file.string() + " to " + target.string() + ": " +
                    ec.message() + ". The new book is in place for readers; the next build " +
                    "finishes moving it";
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> BookFilePaths(const std::string& booksDir, const std::string& fileName) {
    const std::string folder = CommittedFolder(booksDir);
    // Example: with the marker naming .qel-build-42, X.DAT is looked for at booksDir +
    // ".qel-build-42/X.DAT" and then at booksDir + "X.DAT".
    if (folder.empty()) return {booksDir + fileName};
    return {booksDir + folder + "/" + fileName, booksDir + fileName};
}

std::string BuildStamp(const std::string& booksDir) {
    // The marker first: once it is gone, the count has risen already.
    const std::string folder = CommittedFolder(booksDir);
    std::string count;
    std::string error;
    if (!ReadWholeFile(booksDir + kBuildCount, count, error, 64)) count.clear();
    return folder + "/" + count;
}

bool ReadOneBuild(const std::string& booksDir, const std::function<bool(std::string& error)>& read,
                  std::string& error) {
    constexpr int kTries = 5;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        const std::string before = BuildStamp(booksDir);
        std::string readError;
        const bool ok = read(readError);
        // The read's own result counts only when the stamp is the same before and after; a failed
        // read that straddled a commit is retried, not reported.
        if (BuildStamp(booksDir) == before) {
            error = readError;
            return ok;
        }
        // Waits 20, 40, 60, 80 and then 100 ms, about 300 ms in all before giving up.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
    }
    error = "the files in " + booksDir +
            " were rebuilt while they were read, again and again; try again when the build "
            "has finished";
    return false;
}

bool ReadBookFile(const std::string& booksDir, const std::string& fileName, std::string& bytes,
                  std::string& error) {
    const std::vector<std::string> paths = BookFilePaths(booksDir, fileName);
    // A file moved away between the look-up and the read is found at its next place.
    for (std::size_t i = 0; i + 1 < paths.size(); ++i) {
        std::error_code ec;
        if (ReadWholeFile(paths[i], bytes, error, kMaxBookFileSize)) return true;
        // A file that exists but cannot be read is a real fault, so its error is returned rather
        // than trying booksDir.
        if (fs::exists(paths[i], ec)) return false;
    }
    return ReadWholeFile(paths.back(), bytes, error, kMaxBookFileSize);
}

bool BookFileExists(const std::string& booksDir, const std::string& fileName) {
    std::error_code ec;
    for (const std::string& path : BookFilePaths(booksDir, fileName)) {
        if (fs::exists(path, ec)) return true;
    }
    return false;
}

BookFileId BookFileIdOf(const std::string& booksDir, const std::string& fileName) {
    for (const std::string& path : BookFilePaths(booksDir, fileName)) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        }
    }
    return {};
}

BuildLock::BuildLock(const std::string& booksDir) {
    const std::string path = booksDir + kBuildLock;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = "cannot write " + path + ": " + std::strerror(errno);
    } else if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        error_ = "another build is writing into " + booksDir;
        ::close(fd_);
        fd_ = -1;
    }
}

BuildLock::~BuildLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool FinishStoppedBuilds(const std::string& booksDir, std::string& error) {
    std::error_code ec;
    const std::string committed = CommittedFolder(booksDir);
    if (!committed.empty()) {
        int step = 1;
        // The folder may be gone already when the stop came after its files were moved; the count
        // is still raised before the marker goes, as in a commit.
        if (fs::is_directory(booksDir + committed, ec) &&
            !MoveFiles(booksDir, booksDir + committed, {}, step, error)) {
            return false;
        }
        fs::remove_all(booksDir + committed, ec);
        if (!RaiseBuildCount(booksDir, error)) return false;
    }
    fs::remove(booksDir + kBuildMarker, ec);
    const std::string prefix = kBuildFolderPrefix;
    std::vector<fs::path> stale;
    for (const auto& entry : fs::directory_iterator(booksDir, ec)) {
        const std::string name = entry.path().filename().string();
        // The directory test matters: kBuildMarker, kBuildLock and kBuildCount also start with
        // kBuildFolderPrefix and must not be removed.
        if (name.compare(0, prefix.size(), prefix) == 0 && entry.is_directory(ec)) {
            stale.push_back(entry.path());
        }
    }
    for (const fs::path& folder : stale) {
        fs::remove_all(folder, ec);
        if (ec) {
            error = "cannot remove the unfinished build " + folder.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

bool MakeBuildFolder(const std::string& booksDir, std::string& folderName, std::string& error) {
    std::random_device rd;
    for (int attempt = 0; attempt < 10; ++attempt) {
        // create_directory returns false without an error when the name exists, so a clash draws
        // another number; any other failure stops at once.
        folderName = kBuildFolderPrefix + std::to_string(rd());
        std::error_code ec;
        if (fs::create_directory(booksDir + folderName, ec)) return true;
        if (ec) {
            error = "cannot create " + booksDir + folderName + ": " + ec.message();
            return false;
        }
    }
    error = "cannot find a free name for a build folder in " + booksDir;
    return false;
}

bool CommitBuildFolder(const std::string& booksDir, const std::string& folderName,
                       const BuildStepHook& hook, std::string& error) {
    std::error_code ec;
    // Stopping here leaves the old book and an uncommitted folder, which FinishStoppedBuilds
    // removes.
    if (hook && !hook(0)) {
        error = "stopped before the commit";
        return false;
    }
    // Writing the marker is the commit: from here readers find the new files through
    // BookFilePaths. When it fails the folder goes and the old book stays.
    if (!WriteFileAtomic(booksDir + kBuildMarker, folderName, error)) {
        fs::remove_all(booksDir + folderName, ec);
        return false;
    }
    int step = 1;
    // On a failed move the marker stays, so readers keep seeing the whole new book through the
    // folder and the files already moved.
    if (!MoveFiles(booksDir, booksDir + folderName, hook, step, error)) return false;
    if (hook && !hook(step)) {
        error = "stopped before clearing up";
        return false;
    }
    fs::remove_all(booksDir + folderName, ec);
    // Without a raised count the marker stays, which readers take for the same build; the
    // next build raises it.
    std::string countError;
    if (RaiseBuildCount(booksDir, countError)) fs::remove(booksDir + kBuildMarker, ec);
    return true;
}

}  // namespace qel
