// qel-cli mkbook, info and verse, run as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

using CliRun = qeltest::CliOutcome;

// True when part occurs anywhere in text; an empty part always matches.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// qel-cli on a data root with the default books, and a scratch folder for each test.
class CorpusCommands : public ::testing::Test {
protected:
    static std::string Root() { return qeltest::DefaultBooksRoot().string(); }
    // The data root goes after the caller's arguments; tests that need another root call RunCli
    // directly.
    CliRun Qel(std::vector<std::string> args) {
        args.push_back("--data-root");
        args.push_back(Root());
        return qeltest::RunCli(args);
    }
    // gtest makes a new fixture object for each test, so each test has its own folder.
    qeltest::TempDir scratch_;
};

TEST_F(CorpusCommands, DefaultBooksSummarised) {
    const fs::path keys = qeltest::DefaultBooksRoot() / "QEL.keys";
    // The default data root must hold its key file before its permissions and info are checked.
    ASSERT_TRUE(fs::exists(keys));
    // The keys open every text: nobody but their owner may read them.
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    // Any group or other permission bit fails this check: a 0640 key file leaves group_read after
    // the mask, not none.
    EXPECT_EQ(fs::status(keys).permissions() & others, fs::perms::none);
    CliRun r = Qel({"info"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "Corpus:        TANACH - Hebrew Bible (Westminster Leningrad Codex)"));
    EXPECT_TRUE(Has(r.out, "Range:         TANACH (letters 1..1197042)")) << r.out;
    EXPECT_TRUE(Has(r.out, "Verses:        23213"));
    EXPECT_TRUE(Has(r.out, "   5 Deuteronomy       34 chapters, letters 249941..304850"));
    EXPECT_TRUE(Has(r.out, "  3 RV1909   Spanish (Reina-Valera 1909)"));
    // The same info on KOREN must report a Torah-only range and no translations.
    r = Qel({"info", "--book", "KOREN"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "Range:         TORAH (letters 1..304805)")) << r.out;
    EXPECT_TRUE(Has(r.out, "Translations:  0"));
}

TEST_F(CorpusCommands, VersesInHebrewAndTranslation) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Each case pairs arguments with a piece that stdout must contain. The plain run prints the
    // reference, the Hebrew line, then a translation line. The other cases vary the book's
    // spelling, the splitting of the reference and --translation.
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
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(Has(r.out, c.out)) << r.out;
    }
}

TEST_F(CorpusCommands, ClearErrors) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    // Code 1 marks a reference, book or translation that does not exist. Code 2 marks a usage
    // error such as a missing argument or an unknown option or command.
    const Case cases[] = {
        {{"verse", "Genesis 51:1"}, 1, "Genesis 51:1 does not exist"},
        {{"verse", "Nowhere 1:1"}, 1, "\"Nowhere\" is no book of TANACH"},
        {{"verse", "Genesis 1:1", "--translation", "4"}, 1, "translation 4 does not exist"},
        {{"verse"}, 2, "which verse?"},
        {{"info", "--book", "MISSING"}, 1, "MISSING.Book"},
        {{"info", "--frobnicate"}, 2, "unknown option --frobnicate"},
        // Control bytes typed or read are quoted escaped, never raw.
        {{"info", "--book", "TAN\x1b[31mACH"}, 1, "\"TAN\\x1b[31mACH\" is no book name"},
        {{"verse", "Gen\x1b[2J 1:1"}, 1, "Gen\\x1b[2J"},
        {{"els", "MS\aH"}, 2, "MS\\x07H"},
        {{"info", "--x\x1b"}, 2, "unknown option --x\\x1b"},
        {{"\x1b]0;x\x07"}, 2, "unknown command '\\x1b]0;x\\x07'"},
    };
    for (const Case& c : cases) {
        const CliRun r = Qel(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[0];
        EXPECT_TRUE(Has(r.err, c.err)) << r.err;
        // Whatever was typed, no raw BEL or ESC byte may reach stderr.
        EXPECT_EQ(r.err.find_first_of("\x07\x1b"), std::string::npos) << r.err;
    }
    // The empty scratch folder used as the data root has no key file, so info fails and names it.
    // RunCli is called directly so that the default root is not appended as well.
    const CliRun r = qeltest::RunCli({"info", "--data-root", scratch_.path().string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Has(r.err, "QEL.keys")) << r.err;
}

TEST_F(CorpusCommands, OwnBooksAndRefusedSources) {
    const fs::path dir = scratch_.path();
    // Rows are book, chapter, verse and text separated by tabs. bad.tsv numbers its second verse 3
    // where the Hebrew has 2, and broken.tsv's second row has only two fields.
    qeltest::WriteFileBytes(dir / "h.tsv", "Gen\t1\t1\t\xD7\x90\xD7\x91\nGen\t1\t2\t\xD7\x92\n");
    qeltest::WriteFileBytes(dir / "t.tsv", "Gen\t1\t1\tone\nGen\t1\t2\ttwo\n");
    qeltest::WriteFileBytes(dir / "bad.tsv", "Gen\t1\t1\tone\nGen\t1\t3\ttwo\n");
    qeltest::WriteFileBytes(dir / "broken.tsv", "Gen\t1\t1\t\xD7\x90\nGen\t1\n");
    const std::string own = (dir / "own").string();
    // Every build writes the book MINE into the same own root, varying only the Hebrew table and
    // the translation table.
    auto build = [&](const std::string& table, const std::string& translation) {
        return qeltest::RunCli({"mkbook", "--table", (dir / table).string(), "--name", "MINE",
                                "--title", "Mine", "--translation",
                                "TR:Mine in English:" + (dir / translation).string(), "--data-root",
                                own});
    };
    CliRun r = build("h.tsv", "t.tsv");
    ASSERT_EQ(r.code, 0) << r.err;
    r = qeltest::RunCli({"verse", "Gen 1:2", "--book", "MINE", "--data-root", own});
    // The output is exactly the reference, the Hebrew verse and the translation, one per line.
    EXPECT_EQ(r.out, "Gen 1:2\n\xD7\x92\ntwo\n");

    r = build("h.tsv", "bad.tsv");
    EXPECT_EQ(r.code, 1);
    // The error names the translation file and its line, which is 2 here.
    EXPECT_TRUE(Has(r.err, "bad.tsv:2: Gen 1:3 differs from the Hebrew Gen 1:2")) << r.err;
    r = build("broken.tsv", "t.tsv");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Has(r.err, "broken.tsv:2: expected 4 tab-separated fields")) << r.err;
    // Another data root's keys cannot build into this one: its books would become unreadable.
    r = qeltest::RunCli({"mkbook", "--table", (dir / "h.tsv").string(), "--name", "OTHER", "--keys",
                         (qeltest::DefaultBooksRoot() / "QEL.keys").string(), "--data-root", own});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Has(r.err, "holds other keys")) << r.err;
    // The failed builds left the first one as it was.
    r = qeltest::RunCli({"verse", "Gen 1:2", "--book", "MINE", "--data-root", own});
    EXPECT_EQ(r.out, "Gen 1:2\n\xD7\x92\ntwo\n") << r.err;
}

// Fresh keys would make the books of a data root unreadable: without its key file, mkbook
// makes them only when told to with --new-keys. A title mkbook cannot write is refused.
TEST_F(CorpusCommands, MkbookKeepsWhatItCannotReplace) {
    const fs::path dir = scratch_.path();
    qeltest::WriteFileBytes(dir / "h.tsv", "Gen\t1\t1\t\xD7\x90\xD7\x91\n");
    const std::string own = (dir / "own").string();
    // Puts the command and table before the given options and the data root after them, so each
    // call names only what differs.
    auto mkbook = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"mkbook", "--table", (dir / "h.tsv").string()});
        args.insert(args.end(), {"--data-root", own});
        return qeltest::RunCli(args);
    };
    auto opens = [&](const std::string& book) {
        return qeltest::RunCli({"info", "--book", book, "--data-root", own}).code == 0;
    };
    ASSERT_EQ(mkbook({"--name", "MINE"}).code, 0);
    // A title with a line break fails with code 1 and leaves MINE readable.
    CliRun r = mkbook({"--name", "MINE", "--title", "two\nlines"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Has(r.err, "the title holds a line break")) << r.err;
    EXPECT_TRUE(opens("MINE"));

    // With the key file gone but MINE still in the books directory, mkbook must refuse and point
    // to --new-keys.
    fs::remove(dir / "own" / "QEL.keys");
    r = mkbook({"--name", "OTHER"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Has(r.err, "QEL.keys is missing, but the books directory holds books (MINE)"))
        << r.err;
    EXPECT_TRUE(Has(r.err, "--new-keys")) << r.err;
    // The refusal must not leave a new key file behind.
    EXPECT_FALSE(fs::exists(dir / "own" / "QEL.keys"));
    r = mkbook({"--name", "OTHER", "--new-keys"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(opens("OTHER"));
    // Fresh keys read the book built with them, not the older MINE.
    EXPECT_FALSE(opens("MINE"));
    // Once a key file exists and reads OTHER, --new-keys is refused rather than replacing it.
    r = mkbook({"--name", "OTHER", "--new-keys"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Has(r.err, "exists and reads the books of the data root")) << r.err;
}

}  // namespace
