/*
 * Tests ReadWholeFile's size bound and file-type check, and how WriteFileAtomic treats links,
 * read-only and non-regular targets and the temporary files of saves that were killed. Each case
 * builds its files in a TempDir and checks either the error text or what the folder holds after
 * the call.
 */
#include "corpus/FileIO.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(ReadWholeFile, ABoundedReadTakesOnlyARegularFileWithinTheBound) {
    qeltest::TempDir dir;
    const std::string fifo = (dir.path() / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = (dir.path() / "sparse").string();
    qeltest::WriteFileBytes(sparse, "");
    // 3 << 30 is 3221225472 bytes, a sparse size far over the 1000-byte bound of its case.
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
            // A refused read reports "cannot read", the path, and the fault.
            EXPECT_EQ(error, "cannot read " + c.path + ": " + c.fault);
        }
    }
}

TEST(WriteFileAtomic, ALinkKeepsItsTargetAndAReadOnlyFileStays) {
    qeltest::TempDir dir;
    fs::create_directory(dir.path() / "real");
    const fs::path target = dir.path() / "real" / "p.prj";
    qeltest::WriteFileBytes(target, "old");
    // A link to a link to the file, the first one relative.
    fs::create_symlink("real/p.prj", dir.path() / "inner.prj");
    fs::create_symlink(dir.path() / "inner.prj", dir.path() / "p.prj");
    std::string error;
    ASSERT_TRUE(qel::WriteFileAtomic((dir.path() / "p.prj").string(), "new", error)) << error;
    // Both links survive the write; only the final target takes the new bytes.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "p.prj"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "inner.prj"));
    EXPECT_EQ(qeltest::ReadFileBytes(target), "new");

    // A file the user made read-only is not replaced, through a link neither.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Named directly or through the link chain, the read-only file is refused with the same advice
    // and keeps its bytes.
    for (const fs::path& path : {target, dir.path() / "p.prj"}) {
        EXPECT_FALSE(qel::WriteFileAtomic(path.string(), "newer", error));
        EXPECT_EQ(error, "cannot write " + path.string() +
                             ": the file is read-only; make it writable to have it replaced");
        EXPECT_EQ(qeltest::ReadFileBytes(target), "new");
    }
    EXPECT_FALSE(qel::WriteFileAtomic(dir.path().string() + "/real", "x", error));
    EXPECT_NE(error.find("it is not a regular file"), std::string::npos) << error;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path() / "real"))
        names.push_back(e.path().filename().string());
    // Only the target is left in its folder: no temporary file remains after the refused writes.
    EXPECT_EQ(names, std::vector<std::string>{"p.prj"});
}

TEST(WriteFileAtomic, RemovesTheTemporaryFilesOfKilledSaves) {
    qeltest::TempDir dir;
    // Every entry except the fresh q.prj.tmp111 is dated two hours back, so only age and name
    // decide what is removed.
    const auto twoHoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    // Removed names have a name, then .tmp, then one to six digits; the kept ones are fresh, have
    // no digits, seven digits, a letter among the digits, or nothing before .tmp.
    const char* const stale[] = {"p.prj.tmp123456", ".qel-build-commit.tmp42", "DICO.IDX.tmp7"};
    // A save in progress, and files of other names.
    const char* const kept[] = {"q.prj.tmp111", "notes.tmp", "data.tmp1234567", "x.tmp12a",
                                ".tmp5"};
    for (const char* name : stale) qeltest::WriteFileBytes(dir.path() / name, "cut");
    for (const char* name : kept) qeltest::WriteFileBytes(dir.path() / name, "kept");
    for (const auto& e : fs::directory_iterator(dir.path())) {
        if (e.path().filename() != "q.prj.tmp111") fs::last_write_time(e.path(), twoHoursAgo);
    }
    std::string error;
    ASSERT_TRUE(qel::WriteFileAtomic((dir.path() / "p.prj").string(), "new", error)) << error;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        names.insert(e.path().filename().string());
    std::set<std::string> expected(std::begin(kept), std::end(kept));
    expected.insert("p.prj");
    // The save itself leaves p.prj beside the kept names.
    EXPECT_EQ(names, expected);
}

}  // namespace
