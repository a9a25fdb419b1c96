#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// A data root with the default books, built once.
class MatrixCli : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new qeltest::TempDir;
        const Outcome built = Run({"mkbook", "--defaults"});
        ASSERT_EQ(built.code, 0) << built.err;
    }
    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }

    static Outcome Run(std::vector<std::string> args) {
        args.push_back("--data-root");
        args.push_back(root_->path().string());
        const auto out = root_->path() / "out.txt";
        const auto err = root_->path() / "err.txt";
        const pid_t pid = fork();
        if (pid == 0) {
            if (!std::freopen(out.c_str(), "w", stdout) ||
                !std::freopen(err.c_str(), "w", stderr)) {
                _exit(127);
            }
            std::vector<char*> argv{const_cast<char*>(QEL_CLI_PATH)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(QEL_CLI_PATH, argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        Outcome o;
        o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        o.out = qeltest::ReadFileBytes(out);
        o.err = qeltest::ReadFileBytes(err);
        return o;
    }

    static qeltest::TempDir* root_;
};

qeltest::TempDir* MatrixCli::root_ = nullptr;

const std::vector<std::string> kSearch = {
    "matrix",  "--master", "משה",       "--from", "-12",    "--to", "12",      "--slave", "לוי:or",
    "--range", "Genesis",  "--columns", "12",     "--rows", "12",   "--split", "2",       "--json"};

struct Row {
    int number, split;
    double normalized;
};

std::vector<Row> Rows(const std::string& json) {
    static const std::regex row(
        "\"number\": (\\d+), \"split\": (\\d+), [^}]*\"normalized_distance\": \" *([0-9.]+)\"");
    std::vector<Row> out;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), row);
         it != std::sregex_iterator(); ++it) {
        out.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stod((*it)[3])});
    }
    return out;
}

TEST_F(MatrixCli, SortsBySkipOrByDistanceWithinEachSplit) {
    const Outcome bySkip = Run(kSearch);
    ASSERT_EQ(bySkip.code, 0) << bySkip.err;
    EXPECT_NE(bySkip.err.find("Matrices found in "), std::string::npos) << bySkip.err;
    std::vector<std::string> args = kSearch;
    args.insert(args.end(), {"--sort", "distance"});
    const Outcome byDistance = Run(args);
    ASSERT_EQ(byDistance.code, 0) << byDistance.err;

    const std::vector<Row> skip = Rows(bySkip.out);
    const std::vector<Row> distance = Rows(byDistance.out);
    std::smatch found;
    ASSERT_TRUE(std::regex_search(bySkip.out, found, std::regex("\"matrices_found\": (\\d+)")));
    ASSERT_GT(skip.size(), 1u);
    EXPECT_EQ(skip.size(), std::stoul(found[1]));
    ASSERT_EQ(distance.size(), skip.size());
    for (std::size_t i = 1; i < skip.size(); ++i) {
        EXPECT_EQ(skip[i].number, skip[i - 1].number + 1);
        EXPECT_GE(distance[i].split, distance[i - 1].split);
        if (distance[i].split == distance[i - 1].split) {
            EXPECT_LE(distance[i].normalized, distance[i - 1].normalized) << "row " << i;
        }
    }
}

TEST_F(MatrixCli, RejectsIncompleteOrWrongOptions) {
    const std::vector<std::vector<std::string>> cases = {
        {"matrix", "--slave", "לוי"},
        {"matrix", "--master", "משה", "--slave", "לוי:maybe"},
        {"matrix", "--master", "משה", "--split", "11"},
        {"matrix", "--master", "משה", "--sort", "size"},
        {"matrix", "--master", "מש"},
    };
    for (const auto& args : cases) {
        const Outcome o = Run(args);
        EXPECT_EQ(o.code, 2) << args.back() << ": " << o.err;
        EXPECT_NE(o.err.find("qel-cli matrix:"), std::string::npos) << o.err;
    }
}

}  // namespace
