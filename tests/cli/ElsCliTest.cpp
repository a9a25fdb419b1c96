#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using Outcome = qeltest::CliOutcome;

// qel-cli on a data root with the default books; `interruptWhen` sends SIGINT once stderr
// contains that text.
class ElsCli : public ::testing::Test {
protected:
    static Outcome Run(std::vector<std::string> args, const std::string& interruptWhen = "") {
        args.insert(args.end(), {"--data-root", qeltest::DefaultBooksRoot().string()});
        return qeltest::RunCli(std::move(args), interruptWhen);
    }
};

int CountLines(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

TEST_F(ElsCli, LatinAndHebrewTermsGiveTheSameElsInEveryFormat) {
    // אלהים in the first five verses: six times in the plain text, whatever the spelling.
    const std::vector<std::string> range = {"--range", "Genesis:1:1-Genesis:1:5", "--to", "3"};
    auto args = [&](std::vector<std::string> a) {
        a.insert(a.begin(), "els");
        a.insert(a.end(), range.begin(), range.end());
        return a;
    };
    const Outcome co = Run(args({"ALHYM", "--csv", "--quiet"}));
    const Outcome mc = Run(args({")LHYM", "--scheme", "MC", "--csv", "--quiet"}));
    const Outcome he = Run(args({"\xD7\x90\xD7\x9C\xD7\x94\xD7\x99\xD7\x9D", "--csv", "--quiet"}));
    ASSERT_EQ(co.code, 0) << co.err;
    EXPECT_EQ(co.out, mc.out);
    EXPECT_EQ(co.out, he.out);
    EXPECT_EQ(CountLines(co.out), 7);  // header and six ELS
    EXPECT_NE(co.out.find(",10,1,Genesis 1:1,"), std::string::npos);

    const Outcome json = Run(args({"ALHYM", "--json", "--quiet"}));
    EXPECT_NE(json.out.find("\"found\": 6"), std::string::npos);
    EXPECT_NE(json.out.find("{\"start\": 154, \"skip\": 1, \"verse\": \"Genesis 1:5\""),
              std::string::npos);

    const Outcome table = Run(args({"ALHYM", "--count-only"}));
    EXPECT_NE(table.out.find("Found 6"), std::string::npos);
    EXPECT_EQ(CountLines(table.out), 2);
    EXPECT_NE(table.err.find("6 ELS found in 00:00:"), std::string::npos);
}

TEST_F(ElsCli, TorahCountsMatchTheEngine) {
    const Outcome o = Run({"els", "TVRH", "--range", "torah", "--count-only", "--csv"});
    ASSERT_EQ(o.code, 0) << o.err;
    // Default range -101616..101616 over the 304,850 letters of the Torah.
    EXPECT_NE(o.out.find(",-101616,101616,no,"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find(",965953\n"), std::string::npos) << o.out;
}

TEST_F(ElsCli, RejectsBadInput) {
    const std::vector<std::vector<std::string>> cases = {
        {"els"},                                        // no term
        {"els", "AB"},                                  // too short
        {"els", "AB1"},                                 // not a letter
        {"els", "ABG", "--scheme", "XX"},               // no such scheme
        {"els", "ABG", "--csv", "--json"},              // two formats
        {"els", "ABG", "--to", "ten"},                  // not a number
        {"els", "ABG", "--range", "Genesiz-Exodus"},    // no such book
        {"els", "ABG", "--range", "Exodus-Genesis"},    // backwards
        {"els", "ABG", "--range", "Genesis:99-Exodus"}  // no such chapter
    };
    for (const auto& args : cases) {
        const Outcome o = Run(args);
        EXPECT_NE(o.code, 0) << args.back();
        EXPECT_NE(o.err.find("qel-cli els: "), std::string::npos) << args.back();
        EXPECT_TRUE(o.out.empty() || o.out == "[\n]\n") << args.back();
    }
}

TEST_F(ElsCli, CtrlCStopsCleanly) {
    // The toroidal search of a common word over the whole Tanach runs for seconds.
    const Outcome o =
        Run({"els", "VHYH", "--toroidal", "--count-only", "--threads", "1"}, "Searching ELS ...");
    EXPECT_EQ(o.code, 130) << o.err;
    EXPECT_NE(o.err.find("ELS search canceled by user"), std::string::npos);
    EXPECT_EQ(o.out.find("Found"), std::string::npos);
}
