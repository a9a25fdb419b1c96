#include "corpus/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace qel {
namespace {

std::atomic<int> g_failErrno{0};
std::atomic<std::size_t> g_failAfter{0};

// Why a write failed, in words a user can act on.
std::string WriteFault(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
            return "no space left on the device";
        case EDQUOT:
            return "the disk quota is used up";
        case EFBIG:
            return "the file is larger than the system allows";
        default:
            return std::strerror(errorNumber);
    }
}

// write(2), or the failure a test asked for once failAfter bytes are written.
ssize_t WriteSome(int fd, const char* data, std::size_t size, std::size_t done) {
    if (const int fail = g_failErrno.load(); fail != 0) {
        const std::size_t after = g_failAfter.load();
        if (done >= after) {
            errno = fail;
            return -1;
        }
        size = std::min(size, after - done);
    }
    return ::write(fd, data, size);
}

// The file a write to path replaces: path itself, or the file its symbolic links lead to, so
// that the links stay. False with error when that file must not be replaced: it is not a
// regular file, or nobody may write it (the user made it read-only).
bool ReplacedFile(const std::string& path, std::string& target, std::string& error) {
    namespace fs = std::filesystem;
    target = path;
    struct stat st {};
    for (int links = 0; ::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++links) {
        std::error_code ec;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec || links == 40) {
            error = "cannot write " + path + ": " +
                    (ec ? ec.message() : std::string("too many symbolic links"));
            return false;
        }
        target =
            next.is_absolute() ? next.string() : (fs::path(target).parent_path() / next).string();
    }
    if (::stat(target.c_str(), &st) != 0) return true;  // a new file
    if (!S_ISREG(st.st_mode)) {
        error = "cannot write " + path + ": it is not a regular file";
        return false;
    }
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        error = "cannot write " + path +
                ": the file is read-only; make it writable to have it replaced";
        return false;
    }
    return true;
}

// Temporary files of this writer are NAME.tmpN with N of up to six digits. One that has not
// changed for an hour belongs to a save that was killed: a save in progress writes its file
// within moments.
constexpr auto kStaleTemporary = std::chrono::hours(1);

bool IsTemporaryName(const std::string& name) {
    const std::size_t at = name.rfind(".tmp");
    if (at == std::string::npos || at == 0) return false;
    const std::size_t digits = name.size() - at - 4;
    return digits >= 1 && digits <= 6 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(at + 4), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

void RemoveStaleTemporaries(const std::string& target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::path(target).parent_path();
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (!IsTemporaryName(it->path().filename().string()) || !it->is_regular_file(entryError) ||
            it->is_symlink(entryError)) {
            continue;
        }
        const auto changed = fs::last_write_time(it->path(), entryError);
        if (!entryError && now - changed > kStaleTemporary) fs::remove(it->path(), entryError);
    }
}

}  // namespace

void SimulateWriteFailure(std::size_t failAfter, int errorNumber) {
    g_failAfter = failAfter;
    g_failErrno = errorNumber;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error,
                   std::uint64_t maxBytes) {
    bytes.clear();
    const bool bounded = maxBytes != kAnyFileSize;
    // A bounded read opens without waiting, so that a pipe with no writer cannot hold it up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (bounded ? O_NONBLOCK : 0));
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (bounded) {
        std::string fault;
        if (::fstat(fd, &st) != 0) {
            fault = std::strerror(errno);
        } else if (!S_ISREG(st.st_mode)) {
            fault = "not a regular file";
        } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
            fault = std::to_string(st.st_size) + " bytes, more than such a file can hold (" +
                    std::to_string(maxBytes) + ")";
        }
        if (!fault.empty()) {
            ::close(fd);
            error = "cannot read " + path + ": " + fault;
            return false;
        }
    }
    // A regular file is read into room for its size, not grown piece by piece.
    if ((bounded || ::fstat(fd, &st) == 0) && S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > maxBytes) {  // it grew while read
            error = "cannot read " + path + ": more than " + std::to_string(maxBytes) +
                    " bytes, more than such a file can hold";
            ::close(fd);
            bytes.clear();
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error, bool sync,
                     unsigned mode) {
    std::string target;
    if (!ReplacedFile(path, target, error)) return false;
    RemoveStaleTemporaries(target);
    // A temporary name another writer holds is passed over for a fresh one.
    std::random_device rd;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = target + ".tmp" + std::to_string(rd() % 1000000);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    static_cast<mode_t>(mode));
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot write " + path + ": " + WriteFault(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = WriteSome(fd, bytes.data() + done, bytes.size() - done, done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + path + ": " + WriteFault(n == 0 ? ENOSPC : errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    const bool synced = !sync || ::fsync(fd) == 0;
    const int syncError = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        error = "cannot write " + path + ": " + WriteFault(synced ? errno : syncError);
        ::unlink(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        error = "cannot write " + path + ": " + WriteFault(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace qel
