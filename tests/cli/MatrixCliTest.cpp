#include <gtest/gtest.h>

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

// The number after `"key": ` (optionally quoted and space-padded) at or after pos.
std::string FieldAfter(const std::string& json, const std::string& key, std::size_t& pos) {
    pos = json.find("\"" + key + "\": ", pos);
    if (pos == std::string::npos) return {};
    pos += key.size() + 4;
    std::size_t start = json.find_first_not_of("\" ", pos);
    std::size_t end = json.find_first_not_of("0123456789.", start);
    return json.substr(start, end - start);
}

std::vector<Row> Rows(const std::string& json) {
    std::vector<Row> out;
    std::size_t pos = 0;
    while (true) {
        const std::string number = FieldAfter(json, "number", pos);
        if (pos == std::string::npos) break;
        const std::string split = FieldAfter(json, "split", pos);
        const std::string normalized = FieldAfter(json, "normalized_distance", pos);
        if (pos == std::string::npos) break;
        out.push_back({std::stoi(number), std::stoi(split), std::stod(normalized)});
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
    std::size_t at = 0;
    const std::string found = FieldAfter(bySkip.out, "matrices_found", at);
    ASSERT_NE(at, std::string::npos);
    ASSERT_GT(skip.size(), 1u);
    EXPECT_EQ(skip.size(), std::stoul(found));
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
