#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestSupport.h"
#include "corpus/DataRoot.h"

namespace {

namespace fs = std::filesystem;

TEST(DataRoot, OverrideThenEnvironmentThenProgramFolder) {
    ::unsetenv("QEL_DATA_ROOT");
    EXPECT_EQ(qel::ResolveDataRoot("/opt/qel", ""), "/opt/qel/");
    ::setenv("QEL_DATA_ROOT", "/env/root", 1);
    EXPECT_EQ(qel::ResolveDataRoot("/opt/qel/", ""), "/env/root/");
    EXPECT_EQ(qel::ResolveDataRoot("/opt/qel/", "/given"), "/given/");
    ::unsetenv("QEL_DATA_ROOT");
}

TEST(DataRoot, CreatesDirectoriesInOrderAndStopsAtTheFirstFailure) {
    qeltest::TempDir dir;
    const auto d = qel::SetupDataDirectories((dir.path() / "a" / "b").string());
    EXPECT_EQ(d.Books, (dir.path() / "a" / "b" / "Books/").string());
    EXPECT_EQ(d.HelpFile, d.Help + "qel.chm");
    for (const char* name :
         {"Books", "Databases", "Projects", "Matrix", "Dictionaries", "Simulation", "Help"}) {
        EXPECT_TRUE(fs::is_directory(dir.path() / "a" / "b" / name)) << name;
    }
    // A file where the projects directory belongs: the ones before it exist, none after.
    qeltest::TempDir other;
    qeltest::WriteFileBytes(other.path() / "Projects", "x");
    qel::SetupDataDirectories(other.path().string());
    EXPECT_TRUE(fs::is_directory(other.path() / "Databases"));
    EXPECT_FALSE(fs::exists(other.path() / "Matrix"));
    EXPECT_FALSE(fs::exists(other.path() / "Help"));
}

TEST(KeyFile, ParsesNineKeysAndNamesTheFault) {
    qel::TextKeySet keys{};
    keys[0][0] = 0xAB;
    keys[8][31] = 0x01;
    const std::string text = qel::FormatKeyFile(keys);
    qel::TextKeySet back{};
    std::string error;
    ASSERT_TRUE(qel::ParseKeyFile(text, "k", back, error)) << error;
    EXPECT_EQ(back, keys);

    const std::string line(64, 'a');
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"", "k: holds 0 keys, nine are needed"},
        {text.substr(0, 65 * 8), "k: holds 8 keys, nine are needed"},
        {text + line + "\n", "k:10: more than nine keys"},
        {line.substr(1) + "\n", "k:1: a key must be 64 hexadecimal digits"},
        {line.substr(1) + "g\n", "k:1: a key must be 64 hexadecimal digits"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(qel::ParseKeyFile(c.text, "k", back, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(back, keys);  // untouched on failure
    }
    qeltest::TempDir dir;
    EXPECT_FALSE(qel::LoadTextKeys(dir.path().string(), back, error));
    EXPECT_NE(error.find("QEL.keys"), std::string::npos) << error;
}

}  // namespace
