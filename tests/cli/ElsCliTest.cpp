/*
 * Runs qel-cli els on the default data root and checks what a user sees. The same ELS must come
 * out whichever way a term is spelled, JSON must carry typed numbers, the Torah count must match,
 * and refusals must give exit code 2 or 1 with a message. A search is stopped through RunCli's
 * interruptWhen once a progress text shows on stderr. A long list is stopped through CliChild,
 * which reads part of stdout and then sends a signal. A last test runs under an address-space
 * limit: counts need no list, while a full list fails and names the count it reached.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliChild.h"
#include "TestSupport.h"

namespace {

using Outcome = qeltest::CliOutcome;
using nlohmann::json;

// Appends the data root after the given arguments, for RunCli and CliChild alike.
std::vector<std::string> WithRoot(std::vector<std::string> args) {
    args.insert(args.end(), {"--data-root", qeltest::DefaultBooksRoot().string()});
    return args;
}

// qel-cli on a data root with the default books; `interruptWhen` sends SIGINT once stderr
// contains that text.
class ElsCli : public ::testing::Test {
protected:
    static Outcome Run(std::vector<std::string> args, const std::string& interruptWhen = "") {
        return qeltest::RunCli(WithRoot(std::move(args)), interruptWhen);
    }
};

// Counts newline bytes, so a last line without one is not counted.
int CountLines(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

TEST_F(ElsCli, LatinAndHebrewTermsGiveTheSameElsInEveryFormat) {
    // אלהים in the first five verses: six times in the plain text, whatever the spelling.
    const std::vector<std::string> range = {"--range", "Genesis:1:1-Genesis:1:5", "--to", "3"};
    // Builds els, then the term and its options, then the shared range and --to.
    auto args = [&](std::vector<std::string> a) {
        a.insert(a.begin(), "els");
        a.insert(a.end(), range.begin(), range.end());
        return a;
    };
    const Outcome co = Run(args({"ALHYM", "--csv", "--quiet"}));
    const Outcome mc = Run(args({")LHYM", "--scheme", "MC", "--csv", "--quiet"}));
    const Outcome he = Run(args({"\xD7\x90\xD7\x9C\xD7\x94\xD7\x99\xD7\x9D", "--csv", "--quiet"}));
    ASSERT_EQ(co.code, 0) << co.err;
    // The three spellings, in Latin letters, MC and Hebrew, must print byte-identical CSV.
    EXPECT_EQ(co.out, mc.out);
    EXPECT_EQ(co.out, he.out);
    EXPECT_EQ(CountLines(co.out), 7);  // header and six ELS
    EXPECT_NE(co.out.find(",10,1,Genesis 1:1,"), std::string::npos);

    const Outcome table = Run(args({"ALHYM", "--count-only"}));
    EXPECT_NE(table.out.find("Found 6"), std::string::npos);
    // --count-only prints two lines here, the found count among them, and the timing goes to
    // stderr.
    EXPECT_EQ(CountLines(table.out), 2);
    EXPECT_NE(table.err.find("6 ELS found in 00:00:"), std::string::npos);
}

TEST_F(ElsCli, JsonIsOneDocumentWithNumbersAsNumbers) {
    // Quotes in a typed term come back as typed.
    const Outcome o = Run({"els", "ALHYM", "A\"L'H", "--range", "Genesis:1:1-Genesis:1:5", "--to",
                           "3", "--json", "--quiet"});
    ASSERT_EQ(o.code, 0) << o.err;
    const json doc = json::parse(o.out);
    // Two terms give an array of two objects, one per term, in the order typed.
    ASSERT_EQ(doc.size(), 2u);
    const json& t = doc[0];
    EXPECT_EQ(t["input"], "ALHYM");
    EXPECT_EQ(doc[1]["input"], "A\"L'H");
    EXPECT_EQ(t["found"], 6);
    // These must be JSON integers, not strings or floats.
    for (const char* key : {"letters_in_range", "from", "to", "expected", "found"})
        EXPECT_TRUE(t[key].is_number_integer()) << key;
    for (const char* key : {"r_factor", "odds_percent"}) EXPECT_TRUE(t[key].is_number()) << key;
    // R = -log10(E) and the odds equal E below 1.
    const double r = t["r_factor"];
    EXPECT_GT(r, 0);
    // For example, R = 1 gives 100 × 0.1 = 10 percent.
    EXPECT_NEAR(t["odds_percent"].get<double>(), 100 * std::pow(10.0, -r), 1e-9);
    ASSERT_EQ(t["els"].size(), 6u);
    EXPECT_EQ(t["els"][5],
              (json{{"start", 154}, {"skip", 1}, {"verse", "Genesis 1:5"}, {"letters", "אלהימ"}}));
}

TEST_F(ElsCli, TorahCountsMatchTheEngine) {
    const Outcome o = Run({"els", "TVRH", "--range", "torah", "--count-only", "--csv"});
    ASSERT_EQ(o.code, 0) << o.err;
    // Default range -101616..101616 over the 304,850 letters of the Torah.
    EXPECT_NE(o.out.find(",-101616,101616,no,"), std::string::npos) << o.out;
    // Both checks match whole CSV fields, bounded by commas or the line end.
    EXPECT_NE(o.out.find(",965953\n"), std::string::npos) << o.out;
}

TEST_F(ElsCli, RefusesBadInputWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    // Malformed input exits with code 2, and ranges naming what does not exist exit with 1; in
    // every case only stderr speaks. For the palindrome ABA, --to -5 leaves nothing within its
    // default skips, which the message reports.
    const std::vector<Case> cases = {
        {{"els"}, 2, "which term?"},
        {{"els", "AB"}, 2, "'AB' needs 3 to 255 letters"},
        {{"els", "AB1"}, 2, "'AB1' holds '1', which is no letter of scheme CO"},
        {{"els", "\?\?\?"}, 2, "'\?\?\?' is only wildcards; a term needs a letter"},
        {{"els", "\xD7\x90\xC3\xA9\xD7\x91\xD7\x92"},
         2,
         "'\xD7\x90\xC3\xA9\xD7\x91\xD7\x92': character U+00E9 '\xC3\xA9' at byte 2 is no "
         "Hebrew letter"},
        {{"els", "\xD7\x90\xD7"}, 2, "'\xD7\x90\xD7': invalid UTF-8 byte 0xD7 at byte 2"},
        {{"els", "ABG", "--scheme", "XX"}, 2, "--scheme is CO or MC"},
        {{"els", "ABG", "--csv", "--json"}, 2, "--csv and --json exclude each other"},
        {{"els", "ABG", "--to", "ten"}, 2, "--to takes a whole number"},
        {{"els", "ABG", "--threads", "100000"}, 2, "--threads takes a whole number from 1 to 256"},
        {{"els", "ABG", "--threads", "0"}, 2, "--threads takes a whole number from 1 to 256"},
        {{"els", "ABG", "--from", "5", "--to", "2"}, 2, "--from 5 is above --to 2"},
        // A palindrome's skips start at 1.
        {{"els", "ABA", "--to", "-5", "--range", "Genesis"},
         2,
         "'ABA': --from and --to leave no skip within its default range 1..39034"},
        {{"els", "ABG", "--range", "Genesiz-Exodus"}, 1, "\"Genesiz\" is no book of TANACH"},
        {{"els", "ABG", "--range", "Exodus-Genesis"},
         1,
         "the range Exodus-Genesis ends before it starts"},
        {{"els", "ABG", "--range", "Genesis:99-Exodus"},
         1,
         "Genesis 99 does not exist in BERESHIT"},
    };
    for (const Case& c : cases) {
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.code, c.code) << c.message << "\n" << o.err;
        // Each message carries the command's prefix, and stdout stays empty.
        EXPECT_NE(o.err.find("qel-cli els: " + c.message), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "") << c.message;
    }
}

TEST_F(ElsCli, CtrlCStopsTheSearch) {
    // The toroidal search of a common word over the whole Tanach runs for seconds.
    const Outcome o =
        Run({"els", "VHYH", "--toroidal", "--count-only", "--threads", "1"}, "Searching ELS ...");
    // 130 is 128 plus SIGINT's 2, and no Found line may follow the cancel.
    EXPECT_EQ(o.code, 130) << o.err;
    EXPECT_NE(o.err.find("ELS search canceled by user"), std::string::npos);
    EXPECT_EQ(o.out.find("Found"), std::string::npos);
}

TEST(ElsCliPrinting, CtrlCStopsTheList) {
    // 325,406 ELS: megabytes in every format, far more than a pipe holds, so the program is
    // still printing when the reader, having read the first 100 kB, presses Ctrl-C.
    const std::vector<std::string> search = {"els", "YVY",  "--range", "Genesis", "--from",
                                             "1",   "--to", "3000",    "--quiet"};
    // The empty format stands for the default table output.
    for (const std::string format : {"--csv", "--json", ""}) {
        std::vector<std::string> args = search;
        if (!format.empty()) args.push_back(format);
        // Each format gets a fresh child; the previous one was already reaped by its Finish.
        qeltest::CliChild child(WithRoot(args));
        // ReadAtLeast returns less only if the output ended first.
        ASSERT_GE(child.ReadAtLeast(100000), 100000u) << format;
        child.Interrupt();
        const Outcome o = child.Finish();
        EXPECT_EQ(o.code, 130) << format << ": " << o.err;
        EXPECT_NE(o.err.find("ELS list canceled by user"), std::string::npos) << format;
        // Well under a megabyte of output shows that the listing stopped early.
        EXPECT_LT(o.out.size(), 1000000u) << format;
    }
}

TEST(ElsCliPrinting, SigtermStopsTheListAsCtrlCDoes) {
    qeltest::CliChild child(WithRoot(
        {"els", "YVY", "--range", "Genesis", "--from", "1", "--to", "3000", "--quiet", "--csv"}));
    ASSERT_GE(child.ReadAtLeast(100000), 100000u);
    child.Signal(SIGTERM);
    const Outcome o = child.Finish();
    // 143 is 128 plus SIGTERM's 15; the message is the one that Ctrl-C gives.
    EXPECT_EQ(o.code, 143) << o.err;
    EXPECT_NE(o.err.find("ELS list canceled by user"), std::string::npos) << o.err;
    ASSERT_FALSE(o.out.empty());
    // Stopped output still ends on a whole line.
    EXPECT_EQ(o.out.back(), '\n');
    EXPECT_LT(o.out.size(), 1000000u);
}

#if defined(__SANITIZE_ADDRESS__)
// QEL_ASAN is set under GCC's __SANITIZE_ADDRESS__ or Clang's address_sanitizer feature.
#define QEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_ASAN 1
#endif
#endif

TEST(ElsCliMemory, CountsNeedNoListAndTooLongListsSaySo) {
#ifdef QEL_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
    // 517 million ELS of יוי over the Tanach in 300 MB: counted without a list; listed, they
    // would need 4 GB, and the run says how many it found.
    const std::vector<std::string> search = {"els",     "YVY",       "--range", "tanach",
                                             "--quiet", "--threads", "2"};
    std::vector<std::string> count = search;
    count.push_back("--count-only");
    // 300 << 20 bytes is 300 MiB; the child is finished at once and then discarded.
    const Outcome counted = qeltest::CliChild(WithRoot(count), std::uint64_t{300} << 20).Finish();
    EXPECT_EQ(counted.code, 0) << counted.err;
    const auto found = counted.out.find("Found ");
    ASSERT_NE(found, std::string::npos) << counted.out;
    // The count is the text between "Found " and the next space.
    const std::string number =
        counted.out.substr(found + 6, counted.out.find(' ', found + 6) - found - 6);

    const Outcome listed = qeltest::CliChild(WithRoot(search), std::uint64_t{300} << 20).Finish();
    // Without --count-only the run exhausts its memory, exits with 1, names the same count and
    // prints nothing.
    EXPECT_EQ(listed.code, 1) << listed.err;
    EXPECT_NE(listed.err.find("qel-cli els: out of memory after " + number +
                              " ELS found; narrow the skip range (--from, --to)"),
              std::string::npos)
        << listed.err;
    EXPECT_EQ(listed.out, "");
}
