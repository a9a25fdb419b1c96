// Whole-file reading and atomic writing with errors that name the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qel {

// No bound on what ReadWholeFile reads: for sources named on a command line, which may also
// be pipes.
inline constexpr std::uint64_t kAnyFileSize = UINT64_MAX;

// Reads the whole file into bytes. On failure returns false and sets error to
// "cannot read PATH: reason". With a bound (maxBytes other than kAnyFileSize) the file must be
// a regular file of at most maxBytes bytes: a pipe, a device or a folder is refused without
// waiting for it, and so is a larger file, without reading it.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error,
                                 std::uint64_t maxBytes = kAnyFileSize);

// Writes bytes to a temporary file next to path, flushes it and renames it over path, so a
// failure never leaves a half-written file behind. On failure returns false and sets error
// ("cannot write PATH: reason", a full disk as "no space left on the device").
// sync = false skips flushing to the disk, for files that can be made again from sources.
// mode is the new file's permission (before the umask); secrets such as the key file use 0600.
// A symbolic link is followed: the file it leads to is replaced and the link stays. A file
// that nobody may write (one the user made read-only) is not replaced, nor is anything that
// is not a regular file.
// Temporary files of this writer (NAME.tmpN) in the folder that have not changed for an hour,
// left by a save that was killed, are removed first.
[[nodiscard]] bool WriteFileAtomic(const std::string& path, std::string_view bytes,
                                   std::string& error, bool sync = true, unsigned mode = 0644);

// For tests: from now on the writes of WriteFileAtomic fail with errorNumber (ENOSPC for a
// full disk) once failAfter bytes of a file have been written; errorNumber 0 ends it.
void SimulateWriteFailure(std::size_t failAfter, int errorNumber);

}  // namespace qel
