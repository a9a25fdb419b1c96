// qel-cli pls, and qel-cli project on a project whose MasterWord 1 is in PLS mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliChild.h"
#include "TestSupport.h"
#include "corpus/BookFiles.h"
#include "corpus/RangeSelection.h"
#include "project/ProjectFile.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kAvraham = "\xE0\xE1\xF8\xE4\xEE";  // אברהם as searched
const std::string kYitzchak = "\xE9\xF6\xE7\xF7";     // יצחק
const std::string kAharon = "\xE0\xE4\xF8\xF0";       // אהרן as searched

// Appends --data-root after the caller's arguments. args is taken by value, so the shared kPls
// stays unchanged; the project command also runs through here.
qeltest::CliOutcome RunPls(std::vector<std::string> args) {
    args.insert(args.end(), {"--data-root", qeltest::DefaultBooksRoot().string()});
    return qeltest::RunCli(args);
}

// The fixed seed and number of texts make runs comparable, and --json gives output that can be
// parsed and compared as a whole.
const std::vector<std::string> kPls = {
    "pls",     "--book",  "TANACH",  "--range", "Genesis", "--master", "אברהם",
    "--slave", "יצחק",    "--slave", "אהרן",    "--from",  "-15",      "--to",
    "15",      "--texts", "3",       "--seed",  "11",      "--json",   "--quiet"};

// Returns a copy of args with more appended, leaving both inputs unchanged.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(PlsCli, TheSeedRepeatsTheRunOnAnyNumberOfThreads) {
    // Only --threads differs between the two runs.
    const qeltest::CliOutcome one = RunPls(With(kPls, {"--threads", "1"}));
    ASSERT_EQ(one.code, 0) << one.err;
    const json j = json::parse(one.out);
    EXPECT_EQ(j["seed"], 11);
    ASSERT_EQ(j["p1"].size(), 4u);
    // One term entry for the MasterWord and one for each SlaveWord.
    ASSERT_EQ(j["terms"].size(), 3u);
    for (const json& term : j["terms"]) {
        // Each term has 125 slots. Index 62, the middle of 0 to 124, is at x 0, and the first slot
        // is at x -2.
        ASSERT_EQ(term["slots"].size(), 125u);
        EXPECT_EQ(term["slots"][62]["x"], 0);
        EXPECT_EQ(term["slots"][0]["x"], -2);
    }
    ASSERT_EQ(j["slavewords"].size(), 2u);
    EXPECT_EQ(j["slavewords"][0]["scores"].size(), 125u);
    EXPECT_GT(j["found"].get<int>(), 0);

    const qeltest::CliOutcome two = RunPls(With(kPls, {"--threads", "2"}));
    ASSERT_EQ(two.code, 0) << two.err;
    // The whole document, seed included, must equal the one-thread run.
    EXPECT_EQ(json::parse(two.out), j);
}

TEST(PlsCli, APlsProjectRunsTheExperiment) {
    qeltest::TempDir dir;
    qeltest::OpenedBook opened =
        qeltest::OpenTestBook(qeltest::DefaultBooksRoot().string() + "/", "TANACH");
    ASSERT_TRUE(opened.Ok()) << opened.Error;
    std::string error;
    ASSERT_TRUE(qel::SelectRange(*opened.Book, opened.Text, "Genesis", error)) << error;
    qel::ProjectData p;
    p.BookName = opened.Book->BookName;
    p.RangeName = opened.Text.RangeName;
    p.RangeFirst = opened.Text.RangeFirst;
    p.RangeLast = opened.Text.RangeLast;
    p.CurrentTranslation = 1;
    // One MasterWord. Lists[1] holds it, followed by its two SlaveWords, matching SlaveWordCounts
    // {0, 2}, while list 0 stays empty.
    p.MasterWordCount = 1;
    p.AndMasterWordCount = 1;
    p.SlaveWordCounts = {0, 2};
    p.AndSlaveWordCounts = {0, 2};
    p.Lists.assign(2, {});
    for (const std::string& letters : {kAvraham, kYitzchak, kAharon}) {
        qel::T_SL_PLS e;
        e.TermLetters = letters;
        e.HebrewText = letters;
        // The same skips as --from -15 --to 15 in kPls, with Mode 1 on every term.
        e.FromSkip = -15;
        e.ToSkip = 15;
        e.Mode = 1;
        e.AndOr = true;
        e.Expected = 10;
        p.Lists[1].push_back(e);
    }
    p.Columns = 12;
    p.Rows = 12;
    p.Split = 1;
    p.F2 = 25;
    p.L2 = 25;
    const fs::path folder = dir.path() / "Projects";
    fs::create_directories(folder);
    // Projects.QEL is written into the folder before the project is saved there.
    qeltest::WriteFileBytes(folder / "Projects.QEL", std::string("\x04\0\0\0", 4));
    const std::string file = (folder / "pls.prj").string();
    ASSERT_TRUE(qel::SaveProjectFile(file, p, error)) << error;

    const qeltest::CliOutcome project =
        RunPls({"project", file, "--texts", "3", "--seed", "11", "--json", "--quiet"});
    ASSERT_EQ(project.code, 0) << project.err;
    const qeltest::CliOutcome typed = RunPls(kPls);
    ASSERT_EQ(typed.code, 0) << typed.err;
    const json a = json::parse(project.out);
    const json b = json::parse(typed.out);
    // Only these keys and the slaveword scores are compared between the two outputs.
    for (const char* key : {"p1", "p2", "labels", "found", "range"})
        EXPECT_EQ(a[key], b[key]) << key;
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_EQ(a["slavewords"][k]["scores"], b["slavewords"][k]["scores"]);
}

#ifdef QEL_MPIEXEC
TEST(PlsCli, MpiRunEqualsTheOneProcessRun) {
    const qeltest::CliOutcome one = RunPls(kPls);
    ASSERT_EQ(one.code, 0) << one.err;
    // Without leak checking, as for the simulation: Open MPI's plugins leave allocations.
    std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(QEL_MPIEXEC) +
                          " -x ASAN_OPTIONS -n 2 --oversubscribe --allow-run-as-root " +
                          QEL_CLI_PATH;
    // Each argument is single-quoted for the shell, and --mpi is added after them for the
    // two-process run.
    for (const std::string& a : kPls) command += " '" + a + "'";
    command += " --mpi --data-root '" + qeltest::DefaultBooksRoot().string() + "'";
    // stderr is discarded, so only stdout reaches the pipe.
    std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    // Reads stdout in 4096-byte pieces until fread returns 0.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    // pclose reports the child's exit status, which must be 0.
    ASSERT_EQ(pclose(pipe), 0) << command;
    // Two processes must give the same JSON as one.
    EXPECT_EQ(json::parse(out), json::parse(one.out));
}
#endif

TEST(PlsCli, RefusesBeforeRunning) {
    struct Case {
        std::vector<std::string> Args;
        int Code;
        const char* Message;
    };
    const std::vector<std::string> base{"pls", "--book", "TANACH", "--range", "Genesis"};
    // The expected codes split the cases: 1 for a term that is too short, --texts 0 and
    // permutations with one MasterWord; 2 for a --slave before any --master and for two options
    // that exclude each other.
    for (const Case& c : std::vector<Case>{
             {With(base, {"--master", "אברהם", "--slave", "לוי"}), 1, "fewer than 4 letters"},
             {With(base, {"--master", "אברהם", "--slave", "אהרן", "--texts", "0"}), 1,
              "whole number above 0"},
             {With(base, {"--master", "אברהם", "--slave", "אהרן", "--permutations", "10"}), 1,
              "at least two MasterWords"},
             {With(base, {"--slave", "אהרן", "--master", "אברהם"}), 2, "before any --master"},
             {With(base, {"--master", "אברהם", "--generate-book", "--shuffle-terms"}), 2,
              "exclude each other"},
         }) {
        const qeltest::CliOutcome r = RunPls(c.Args);
        EXPECT_EQ(r.code, c.Code) << r.err;
        EXPECT_NE(r.err.find(c.Message), std::string::npos) << r.err;
        // A refused run prints nothing on stdout.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

}  // namespace
