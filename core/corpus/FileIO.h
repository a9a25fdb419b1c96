// Whole-file reading and atomic writing with errors that name the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qel {

// Reads the whole file into bytes. On failure returns false and sets error to
// "cannot read PATH: reason".
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error);

// Writes bytes to a temporary file next to path, flushes it and renames it over path, so a
// failure never leaves a half-written file behind. On failure returns false and sets error
// ("cannot write PATH: reason", a full disk as "no space left on the device").
// sync = false skips flushing to the disk, for files that can be made again from sources.
// mode is the new file's permission (before the umask); secrets such as the key file use 0600.
[[nodiscard]] bool WriteFileAtomic(const std::string& path, std::string_view bytes,
                                   std::string& error, bool sync = true, unsigned mode = 0644);

// For tests: from now on the writes of WriteFileAtomic fail with errorNumber (ENOSPC for a
// full disk) once failAfter bytes of a file have been written; errorNumber 0 ends it.
void SimulateWriteFailure(std::size_t failAfter, int errorNumber);

}  // namespace qel
