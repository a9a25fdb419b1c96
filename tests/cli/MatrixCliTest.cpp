#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "CliChild.h"
#include "TestSupport.h"
#include "matrix/MatrixTypes.h"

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

// The help names the limit a search starts with on this machine, which follows its memory.
TEST_F(MatrixCli, HelpShowsThisMachinesMatrixLimit) {
    const Outcome help = Run({"matrix", "--help"});
    ASSERT_EQ(help.code, 0) << help.err;
    EXPECT_NE(help.out.find("Default: " + qel::DefaultMatrixLimitText()), std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("--format LIST"), std::string::npos);
}

TEST_F(MatrixCli, MaxMatricesKeepsTheFirstMatricesAndCountOnlyCountsThemAll) {
    const json whole = json::parse(Run(kSearch).out);
    const json& all = whole["matrices"];
    ASSERT_GT(all.size(), 10u);
    EXPECT_FALSE(whole["matrix_limit_reached"].get<bool>());

    std::vector<std::string> args = kSearch;
    args.insert(args.end(), {"--max-matrices", "7"});
    const Outcome limited = Run(args);
    ASSERT_EQ(limited.code, 0) << limited.err;
    const std::string message =
        "Matrix search stopped at 7 matrices: narrow the search (l², box, SlaveWords)";
    EXPECT_NE(limited.err.find(message), std::string::npos) << limited.err;
    const json doc = json::parse(limited.out);
    EXPECT_TRUE(doc["matrix_limit_reached"].get<bool>());
    EXPECT_EQ(doc["status"], message);
    EXPECT_EQ(doc["matrices"], json(std::vector<json>(all.begin(), all.begin() + 7)));

    // Counting gives the number a full run records: auto l² with an Or word, and l² 4 with
    // an And word besides; in JSON and in text, where no matrix limit bounds it.
    std::vector<std::string> narrow = kSearch;
    narrow.insert(narrow.end(), {"--l2", "4", "--slave", "אהרן:and"});
    for (const std::vector<std::string>& search : {kSearch, narrow}) {
        std::vector<std::string> count = search;
        count.insert(count.end(), {"--max-matrices", "0"});
        const std::size_t recorded = json::parse(Run(count).out)["matrices"].size();
        ASSERT_GT(recorded, 0u);
        count.push_back("--count-only");
        const Outcome asJson = Run(count);
        ASSERT_EQ(asJson.code, 0) << asJson.err;
        EXPECT_EQ(json::parse(asJson.out)["matrices_counted"].get<std::size_t>(), recorded);
        std::vector<std::string> text = search;
        text.erase(std::find(text.begin(), text.end(), "--json"));
        text.insert(text.end(), {"--max-matrices", "1", "--count-only"});
        EXPECT_EQ(Run(text).out, std::to_string(recorded) + "\n");
    }
}

// A term typed for matrix is read as els reads it: what els refuses, matrix refuses with the
// same words, as MasterWord or as SlaveWord, instead of searching what is left.
TEST_F(MatrixCli, RefusesTheTermsElsRefuses) {
    for (const std::string term :
         {"MSH1", "m$h", "משה!", "\xD7\x9E\xC3\xA9\xD7\xA9", "MS", "\?\?\?"}) {
        const Outcome els = Run({"els", term, "--count-only"});
        ASSERT_EQ(els.code, 2) << term << ": " << els.err;
        // "qel-cli els: WHY (see qel-cli els --help)"
        const std::size_t from = els.err.find("qel-cli els: ") + 13;
        const std::string why = els.err.substr(from, els.err.find(" (see qel-cli") - from);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"matrix", "--master", term},
              std::vector<std::string>{"matrix", "--master", "משה", "--slave", term + ":or"}}) {
            const Outcome matrix = Run(args);
            EXPECT_EQ(matrix.code, 2) << term << ": " << matrix.err;
            EXPECT_NE(matrix.err.find("qel-cli matrix: " + why + " (see qel-cli matrix --help)"),
                      std::string::npos)
                << term << ": " << matrix.err;
            EXPECT_EQ(matrix.out, "") << term;
        }
    }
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
        {{"matrix", "--master", "משה", "--max-matrices", "-1"},
         "--max-matrices takes a whole number from 0 to 2147483647"},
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
