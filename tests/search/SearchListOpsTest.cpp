/*
 * Checks how typed terms become search-list entries and how those entries are edited, moved and
 * shown. It covers filtering a typed transliteration into its display and search forms and labels,
 * then adding, removing, moving, swapping, sorting and clearing MasterWords and SlaveWords, and
 * parsing and formatting grid cells. The helpers share one pattern: Add types into the state's
 * TermEntry before asking for the add, and Tag gives an entry's results a number that StartOf
 * reads back, so a test can follow results when rows move. ThreeByTwo builds the fixed list that
 * most list tests start from.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "lists/ListCells.h"

namespace {

using qel::SearchState;
using qel::T_SL_PLS;

// Shin (0xF9) never occurs.
qel::Text Corpus() {
    // The "abc" case below ends in this letter, and its expected labels ("0" ELS and a " ~ "
    // R-factor) rest on its count being zero.
    return qeltest::CountsOnlyText(0xF9);
}

// Types a transliteration (scheme CO) and adds it; k = 0 adds a MasterWord, else a SlaveWord of m.
int Add(SearchState& s, const qel::Text& c, const std::string& typed, int m = 0) {
    // The add functions read the term from s.TermEntry, so the filtered text must be set there
    // first, with scheme 0 and no Hebrew entry.
    qel::SetTermTransliteration(s.TermEntry, qel::FilterTransliteration(typed, 0, false), 0, c);
    // Returns the row the term landed in (1 for the first MasterWord, k for a MasterWord's k-th
    // SlaveWord), or 0 when the add is refused, which AddRefusal then explains.
    return m == 0 ? qel::AddEntryAsMasterWord(s, c) : qel::AddEntryAsSlaveWord(s, c, m);
}

// Marks an entry's results so that a test can follow them: slot 63 and slot 1 hold one ELS.
void Tag(T_SL_PLS& e, int start) {
    // Both the plain slot and perturbed slot 1 are tagged, so a move can show whether an entry's
    // perturbed results travel with it or are dropped.
    for (int slot : {qel::kPlainSlot, 1}) {
        auto& r = e.Slots[static_cast<std::size_t>(slot)];
        r.Count = 1;
        // Index 0 of each list holds a 0 and the ELS sits at index 1; a slot with no results keeps
        // just that one element.
        r.Starts = {0, start};
        r.Skips = {0, 7};
    }
}

// Returns 0 for a slot whose Count is 0, so a 0 here means the results were emptied, since every
// tag used is at least 10.
int StartOf(const T_SL_PLS& e, int slot = qel::kPlainSlot) {
    const auto& r = e.Slots[static_cast<std::size_t>(slot)];
    return r.Count == 0 ? 0 : r.Starts[1];
}

std::vector<std::string> Words(const SearchState& s, int m) {
    std::vector<std::string> words;
    // The bound is inclusive: k = 0 gives the MasterWord and k = 1 to the count give its
    // SlaveWords, so a MasterWord with two SlaveWords yields three words.
    for (int k = 0; k <= s.SlaveWordCounts[static_cast<std::size_t>(m)]; ++k) {
        words.push_back(qel::EntryAt(s, m, k).Transliteration);
    }
    return words;
}

TEST(TermEntry, TypedTransliterationGivesFormsAndLabels) {
    const qel::Text c = Corpus();
    struct Case {
        std::string typed, translit, display, search;
        bool palindrome;
        qel::TermLabels labels;
    };
    // Each label set is SkipMin, SkipMax, ExpectedEls, RFactor and Odds. Spaces and punctuation
    // stay in the display form but not in the search form, "kak" is a palindrome only by its
    // search form, and two-letter search forms get empty labels.
    const std::vector<Case> cases{
        {"abd",
         "ABD",
         "\xE0\xE1\xE3",
         "\xE0\xE1\xE3",
         false,
         {"-499", "499", "32", " -1.500", "100.0%"}},
        {"ab", "AB", "\xE0\xE1", "\xE0\xE1", false, {}},
        {"kak",
         "KAK",
         "\xEB\xE0\xEA",
         "\xEB\xE0\xEB",
         true,
         {"1", "499", "16", " -1.200", "100.0%"}},
        {"am la",
         "AM LA",
         "\xE0\xED \xEC\xE0",
         "\xE0\xEE\xEC\xE0",
         false,
         {"-333", "333", "1", "  0.070", " 85.1%"}},
        {"a-b.f1?", "A-B.?", "\xE0-\xE1.?", "\xE0\xE1", false, {}},
        {"abc",
         "ABC",
         "\xE0\xE1\xF9",
         "\xE0\xE1\xF9",
         false,
         {"-499", "499", "0", " ~ ", "100.0%"}},
    };
    for (const Case& tc : cases) {
        qel::TermEntryState e;
        qel::SetTermTransliteration(e, qel::FilterTransliteration(tc.typed, 0, false), 0, c);
        EXPECT_EQ(e.Transliteration, tc.translit);
        EXPECT_EQ(e.DisplayForm, tc.display) << tc.typed;
        EXPECT_EQ(e.SearchForm, tc.search) << tc.typed;
        // LetterCount follows the search form, so "a-b.f1?" counts 2 letters even though five
        // characters survive the filter.
        EXPECT_EQ(e.LetterCount, static_cast<int>(tc.search.size()));
        EXPECT_EQ(e.IsPalindrome, tc.palindrome) << tc.typed;
        EXPECT_EQ(e.Labels, tc.labels)
            << tc.typed << ": " << e.Labels.SkipMin << " " << e.Labels.SkipMax << " "
            << e.Labels.ExpectedEls << " " << e.Labels.RFactor << " " << e.Labels.Odds;
    }
}

TEST(TermEntry, WhatTheFilterLeavesOutIsNamed) {
    struct Case {
        std::u16string typed;
        int scheme;
        bool hebrewEntry;
        std::string latin, note;
    };
    // Latin letters outside the scheme are named in upper case, a tab as U+0009, other characters
    // as typed; a Hebrew letter is taken only when hebrewEntry is true, and scheme 1 drops A where
    // scheme 0 keeps it.
    const std::vector<Case> cases{
        {u"fuw1!mch", 0, true, "MCH", "Not in scheme CO, left out: F U W 1 !"},
        {u"tvrh", 0, true, "TVRH", ""},
        {u"oOfo t", 0, true, " T", "Not in scheme CO, left out: O F"},  // each once
        {u"abc", 1, true, "BC", "Not in scheme MC, left out: A"},
        {u"\u05D0b", 0, false, "B", "Not in scheme CO, left out: \u05D0"},
        {u"\u05D0b", 0, true, "AB", ""},
        {u"a\tb\u00E9", 0, true, "AB", "Not in scheme CO, left out: U+0009 \u00E9"},
        {u"a\U0001F600b", 0, true, "AB", "Not in scheme CO, left out: \U0001F600"},
    };
    for (const Case& tc : cases) {
        const qel::FilteredTerm f = qel::FilterTerm(tc.typed, tc.scheme, tc.hebrewEntry);
        EXPECT_EQ(f.Latin, tc.latin) << tc.note;
        EXPECT_EQ(qel::LeftOutNote(f, tc.scheme), tc.note);
    }
    // 8-bit text: a byte that is neither ASCII nor a letter is left out as well.
    const qel::FilteredTerm bytes = qel::FilterTerm(std::string("a\xAF\xE1"), 0, true);
    EXPECT_EQ(bytes.Latin, "AB");
    // The byte that is dropped is recorded as U+FFFD.
    EXPECT_EQ(bytes.LeftOut, u"\uFFFD");
}

// Key by key each filtering drops one character; the note names all dropped from the term,
// each once, in the order typed.
TEST(TermEntry, LeftOutGathersKeyByKey) {
    struct Step {
        std::u16string box;
        std::string note;
    };
    const std::vector<Step> steps{
        {u"f", "Not in scheme CO, left out: F"},
        {u"o", "Not in scheme CO, left out: F O"},
        {u"mf", "Not in scheme CO, left out: F O"},
        {u"m", ""},
        {u"m\U0001F600", "Not in scheme CO, left out: F O \U0001F600"},
        {u"mu", "Not in scheme CO, left out: F O \U0001F600 U"},
    };
    // leftOut persists across the steps, so earlier drops are remembered. The "m" step drops
    // nothing and its note is empty, yet the next drop's note again starts with F O.
    std::u16string leftOut;
    for (const Step& s : steps) {
        const qel::FilteredTerm f = qel::FilterTerm(s.box, 0, true);
        EXPECT_EQ(qel::GatherLeftOut(leftOut, f, 0), s.note);
    }
}

TEST(TermEntry, HebrewLettersAndTheUnicodeBox) {
    // Hebrew letters convert only when the last argument is true; with false, only the Latin
    // letter survives.
    EXPECT_EQ(qel::FilterTransliteration(u"\u05D0b\u05D2\u05DD", 0, true), "ABGM");
    EXPECT_EQ(qel::FilterTransliteration(u"\u05D0b\u05D2", 0, false), "B");
    EXPECT_EQ(qel::FilterTransliteration(std::string("\xE0x\xE7"), 1, true), ")XX");
    // The box shows the display form reversed; reading it back gives the transliteration.
    qel::TermEntryState e;
    qel::SetTermTransliteration(e, "AM LA", 0, Corpus());
    // Reversed means the final M of the display form comes first in the box; reading the box back
    // must undo that order to give "AM LA".
    const std::u16string box = qel::HebrewBoxText(e, true);
    EXPECT_EQ(box, u"\u05D0\u05DC \u05DD\u05D0");
    EXPECT_EQ(qel::HebrewBoxToTransliteration(box, true, 0), "AM LA");
}

TEST(SearchLists, AddingFillsTheEntryAndKeepsTheLimits) {
    const qel::Text c = Corpus();
    SearchState s;
    s.ElsResultsCurrent = true;
    s.TermEntry.Translation = "word";
    // Surrounding spaces are trimmed: " abd " is stored as "ABD".
    ASSERT_EQ(Add(s, c, " abd "), 1);
    const T_SL_PLS& m = qel::EntryAt(s, 1, 0);
    EXPECT_EQ(m.Transliteration, "ABD");
    EXPECT_EQ(m.HebrewText, "\xE0\xE1\xE3");
    EXPECT_EQ(m.Translation, "word");
    EXPECT_EQ(m.FromSkip, -499);
    EXPECT_EQ(m.ToSkip, 499);
    EXPECT_EQ(m.Expected, 32);
    EXPECT_TRUE(m.DefaultRange && m.AndOr && !m.Toroidal && m.Mode == 0);
    // Adding a term marks earlier results out of date and empties the entry box. AndOr starts
    // true, so the "and" MasterWord count rises as well.
    EXPECT_FALSE(s.ElsResultsCurrent);
    EXPECT_EQ(s.TermEntry.LetterCount, 0);  // the entry is emptied
    EXPECT_EQ(s.AndMasterWordCount, 1);

    // Every refusal says why; the term stays typed.
    const auto refused = [&s, &c](const std::string& typed, int master, const std::string& why) {
        EXPECT_EQ(Add(s, c, typed, master), 0) << typed;
        EXPECT_EQ(qel::AddRefusal(s, master != 0, master), why) << typed;
    };
    refused("", 0, "A term needs at least 3 letters (it has 0)");
    // The hyphen and the wildcard do not count as letters, so "a-b?" has only 2.
    refused("a-b?", 0, "A term needs at least 3 letters (it has 2)");
    refused(std::string(256, 'a'), 0, "A term holds at most 255 letters (it has 256)");
    EXPECT_EQ(Add(s, c, std::string(255, 'a')), 2);
    // Only one valid MasterWord row exists at this point, so row 7 is refused with the same text
    // as row 101 below.
    refused("gdh", 7, "Select a MasterWord first");
    while (s.MasterWordCount < 100) ASSERT_GT(Add(s, c, "abd"), 0);
    refused("abd", 0, "The MasterWords list is full (100 terms)");
    EXPECT_EQ(s.MasterWordCount, 100);
    for (int k = 1; k <= 100; ++k) ASSERT_EQ(Add(s, c, "gdh", 1), k);
    refused("gdh", 1, "This MasterWord has 100 SlaveWords, the most it can hold");
    refused("gdh", 101, "Select a MasterWord first");
    // The fourth argument names a row to write back into: row 100 exists, so a full list does not
    // refuse it, but row 101 holds nothing.
    EXPECT_EQ(qel::AddRefusal(s, true, 1, 100), "");  // writing back into a row is no new row
    EXPECT_EQ(qel::AddRefusal(s, true, 1, 101), "Row 101 holds no term");
    EXPECT_EQ(s.AndSlaveWordCounts[1], 100);
}

TEST(SearchLists, SlaveWordTakesTheMasterWordsTorAndItsDefaultRange) {
    const qel::Text c = Corpus();
    SearchState s;
    Add(s, c, "abd");
    // Making the MasterWord toroidal sets its range to 1..999, and the SlaveWord added next takes
    // both the flag and that range.
    ASSERT_TRUE(qel::ToggleToroidal(s, c, 1, 0));
    ASSERT_EQ(Add(s, c, "kak", 1), 1);
    const T_SL_PLS& e = qel::EntryAt(s, 1, 1);
    EXPECT_TRUE(e.Toroidal);
    EXPECT_EQ(e.FromSkip, 1);
    EXPECT_EQ(e.ToSkip, 999);
    EXPECT_EQ(e.Expected, 32);  // 1000 × 999 × 0.04³ / 2, rounded
    // In ELS mode a SlaveWord row shows N/A for Found and Time.
    EXPECT_EQ(qel::ListCellText(e, qel::ColFound, true), "N/A");
    EXPECT_EQ(qel::ListCellText(e, qel::ColTime, true), "N/A");

    // Writing an edited term back replaces the row instead of appending one.
    ASSERT_TRUE(qel::LoadTermForEditing(s, c, 1, 1, 0));
    EXPECT_EQ(s.TermEntry.Transliteration, "KAK");
    EXPECT_EQ(s.TermEntry.Labels.SkipMin, "1");
    EXPECT_EQ(s.TermEntry.Labels.SkipMax, "999");
    // Odds loaded for editing read "100.00%" with two decimals, while the labels in the first test
    // read "100.0%".
    EXPECT_EQ(s.TermEntry.Labels.Odds, "100.00%");
    qel::SetTermTransliteration(s.TermEntry, "GDH", 0, c);
    // The fourth argument 1 writes into SlaveWord row 1, so the count stays 1 and the row's term
    // becomes GDH.
    EXPECT_EQ(qel::AddEntryAsSlaveWord(s, c, 1, 1), 1);
    EXPECT_EQ(s.SlaveWordCounts[1], 1);
    EXPECT_EQ(qel::EntryAt(s, 1, 1).Transliteration, "GDH");
}

// Three MasterWords A.., B.., C.. with two SlaveWords each; every entry's plain ELS starts at
// a number that names it.
SearchState ThreeByTwo(const qel::Text& c) {
    SearchState s;
    const std::vector<std::string> masters{"abd", "bgd", "gdh"};
    for (int m = 1; m <= 3; ++m) {
        Add(s, c, masters[static_cast<std::size_t>(m - 1)]);
        Add(s, c, "hvz", m);
        Add(s, c, "zit", m);
        // Tag start 10·m + k names each entry: 21 is SlaveWord 1 of MasterWord 2, and the tag
        // moves with the entry.
        for (int k = 0; k <= 2; ++k) Tag(qel::EntryAt(s, m, k), 10 * m + k);
    }
    return s;
}

TEST(SearchLists, RemovingAndMovingCarryTheResults) {
    const qel::Text c = Corpus();
    SearchState s = ThreeByTwo(c);
    s.ElsResultsCurrent = true;
    ASSERT_TRUE(qel::RemoveMasterWord(s, 2));
    EXPECT_FALSE(s.ElsResultsCurrent);
    EXPECT_EQ(s.MasterWordCount, 2);
    EXPECT_EQ(qel::EntryAt(s, 2, 0).Transliteration, "GDH");
    // After row 2 is removed, the former MasterWord 3 and its SlaveWords shift up into row 2 with
    // their results (30 and 32).
    EXPECT_EQ(StartOf(qel::EntryAt(s, 2, 0)), 30);
    EXPECT_EQ(StartOf(qel::EntryAt(s, 2, 2)), 32);
    // One count per MasterWord plus an unused index 0: two MasterWords give size 3.
    EXPECT_EQ(s.SlaveWordCounts.size(), 3u);
    EXPECT_FALSE(qel::RemoveMasterWord(s, 3));

    // Moves return the new row, or 0 when the row is already at the top or bottom. Moving row 2 up
    // puts GDH first, which is why 31 now sits at (1, 1).
    EXPECT_EQ(qel::MoveMasterWordUp(s, 2), 1);
    EXPECT_EQ(StartOf(qel::EntryAt(s, 1, 1)), 31);
    EXPECT_EQ(StartOf(qel::EntryAt(s, 2, 0)), 10);
    EXPECT_EQ(qel::MoveMasterWordUp(s, 1), 0);
    EXPECT_EQ(qel::MoveMasterWordDown(s, 2), 0);
    EXPECT_EQ(qel::MoveSlaveWordDown(s, 1, 1), 2);
    EXPECT_EQ(StartOf(qel::EntryAt(s, 1, 2)), 31);
    EXPECT_EQ(qel::MoveSlaveWordDown(s, 1, 2), 0);
    EXPECT_EQ(qel::MoveSlaveWordUp(s, 1, 1), 0);

    // Trace: after the down move, MasterWord 1's SlaveWords hold tags 32 and 31. Removing row 1
    // leaves 31 as the only SlaveWord.
    ASSERT_TRUE(qel::RemoveSlaveWord(s, 1, 1));
    EXPECT_EQ(s.SlaveWordCounts[1], 1);
    EXPECT_EQ(StartOf(qel::EntryAt(s, 1, 1)), 31);
    EXPECT_FALSE(qel::RemoveSlaveWord(s, 1, 0));  // not a SlaveWord
}

TEST(SearchLists, EntriesInElsModeCarryOnlyTheirPlainSlot) {
    const qel::Text c = Corpus();
    SearchState s = ThreeByTwo(c);
    qel::EntryAt(s, 1, 2).Mode = 1;  // PLS: all slots travel
    ASSERT_EQ(qel::MoveSlaveWordUp(s, 1, 2), 1);
    // The PLS entry moved up keeps slot 1 (tag 12). The ELS entry pushed down keeps only its plain
    // slot (tag 11).
    EXPECT_EQ(StartOf(qel::EntryAt(s, 1, 1), 1), 12);
    EXPECT_EQ(StartOf(qel::EntryAt(s, 1, 2), 1), 0);  // ELS entry: slot 1 emptied
    EXPECT_EQ(StartOf(qel::EntryAt(s, 1, 2)), 11);
    EXPECT_FALSE(qel::EntryAt(s, 1, 2).Slots.HasPerturbed());

    // An ELS-mode entry is small; a copy of a PLS one owns its own perturbed slots.
    static_assert(sizeof(T_SL_PLS) < 1024);
    T_SL_PLS copy = qel::EntryAt(s, 1, 1);
    // Changing the copy's slot and score must leave the listed entry unchanged, so the copy owns
    // its perturbed storage.
    copy.Slots[1].Starts[1] = 99;
    copy.Slots.Scores()[1] = 5;
    EXPECT_EQ(StartOf(qel::EntryAt(s, 1, 1), 1), 12);
    EXPECT_EQ(qel::EntryAt(s, 1, 1).Slots.Score(1), 0);
    EXPECT_EQ(StartOf(copy, 1), 99);
}

TEST(SearchLists, SwapAndCreateAMasterWordFromASlaveWord) {
    const qel::Text c = Corpus();
    SearchState s = ThreeByTwo(c);
    // Turning the second SlaveWord to "or" lowers MasterWord 1's "and" SlaveWord count from 2 to
    // 1.
    ASSERT_TRUE(qel::ToggleAndOr(s, 1, 2));  // "zit" becomes "or"
    EXPECT_EQ(s.AndSlaveWordCounts[1], 1);

    // Create on SlaveWord 2 of MasterWord 1: a new MasterWord "zit" whose SlaveWords are
    // "hvz" and the old MasterWord, in the places of the old SlaveWords.
    ASSERT_EQ(qel::CreateMasterWordFrom(s, 1, 2), 4);
    // MasterWord 1 is left as it was; only the new row 4 gets the rearranged words, and its
    // results come from the old entries (12 is zit's, 10 is abd's).
    EXPECT_EQ(Words(s, 4), (std::vector<std::string>{"ZIT", "HVZ", "ABD"}));
    EXPECT_EQ(Words(s, 1), (std::vector<std::string>{"ABD", "HVZ", "ZIT"}));
    EXPECT_TRUE(qel::EntryAt(s, 4, 0).AndOr);
    EXPECT_EQ(StartOf(qel::EntryAt(s, 4, 0)), 12);
    EXPECT_EQ(StartOf(qel::EntryAt(s, 4, 2)), 10);
    EXPECT_EQ(s.AndMasterWordCount, 4);
    EXPECT_EQ(s.AndSlaveWordCounts[4], 2);

    // SlaveWord 1 (HVZ, tag 21) swaps places with its MasterWord (BGD, tag 20).
    ASSERT_TRUE(qel::SwapWithMasterWord(s, 2, 1));
    EXPECT_EQ(Words(s, 2), (std::vector<std::string>{"HVZ", "BGD", "ZIT"}));
    EXPECT_EQ(StartOf(qel::EntryAt(s, 2, 0)), 21);
    EXPECT_EQ(StartOf(qel::EntryAt(s, 2, 1)), 20);
    // MasterWord 2 has only two SlaveWords, so SlaveWord 3 cannot be swapped.
    EXPECT_FALSE(qel::SwapWithMasterWord(s, 2, 3));

    while (s.MasterWordCount < 100) Add(s, c, "abd");
    // With 100 MasterWords there is no row for a new one, so creation returns 0.
    EXPECT_EQ(qel::CreateMasterWordFrom(s, 1, 1), 0);
}

TEST(SearchLists, SortSlaveWordsPutsAndFirstThenRarest) {
    const qel::Text c = Corpus();
    SearchState s;
    Add(s, c, "abd");
    struct Row {
        const char* word;
        bool andOr;
        int expected;
    };
    // "and" rows DHV 3, BGD 9, HVZ 9 sort before "or" rows GDH 1, ABG 5, VZI 5, each group by
    // rising Expected; this gives the order checked below.
    const std::vector<Row> rows{{"ABG", false, 5}, {"BGD", true, 9}, {"GDH", false, 1},
                                {"DHV", true, 3},  {"HVZ", true, 9}, {"VZI", false, 5}};
    for (const Row& r : rows) {
        Add(s, c, r.word, 1);
        T_SL_PLS& e = qel::EntryAt(s, 1, s.SlaveWordCounts[1]);
        e.AndOr = r.andOr;
        e.Expected = r.expected;
        // The tag combines Expected and the first letter, so each entry's results can be checked
        // to have moved with it.
        Tag(e, r.expected * 100 + static_cast<int>(e.Transliteration[0]));
    }
    qel::SortSlaveWords(s, 1);
    // The exchange sort is not stable: BGD and HVZ (both "and", 9) end up in this order.
    EXPECT_EQ(Words(s, 1),
              (std::vector<std::string>{"ABD", "DHV", "BGD", "HVZ", "GDH", "ABG", "VZI"}));
    for (int k = 1; k <= 6; ++k) {
        const T_SL_PLS& e = qel::EntryAt(s, 1, k);
        EXPECT_EQ(StartOf(e), e.Expected * 100 + static_cast<int>(e.Transliteration[0]));
    }
}

TEST(SearchLists, ClearingLeavesOneEmptyEntry) {
    const qel::Text c = Corpus();
    SearchState s = ThreeByTwo(c);
    s.ElsResultsCurrent = true;
    qel::ClearSearchLists(s);
    EXPECT_EQ(s.MasterWordCount, 0);
    EXPECT_EQ(s.AndMasterWordCount, 0);
    // One list holding one empty entry remains, and a new add lands in row 1 again.
    ASSERT_EQ(s.SearchLists.size(), 1u);
    EXPECT_EQ(s.SearchLists[0].size(), 1u);
    EXPECT_FALSE(s.ElsResultsCurrent);
    EXPECT_FALSE(qel::HoldsTerm(s, 1, 0));
    EXPECT_EQ(Add(s, c, "abd"), 1);
}

TEST(ListCells, ParsingACellIntoItsField) {
    const qel::Text c = Corpus();
    T_SL_PLS e;
    e.TermLetters = "\xE0\xE1\xE3";
    struct Case {
        int column;
        std::string text;
        std::function<long double(const T_SL_PLS&)> field;
        long double value;
    };
    const auto from = [](const T_SL_PLS& x) { return x.FromSkip; };
    const auto to = [](const T_SL_PLS& x) { return x.ToSkip; };
    const auto mode = [](const T_SL_PLS& x) { return x.Mode; };
    const auto tor = [](const T_SL_PLS& x) { return x.Toroidal ? 1 : 0; };
    const auto andOr = [](const T_SL_PLS& x) { return x.AndOr ? 1 : 0; };
    const auto expected = [](const T_SL_PLS& x) { return x.Expected; };
    const auto found = [](const T_SL_PLS& x) { return x.Found; };
    // Time is held in days; multiplying by 86,400,000 gives milliseconds, so "01:05" becomes
    // 65000.
    const auto seconds = [](const T_SL_PLS& x) { return std::llround(x.Time * 86400000.0); };
    // Whitespace and a leading + are accepted; fractions, exponents, overflow and text give 0.
    // Only exact "ELS" and "or" pick the 0 choices. Times take mm:ss with optional milliseconds,
    // but 61 minutes or three fields give 0.
    const std::vector<Case> cases{
        {qel::ColFromSkip, "-12", from, -12},
        {qel::ColFromSkip, " 7 ", from, 7},
        {qel::ColFromSkip, "x", from, 0},
        {qel::ColFromSkip, "1.5", from, 0},
        {qel::ColToSkip, "99999999999", to, 0},
        {qel::ColToSkip, "+3", to, 3},
        {qel::ColMode, "ELS", mode, 0},
        {qel::ColMode, "PLS", mode, 1},
        {qel::ColMode, "els", mode, 1},
        {qel::ColMode, "3/124", mode, 1},
        {qel::ColTor, "Yes", tor, 1},
        {qel::ColTor, "No", tor, 0},
        {qel::ColTor, "no", tor, 0},
        {qel::ColTor, "", tor, 0},
        {qel::ColTor, "y", tor, 1},
        {qel::ColAndOr, "or", andOr, 0},
        {qel::ColAndOr, "and", andOr, 1},
        {qel::ColAndOr, "Or", andOr, 1},
        {qel::ColExpected, "42", expected, 42},
        {qel::ColExpected, "N/A", expected, 0},
        {qel::ColExpected, "4e2", expected, 0},
        {qel::ColFound, "17", found, 17},
        {qel::ColFound, "N/A", found, 0},
        {qel::ColTime, "01:05", seconds, 65000},
        {qel::ColTime, "N/A", seconds, 0},
        {qel::ColTime, "02:03.250", seconds, 123250},
        {qel::ColTime, "61:00", seconds, 0},
        {qel::ColTime, "1:2:3", seconds, 0},
    };
    for (const Case& tc : cases) {
        T_SL_PLS x = e;
        // Each field is preset to 55 (Time 1, Mode 7), so a 0 after storing shows that bad text
        // overwrote the field rather than leaving it alone.
        x.FromSkip = x.ToSkip = x.Expected = x.Found = 55;
        x.Time = 1;
        x.Mode = 7;
        qel::StoreGridColumnValue(x, c, tc.column, tc.text);
        EXPECT_EQ(tc.field(x), tc.value) << "column " << tc.column << " text '" << tc.text << "'";
    }
    qel::StoreGridColumnValue(e, c, qel::ColFromSkip, "-499");
    qel::StoreGridColumnValue(e, c, qel::ColToSkip, "499");
    // A range equal to the default -499..499 sets DefaultRange; making the entry toroidal clears
    // it.
    EXPECT_TRUE(e.DefaultRange);
    qel::StoreGridColumnValue(e, c, qel::ColTor, "Yes");
    EXPECT_FALSE(e.DefaultRange);
}

TEST(ListCells, RefreshingARowFromItsEntry) {
    T_SL_PLS e;
    e.Translation = "peace";
    e.FromSkip = -5;
    e.ToSkip = 9;
    e.Expected = 12;
    e.Found = 3;
    // 2 h 4 min 7.4 s is shown as "04:07": the hours and the fraction of a second do not appear.
    e.Time = (2 * 3600 + 4 * 60 + 7.4) / 86400.0;
    e.AndOr = true;
    const std::vector<std::string> master{"peace", "-5", "9", "ELS",  "No",
                                          "and",   "12", "3", "04:07"};
    const std::vector<std::string> slave{"peace", "-5", "9",   "ELS", "No",
                                         "and",   "12", "N/A", "N/A"};
    for (int col = 0; col < qel::kListColumnCount; ++col) {
        EXPECT_EQ(qel::ListCellText(e, col, false), master[static_cast<std::size_t>(col)]);
        EXPECT_EQ(qel::ListCellText(e, col, true), slave[static_cast<std::size_t>(col)]);
    }
    EXPECT_EQ(qel::NewRowCellText(e, qel::ColFound, false), "N/A");
    e.Mode = 1;
    e.Toroidal = true;
    e.AndOr = false;
    EXPECT_EQ(qel::ListCellText(e, qel::ColMode, true), "PLS");
    EXPECT_EQ(qel::ListCellText(e, qel::ColFound, true), "3");
    e.ScoreRank = 4;
    e.ValidSlots = 120;
    // With a rank set, a PLS row's Mode cell shows "rank/valid slots" instead of "PLS".
    EXPECT_EQ(qel::ListCellText(e, qel::ColMode, true), "4/120");
    EXPECT_EQ(qel::ListCellText(e, qel::ColTor, true), "Yes");
    EXPECT_EQ(qel::ListCellText(e, qel::ColAndOr, true), "or");
    // A shown time read back gives the time again.
    double days = 0;
    ASSERT_TRUE(qel::ParseListTime("04:07", days));
    EXPECT_EQ(qel::FormatListTime(days), "04:07");
}

TEST(ListCells, EditingRangeAndExpectedCells) {
    const qel::Text c = Corpus();
    SearchState s;
    Add(s, c, "abd");
    Add(s, c, "kak", 1);  // palindrome: default 1..499
    const T_SL_PLS& m = qel::EntryAt(s, 1, 0);
    const T_SL_PLS& p = qel::EntryAt(s, 1, 1);
    // Whatever is not kept as typed is said, with the value the cell holds now.
    struct Case {
        int m, k, column;
        std::string text;
        int from, to;
        std::string note;
    };
    const std::vector<Case> cases{
        {1, 0, qel::ColFromSkip, "-10", -10, 499, ""},
        {1, 0, qel::ColToSkip, "-20", -10, 499,  // below From: back to the default
         "To skip below From skip: back to default 499"},
        {1, 0, qel::ColToSkip, " 20 ", -10, 20, ""},
        {1, 0, qel::ColFromSkip, "30", -499, 20,  // above To: back to the default
         "From skip above To skip: back to default -499"},
        {1, 0, qel::ColFromSkip, "-900", -499, 20, "From skip raised to -499, the lowest skip"},
        {1, 0, qel::ColToSkip, "abc", -499, 0,  // not an integer: 0, nothing else
         "Not a whole number: To skip set to 0"},
        {1, 0, qel::ColToSkip, "", -499, 0, "Not a whole number: To skip set to 0"},
        {1, 0, qel::ColToSkip, "0", -499, 499, "To skip 0 means the default: 499"},
        {1, 1, qel::ColFromSkip, "-5", 1, 499,  // a palindrome never goes below 1
         "From skip raised to 1, lowest for a palindrome"},
        {1, 1, qel::ColToSkip, "600", 1, 499, "To skip lowered to 499, the highest skip"},
    };
    for (const Case& tc : cases) {
        s.ElsResultsCurrent = true;
        const T_SL_PLS& e = qel::EntryAt(s, tc.m, tc.k);
        const qel::SkipRange before{e.FromSkip, e.ToSkip};
        qel::EditListCell(s, c, tc.m, tc.k, tc.column, tc.text);
        EXPECT_EQ(e.FromSkip, tc.from) << tc.column << " " << tc.text;
        EXPECT_EQ(e.ToSkip, tc.to) << tc.column << " " << tc.text;
        // Editing a MasterWord row marks the results out of date, while editing a SlaveWord row
        // leaves ElsResultsCurrent as it was.
        EXPECT_EQ(s.ElsResultsCurrent, tc.k != 0);
        EXPECT_EQ(qel::CellEditNote(before, e, tc.column, tc.text, c), tc.note);
    }
    // The palindrome's 1..499 range counts each ELS once, so Expected is half of the MasterWord's
    // 32.
    EXPECT_EQ(p.Expected, 16);  // positive skips only, each ELS once

    const auto expected = [&s, &c, &m](const std::string& text) {
        const qel::SkipRange before{m.FromSkip, m.ToSkip};
        qel::EditListCell(s, c, 1, 0, qel::ColExpected, text);
        return qel::CellEditNote(before, m, qel::ColExpected, text, c);
    };
    EXPECT_EQ(expected("10"), "");
    EXPECT_EQ(m.Expected, 10);
    // Setting Expected picks a range symmetric about 0 whose placement count × 0.04³ comes within
    // 2 of the value asked for.
    EXPECT_EQ(m.FromSkip, -m.ToSkip);
    EXPECT_NEAR(qel::PlacementCount(1000, m.TermLetters, false, m.FromSkip, m.ToSkip) * 0.04L *
                    0.04L * 0.04L,
                10, 2);
    const std::string outOfReach = expected("100000");
    EXPECT_EQ(outOfReach,
              "Expected out of reach: the widest range gives " + std::to_string(m.Expected));
    EXPECT_EQ(m.ToSkip, 499);
    EXPECT_LT(m.Expected, 100000);
    // A negative Expected restores the default range, and with it Expected 32 and DefaultRange.
    EXPECT_EQ(expected("-3"), "Expected below 0: the range gives 32");
    EXPECT_EQ(m.Expected, 32);
    EXPECT_TRUE(m.DefaultRange);
    EXPECT_EQ(expected("x"), "Not a whole number: Expected set to 0");
}

TEST(ListCells, DoubleClickToggles) {
    const qel::Text c = Corpus();
    SearchState s = ThreeByTwo(c);
    // Toggling the mode on one MasterWord switches every MasterWord to PLS with Expected 10, and
    // switching back restores the default range and 32.
    ASSERT_TRUE(qel::ToggleMode(s, c, 2, 0));
    for (int m = 1; m <= 3; ++m) {
        const T_SL_PLS& e = qel::EntryAt(s, m, 0);
        EXPECT_EQ(e.Mode, 1);
        EXPECT_EQ(e.Expected, 10);
        EXPECT_EQ(qel::EntryAt(s, m, 1).Mode, 0);  // SlaveWords keep theirs
    }
    ASSERT_TRUE(qel::ToggleMode(s, c, 1, 0));
    EXPECT_EQ(qel::EntryAt(s, 3, 0).Expected, 32);
    EXPECT_TRUE(qel::EntryAt(s, 3, 0).DefaultRange);

    // Tor spreads only to MasterWord 1's own SlaveWords, setting their range to 1..999; MasterWord
    // 2's rows stay as they were.
    ASSERT_TRUE(qel::ToggleToroidal(s, c, 1, 0));
    for (int k = 0; k <= 2; ++k) {
        EXPECT_TRUE(qel::EntryAt(s, 1, k).Toroidal);
        EXPECT_EQ(qel::EntryAt(s, 1, k).FromSkip, 1);
        EXPECT_EQ(qel::EntryAt(s, 1, k).ToSkip, 999);
    }
    EXPECT_FALSE(qel::EntryAt(s, 2, 1).Toroidal);

    // MasterWord row 1 cannot be switched to "or". Row 2 can, and the "and" count drops to 2 and
    // then returns to 3.
    EXPECT_FALSE(qel::ToggleAndOr(s, 1, 0));  // MasterWord row 1 stays "and"
    ASSERT_TRUE(qel::ToggleAndOr(s, 2, 0));
    EXPECT_EQ(s.AndMasterWordCount, 2);
    ASSERT_TRUE(qel::ToggleAndOr(s, 2, 0));
    EXPECT_EQ(s.AndMasterWordCount, 3);
}

TEST(ListCells, ContextMenus) {
    struct Case {
        int row, count;
        bool slave;
        qel::ListMenuState menu;
    };
    // The fields are EditWord, RemoveWord, MoveUp, MoveDown and MasterWord. The first row gets no
    // MoveUp, the last gets no MoveDown, a lone row gets neither, and a row past the count or an
    // empty list turns every item off.
    for (const Case& tc : std::vector<Case>{{1, 3, false, {true, true, false, true, false}},
                                            {3, 3, true, {true, true, true, false, true}},
                                            {1, 1, true, {true, true, false, false, true}},
                                            {4, 3, true, {}},
                                            {1, 0, false, {}}}) {
        const qel::ListMenuState got = qel::ListMenuFor(tc.row, tc.count, tc.slave);
        EXPECT_EQ(got.EditWord, tc.menu.EditWord);
        EXPECT_EQ(got.RemoveWord, tc.menu.RemoveWord);
        EXPECT_EQ(got.MoveUp, tc.menu.MoveUp) << tc.row;
        EXPECT_EQ(got.MoveDown, tc.menu.MoveDown) << tc.row;
        EXPECT_EQ(got.MasterWord, tc.menu.MasterWord);
    }
}

}  // namespace
