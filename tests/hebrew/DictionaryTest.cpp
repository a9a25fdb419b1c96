/*
 * Tests the main dictionary of English headwords with Hebrew translations. It is encrypted in
 * chunks of kChunkSize bytes, with an index that tells a lookup which chunk and chaining value to
 * start from. LookupWord decrypts from there and scans headword lines in order until it meets the
 * query, regardless of case, or passes its place. Further tests cover the part-of-speech marks,
 * the tab-separated source table, faults in the files on disk, builds that stop part way, the full
 * table with its reverse glossary from Hebrew to English, and the mkbook command.
 */
#include "hebrew/Dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "corpus/Alphabet.h"
#include "corpus/CorpusCipher.h"
#include "corpus/DataRoot.h"

namespace {

qel::TextKey TestKey(std::uint8_t seed) {
    qel::TextKey key;
    // Byte i is seed + 7i, wrapping modulo 256, so keys from neighbouring seeds such as 11 and 12
    // differ in every byte.
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(seed + 7 * i);
    return key;
}

// Windows-1255 letters from their positions in the alphabet (0 = alef).
std::string Letters(std::initializer_list<int> codes) {
    std::string s;
    // Alef is 0xE0, so Letters({0, 1, 2}) gives the bytes E0 E1 E2.
    for (int c : codes) s.push_back(static_cast<char>(0xE0 + c));
    return s;
}

// Four base-26 letters: sorted like the numbers they stand for.
std::string Base26(int n) {
    // Digits are filled from the last position back, with 'a' as zero, so 27 becomes "aabb". The
    // fixed width makes string order follow number order up to 26^4 - 1.
    std::string s(4, 'a');
    for (int i = 3; i >= 0; --i, n /= 26)
        s[static_cast<std::size_t>(i)] += static_cast<char>(n % 26);
    return s;
}

// Entries of varying length, so that across shifts headword lines begin at every offset
// around the chunk boundaries.
std::vector<qel::DictionaryEntry> GeneratedEntries(int count, int shift) {
    static const char* const kTypes[] = {"noun", "verb", "adjective", "adverb", "pronoun"};
    std::vector<qel::DictionaryEntry> entries;
    for (int i = 0; i < count; ++i) {
        qel::DictionaryEntry e;
        // Every headword starts with a distinct four-letter number, so the trailing run of 'x's
        // changes the line lengths but never the order of the entries.
        e.Headword =
            Base26(i) + " " + std::string(static_cast<std::size_t>((i * 7 + shift) % 13), 'x');
        // Each entry gets 1 to 3 words, with letter positions kept among the first 22.
        const int words = 1 + (i + shift) % 3;
        for (int w = 0; w < words; ++w) {
            e.Words.push_back(
                {Letters({i % 22, (i + w) % 22, (i * 3 + w) % 22, w % 22}), kTypes[(i + w) % 5]});
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

struct Built {
    qel::MainDictionary Dictionary;
    // Where each entry's headword line begins in the plaintext, as reported by
    // DictionaryPlaintext.
    std::vector<std::int64_t> Offsets;
};

Built Build(const std::vector<qel::DictionaryEntry>& entries, const qel::TextKey& key) {
    Built b;
    std::string index, error;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void; a
    // failure here surfaces later as failed lookups.
    EXPECT_TRUE(qel::EncryptDictionary(entries, key, b.Dictionary.Ciphertext, index, error))
        << error;
    // "DICO.IDX" is only the name an error message would carry; the index bytes come from memory.
    EXPECT_TRUE(qel::ParseDictionaryIndex(index, "DICO.IDX", b.Dictionary.Index, error)) << error;
    EXPECT_TRUE(qel::InitialChainingValue(key, b.Dictionary.InitialChain, error));
    b.Dictionary.Key = key;
    qel::DictionaryPlaintext(entries, b.Offsets);
    return b;
}

void ExpectFinds(const qel::MainDictionary& d, const qel::DictionaryEntry& e,
                 const std::string& query) {
    // A hit must reproduce the entry exactly: the stored spelling, the word count and each word
    // with its type, in order.
    qel::DictionaryMatch m;
    std::string error;
    ASSERT_TRUE(qel::LookupWord(d, query, m, error)) << error;
    ASSERT_TRUE(m.Found) << query;
    EXPECT_EQ(m.Spelling, e.Headword);
    ASSERT_EQ(m.Words.EntryCount, static_cast<int>(e.Words.size())) << query;
    for (std::size_t i = 0; i < e.Words.size(); ++i) {
        EXPECT_EQ(m.Words.HebrewWords[i + 1], e.Words[i].Hebrew) << query;
        // Words are 1-based. Types come back in their stored, reversed form, so ReverseText
        // restores the shown mark before TypeNameOfMark names it.
        EXPECT_EQ(qel::TypeNameOfMark(qel::ReverseText(m.Words.WordTypes[i + 1])), e.Words[i].Type)
            << query;
    }
}

// A miss is still a successful call: LookupWord returns true, with Found false and no words.
void ExpectMisses(const qel::MainDictionary& d, const std::string& query) {
    qel::DictionaryMatch m;
    std::string error;
    ASSERT_TRUE(qel::LookupWord(d, query, m, error)) << error;
    EXPECT_FALSE(m.Found) << query;
    EXPECT_EQ(m.Words.EntryCount, 0) << query;
}

TEST(DictionaryLookup, FindsEveryHeadwordWhereverItsLineMeetsAChunkBoundary) {
    const qel::TextKey key = TestKey(3);
    // The flags record that some headword line begins exactly on a chunk boundary, some begins
    // within the first 16 bytes of a chunk after the first, and some runs across a boundary. The
    // check after the loop makes sure the generated entries still produce all three.
    bool atBoundary = false, inFirstBlock = false, straddling = false;
    for (int shift = 0; shift < 16; ++shift) {
        const std::vector<qel::DictionaryEntry> entries = GeneratedEntries(700, shift);
        const Built b = Build(entries, key);
        ASSERT_GE(b.Dictionary.Index.size(), 3u);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::int64_t start = b.Offsets[i];
            const std::int64_t lineEnd =
                start + static_cast<std::int64_t>(entries[i].Headword.size());
            const std::int64_t within = start % qel::kChunkSize;
            atBoundary = atBoundary || (start > 0 && within == 0);
            inFirstBlock = inFirstBlock || (start > qel::kChunkSize && within > 0 && within < 16);
            straddling = straddling || (start / qel::kChunkSize != lineEnd / qel::kChunkSize);
            ExpectFinds(b.Dictionary, entries[i], entries[i].Headword);
            // The bare four-letter number sorts just before its full headword, so the scan passes
            // its place and must report no match.
            ExpectMisses(b.Dictionary, entries[i].Headword.substr(0, 4));  // a prefix sorts first
        }
        // An upper-cased query finds the same entry, since headwords are compared without case.
        ExpectFinds(b.Dictionary, entries[5], qel::UpperCased(entries[5].Headword));
        // "zzzz" sorts after every headword and the empty query before every one; both must miss
        // without an error.
        ExpectMisses(b.Dictionary, "zzzz");
        ExpectMisses(b.Dictionary, "");
    }
    EXPECT_TRUE(atBoundary && inFirstBlock && straddling)
        << "the fixture no longer reaches every boundary case";
}

TEST(DictionaryLookup, IndexStartsAtTheChunkThatCanHoldTheWord) {
    const std::vector<qel::DictionaryEntry> entries = GeneratedEntries(700, 0);
    const Built b = Build(entries, TestKey(5));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The chunk is the one that holds the start of the headword line: an entry at plaintext
        // offset 3 * kChunkSize + 10 maps to chunk 3.
        const qel::DictionaryStart s =
            qel::IndexLookup(b.Dictionary.Index, entries[i].Headword, b.Dictionary.InitialChain);
        // The latest chunk that still begins at or before the entry's headword line.
        EXPECT_EQ(s.Chunk, b.Offsets[i] / qel::kChunkSize) << entries[i].Headword;
    }
}

struct ScanCase {
    const char* name;
    std::string plaintext;
    std::string query;
    bool found;
    std::vector<std::string> words;
};

TEST(DictionaryLookup, ScansTheTextAsWritten) {
    const std::string alef3 = Letters({0, 1, 2});
    const std::string two = Letters({3, 4});
    const std::string noun = qel::StoredMarkOfType("noun");
    // Each plaintext is a headword line followed by one CRLF line of Hebrew words and stored marks
    // separated by NUL bytes. The cases expect a two-letter run directly before a mark to be
    // dropped, digits, punctuation and control bytes after a word to be skipped, the scan to stop
    // at a greater headword or at the end of the text, and apostrophes and parentheses to count as
    // part of the headword.
    const std::vector<ScanCase> cases = {
        {"word and mark",
         "light\r\n" + alef3 + std::string(1, '\0') + noun + "\r\n",
         "LIGHT",
         true,
         {alef3}},
        {"short fragment before a mark goes",
         "lamp\r\n" + two + std::string(1, '\0') + noun + std::string(1, '\0') + alef3 + "\r\n",
         "lamp",
         true,
         {alef3}},
        {"stray bytes ignored", "lamp\r\n" + alef3 + "7#\x01" + "\r\n", "lamp", true, {alef3}},
        {"stops at a greater headword",
         "b\r\n" + alef3 + "\r\nc\r\n" + alef3 + "\r\n",
         "a",
         false,
         {}},
        {"end of text", "a\r\n" + alef3 + "\r\n", "b", false, {}},
        {"signs belong to the headword",
         "can't (be)\r\n" + alef3 + "\r\n",
         "CAN'T (BE)",
         true,
         {alef3}},
    };
    const qel::TextKey key = TestKey(9);
    qel::ChainBlock iv{};
    std::string error;
    ASSERT_TRUE(qel::InitialChainingValue(key, iv, error));
    for (const ScanCase& c : cases) {
        std::string cipher;
        ASSERT_TRUE(qel::EncryptText(key, c.plaintext, cipher, error));
        qel::DictionaryMatch m;
        // The start {0, iv} begins the scan at chunk 0 with the key's initial chaining value,
        // without going through an index.
        ASSERT_TRUE(qel::DictionaryLookup(key, cipher, {0, iv}, c.query, m, error)) << c.name;
        EXPECT_EQ(m.Found, c.found) << c.name;
        ASSERT_EQ(m.Words.EntryCount, static_cast<int>(c.words.size())) << c.name;
        for (std::size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(m.Words.HebrewWords[i + 1], c.words[i]) << c.name;
    }
}

// The byte strings are used exactly as given. Each stored mark is the shown mark reversed, so it
// begins with ')'. TypeNameOfMark gives "N/A" for a stored mark or an empty one, and
// StoredMarkOfType gives an empty string for a type outside the table.
TEST(DictionaryMarks, ShownFormsNameTheirTypeAndStoredFormsStartWithAParenthesis) {
    const std::vector<std::pair<std::string, std::string>> table = {
        {"(\x27\xF4)", "verb"},
        {"(\xF4\x22\xE4\xFA)", "adverb"},
        {"(\x27\xFA)", "adjective"},
        {"(\xF2\x22\xF9)", "noun"},
        {"(\xE2\x22\xEE)", "pronoun"},
        {"(\xF7\x22\xEE)", "interjection"},
        {"(\xE9\x22\xEE)", "preposition"},
        {"(\x27\xE3\xE9\xF7)", "prefix"},
        {"(\xE7\x22\xEE)", "conjunction"},
        {"(\x27\xEE\xE5\xE9\xF1)", "suffix"}};
    for (const auto& [mark, name] : table) {
        EXPECT_EQ(qel::TypeNameOfMark(mark), name);
        EXPECT_EQ(qel::StoredMarkOfType(name), qel::ReverseText(mark));
        EXPECT_EQ(qel::StoredMarkOfType(name).front(), ')');
    }
    EXPECT_EQ(qel::TypeNameOfMark(qel::StoredMarkOfType("noun")), "N/A");  // not reversed
    EXPECT_EQ(qel::TypeNameOfMark(""), "N/A");
    EXPECT_EQ(qel::StoredMarkOfType("abbreviation"), "");
}

TEST(DictionaryTable, GathersHeadwordsAndNamesTheFaultyLine) {
    std::vector<qel::DictionaryEntry> entries;
    std::string error;
    // Hebrew columns are UTF-8, and the parsed entries hold single-byte letters, so the last row's
    // three letters equal Letters({6, 7, 8}). "A" and "a" merge into one entry with two words,
    // spelled "A" as the first of them in the table and sorted before "b".
    const std::string table =
        "b\t\xD7\x90\xD7\x91\xD7\x92\tnoun\nA\t\xD7\x93\xD7\x94\xD7\x95\tverb\n"
        "a\t\xD7\x96\xD7\x97\xD7\x98\tadverb\n";
    ASSERT_TRUE(qel::ParseDictionaryTable(table, "t.tsv", entries, error)) << error;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Headword, "A");
    ASSERT_EQ(entries[0].Words.size(), 2u);
    EXPECT_EQ(entries[0].Words[1].Hebrew, Letters({6, 7, 8}));
    EXPECT_EQ(entries[1].Headword, "b");

    // Faulty inputs: a row without a type, a bad second row after a good first one, Latin letters
    // in the Hebrew column, and an unknown type. Each error begins with the file name and the line
    // number.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"a\t\xD7\x90\xD7\x91\xD7\x92\n", "t.tsv:1:"},
        {"ok\t\xD7\x90\xD7\x91\tnoun\n1st\t\xD7\x90\tnoun\n", "t.tsv:2:"},
        {"a\tabc\tnoun\n", "t.tsv:1:"},
        {"a\t\xD7\x90\tthing\n", "t.tsv:1:"},
    };
    for (const auto& [text, where] : bad) {
        EXPECT_FALSE(qel::ParseDictionaryTable(text, "t.tsv", entries, error)) << text;
        EXPECT_EQ(error.rfind(where, 0), 0u) << error;
    }
}

TEST(DictionaryFiles, IndexFaultsAreReportedNotMisread) {
    qeltest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    const std::string dico = qel::DataDirectoriesOf(root).Dictionaries;
    std::filesystem::create_directories(dico);
    const qel::TextKey key = TestKey(11);
    std::string cipher, index, error;
    ASSERT_TRUE(qel::EncryptDictionary(GeneratedEntries(700, 1), key, cipher, index, error));
    qel::MainDictionary d;
    // No dictionary file has been written yet, so loading fails and the message names that file.
    EXPECT_FALSE(qel::LoadMainDictionary(dico, key, d, error));
    EXPECT_NE(error.find(qel::kDictionaryFile), std::string::npos) << error;

    qeltest::WriteFileBytes(dico + qel::kDictionaryFile, cipher);
    // Index faults: cut short by three bytes, cut to two bytes, four bytes put in front, and a
    // third of it dropped. Each error must name the index file and contain the given words; the
    // empty string is found in any message.
    const std::vector<std::pair<std::string, const char*>> faults = {
        {index.substr(0, index.size() - 3), "runs past"},
        {index.substr(0, 2), "cut"},
        {std::string("\xFF\xFF\xFF\x7F", 4) + index, "runs past"},
        {index.substr(0, index.size() - (index.size() / 3)), ""},  // records lost
    };
    for (const auto& [bytes, what] : faults) {
        qeltest::WriteFileBytes(dico + qel::kDictionaryIndexFile, bytes);
        EXPECT_FALSE(qel::LoadMainDictionary(dico, key, d, error));
        EXPECT_NE(error.find(qel::kDictionaryIndexFile), std::string::npos) << error;
        EXPECT_NE(error.find(what), std::string::npos) << error;
    }
    std::string otherCipher, otherIndex;
    ASSERT_TRUE(qel::EncryptDictionary(GeneratedEntries(700, 1), TestKey(12), otherCipher,
                                       otherIndex, error));
    // An index built with another key is well formed, but it must be rejected as not matching the
    // ciphertext.
    qeltest::WriteFileBytes(dico + qel::kDictionaryIndexFile, otherIndex);
    EXPECT_FALSE(qel::LoadMainDictionary(dico, key, d, error));
    EXPECT_NE(error.find("does not belong"), std::string::npos) << error;
}

// A dictionary built from a one-line table: "alpha" translated as `hebrew` (UTF-8).
struct DictionaryRoot {
    // Each instance owns a temporary data root with only key slot 0 set. Build writes a two-row
    // table ("alpha" and "beta") and builds it, passing on a hook that can stop the build part
    // way.
    qeltest::TempDir dir;
    std::string root = dir.path().string() + "/";
    std::string dico = qel::DataDirectoriesOf(root).Dictionaries;
    qel::TextKeySet keys{};
    DictionaryRoot() { keys[0] = TestKey(31); }

    // The Hebrew for "alpha" varies between calls, so Alpha shows which build's files are in
    // place.
    bool Build(const std::string& hebrew, std::string& error, const qel::BuildStepHook& hook = {}) {
        const std::string table = root + "table.tsv";
        qeltest::WriteFileBytes(table, "alpha\t" + hebrew + "\tnoun\nbeta\t\xD7\x91\tverb\n");
        return qel::BuildDictionary(table, keys, root, error, nullptr, hook);
    }
    // alpha's first translation, or what went wrong.
    std::string Alpha() const {
        qel::MainDictionary d;
        qel::DictionaryMatch m;
        std::string error;
        // On a failed load or lookup the error text is returned, so a comparison with Hebrew
        // letters fails with a readable message.
        if (!qel::LoadMainDictionary(dico, keys[0], d, error) ||
            !qel::LookupWord(d, "alpha", m, error))
            return error;
        return m.Words.HebrewWords[1];
    }
};

TEST(DictionaryFiles, AnEmptySourceLeavesTheDictionaryAsItWas) {
    DictionaryRoot r;
    std::string error;
    ASSERT_TRUE(r.Build("\xD7\x90", error)) << error;  // alef
    const std::string text = qeltest::ReadFileBytes(r.dico + qel::kDictionaryFile);
    const std::string blank = r.root + "blank.tsv";
    // Blank lines with mixed line ends hold no headword, just as the empty /dev/null does.
    qeltest::WriteFileBytes(blank, "\n\r\n\n");
    for (const std::string& source : {std::string("/dev/null"), blank}) {
        EXPECT_FALSE(qel::BuildDictionary(source, r.keys, r.root, error)) << source;
        // The message names the source, and the previous build's files and lookups stay exactly as
        // they were.
        EXPECT_EQ(error, source + ": no headword; the dictionary is left as it was");
        EXPECT_EQ(qeltest::ReadFileBytes(r.dico + qel::kDictionaryFile), text);
        EXPECT_EQ(r.Alpha(), Letters({0}));
    }
}

TEST(DictionaryFiles, AStoppedBuildLeavesThePairAllOldOrAllNew) {
    // Step 0 commits the new pair, steps 1 and 2 move its files, step 3 clears up.
    for (int stop = 0; stop <= 3; ++stop) {
        // The hook is asked before each step, and returning false stops the build. With stop = 0
        // it halts before the commit and the old pair stays; any later stop comes after the
        // commit, so the new pair is read.
        SCOPED_TRACE(stop);
        DictionaryRoot r;
        std::string error;
        ASSERT_TRUE(r.Build("\xD7\x90", error)) << error;  // alef
        EXPECT_FALSE(r.Build("\xD7\x92", error, [stop](int step) { return step < stop; }));
        EXPECT_EQ(r.Alpha(), stop == 0 ? Letters({0}) : Letters({2}));  // alef, or gimel
        // The next build finishes or clears the stopped one.
        ASSERT_TRUE(r.Build("\xD7\x93", error)) << error;  // dalet
        EXPECT_EQ(r.Alpha(), Letters({3}));
        // No subdirectory may remain in the dictionaries folder once the next build has finished
        // or cleared the stopped one.
        for (const auto& entry : std::filesystem::directory_iterator(r.dico)) {
            EXPECT_FALSE(entry.is_directory()) << entry.path();
        }
    }
}

TEST(RealDictionary, BuildsAndFindsEveryHeadword) {
    const std::string table = qeltest::CorpusDir() + "/../dictionary/dictionary-en-he.tsv";
    // The full table lives beside the corpus; when it is absent the test is skipped rather than
    // failed.
    if (!std::filesystem::exists(table)) GTEST_SKIP() << "no " << table;
    qeltest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    qel::TextKeySet keys{};
    keys[0] = TestKey(21);
    std::string error;
    std::size_t count = 0;
    ASSERT_TRUE(qel::BuildDictionary(table, keys, root, error, &count)) << error;
    // 6698 is this table's headword count, reported through the count pointer.
    EXPECT_EQ(count, 6698u);
    const std::string dico = qel::DataDirectoriesOf(root).Dictionaries;
    // Building also puts a personal list file beside the dictionary.
    EXPECT_TRUE(std::filesystem::exists(dico + "MyDICO.txt"));
    qel::MainDictionary d;
    ASSERT_TRUE(qel::LoadMainDictionary(dico, keys[0], d, error)) << error;

    qel::DictionaryMatch m;
    ASSERT_TRUE(qel::LookupWord(d, "Light", m, error)) << error;
    ASSERT_TRUE(m.Found);
    EXPECT_EQ(m.Spelling, "light");
    ASSERT_EQ(m.Words.EntryCount, 9);
    EXPECT_EQ(m.Words.HebrewWords[1], Letters({0, 5, 24}));  // alef vav resh
    EXPECT_EQ(qel::TypeNameOfMark(qel::ReverseText(m.Words.WordTypes[1])), "noun");
    EXPECT_EQ(qel::TypeNameOfMark(qel::ReverseText(m.Words.WordTypes[2])), "verb");

    std::vector<qel::DictionaryEntry> entries;
    ASSERT_TRUE(qel::ParseDictionaryTable(qeltest::ReadFileBytes(table), table, entries, error));
    // Every headword of the source table must be found, and a near miss such as "lightt" must not.
    for (const qel::DictionaryEntry& e : entries) ExpectFinds(d, e, e.Headword);
    ExpectMisses(d, "lightt");

    // Read the other way, every word of every headword leads back to it.
    qel::DictionaryGlossary glossary;
    // ReadGlossary inverts the dictionary, so that each Hebrew word with its stored mark leads to
    // the English headwords that list it.
    ASSERT_TRUE(qel::ReadGlossary(d, glossary, error)) << error;
    for (const qel::DictionaryEntry& e : entries) {
        for (const qel::DictionaryWord& w : e.Words) {
            const qel::GlossEntry* g =
                qel::GlossOf(glossary, w.Hebrew, qel::StoredMarkOfType(w.Type));
            ASSERT_NE(g, nullptr) << e.Headword;
            EXPECT_NE(std::find(g->English.begin(), g->English.end(), e.Headword), g->English.end())
                << e.Headword;
        }
    }
    // The nine words for "light" read apart.
    std::set<std::string> glosses;
    // GlossText leaves out the headword it is asked about, compared without case (see the next
    // test), so each of light's nine words yields a different list of other headwords.
    for (int i = 1; i <= m.Words.EntryCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const qel::GlossEntry* g =
            qel::GlossOf(glossary, m.Words.HebrewWords[at], m.Words.WordTypes[at]);
        ASSERT_NE(g, nullptr);
        glosses.insert(qel::GlossText(*g, "LIGHT"));
    }
    EXPECT_EQ(glosses.size(), 9u);
    EXPECT_TRUE(glosses.count("be light, be luminous, shine"));
    // HebrewLookup matches spelling alone, so the same letters yield both the noun and the verb.
    const auto light = qel::HebrewLookup(glossary, Letters({0, 5, 24}));
    ASSERT_EQ(light.size(), 2u);  // the noun and the verb
    for (const qel::GlossEntry* g : light)
        EXPECT_EQ(g->English.front() == "be light" || g->English.front() == "east", true);
}

TEST(DictionaryGlossary, FindsHebrewWordsWhateverTheirFinalFormsAndNamesTheOtherHeadwords) {
    const std::string shalom = Letters({25, 12, 5, 13});  // shin lamed vav final-mem
    const std::string shlm = Letters({25, 12, 14});       // shin lamed mem
    std::vector<qel::DictionaryEntry> entries = {
        {"Peace", {{shalom, "noun"}, {shlm, "verb"}}},
        {"welfare", {{shalom, "noun"}}},
        {"whole", {{shlm, "adjective"}}},
    };
    const Built b = Build(entries, TestKey(3));
    qel::DictionaryGlossary glossary;
    std::string error;
    ASSERT_TRUE(qel::ReadGlossary(b.Dictionary, glossary, error)) << error;

    // Typed with a normal mem at the end, or with signs between the letters.
    const std::string typed = Letters({25, 12, 5, 14});
    // Final and normal mem are treated alike and the inserted apostrophe is skipped, so all three
    // queries reach the entry stored under the final-form spelling.
    for (const std::string& query : {shalom, typed, std::string(typed).insert(1, "'")}) {
        const auto found = qel::HebrewLookup(glossary, query);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->Hebrew, shalom);
        // English lists the headwords in the order of the entries that contain the word.
        EXPECT_EQ(found[0]->English, (std::vector<std::string>{"Peace", "welfare"}));
        // "peace" matches "Peace" without case, so only "welfare" is left.
        EXPECT_EQ(qel::GlossText(*found[0], "peace"), "welfare");
    }
    // One spelling under two parts of speech gives two entries.
    ASSERT_EQ(qel::HebrewLookup(glossary, shlm).size(), 2u);
    // shlm is a verb under "Peace" and an adjective under "whole", so it has two glossary entries;
    // GlossOf picks one of them by its stored mark.
    const qel::GlossEntry* whole = qel::GlossOf(glossary, shlm, qel::StoredMarkOfType("adjective"));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(qel::GlossText(*whole, "peace"), "whole");
    EXPECT_TRUE(qel::HebrewLookup(glossary, Letters({1, 2, 3})).empty());
    EXPECT_TRUE(qel::HebrewLookup(glossary, "").empty());
}

}  // namespace

namespace {

// mkbook builds into the given data root and leaves keys there that LoadTextKeys can read. "abhor"
// with its four words confirms that the dictionary it built loads and answers.
TEST(DictionaryCli, MkbookBuildsTheDictionaryAloneOrBesideTheDefaultBooks) {
    const std::string table = qeltest::CorpusDir() + "/../dictionary/dictionary-en-he.tsv";
    if (!std::filesystem::exists(table)) GTEST_SKIP() << "no " << table;
    qeltest::TempDir dir;
    const std::string root = dir.path().string() + "/";
    const qeltest::CliOutcome r =
        qeltest::RunCli({"mkbook", "--dictionary", table, "--data-root", root});
    ASSERT_EQ(r.code, 0) << r.err;
    qel::TextKeySet keys;
    std::string error;
    ASSERT_TRUE(qel::LoadTextKeys(root, keys, error)) << error;
    qel::MainDictionary d;
    ASSERT_TRUE(
        qel::LoadMainDictionary(qel::DataDirectoriesOf(root).Dictionaries, keys[0], d, error))
        << error;
    qel::DictionaryMatch m;
    ASSERT_TRUE(qel::LookupWord(d, "abhor", m, error)) << error;
    EXPECT_EQ(m.Words.EntryCount, 4);

    // The default books root must also hold a dictionary pair, apart from the temporary root.
    const std::filesystem::path defaults = qeltest::DefaultBooksRoot();
    EXPECT_TRUE(std::filesystem::exists(defaults / "Dictionaries" / qel::kDictionaryFile));
    EXPECT_TRUE(std::filesystem::exists(defaults / "Dictionaries" / qel::kDictionaryIndexFile));
}

}  // namespace
