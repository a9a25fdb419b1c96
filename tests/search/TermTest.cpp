/*
 * Exercises how typed text becomes a search term and how terms go into the search lists. MakeTerm
 * turns a string typed in a scheme into a MadeTerm, which holds either a Term or the text of an
 * error. It also takes the corpus, from which the term's default skip range and expected ELS count
 * come. NarrowTermRange then narrows that range within the default. AddMasterWord and AddSlaveWord
 * copy a Term into a SearchState's lists and keep its counters. WordName picks the name that
 * titles and file names use for a list entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "corpus/Alphabet.h"
#include "corpus/QEL_const.h"
#include "search/SearchListOps.h"
#include "search/Term.h"

namespace {

using qel::Wildcards;

// Every test here builds its terms against qeltest::CountsOnlyText, so the default ranges and
// expected counts checked below come from that one text.
qel::Text Corpus() {
    return qeltest::CountsOnlyText();
}

// Each row gives what a typed string should yield: all three forms when it is accepted, or only
// the exact error when it is refused.
TEST(Term, TypedTextBecomesATermOrIsRefusedWithTheReason) {
    struct Case {
        int scheme;
        std::string typed;
        Wildcards wildcards;
        std::string transliteration;  // empty when refused
        std::string display;
        std::string letters;
        std::string error;
    };
    // A term of 255 letters is the longest accepted. Appending one more letter gives the last
    // refused case, and the same string alone is checked as accepted after the loop.
    const std::string long255(255, 'a');
    const std::vector<Case> cases = {
        {qel::SchemeCO, "tvrh", Wildcards::Keep, "TVRH", "\xFA\xE5\xF8\xE4", "\xFA\xE5\xF8\xE4",
         ""},
        // Final forms come back at word ends only; the search form holds normal forms.
        {qel::SchemeMC, ")lhym", Wildcards::Keep, ")LHYM", "\xE0\xEC\xE4\xE9\xED",
         "\xE0\xEC\xE4\xE9\xEE", ""},
        {qel::SchemeCO, "MN MN", Wildcards::Keep, "MN MN", "\xEE\xEF \xEE\xEF", "\xEE\xF0\xEE\xF0",
         ""},
        // Hebrew in UTF-8, finals as written, in either scheme; the maqaf is punctuation.
        {qel::SchemeCO, "שלום", Wildcards::Keep, "CLVM", "\xF9\xEC\xE5\xED", "\xF9\xEC\xE5\xEE",
         ""},
        {qel::SchemeMC, "שלום", Wildcards::Keep, "$LWM", "\xF9\xEC\xE5\xED", "\xF9\xEC\xE5\xEE",
         ""},
        {qel::SchemeCO, "בית\u05BEאל", Wildcards::Keep, "BYT-AL", "\xE1\xE9\xFA-\xE0\xEC",
         "\xE1\xE9\xFA\xE0\xEC", ""},
        // Outer blanks are trimmed; inner punctuation stays in the forms only.
        {qel::SchemeCO, "  a b-g. ", Wildcards::Keep, "A B-G.", "\xE0 \xE1-\xE2.", "\xE0\xE1\xE2",
         ""},
        // '?' is a wildcard on the command line; the window's term editor drops it.
        {qel::SchemeCO, "m?h", Wildcards::Keep, "M?H", "\xEE?\xE4", "\xEE?\xE4", ""},
        {qel::SchemeCO, "m?h", Wildcards::Drop, "", "", "", "'m?h' needs 3 to 255 letters"},
        {qel::SchemeCO, "m?hd", Wildcards::Drop, "M?HD", "\xEE?\xE4\xE3", "\xEE\xE4\xE3", ""},
        {qel::SchemeCO, "\?\?\?", Wildcards::Keep, "", "", "",
         "'\?\?\?' is only wildcards; a term needs a letter"},
        // Every character outside the scheme is named once, in the order typed.
        {qel::SchemeCO, "AB1", Wildcards::Keep, "", "", "",
         "'AB1' holds '1', which is no letter of scheme CO"},
        {qel::SchemeCO, "fuwfa!", Wildcards::Keep, "", "", "",
         "'fuwfa!' holds 'f' 'u' 'w' '!', which are no letters of scheme CO"},
        {qel::SchemeMC, "abg", Wildcards::Keep, "", "", "",
         "'abg' holds 'a', which is no letter of scheme MC"},
        {qel::SchemeCO, "ab\tg", Wildcards::Keep, "", "", "",
         "'ab\tg' holds U+0009, which is no letter of scheme CO"},
        {qel::SchemeCO, "שלוםx", Wildcards::Keep, "", "", "",
         "'שלוםx' holds 'x', which is no letter"},
        {qel::SchemeCO, "אéב", Wildcards::Keep, "", "", "",
         "'אéב': character U+00E9 'é' at byte 2 is no Hebrew letter"},
        {qel::SchemeCO, "ab", Wildcards::Keep, "", "", "", "'ab' needs 3 to 255 letters"},
        {qel::SchemeCO, long255 + "a", Wildcards::Keep, "", "", "",
         "'" + long255 + "a' needs 3 to 255 letters"},
    };
    const qel::Text corpus = Corpus();
    for (const Case& c : cases) {
        // The false flag keeps the term off the circle. The range test below passes true to get a
        // term on the circle.
        const qel::MadeTerm made = qel::MakeTerm(c.typed, c.scheme, false, corpus, c.wildcards);
        // The error is compared first, so an accepted case must come back with an empty error.
        EXPECT_EQ(made.Error, c.error) << c.typed;
        // A MadeTerm tests true only when it holds a term, so refused cases stop after their
        // message is checked.
        if (!made) continue;
        EXPECT_EQ(made.Value.Transliteration, c.transliteration) << c.typed;
        EXPECT_EQ(made.Value.HebrewText, c.display) << c.typed;
        EXPECT_EQ(made.Value.Letters, c.letters) << c.typed;
    }
    // Called without the wildcard argument, which takes the default. The term must pass and keep
    // all 255 letters.
    const qel::MadeTerm longest = qel::MakeTerm(long255, qel::SchemeCO, false, corpus);
    ASSERT_TRUE(longest) << longest.Error;
    EXPECT_EQ(longest.Value.Letters.size(), 255U);
}

// For a plain three-letter term on this corpus, the default range runs from -499 to 499 and the
// expected count is 32.
TEST(Term, RangeAndExpectationFollowTheDefaultAndTheBoundsGiven) {
    const qel::Text corpus = Corpus();
    const qel::Term abd = qel::MakeTerm("abd", qel::SchemeCO, false, corpus).Value;
    EXPECT_EQ(abd.Range, (qel::SkipRange{-499, 499}));
    EXPECT_EQ(abd.Expected, 32);
    EXPECT_TRUE(abd.DefaultRange && !abd.IsPalindrome && !abd.Toroidal);

    // A palindrome or a term on the circle never reads backwards.
    const qel::Term kak = qel::MakeTerm("kak", qel::SchemeCO, false, corpus).Value;
    // A palindrome reads the same in both directions, so negative skips would only repeat the
    // positive ones. Its range starts at 1.
    EXPECT_TRUE(kak.IsPalindrome);
    EXPECT_EQ(kak.Range, (qel::SkipRange{1, 499}));
    qel::Term circle = qel::MakeTerm("abd", qel::SchemeCO, true, corpus).Value;
    // On the circle the range also starts at 1, but it reaches 999, not 499.
    EXPECT_EQ(circle.Range, (qel::SkipRange{1, 999}));

    // Bounds are kept within the default range; a bound not given stays the default one.
    ASSERT_TRUE(qel::NarrowTermRange(circle, -50, std::nullopt, corpus));
    // The lower bound -50 lies outside the circle's range and is held at 1. The upper bound is not
    // given and stays 999. The range therefore still equals the default, and DefaultRange stays
    // true.
    EXPECT_EQ(circle.Range, (qel::SkipRange{1, 999}));
    EXPECT_TRUE(circle.DefaultRange);
    qel::Term narrow = abd;
    // The bounds 2 to 10 fit inside -499 to 499, so they are kept as given and DefaultRange is
    // cleared.
    ASSERT_TRUE(qel::NarrowTermRange(narrow, 2, 10, corpus));
    EXPECT_EQ(narrow.Range, (qel::SkipRange{2, 10}));
    EXPECT_FALSE(narrow.DefaultRange);
    // Narrowing recomputes the expectation: Expected is the rounded Expectation.Expected. With 9
    // skips in place of the default span, it falls below 32.
    EXPECT_EQ(narrow.Expected, qel::RoundToInt32(narrow.Expectation.Expected));
    EXPECT_LT(narrow.Expected, abd.Expected);
    // A lower bound of 600 lies above the default upper bound of 499. No range is left, and the
    // call returns false.
    EXPECT_FALSE(qel::NarrowTermRange(narrow, 600, std::nullopt, corpus));
}

TEST(Term, AddedToTheListsWithTheCountersKept) {
    const qel::Text corpus = Corpus();
    qel::Term master = qel::MakeTerm("abd", qel::SchemeCO, false, corpus).Value;
    master.Translation = "word";
    const qel::Term slave = qel::MakeTerm("gdh", qel::SchemeCO, false, corpus).Value;
    qel::SearchState s;
    s.ElsResultsCurrent = true;
    // AddMasterWord returns the new MasterWord's number, starting at 1.
    ASSERT_EQ(qel::AddMasterWord(s, master), 1);
    // AddSlaveWord returns the SlaveWord's place in MasterWord 1's list: 1, then 2. When
    // MasterWord 2 does not exist, it adds nothing and returns 0.
    EXPECT_EQ(qel::AddSlaveWord(s, 1, slave, true), 1);
    EXPECT_EQ(qel::AddSlaveWord(s, 1, slave, false), 2);
    EXPECT_EQ(qel::AddSlaveWord(s, 2, slave, true), 0);  // no MasterWord 2
    // Adding terms makes earlier ELS results stale.
    EXPECT_FALSE(s.ElsResultsCurrent);
    EXPECT_EQ(s.AndMasterWordCount, 1);
    EXPECT_EQ(s.SlaveWordCounts[1], 2);
    // Both SlaveWords count in SlaveWordCounts. Only the one added with isAnd true counts in
    // AndSlaveWordCounts.
    EXPECT_EQ(s.AndSlaveWordCounts[1], 1);

    // Place 0 of a MasterWord's list is the MasterWord itself. Its entry copies the term's forms,
    // range and expected count, and it has found nothing yet.
    const qel::T_SL_PLS& e = qel::EntryAt(s, 1, 0);
    EXPECT_EQ(e.Transliteration, "ABD");
    EXPECT_EQ(e.HebrewText, "\xE0\xE1\xE3");
    EXPECT_EQ(e.Translation, "word");
    EXPECT_EQ(e.TermLetters, "\xE0\xE1\xE3");
    EXPECT_EQ(e.LetterCount, 3);
    EXPECT_EQ(e.FromSkip, -499);
    EXPECT_EQ(e.ToSkip, 499);
    EXPECT_EQ(e.Expected, 32);
    EXPECT_TRUE(e.DefaultRange && e.AndOr && e.Mode == 0 && e.Found == 0);
    // The second SlaveWord was added with isAnd false, and its entry keeps that as AndOr false.
    EXPECT_FALSE(qel::EntryAt(s, 1, 2).AndOr);

    // Writing a term back into a row keeps the row's results.
    qel::EntryAt(s, 1, 1).Slots[qel::kPlainSlot].Count = 7;
    // The fifth argument names an existing row, which is rewritten in place rather than appended.
    // The return value is that row, the slot count set just above survives, and the SlaveWord
    // count stays at 2.
    ASSERT_EQ(qel::AddSlaveWord(s, 1, master, true, 1), 1);
    EXPECT_EQ(qel::EntryAt(s, 1, 1).TermLetters, "\xE0\xE1\xE3");
    EXPECT_EQ(qel::EntryAt(s, 1, 1).Slots[qel::kPlainSlot].Count, 7);
    EXPECT_EQ(s.SlaveWordCounts[1], 2);
}

// A word goes by its translation; without one (blank counts as none) by its Hebrew letters,
// the display form first, so that titles and file names never come out empty.
TEST(Term, WordNameIsTheTranslationElseTheHebrewWord) {
    // Each case gives the three stored fields and the UTF-8 name expected from them.
    struct Case {
        std::string translation, hebrewText, letters, name;
    };
    const std::vector<Case> cases = {
        {"Moses", "\xEE\xF9\xE4", "\xEE\xF9\xE4", "Moses"},
        {"", "\xEE\xF9\xE4", "\xEE\xF9\xE4", "\u05DE\u05E9\u05D4"},
        {"  ", "\xE0\xE4\xF8\xEF", "\xE0\xE4\xF8\xF0", "\u05D0\u05D4\u05E8\u05DF"},
        {"", "", "\xEC\xE5\xE9", "\u05DC\u05D5\u05D9"},
    };
    for (const Case& k : cases) {
        qel::T_SL_PLS e;
        e.Translation = k.translation;
        e.HebrewText = k.hebrewText;
        e.TermLetters = k.letters;
        EXPECT_EQ(qel::WordName(e), k.name) << "translation '" << k.translation << "'";
    }
}

}  // namespace
