#include "corpus/FileIO.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(ReadWholeFile, ABoundedReadTakesOnlyARegularFileWithinTheBound) {
    qeltest::TempDir dir;
    const std::string fifo = (dir.path() / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = (dir.path() / "sparse").string();
    qeltest::WriteFileBytes(sparse, "");
    fs::resize_file(sparse, std::uint64_t{3} << 30);
    const std::string small = (dir.path() / "small").string();
    qeltest::WriteFileBytes(small, "12345");

    const struct {
        std::string path;
        std::uint64_t bound;
        std::string fault;  // empty: read
    } cases[] = {
        {fifo, 100, "not a regular file"},  // without waiting for a writer
        {dir.path().string(), 100, "not a regular file"},
        {sparse, 1000, "3221225472 bytes, more than such a file can hold (1000)"},
        {small, 4, "5 bytes, more than such a file can hold (4)"},
        {small, 5, ""},
        {"/dev/null", qel::kAnyFileSize, ""},  // a source may be a device or a pipe
    };
    for (const auto& c : cases) {
        std::string bytes = "old", error;
        const bool read = qel::ReadWholeFile(c.path, bytes, error, c.bound);
        EXPECT_EQ(read, c.fault.empty()) << c.path << ": " << error;
        if (!c.fault.empty()) {
            EXPECT_EQ(error, "cannot read " + c.path + ": " + c.fault);
        }
    }
}

}  // namespace
