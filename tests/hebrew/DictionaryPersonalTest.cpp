/*
 * Tests a personal list of English headwords, each carrying Hebrew words with their types. In
 * memory, PersonalAdd and PersonalRemove keep headwords in case-insensitive order and each
 * headword's words in byte order, and what FormatPersonalList writes, ParsePersonalList reads back
 * unchanged. A damaged list fails to parse with file and line named, leaving the output vector
 * alone. The file-level calls read the list, write a new file, and keep the previous list as the
 * backup. A failed write, a missing list or a damaged list leaves every file as it was.
 */
#include "hebrew/DictionaryPersonal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using Entries = std::vector<qel::PersonalEntry>;

// Hebrew words by letter positions (0 = alef): sorted like their positions.
std::string W(std::initializer_list<int> codes) {
    std::string s;
    // Alef sits at byte 0xE0, so position 1 (bet) becomes 0xE1 = 225, the number Dump prints for
    // kBet.
    for (int c : codes) s.push_back(static_cast<char>(0xE0 + c));
    return s;
}

const std::string kBet = W({1, 1, 1});
const std::string kGimel = W({2, 2, 2});
const std::string kDalet = W({3, 3, 3});

std::string Dump(const Entries& entries) {
    std::string s;
    for (const auto& e : entries) {
        s += e.Headword + ":";
        // Masking with 0xFF prints 225 rather than a negative number where char is signed; only
        // the first byte is shown, which tells the sample words apart because each repeats a
        // single letter.
        for (const auto& p : e.Pairs) s += " " + std::to_string(p.Hebrew[0] & 0xFF) + "/" + p.Type;
        s += ";";
    }
    return s;
}

// Two headwords in order, with house's words already in byte order, gimel (226) before dalet
// (227), so each edit case starts from a sorted list.
Entries Sample() {
    return {{"house", {{kGimel, "noun"}, {kDalet, "noun"}}}, {"walk", {{kBet, "verb"}}}};
}

struct EditCase {
    const char* name;
    bool add;
    const char* headword;
    std::string hebrew;
    const char* type;
    std::string expected;
};

TEST(PersonalList, AddAndRemoveKeepEntriesAndPairsInOrder) {
    // Headwords match regardless of case and keep their stored spelling ("HOUSE" changes the type
    // under "house"). New headwords go in at their case-insensitive place ("Apple" before
    // "house"). Within an entry, words stay in byte order: 225 before 226.
    const std::vector<EditCase> cases = {
        {"word smaller than all goes first", true, "house", kBet, "verb",
         "house: 225/verb 226/noun 227/noun;walk: 225/verb;"},
        {"word present only changes its type", true, "HOUSE", kDalet, "adjective",
         "house: 226/noun 227/adjective;walk: 225/verb;"},
        {"word greater than all goes last", true, "walk", kGimel, "noun",
         "house: 226/noun 227/noun;walk: 225/verb 226/noun;"},
        {"new headword before a greater one", true, "tree", kBet, "noun",
         "house: 226/noun 227/noun;tree: 225/noun;walk: 225/verb;"},
        {"new headword first", true, "Apple", kBet, "noun",
         "Apple: 225/noun;house: 226/noun 227/noun;walk: 225/verb;"},
        {"new headword last", true, "zoo", kBet, "noun",
         "house: 226/noun 227/noun;walk: 225/verb;zoo: 225/noun;"},
        {"removing the only word removes the entry", false, "Walk", kBet, "ERASE",
         "house: 226/noun 227/noun;"},
        {"removing one word keeps the others", false, "house", kGimel, "ERASE",
         "house: 227/noun;walk: 225/verb;"},
        {"removing an absent word changes nothing", false, "house", kBet, "ERASE",
         "house: 226/noun 227/noun;walk: 225/verb;"},
    };
    for (const EditCase& c : cases) {
        Entries e = Sample();
        if (c.add)
            qel::PersonalAdd(e, c.headword, c.hebrew, c.type);
        else
            qel::PersonalRemove(e, c.headword, c.hebrew);
        // Each case starts again from a fresh Sample, so the cases do not build on one another.
        EXPECT_EQ(Dump(e), c.expected) << c.name;
        // What is written reads back the same.
        Entries back;
        std::string error;
        // "MyDICO.txt" is the name a parse error would carry; every edited list must survive
        // formatting and parsing unchanged.
        ASSERT_TRUE(qel::ParsePersonalList(qel::FormatPersonalList(e), "MyDICO.txt", back, error))
            << error;
        EXPECT_EQ(Dump(back), c.expected) << c.name;
    }
}

TEST(PersonalList, LookupStopsAtTheFirstGreaterHeadword) {
    // Lookup walks from the front and gives up at the first headword greater than the query, so in
    // this unsorted list "c", placed after "d", is never reached.
    const Entries e = {{"b", {{kBet, "noun"}}}, {"d", {{kDalet, "verb"}}}, {"c", {{kGimel, "x"}}}};
    const qel::T_DICO_HE d = qel::PersonalLookup(e, "D");
    // Words in the result are 1-based: the only match sits at index 1.
    ASSERT_EQ(d.EntryCount, 1);
    EXPECT_EQ(d.HebrewWords[1], kDalet);
    EXPECT_EQ(d.WordTypes[1], "verb");
    EXPECT_EQ(qel::PersonalLookup(e, "c").EntryCount, 0);  // after "d": never reached
    EXPECT_EQ(qel::PersonalLookup(e, "a").EntryCount, 0);
}

TEST(PersonalList, DamagedListsNameTheLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"house\r\ntwo\r\n", "L.txt:2:"},
        {"house\r\n", "L.txt:2:"},
        {"house\r\n2\r\n\xE1\xE1\r\nnoun\r\n\xE2\xE2\r\n", "L.txt:2:"},
        {"a\r\n1\r\n\xE1\r\nnoun\r\nb\r\n-1\r\n", "L.txt:6:"},
        {"a\r\n99999999999\r\n", "L.txt:2:"},
    };
    for (const auto& [bytes, where] : cases) {
        Entries e = Sample();
        std::string error;
        EXPECT_FALSE(qel::ParsePersonalList(bytes, "L.txt", e, error)) << bytes;
        // rfind(where, 0) == 0 is true only when the message begins with "file:line:".
        EXPECT_EQ(error.rfind(where, 0), 0u) << error;
        EXPECT_EQ(e.size(), 2u) << "output touched on failure";
    }
    Entries e;
    std::string error;
    // Empty input is a valid list with no entries.
    EXPECT_TRUE(qel::ParsePersonalList("", "L.txt", e, error));
    EXPECT_TRUE(e.empty());
    // Bare LF line ends and a missing last line end are read too.
    ASSERT_TRUE(qel::ParsePersonalList("a\n1\n\xE1\nnoun", "L.txt", e, error)) << error;
    EXPECT_EQ(Dump(e), "a: 225/noun;");
}

class PersonalListFiles : public ::testing::Test {
protected:
    // Dir ends in a slash, so file names can be appended directly; each test gets its own TempDir.
    std::string Dir() const { return dir_.path().string() + "/"; }
    std::string Read(const char* name) const { return qeltest::ReadFileBytes(Dir() + name); }
    bool Exists(const char* name) const { return std::filesystem::exists(Dir() + name); }
    qeltest::TempDir dir_;
};

TEST_F(PersonalListFiles, AddAndRemoveRotateTheFiles) {
    const std::string before = qel::FormatPersonalList(Sample());
    qeltest::WriteFileBytes(Dir() + qel::kPersonalListFile, before);
    // A stale backup shows that a successful add replaces it with the list as it stood before the
    // add.
    qeltest::WriteFileBytes(Dir() + qel::kPersonalOldFile, "stale");
    std::string error;
    ASSERT_TRUE(qel::AddToPersonalList(Dir(), "tree", kBet, "noun", error)) << error;
    EXPECT_EQ(Read(qel::kPersonalOldFile), before);
    EXPECT_FALSE(Exists(qel::kPersonalNewFile));
    const std::string added = Read(qel::kPersonalListFile);
    // The list is CRLF lines: the headword, the word count, then a Hebrew line and a type line for
    // each word.
    EXPECT_NE(added.find("tree\r\n1\r\n" + kBet + "\r\nnoun\r\n"), std::string::npos) << added;

    // Removing the added word restores the original bytes, while the backup now holds the list
    // that contained "tree".
    ASSERT_TRUE(qel::RemoveFromPersonalList(Dir(), "tree", kBet, error)) << error;
    EXPECT_EQ(Read(qel::kPersonalListFile), before);
    EXPECT_EQ(Read(qel::kPersonalOldFile), added);
}

TEST_F(PersonalListFiles, AFailedWriteLeavesTheListAndItsBackupAsTheyWere) {
    const std::string list = qel::FormatPersonalList(Sample());
    qeltest::WriteFileBytes(Dir() + qel::kPersonalListFile, list);
    qeltest::WriteFileBytes(Dir() + qel::kPersonalOldFile, "backup");
    // Every write to the new list fails as on a full disk.
    ASSERT_EQ(::symlink("/dev/full", (Dir() + qel::kPersonalNewFile).c_str()), 0);
    std::string error;
    EXPECT_FALSE(qel::AddToPersonalList(Dir(), "tree", kBet, "noun", error));
    // The error names the file that could not be written.
    EXPECT_NE(error.find(qel::kPersonalNewFile), std::string::npos) << error;
    EXPECT_EQ(Read(qel::kPersonalListFile), list);
    EXPECT_EQ(Read(qel::kPersonalOldFile), "backup");
}

TEST_F(PersonalListFiles, AHeadwordStaysOneLine) {
    qeltest::WriteFileBytes(Dir() + qel::kPersonalListFile, qel::FormatPersonalList(Sample()));
    std::string error;
    // A line break or tab in a headword does not reach the file as one: "a\nb" is stored as "a b"
    // and "\tc\r\n" as "c", so the headword cannot split into extra lines that would throw off the
    // count line after it.
    ASSERT_TRUE(qel::AddToPersonalList(Dir(), "a\nb", kBet, "noun", error)) << error;
    ASSERT_TRUE(qel::AddToPersonalList(Dir(), "\tc\r\n", kBet, "verb", error)) << error;
    // The list still reads, with the words under their cleaned headwords.
    Entries e;
    ASSERT_TRUE(qel::ReadPersonalList(Dir(), e, error)) << error;
    EXPECT_EQ(qel::PersonalLookup(e, "a b").EntryCount, 1);
    EXPECT_EQ(qel::PersonalLookup(e, "c").EntryCount, 1);
    // Removal cleans its headword the same way, so the raw spelling still finds the stored "a b".
    ASSERT_TRUE(qel::RemoveFromPersonalList(Dir(), "a\nb", kBet, error)) << error;
    ASSERT_TRUE(qel::ReadPersonalList(Dir(), e, error)) << error;
    EXPECT_EQ(qel::PersonalLookup(e, "a b").EntryCount, 0);

    const std::string list = Read(qel::kPersonalListFile);
    // A line break in the Hebrew word or the type is refused rather than cleaned, and the list
    // file stays byte for byte as it was.
    EXPECT_FALSE(qel::AddToPersonalList(Dir(), "d", kBet + "\n", "noun", error));
    EXPECT_FALSE(qel::AddToPersonalList(Dir(), "d", kBet, "noun\r\n", error));
    EXPECT_NE(error.find("control character"), std::string::npos) << error;
    EXPECT_EQ(Read(qel::kPersonalListFile), list);
}

TEST_F(PersonalListFiles, AMissingOrDamagedListIsNeverRewritten) {
    std::string error;
    // With no list on disk, adding fails and creates neither the list nor the new file, so an
    // absent list is never replaced by one holding only the added word.
    EXPECT_FALSE(qel::AddToPersonalList(Dir(), "tree", kBet, "noun", error));
    EXPECT_NE(error.find(qel::kPersonalListFile), std::string::npos) << error;
    EXPECT_FALSE(Exists(qel::kPersonalListFile));
    EXPECT_FALSE(Exists(qel::kPersonalNewFile));

    qeltest::WriteFileBytes(Dir() + qel::kPersonalListFile, "house\r\nmany\r\n");
    EXPECT_FALSE(qel::RemoveFromPersonalList(Dir(), "house", kBet, error));
    EXPECT_NE(error.find("MyDICO.txt:2:"), std::string::npos) << error;
    EXPECT_EQ(Read(qel::kPersonalListFile), "house\r\nmany\r\n");
    EXPECT_FALSE(Exists(qel::kPersonalOldFile));
}

}  // namespace
