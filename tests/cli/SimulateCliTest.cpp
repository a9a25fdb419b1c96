/*
 * Drives the command-line simulate subcommand end to end against a saved project and checks what
 * it prints and writes. SetUpTestSuite builds one shared ProjectData from the test book narrowed
 * to Genesis. Each test writes that project into its own temporary folder with Save, then calls
 * the CLI through Run, which puts the subcommand first and the data root last. The tests check
 * four things: a seed fixes the result whatever the thread count; the report and snapshot files
 * match the printed output; an interrupt gives a partial result; and bad arguments are refused
 * before anything reaches stdout.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "corpus/RangeSelection.h"
#include "project/ProjectFile.h"
#include "search/Expected.h"

namespace {

namespace fs = std::filesystem;
using Outcome = qeltest::CliOutcome;
using nlohmann::json;

// A project of the TANACH book narrowed to Genesis: משה (skips -12..12) with לוי and אהרן both
// present, matrix 2 kept on display.
class SimulateCli : public ::testing::Test {
protected:
    // Runs once before any test of the suite. The tests only read project_ and save it, so every
    // run starts from the same settings.
    static void SetUpTestSuite() {
        qeltest::OpenedBook opened =
            qeltest::OpenTestBook(qeltest::DefaultBooksRoot().string() + "/", "TANACH");
        ASSERT_TRUE(opened.Ok()) << opened.Error;
        std::string error;
        qel::Text& corpus = opened.Text;
        // SelectRange narrows corpus in place. The range fields copied below, and the TextLength
        // used for skip ranges and expectations, are therefore those of Genesis, not of the whole
        // book.
        ASSERT_TRUE(qel::SelectRange(*opened.Book, corpus, "Genesis", error)) << error;
        qel::ProjectData& p = project_;
        p.BookName = opened.Book->BookName;
        p.RangeName = corpus.RangeName;
        p.RangeFirst = corpus.RangeFirst;
        p.RangeLast = corpus.RangeLast;
        p.CurrentTranslation = 1;
        p.MasterWordCount = 1;
        p.AndMasterWordCount = 1;
        // Index 0 of both count vectors and of Lists is left zero or empty, and every term below
        // goes into list 1.
        p.SlaveWordCounts = {0, 2};
        p.AndSlaveWordCounts = {0, 2};
        p.Lists.assign(2, {});
        // The loop copies each byte string, and the same bytes serve as both TermLetters and
        // HebrewText.
        for (const std::string letters : {"\xEE\xF9\xE4", "\xEC\xE5\xE9", "\xE0\xE4\xF8\xF0"}) {
            qel::T_SL_PLS e;
            e.TermLetters = letters;
            e.HebrewText = letters;
            const qel::SkipRange range = qel::DefaultSkipRange(letters, false, corpus.TextLength);
            e.FromSkip = range.Min;
            e.ToSkip = range.Max;
            e.AndOr = true;
            // Lists[1] is empty only on the first pass, so only the first term gets the fixed
            // -12..12 window in place of its default range. The other two keep the range from
            // DefaultSkipRange.
            if (p.Lists[1].empty()) {
                e.FromSkip = -12;
                e.ToSkip = 12;
            }
            // The expectation is computed after the override, so the first term's Expected uses
            // -12..12 rather than its default range.
            e.Expected = qel::RoundToInt32(
                qel::ComputeExpectation(letters, false, {e.FromSkip, e.ToSkip}, corpus).Expected);
            p.Lists[1].push_back(e);
        }
        p.Columns = 12;
        p.Rows = 12;
        p.Split = 2;
        p.F2 = 25;
        p.L2 = 25;
        p.DisableF2InRows = true;
        p.ToroidalMatrix = true;
        p.View.CurrentMatrix = 2;
        p.View.CurrentMasterWord = 1;
    }

    // Builds a Projects folder inside this test's TempDir, holding a four-byte Projects.QEL and
    // the saved project, and returns the project path. EXPECT rather than ASSERT lets a save
    // failure still return the path, so the run that follows reports its own error.
    std::string Save() {
        const fs::path folder = dir_.path() / "Projects";
        fs::create_directories(folder);
        // The explicit length is needed because the literal holds NUL bytes, where the const char*
        // constructor would stop.
        qeltest::WriteFileBytes(folder / "Projects.QEL", std::string("\x04\0\0\0", 4));
        std::string error;
        const fs::path path = folder / "moses.prj";
        EXPECT_TRUE(qel::SaveProjectFile(path.string(), project_, error)) << error;
        return path.string();
    }

    // The second argument, empty by default, is passed to RunCli unchanged; the interrupt test
    // uses it to name the progress text at which the run is stopped.
    static Outcome Run(std::vector<std::string> args, const std::string& interruptWhen = "") {
        args.insert(args.begin(), "simulate");
        args.insert(args.end(), {"--data-root", qeltest::DefaultBooksRoot().string()});
        return qeltest::RunCli(std::move(args), interruptWhen);
    }

    static qel::ProjectData project_;
    qeltest::TempDir dir_;
};

qel::ProjectData SimulateCli::project_;

TEST_F(SimulateCli, TheSeedRepeatsTheRunOnAnyNumberOfThreads) {
    const std::string file = Save();
    const Outcome one = Run({file, "--texts", "3", "--seed", "7", "--threads", "1", "--json"});
    ASSERT_EQ(one.code, 0) << one.err;
    const Outcome two = Run({file, "--texts", "3", "--seed", "7", "--threads", "2", "--json"});
    ASSERT_EQ(two.code, 0) << two.err;
    // The outputs are compared byte for byte, so the per-trial list and every figure must come out
    // identical with one or two threads.
    EXPECT_EQ(one.out, two.out);
    // Progress lines go to stderr, which keeps stdout pure JSON for parsing.
    EXPECT_NE(one.err.find("Fast Simulation in progress..."), std::string::npos) << one.err;
    EXPECT_NE(one.err.find("Simulation done"), std::string::npos) << one.err;

    const json doc = json::parse(one.out);
    EXPECT_EQ(doc["method"], "fast");
    EXPECT_EQ(doc["seed"], 7);
    EXPECT_EQ(doc["monkey_texts"], 3);
    EXPECT_EQ(doc["aborted"], false);
    // The trial count is the number of texts times the expected master-word ELS count, rounded
    // half to even. For example, 3 × 2.5 = 7.5 rounds to 8.
    const std::int64_t trials = doc["trials"];
    EXPECT_EQ(trials, qel::RoundHalfEven(3 * static_cast<long double>(
                                                 doc["expected_masterword_els"].get<double>())));
    ASSERT_EQ(doc["per_trial"].size(), static_cast<std::size_t>(trials));
    std::int64_t successes = 0;
    for (const json& t : doc["per_trial"]) successes += t["success"].get<bool>();
    EXPECT_EQ(doc["successes"], successes);
    // With no successes the p-value is "< 1/3"; with 2 successes it reads "= 2/3".
    EXPECT_EQ(doc["p_value"], successes == 0 ? "< 1/3" : "= " + std::to_string(successes) + "/3");
    ASSERT_EQ(doc["report"].size(), 11u);
    EXPECT_EQ(doc["report"][10], "Seed: 7");

    // A different seed, with the default thread count and --quiet, must change the per-trial
    // results and leave stderr empty.
    const Outcome other = Run({file, "--texts", "3", "--seed", "8", "--json", "--quiet"});
    ASSERT_EQ(other.code, 0) << other.err;
    EXPECT_NE(json::parse(other.out)["per_trial"], doc["per_trial"]);
    EXPECT_EQ(other.err, "");
}

TEST_F(SimulateCli, WritesTheReportAndASnapshotPerMatchingTrial) {
    const fs::path out = dir_.path() / "run";
    const Outcome r = Run({Save(), "--texts", "2", "--seed", "11", "--no-area-test", "--snapshots",
                           out.string(), "--quiet"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines;
    std::string bytes;
    // Splits stdout at each LF, dropping any text after the last one, and rebuilds the same lines
    // with CR LF endings. That rebuilt string is what the report file must hold byte for byte.
    for (std::size_t a = 0, b; (b = r.out.find('\n', a)) != std::string::npos; a = b + 1) {
        lines.push_back(r.out.substr(a, b - a));
        bytes += lines.back() + "\r\n";
    }
    ASSERT_EQ(lines.size(), 11u) << r.out;
    EXPECT_EQ(lines[0], "Simulation Report : ");
    EXPECT_EQ(lines[2], "Fast Simulation performed on 2 monkey texts");
    EXPECT_EQ(lines[3], "Row spliting: limited to 1");
    EXPECT_EQ(lines[4], "MasterWord: skip limited to 5");
    EXPECT_EQ(lines[8], "Matrix distance : limited to 34");
    EXPECT_EQ(lines[10], "Seed: 11");
    EXPECT_EQ(qeltest::ReadFileBytes(out / "Simulation Report.txt"), bytes);
    EXPECT_TRUE(fs::exists(out / "Simulation Distribution.png"));

    // Every success with a matrix is a picture, numbered from 1.
    const Outcome counted =
        Run({Save(), "--texts", "2", "--seed", "11", "--no-area-test", "--json", "--quiet"});
    std::size_t pictures = 0;
    const json doc = json::parse(counted.out);
    for (const json& t : doc["per_trial"])
        pictures += t["success"].get<bool>() && !t["best_distance"].is_null();
    ASSERT_GT(pictures, 0u);
    std::size_t files = 0;
    // Only .bmp files are counted, so the report and the .png distribution are left out.
    for (const auto& entry : fs::directory_iterator(out))
        files += entry.path().extension() == ".bmp";
    EXPECT_EQ(files, pictures);
    // Checks that the numbering starts at 1 and ends at the picture count.
    EXPECT_TRUE(fs::exists(out / "1.bmp"));
    EXPECT_TRUE(fs::exists(out / (std::to_string(pictures) + ".bmp")));
}

TEST_F(SimulateCli, CtrlCStopsAfterTheCurrentTrialsAndPrintsThePartialResult) {
    // 100000 texts is far more than the run can finish before the interrupt, which comes when
    // stderr shows the given progress text.
    const Outcome r =
        Run({Save(), "--texts", "100000", "--real", "--seed", "3", "--threads", "2", "--json"},
            "Real Simulation in progress...");
    // 130 is the usual shell exit status for a process ended by SIGINT (128 + 2).
    ASSERT_EQ(r.code, 130) << r.err;
    EXPECT_NE(r.err.find("Simulation canceled by user"), std::string::npos) << r.err;
    const json doc = json::parse(r.out);
    EXPECT_EQ(doc["aborted"], true);
    const std::int64_t done = doc["trials"];
    EXPECT_LT(done, 100000);
    // After an abort, monkey_texts and the report count the trials actually done, not the 100000
    // requested.
    EXPECT_EQ(doc["monkey_texts"], done);
    EXPECT_EQ(doc["per_trial"].size(), static_cast<std::size_t>(done));
    EXPECT_EQ(doc["report"][2],
              "Real Simulation performed on " + std::to_string(done) + " monkey texts");
}

#ifdef QEL_MPIEXEC
// Two ranks share the trials and give exactly the one-process result.
TEST_F(SimulateCli, MpiRunEqualsTheOneProcessRun) {
    const std::string file = Save();
    for (const char* method : {"--fast", "--real"}) {
        // The third character tells "--fast" from "--real": fast runs use 2 texts and real runs
        // use 4.
        const std::vector<std::string> args{file,     "--texts", method[2] == 'f' ? "2" : "4",
                                            method,   "--seed",  "19",
                                            "--json", "--quiet"};
        const Outcome one = Run(args);
        ASSERT_EQ(one.code, 0) << one.err;
        // The ranks run without leak checking: Open MPI's plugins, unloaded at the end, leave
        // allocations that LeakSanitizer reports and cannot name. The one-process run above
        // goes through the same simulation with leak checking on.
        std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(QEL_MPIEXEC) +
                              " -x ASAN_OPTIONS -n 2 --oversubscribe --allow-run-as-root " +
                              QEL_CLI_PATH + " simulate --mpi --data-root " +
                              qeltest::DefaultBooksRoot().string();
        // Each argument is wrapped in single quotes for the shell; none of them holds a quote
        // itself.
        for (const std::string& a : args) command += " '" + a + "'";
        // Stderr is thrown away and all of stdout is read until fread returns 0.
        std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        // pclose returns the shell's exit status, so a failed mpiexec or CLI run fails the test
        // here.
        ASSERT_EQ(pclose(pipe), 0) << command;
        // The comparison is on parsed JSON, so formatting differences between the two outputs do
        // not matter.
        EXPECT_EQ(json::parse(out), json::parse(one.out)) << method;
    }
}
#endif

// A bad value exits with 1 and a usage error with 2. In every case the message goes to stderr and
// stdout stays empty.
TEST_F(SimulateCli, RefusesBeforeRunning) {
    const std::string file = Save();
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    for (const Case& c :
         std::vector<Case>{{{file, "--texts", "0"}, 1, "must be a whole number above 0"},
                           {{file, "--texts", "12x"}, 1, "not '12x'"},
                           {{file}, 2, "how many monkey texts?"},
                           {{file, "--texts", "5", "--fast", "--real"}, 2, "exclude each other"},
                           {{file, "--texts", "5", "--no-limit-mw-skip"}, 2, "needs --real"},
                           {{file, "--texts", "5", "--seed", "-1"}, 2, "--seed takes"},
                           {{"--texts", "5"}, 2, "which project?"}}) {
        const Outcome r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << c.message << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
