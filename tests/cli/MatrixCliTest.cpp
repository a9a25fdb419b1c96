#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "CliChild.h"
#include "TestSupport.h"

namespace {

using Outcome = qeltest::CliOutcome;
using nlohmann::json;

std::vector<std::string> WithRoot(std::vector<std::string> args) {
    args.insert(args.end(), {"--data-root", qeltest::DefaultBooksRoot().string()});
    return args;
}

// qel-cli on a data root with the default books.
class MatrixCli : public ::testing::Test {
protected:
    static Outcome Run(std::vector<std::string> args) {
        return qeltest::RunCli(WithRoot(std::move(args)));
    }
};

const std::vector<std::string> kSearch = {
    "matrix",  "--master", "משה",       "--from", "-12",    "--to", "12",      "--slave", "לוי:or",
    "--range", "Genesis",  "--columns", "12",     "--rows", "12",   "--split", "2",       "--json"};

// The "by distance" key of a printed matrix: its split, then closer (a larger normalized
// distance) first, more words first, smaller |skip| first.
std::tuple<int, double, int, int> DistanceKey(const json& m) {
    return {m["split"].get<int>(), -m["normalized_distance"].get<double>(),
            -static_cast<int>(m["words"].size()), std::abs(m["skip"].get<int>())};
}

TEST_F(MatrixCli, SortsBySkipOrByDistanceWithinEachSplit) {
    const Outcome bySkip = Run(kSearch);
    ASSERT_EQ(bySkip.code, 0) << bySkip.err;
    EXPECT_NE(bySkip.err.find("Matrices found in "), std::string::npos) << bySkip.err;
    std::vector<std::string> args = kSearch;
    args.insert(args.end(), {"--sort", "distance"});
    const Outcome byDistance = Run(args);
    ASSERT_EQ(byDistance.code, 0) << byDistance.err;

    const json skipDoc = json::parse(bySkip.out);
    const json distanceDoc = json::parse(byDistance.out);
    const json& skip = skipDoc["matrices"];
    const json& distance = distanceDoc["matrices"];
    ASSERT_GT(skip.size(), 1u);
    EXPECT_EQ(skip.size(), skipDoc["matrices_found"].get<std::size_t>());
    for (std::size_t i = 0; i < skip.size(); ++i) EXPECT_EQ(skip[i]["number"], i + 1);

    // The same matrices, sorted by the key; the order of equal keys is the engine's.
    std::vector<json> expected(skip.begin(), skip.end());
    std::stable_sort(expected.begin(), expected.end(),
                     [](const json& a, const json& b) { return DistanceKey(a) < DistanceKey(b); });
    ASSERT_EQ(distance.size(), expected.size());
    std::vector<int> numbers;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(DistanceKey(distance[i]), DistanceKey(expected[i])) << "row " << i;
        numbers.push_back(distance[i]["number"]);
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_TRUE(std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end());
    // The search reaches every part of the key: both splits, and ties of closeness and words
    // that |skip| breaks.
    EXPECT_EQ(std::get<0>(DistanceKey(expected.back())), 2);
    const auto brokenBySkip = [](const json& a, const json& b) {
        const auto ka = DistanceKey(a);
        const auto kb = DistanceKey(b);
        return std::get<1>(ka) == std::get<1>(kb) && std::get<2>(ka) == std::get<2>(kb) &&
               std::get<3>(ka) != std::get<3>(kb);
    };
    EXPECT_NE(std::adjacent_find(expected.begin(), expected.end(), brokenBySkip), expected.end());
}

TEST_F(MatrixCli, RefusesIncompleteOrWrongOptions) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"matrix", "--slave", "לוי"}, "which MasterWord?"},
        {{"matrix", "--master", "משה", "--slave", "לוי:maybe"},
         "--slave לוי:maybe: the suffix is :and or :or"},
        {{"matrix", "--master", "משה", "--split", "11"},
         "--split takes a whole number from 1 to 10"},
        {{"matrix", "--master", "משה", "--columns", "301"},
         "--columns takes a whole number from 1 to 300"},
        {{"matrix", "--master", "משה", "--rows", "0"}, "--rows takes a whole number from 1 to 300"},
        {{"matrix", "--master", "משה", "--from", "5", "--to", "2"}, "--from 5 is above --to 2"},
        {{"matrix", "--master", "משה", "--sort", "size"}, "--sort is skip or distance"},
        {{"matrix", "--master", "מש"}, "'מש' needs 3 to 255 letters"},
    };
    for (const Case& c : cases) {
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.code, 2) << c.message << ": " << o.err;
        EXPECT_NE(o.err.find("qel-cli matrix: " + c.message), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "") << c.message;
    }
}

TEST(MatrixCliPrinting, CtrlCStopsTheList) {
    // About 12,000 matrices of יוי alone, a few megabytes of JSON: the program is still
    // printing when the reader, having read the first 100 kB, presses Ctrl-C.
    qeltest::CliChild child(WithRoot({"matrix", "--master", "YVY", "--from", "1", "--to", "100",
                                      "--range", "Genesis", "--json", "--quiet"}));
    ASSERT_GE(child.ReadAtLeast(100000), 100000u);
    child.Interrupt();
    const Outcome o = child.Finish();
    EXPECT_EQ(o.code, 130) << o.err;
    EXPECT_NE(o.err.find("Matrix list canceled by user"), std::string::npos) << o.err;
    EXPECT_LT(o.out.size(), 1000000u);
}

}  // namespace
