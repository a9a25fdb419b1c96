// qel-cli mkbook, info and verse, run as a user runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct CliRun {
    int Code = -1;
    std::string Out;
    std::string Err;
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

CliRun Cli(const fs::path& scratch, const std::vector<std::string>& args) {
    std::string cmd = Quote(QEL_CLI_PATH);
    for (const auto& a : args) cmd += " " + Quote(a);
    const fs::path out = scratch / "stdout.txt";
    const fs::path err = scratch / "stderr.txt";
    cmd += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    const int status = std::system(cmd.c_str());
    CliRun r;
    r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.Out = qeltest::ReadFileBytes(out);
    r.Err = qeltest::ReadFileBytes(err);
    return r;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The default books are built once for all tests of this program.
class CorpusCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = std::make_unique<qeltest::TempDir>();
        const CliRun r = Cli(root_->path(), {"mkbook", "--defaults", "--data-root", Root()});
        ASSERT_EQ(r.Code, 0) << r.Err;
    }
    static void TearDownTestSuite() { root_.reset(); }
    static std::string Root() { return root_->path().string(); }
    CliRun Qel(std::vector<std::string> args) {
        args.push_back("--data-root");
        args.push_back(Root());
        return Cli(scratch_.path(), args);
    }

    static inline std::unique_ptr<qeltest::TempDir> root_;
    qeltest::TempDir scratch_;
};

TEST_F(CorpusCommands, DefaultBooksSummarised) {
    EXPECT_TRUE(fs::exists(root_->path() / "QEL.keys"));
    CliRun r = Qel({"info"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_TRUE(Has(r.Out, "Corpus:        TANACH - Hebrew Bible (Westminster Leningrad Codex)"));
    EXPECT_TRUE(Has(r.Out, "Range:         TANACH (letters 1..1197042)")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "Verses:        23213"));
    EXPECT_TRUE(Has(r.Out, "   5 Deuteronomy       34 chapters, letters 249941..304850"));
    EXPECT_TRUE(Has(r.Out, "  3 RV1909   Spanish (Reina-Valera 1909)"));
    r = Qel({"info", "--book", "KOREN"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_TRUE(Has(r.Out, "Range:         TORAH (letters 1..304805)")) << r.Out;
    EXPECT_TRUE(Has(r.Out, "Translations:  0"));
}

TEST_F(CorpusCommands, VersesInHebrewAndTranslation) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"verse", "Genesis 1:1"},
         "Genesis 1:1\n\xD7\x91\xD7\xA8\xD7\x90\xD7\xA9\xD7\x99\xD7\xAA \xD7\x91\xD7\xA8\xD7\x90 "
         "\xD7\x90\xD7\x9C\xD7\x94\xD7\x99\xD7\x9D \xD7\x90\xD7\xAA "
         "\xD7\x94\xD7\xA9\xD7\x9E\xD7\x99"
         "\xD7\x9D \xD7\x95\xD7\x90\xD7\xAA \xD7\x94\xD7\x90\xD7\xA8\xD7\xA5\n"
         "In the beginning God created the heaven and the earth.\n"},
        {{"verse", "Gen", "1:1", "--translation", "3"},
         "EN el principio cri\xC3\xB3 Dios los cielos y la tierra.\n"},
        {{"verse", "1_Samuel 3:4"}, "That the LORD called Samuel: and he answered, Here am I.\n"},
        {{"verse", "--translation", "2", "Ps 119:176"},
         "Seek your servant, for I don\xE2\x80\x99t"},
    };
    for (const Case& c : cases) {
        const CliRun r = Qel(c.args);
        EXPECT_EQ(r.Code, 0) << r.Err;
        EXPECT_TRUE(Has(r.Out, c.out)) << r.Out;
    }
}

TEST_F(CorpusCommands, ClearErrors) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    const Case cases[] = {
        {{"verse", "Genesis 51:1"}, 1, "Genesis 51:1 does not exist"},
        {{"verse", "Nowhere 1:1"}, 1, "\"Nowhere\" is no book of TANACH"},
        {{"verse", "Genesis 1:1", "--translation", "4"}, 1, "translation 4 does not exist"},
        {{"verse"}, 2, "which verse?"},
        {{"info", "--book", "MISSING"}, 1, "MISSING.Book"},
        {{"info", "--frobnicate"}, 2, "unknown option --frobnicate"},
    };
    for (const Case& c : cases) {
        const CliRun r = Qel(c.args);
        EXPECT_EQ(r.Code, c.code) << c.args[0];
        EXPECT_TRUE(Has(r.Err, c.err)) << r.Err;
    }
    const CliRun r = Cli(scratch_.path(), {"info", "--data-root", scratch_.path().string()});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(Has(r.Err, "QEL.keys")) << r.Err;
}

TEST_F(CorpusCommands, OwnBooksAndRefusedSources) {
    const fs::path dir = scratch_.path();
    qeltest::WriteFileBytes(dir / "h.tsv", "Gen\t1\t1\t\xD7\x90\xD7\x91\nGen\t1\t2\t\xD7\x92\n");
    qeltest::WriteFileBytes(dir / "t.tsv", "Gen\t1\t1\tone\nGen\t1\t2\ttwo\n");
    qeltest::WriteFileBytes(dir / "bad.tsv", "Gen\t1\t1\tone\nGen\t1\t3\ttwo\n");
    qeltest::WriteFileBytes(dir / "broken.tsv", "Gen\t1\t1\t\xD7\x90\nGen\t1\n");
    const std::string own = (dir / "own").string();
    auto build = [&](const std::string& table, const std::string& translation) {
        return Cli(dir, {"mkbook", "--table", (dir / table).string(), "--name", "MINE", "--title",
                         "Mine", "--translation",
                         "TR:Mine in English:" + (dir / translation).string(), "--data-root", own});
    };
    CliRun r = build("h.tsv", "t.tsv");
    ASSERT_EQ(r.Code, 0) << r.Err;
    r = Cli(dir, {"verse", "Gen 1:2", "--book", "MINE", "--data-root", own});
    EXPECT_EQ(r.Out, "Gen 1:2\n\xD7\x92\ntwo\n");

    r = build("h.tsv", "bad.tsv");
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(Has(r.Err, "bad.tsv:2: Gen 1:3 differs from the Hebrew Gen 1:2")) << r.Err;
    r = build("broken.tsv", "t.tsv");
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(Has(r.Err, "broken.tsv:2: expected 4 tab-separated fields")) << r.Err;
    // Another data root's keys cannot build into this one: its books would become unreadable.
    r = Cli(dir, {"mkbook", "--table", (dir / "h.tsv").string(), "--name", "OTHER", "--keys",
                  (root_->path() / "QEL.keys").string(), "--data-root", own});
    EXPECT_EQ(r.Code, 1);
    EXPECT_TRUE(Has(r.Err, "holds other keys")) << r.Err;
    // The failed builds left the first one as it was.
    r = Cli(dir, {"verse", "Gen 1:2", "--book", "MINE", "--data-root", own});
    EXPECT_EQ(r.Out, "Gen 1:2\n\xD7\x92\ntwo\n") << r.Err;
}

}  // namespace
