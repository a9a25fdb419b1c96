/*
 * Tests how the data root is chosen, which folders are made under it and in what order, and how
 * the nine-key file is formatted, parsed and loaded. The first test changes HOME, XDG_DATA_HOME
 * and QEL_DATA_ROOT in the process environment and puts the saved values back at its end, so later
 * tests see them as before.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestSupport.h"
#include "corpus/DataRoot.h"

namespace {

namespace fs = std::filesystem;

TEST(DataRoot, OverrideThenEnvironmentThenBuildTreeThenUserFolder) {
    qeltest::TempDir build;
    qeltest::WriteFileBytes(build.path() / qel::kBuildTreeMarker, "");
    const std::string buildFolder = build.path().string();
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = xdg ? xdg : "";

    ::unsetenv("QEL_DATA_ROOT");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/someone", 1);
    // The folder holding the build-tree marker is itself the root, returned with a trailing slash.
    EXPECT_EQ(qel::ResolveDataRoot(buildFolder, ""), buildFolder + "/");
    // No marker and no XDG_DATA_HOME: the root falls back to .local/share/QEL under HOME.
    EXPECT_EQ(qel::ResolveDataRoot("/usr/bin", ""), "/home/someone/.local/share/QEL/");
    ::setenv("XDG_DATA_HOME", "/data/me", 1);
    EXPECT_EQ(qel::ResolveDataRoot("/usr/bin/", ""), "/data/me/QEL/");
    ::setenv("XDG_DATA_HOME", "relative", 1);  // ignored: not absolute
    EXPECT_EQ(qel::ResolveDataRoot("/usr/bin/", ""), "/home/someone/.local/share/QEL/");
    ::setenv("QEL_DATA_ROOT", "/env/root", 1);
    // QEL_DATA_ROOT wins over the build tree, and a root given as the second argument wins over
    // both.
    EXPECT_EQ(qel::ResolveDataRoot(buildFolder, ""), "/env/root/");
    EXPECT_EQ(qel::ResolveDataRoot(buildFolder, "/given"), "/given/");

    ::unsetenv("QEL_DATA_ROOT");
    ::setenv("HOME", savedHome.c_str(), 1);
    // A saved value that was empty is put back as unset.
    if (savedXdg.empty())
        ::unsetenv("XDG_DATA_HOME");
    else
        ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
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
    // A plain file named Projects makes that directory fail; Databases, made earlier, exists,
    // while Matrix and Help, later in the order, do not.
    qeltest::WriteFileBytes(other.path() / "Projects", "x");
    qel::SetupDataDirectories(other.path().string());
    EXPECT_TRUE(fs::is_directory(other.path() / "Databases"));
    EXPECT_FALSE(fs::exists(other.path() / "Matrix"));
    EXPECT_FALSE(fs::exists(other.path() / "Help"));
}

TEST(KeyFile, ParsesNineKeysAndNamesTheFault) {
    qel::TextKeySet keys{};
    // Marks in the first byte of the first key and the last byte of the ninth, so a round trip
    // that shifted or dropped bytes would not compare equal.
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
    // Eight lines of 65 characters, 64 digits and a newline, cut from the formatted text make
    // eight keys; faults on a line are reported with the given name and the line number.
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
    // An empty folder has no QEL.keys, and the error names that file.
    EXPECT_FALSE(qel::LoadTextKeys(dir.path().string(), back, error));
    EXPECT_NE(error.find("QEL.keys"), std::string::npos) << error;
}

}  // namespace
