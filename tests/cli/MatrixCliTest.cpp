#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using Outcome = qeltest::CliOutcome;

// qel-cli on a data root with the default books.
class MatrixCli : public ::testing::Test {
protected:
    static Outcome Run(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-root", qeltest::DefaultBooksRoot().string()});
        return qeltest::RunCli(std::move(args));
    }
};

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
