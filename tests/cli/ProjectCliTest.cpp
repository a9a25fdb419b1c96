/*
 * Checks the project command of the CLI against the matrix command. SetUpTestSuite builds, once
 * for the suite, a project on TANACH narrowed to Genesis that holds the same search as
 * kMatrixSearch. The tests save copies of it, sometimes altered, and compare what project prints
 * with what matrix prints for that search. Save writes into the per-test TempDir and Run adds the
 * books root, so every test reads the same books while writing only its own files. Beyond the
 * listing, the tests cover the kept matrix and its picture, a file read outside a stamped folder,
 * and the messages and exit codes of refusals, including running out of memory under a limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliChild.h"
#include "TestSupport.h"
#include "corpus/BookFiles.h"
#include "corpus/RangeSelection.h"
#include "project/ProjectFile.h"
#include "search/Expected.h"

namespace {

namespace fs = std::filesystem;
using Outcome = qeltest::CliOutcome;
using nlohmann::json;

const std::string kMoshe = "\xEE\xF9\xE4";       // משה
const std::string kLevi = "\xEC\xE5\xE9";        // לוי
const std::string kAharon = "\xE0\xE4\xF8\xF0";  // אהרן as searched: no final forms

// Appends --data-root after the caller's arguments.
std::vector<std::string> WithRoot(std::vector<std::string> args) {
    args.insert(args.end(), {"--data-root", qeltest::DefaultBooksRoot().string()});
    return args;
}

// The search `qel-cli matrix` runs with these options, kept as a project of the TANACH book
// narrowed to Genesis, with matrix 2 on display.
const std::vector<std::string> kMatrixSearch = {
    "matrix",  "--master", "משה",     "--from",  "-12",     "--to",    "12",
    "--slave", "לוי:or",   "--slave", "אהרן:or", "--range", "Genesis", "--columns",
    "12",      "--rows",   "12",      "--split", "2",       "--l2",    "25"};

// The static project_ is filled once in SetUpTestSuite and only copied by the tests. dir_ is new
// for each test, because gtest constructs the fixture once per test.
class ProjectCli : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qeltest::OpenedBook opened =
            qeltest::OpenTestBook(qeltest::DefaultBooksRoot().string() + "/", "TANACH");
        ASSERT_TRUE(opened.Ok()) << opened.Error;
        std::string error;
        qel::Text& corpus = opened.Text;
        ASSERT_TRUE(qel::SelectRange(*opened.Book, corpus, "Genesis", error)) << error;

        qel::ProjectData& p = project_;
        p.BookName = opened.Book->BookName;
        p.RangeName = corpus.RangeName;
        p.RangeFirst = corpus.RangeFirst;
        p.RangeLast = corpus.RangeLast;
        p.CurrentTranslation = 1;
        p.MasterWordCount = 1;
        p.AndMasterWordCount = 1;
        // One MasterWord with two SlaveWords, all in Lists[1]: the MasterWord first, then the
        // SlaveWords in the loop order kLevi, kAharon.
        p.SlaveWordCounts = {0, 2};
        p.AndSlaveWordCounts = {0, 0};
        p.Lists.assign(2, {});
        for (const std::string& letters : {kMoshe, kLevi, kAharon}) {
            qel::T_SL_PLS e;
            e.TermLetters = letters;
            // Only kAharon gets a HebrewText that differs from its TermLetters.
            e.HebrewText = letters == kAharon ? "\xE0\xE4\xF8\xEF" : letters;
            e.Translation = letters == kMoshe ? "Moses" : letters == kLevi ? "Levi" : "Aaron";
            // Skip ranges come from DefaultSkipRange for the corpus length. The MasterWord's range
            // is then replaced by -12 to 12, matching --from and --to in kMatrixSearch.
            const qel::SkipRange range = qel::DefaultSkipRange(letters, false, corpus.TextLength);
            e.FromSkip = range.Min;
            e.ToSkip = range.Max;
            e.AndOr = letters == kMoshe;
            if (letters == kMoshe) {
                e.FromSkip = -12;
                e.ToSkip = 12;
            }
            // The search takes the SlaveWords in the order of their expectations.
            e.Expected = qel::RoundToInt32(
                qel::ComputeExpectation(letters, false, {e.FromSkip, e.ToSkip}, corpus).Expected);
            p.Lists[1].push_back(e);
        }
        // A box of 12 by 12 with split 2 and L2 25, as in the --columns, --rows, --split and --l2
        // of kMatrixSearch.
        p.Columns = 12;
        p.Rows = 12;
        p.Split = 2;
        p.F2 = 25;
        p.L2 = 25;
        p.DisableF2InRows = true;
        p.ToroidalMatrix = true;
        // CurrentMatrix counts from 1: matrix 2 is entry [1] of the matrices the search prints.
        p.View.CurrentMatrix = 2;
        p.View.CurrentMasterWord = 1;
        p.View.Colours = {{0, 0}, {0xFF, 0}, {0xFFFF, 0}};
        // The title names the picture files, as WritesTheKeptMatrixPicture checks.
        p.View.Title = "Moses and Levi";
        p.View.Author = "a tester";
    }

    // Writes the project into a projects folder stamped 4; its path.
    std::string Save(const qel::ProjectData& p, const std::string& name = "moses.prj") {
        // Creating a folder that already exists is no error, so Save can be called many times in
        // one test.
        const fs::path folder = dir_.path() / "Projects";
        fs::create_directories(folder);
        qeltest::WriteFileBytes(folder / "Projects.QEL", std::string("\x04\0\0\0", 4));
        std::string error;
        // EXPECT rather than ASSERT, so the path is returned even when saving fails.
        EXPECT_TRUE(qel::SaveProjectFile((folder / name).string(), p, error)) << error;
        return (folder / name).string();
    }

    static Outcome Run(std::vector<std::string> args) {
        return qeltest::RunCli(WithRoot(std::move(args)));
    }

    // Shared by all the tests of the suite; each test that alters it works on a copy.
    static qel::ProjectData project_;
    qeltest::TempDir dir_;
};

qel::ProjectData ProjectCli::project_;

TEST_F(ProjectCli, FindsTheMatricesOfTheSameSearchAndShowsTheKeptOne) {
    const Outcome loaded = Run({"project", Save(project_), "--json"});
    ASSERT_EQ(loaded.code, 0) << loaded.err;
    std::vector<std::string> args = kMatrixSearch;
    args.push_back("--json");
    const Outcome searched = Run(args);
    ASSERT_EQ(searched.code, 0) << searched.err;

    const json doc = json::parse(loaded.out);
    const json expected = json::parse(searched.out);
    EXPECT_EQ(doc["book"], "TANACH");
    EXPECT_EQ(doc["range"], project_.RangeName);
    ASSERT_EQ(doc["masterwords"].size(), 1u);
    const json& master = doc["masterwords"][0];
    EXPECT_EQ(master["masterword"], "משה");
    EXPECT_EQ(master["masterword_els"], expected["masterword_els"]);
    // More than two matrices are needed so that entry [1] exists for kept matrix 2.
    ASSERT_GT(expected["matrices"].size(), 2u);
    EXPECT_EQ(master["matrices"].size(), expected["matrices"].size());
    EXPECT_TRUE(master["matrices"] == expected["matrices"]);

    const json& kept = doc["kept_matrix"];
    EXPECT_EQ(kept["number"], 2);
    EXPECT_EQ(kept["title"], "Moses and Levi");
    EXPECT_EQ(kept["author"], "a tester");
    EXPECT_EQ(kept["matrix"], expected["matrices"][1]);
    // One legend row per word of the kept matrix: the MasterWord first, with its stored
    // translation.
    ASSERT_EQ(kept["legend"].size(), kept["matrix"]["words"].size());
    EXPECT_EQ(kept["legend"][0]["term"], "משה");
    EXPECT_EQ(kept["legend"][0]["translation"], "Moses");
    EXPECT_EQ(kept["report"].size(), 11u);

    // In text, the matrices are the lines `qel-cli matrix` prints, under their MasterWord.
    args.pop_back();
    const Outcome text = Run({"project", Save(project_), "--quiet"});
    ASSERT_EQ(text.code, 0) << text.err;
    const std::string listed = Run(args).out;
    const std::string heading = "MasterWord 1 משה: " + master["masterword_els"].dump() + " ELS, " +
                                std::to_string(expected["matrices"].size()) + " matrices\n";
    // The text output must begin with the MasterWord heading, followed at once by exactly what the
    // matrix command prints. The heading takes its ELS count from the JSON run and counts the
    // matrices found.
    EXPECT_EQ(text.out.rfind(heading + listed, 0), 0u) << text.out.substr(0, 400);
    EXPECT_NE(text.out.find("\nKept matrix 2 of MasterWord 1: Moses and Levi\n"),
              std::string::npos);
}

// A format-4 file kept outside a stamped folder (saved elsewhere, mailed) starts with its
// version; it is read as such and reopens like the same file in its projects folder.
TEST_F(ProjectCli, ReadsAFormatFourFileOutsideAStampedFolder) {
    const fs::path path = Save(project_);
    const fs::path loose = dir_.path() / "mail" / "moses.prj";
    fs::create_directories(loose.parent_path());
    // The copy sits in a folder with no Projects.QEL beside it.
    fs::copy_file(path, loose);
    const Outcome stamped = Run({"project", path.string(), "--json", "--quiet"});
    const Outcome unstamped = Run({"project", loose.string(), "--json", "--quiet"});
    ASSERT_EQ(stamped.code, 0) << stamped.err;
    ASSERT_EQ(unstamped.code, 0) << unstamped.err;
    json a = json::parse(stamped.out);
    json b = json::parse(unstamped.out);
    EXPECT_EQ(b["project"], loose.string());
    // Only the project path may differ, so it is removed before the two documents are compared.
    a.erase("project");
    b.erase("project");
    EXPECT_EQ(a, b);
    EXPECT_EQ(b["kept_matrix"]["number"], 2);
}

TEST_F(ProjectCli, KeepsNoMatrixForAnEmptyViewOrOneNotFoundAgain) {
    qel::ProjectData none = project_;
    // A default view names no matrix, so there is no kept matrix.
    none.View = qel::ProjectMatrixView{};
    const Outcome o = Run({"project", Save(none), "--json", "--quiet"});
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(json::parse(o.out)["kept_matrix"].is_null());

    qel::ProjectData gone = project_;
    // A matrix number the search never reaches. Listing still exits with 0 and a warning on
    // stderr, while asking for its picture fails with code 1.
    gone.View.CurrentMatrix = 1000000;
    const Outcome missing = Run({"project", Save(gone), "--json", "--quiet"});
    ASSERT_EQ(missing.code, 0) << missing.err;
    EXPECT_TRUE(json::parse(missing.out)["kept_matrix"].is_null());
    EXPECT_NE(missing.err.find("The kept matrix 1000000 was not found again"), std::string::npos)
        << missing.err;
    const Outcome picture =
        Run({"project", Save(gone), "--picture", "--out", (dir_.path() / "pics").string()});
    EXPECT_EQ(picture.code, 1);
    EXPECT_NE(picture.err.find("the kept matrix 1000000 was not found again"), std::string::npos)
        << picture.err;
}

TEST_F(ProjectCli, WritesTheKeptMatrixPicture) {
    const fs::path out = dir_.path() / "pictures";
    const Outcome o =
        Run({"project", Save(project_), "--picture", "--out", out.string(), "--quiet"});
    ASSERT_EQ(o.code, 0) << o.err;
    // The files are named after View.Title, JPEG then PNG, each path on its own line.
    EXPECT_EQ(o.out, (out / "Moses and Levi.jpg").string() + "\n" +
                         (out / "Moses and Levi.png").string() + "\n");
    EXPECT_GT(fs::file_size(out / "Moses and Levi.png"), 1000u);
}

TEST_F(ProjectCli, RefusesWhatItCannotLoad) {
    qel::ProjectData nowhere = project_;
    // A book name with no match in the books folder. The message names that folder with a trailing
    // slash.
    nowhere.BookName = "NOPE";
    const Outcome noBook = Run({"project", Save(nowhere)});
    EXPECT_EQ(noBook.code, 1);
    const std::string books = (qeltest::DefaultBooksRoot() / "Books").string() + "/";
    EXPECT_NE(noBook.err.find("The book NOPE is not in the books folder " + books),
              std::string::npos)
        << noBook.err;

    qel::ProjectData pls = project_;
    // Mode 1 on the MasterWord entry alone is enough for the project to be refused, with the term
    // named by its translation.
    pls.Lists[1][0].Mode = 1;
    const std::string plsFile = Save(pls, "pls.prj");
    const Outcome plsRefused = Run({"project", plsFile});
    EXPECT_EQ(plsRefused.code, 1);
    // Its three-letter terms cannot be searched with perturbed spacings.
    EXPECT_NE(plsRefused.err.find("\"Moses\" has fewer than 4 letters"), std::string::npos)
        << plsRefused.err;
    EXPECT_TRUE(plsRefused.out.empty());

    // A file no reading makes sense of is refused naming the file; a control byte it holds is
    // quoted escaped, never raw.
    const fs::path odd = dir_.path() / "elsewhere" / "odd.prj";
    fs::create_directories(odd.parent_path());
    // The literal is split after \x1b because "\x1bB" would read B as one more hex digit. The
    // length 7 is passed explicitly because the embedded zero bytes would end a plain C string
    // after its first byte.
    qeltest::WriteFileBytes(odd, std::string("\x03\0\0\0A\x1b"
                                             "B",
                                             7));
    const Outcome unreadable = Run({"project", odd.string()});
    EXPECT_EQ(unreadable.code, 1);
    EXPECT_NE(unreadable.err.find("qel-cli project: " + odd.string() + ": "), std::string::npos)
        << unreadable.err;
    EXPECT_NE(unreadable.err.find("the book name \"A\\x1bB\""), std::string::npos)
        << unreadable.err;
    // No raw escape byte may appear anywhere in stderr.
    EXPECT_EQ(unreadable.err.find('\x1b'), std::string::npos) << unreadable.err;
    // Terms that typing would refuse are refused with the reason and where they sit.
    const std::vector<std::pair<std::string, std::string>> terms = {
        {"", "needs 3 to 255 letters"},
        {"\xEE\xF9", "needs 3 to 255 letters"},
        {std::string(300, '\xE0'), "needs 3 to 255 letters"},
        {"???", "is only wildcards"},
        {"\xEE"
         "a"
         "\xE4",
         "the term holds the byte 0x61, which is no letter"},
    };
    for (const auto& [letters, why] : terms) {
        qel::ProjectData bad = project_;
        // Lists[1][1] is the first SlaveWord, since entry 0 is the MasterWord, hence "SlaveWord 1
        // of MasterWord 1".
        bad.Lists[1][1].TermLetters = letters;
        const std::string file = Save(bad, "bad.prj");
        const Outcome o = Run({"project", file});
        EXPECT_EQ(o.code, 1) << why << ": " << o.err;
        EXPECT_NE(o.err.find(file + ": SlaveWord 1 of MasterWord 1: "), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(why), std::string::npos) << o.err;
    }

    const std::string path = Save(project_);

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // These argument errors exit with 2, while the load failures above exit with 1. Every message
    // starts with "qel-cli project: ".
    const std::vector<Case> cases = {
        {{"project"}, "which project?"},
        {{"project", path, "--picture"}, "--picture needs --out DIR"},
        {{"project", path, "--book", "KOREN"}, "the book is the project's"},
        {{"project", path, "--threads", "0"}, "--threads takes a whole number from 1 to 256"},
        {{"project", path, "other.prj"}, "unexpected argument 'other.prj'"},
    };
    for (const Case& c : cases) {
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.code, 2) << c.message << ": " << o.err;
        EXPECT_NE(o.err.find("qel-cli project: " + c.message), std::string::npos) << o.err;
    }
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ under AddressSanitizer, and Clang reports it through
// __has_feature.
#define QEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_ASAN 1
#endif
#endif

// A search whose matrices fill the memory names the project and advises what bounds the
// matrices, as qel-cli matrix does for the same search.
TEST_F(ProjectCli, OutOfMemoryNamesTheFileAndWhatBoundsTheMatrices) {
#ifdef QEL_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
    qel::ProjectData wide = project_;
    // Wide skips, wildcard SlaveWords, a 300 by 300 box and F2 and L2 at kSpinMaximum make the
    // search outgrow the limit below.
    wide.Lists[1][0].FromSkip = -3000;
    wide.Lists[1][0].ToSkip = 3000;
    wide.Lists[1][1].TermLetters = "\xE9?\xE9";  // י?י
    wide.Lists[1][2].TermLetters = "\xE4?\xE4";  // ה?ה
    wide.Columns = wide.Rows = 300;
    wide.F2 = wide.L2 = qel::kSpinMaximum;
    const std::string file = Save(wide);
    // 400 << 20 is 419,430,400 bytes, that is 400 MiB, handed to each child run below.
    const std::uint64_t limit = std::uint64_t{400} << 20;
    const Outcome project =
        qeltest::CliChild(WithRoot({"project", file, "--quiet"}), limit).Finish();
    EXPECT_EQ(project.code, 1) << project.err;
    EXPECT_NE(project.err.find("qel-cli project: " + file +
                               ": out of memory; lower the project's l2 or its box"),
              std::string::npos)
        << project.err;

    // The matrix command with matching options runs under the same limit. Its advice names its own
    // options rather than the project's fields.
    const Outcome matrix =
        qeltest::CliChild(
            WithRoot({"matrix", "--master",       "MSH",    "--from",    "-3000",  "--to",
                      "3000",   "--slave",        "Y?Y",    "--slave",   "H?H:or", "--f2",
                      "999999", "--l2",           "999999", "--columns", "300",    "--rows",
                      "300",    "--max-matrices", "0",      "--quiet"}),
            limit)
            .Finish();
    EXPECT_EQ(matrix.code, 1) << matrix.err;
    EXPECT_NE(matrix.err.find("qel-cli matrix: out of memory; lower l2 (--l2) or the box "
                              "(--columns, --rows), drop SlaveWords, or keep fewer matrices "
                              "(--max-matrices N)"),
              std::string::npos)
        << matrix.err;
}

}  // namespace
