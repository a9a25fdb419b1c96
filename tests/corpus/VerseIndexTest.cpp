/*
 * Checks the verse index helpers against small hand-built books. A bisecting position-to-verse
 * lookup is compared with a plain linear scan over random verse lengths, ranges and positions,
 * including positions far outside the range that must wrap. Word splitting and wrapping are
 * checked by line lengths and by exact lines, and so are verse references, range names and
 * reference parsing.
 */
#include <gtest/gtest.h>

#include <random>

#include "corpus/VerseIndex.h"

namespace {

// A book with a verse index only: verse v has lengths[v - 1] letters.
qel::Book IndexOf(const std::vector<int>& lengths) {
    // Verses are laid end to end. For lengths {3, 4}, verse 1 holds letters 1-3, verse 2 holds
    // letters 4-7, and Length is 7. Chapters advance every ten verses.
    qel::Book c;
    std::int32_t next = 1;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        qel::VerseRecord r;
        r.Book = 1;
        r.Chapter = static_cast<std::uint8_t>(i / 10 + 1);
        r.Verse = static_cast<std::uint8_t>(i % 10 + 1);
        r.FirstLetter = next;
        r.LetterCount = lengths[i];
        next += lengths[i];
        c.VerseIndex.push_back(r);
    }
    c.VerseCount = static_cast<std::int32_t>(lengths.size());
    c.Length = next - 1;
    return c;
}

// The bounds of the range first..last (its letters are not needed here).
qel::Text RangeOf(std::int64_t first, std::int64_t last) {
    // TextLength is the inclusive span; for example, 1..7 gives 7.
    qel::Text t;
    t.RangeFirst = first;
    t.RangeLast = last;
    t.TextLength = static_cast<std::int32_t>(last - first + 1);
    return t;
}

// The plain scan the bisection replaces.
std::int32_t ScanVerse(const qel::Book& c, const qel::Text& t, std::int64_t p) {
    while (p < t.RangeFirst) p += t.TextLength;
    while (p > t.RangeLast) p -= t.TextLength;
    // Returns the first verse whose last letter is at or past p. An empty verse has a last letter
    // of FirstLetter - 1, so the verse before it is found first.
    for (std::int32_t v = 1; v <= c.VerseCount; ++v) {
        if (c.VerseIndex[v].FirstLetter + c.VerseIndex[v].LetterCount - 1 >= p) return v;
    }
    return c.VerseCount + 1;
}

TEST(VerseIndex, VerseOfPositionMatchesTheScan) {
    // A fixed seed makes every round repeatable.
    std::mt19937 rng(5);
    for (int round = 0; round < 50; ++round) {
        std::vector<int> lengths(1 + rng() % 40);
        for (int& n : lengths) n = static_cast<int>(rng() % 6);  // empty verses too
        // Adding one to the last verse keeps Length at least 1, which the rng() % c.Length below
        // requires.
        lengths.back() += 1;
        const qel::Book c = IndexOf(lengths);
        qel::Text t = RangeOf(1, c.Length);
        if (round % 2) {  // a sub-range, as the book selection makes
            const std::int64_t first = 1 + rng() % c.Length;
            // The sub-range starts anywhere in 1..Length and ends anywhere from that start to
            // Length.
            t = RangeOf(first, first + rng() % (c.Length - first + 1));
        }
        // Positions from -3 to 4 range-lengths test the wrapping in both directions, not only
        // positions inside the range.
        for (std::int64_t p = -3 * t.TextLength; p <= 4 * t.TextLength; ++p) {
            ASSERT_EQ(qel::VerseOfPosition(c, t, p), ScanVerse(c, t, p)) << p;
        }
    }
    const qel::Book c = IndexOf({3, 4});
    // With verses of 3 and 4 letters, position 4 opens verse 2 and position 3 closes verse 1.
    // Position 10 wraps back by 7 to 3, so it is also verse 1.
    EXPECT_EQ(qel::VerseOfPosition(c, RangeOf(1, 7), 4), 2);
    EXPECT_EQ(qel::VerseOfPosition(c, RangeOf(1, 7), 3), 1);
    EXPECT_EQ(qel::VerseOfPosition(c, RangeOf(1, 7), 3 + 7), 1);
}

TEST(VerseIndex, SplitAndWrapWords) {
    std::vector<std::string> words;
    // With the third argument true, each word comes out reversed; runs of spaces produce no empty
    // words.
    qel::SplitWords("  ab  cd ", words, true);
    EXPECT_EQ(words, (std::vector<std::string>{"ba", "dc"}));

    struct Case {
        std::vector<int> wordLengths;
        int width;
        std::vector<std::size_t> lineLengths;
    };
    // With width 50, 30 + 1 + 25 = 56 is too wide and splits, while 20 + 1 + 29 = 50 fits exactly.
    // The 60-letter word takes its own line, then "3 4" joins to 8. No words give no lines.
    const Case cases[] = {
        {{30, 25}, 50, {30, 25}},
        {{20, 29}, 50, {50}},
        {{60, 3, 4}, 50, {60, 8}},  // a long word stands alone
        {{}, 50, {}},
    };
    for (const Case& k : cases) {
        std::vector<std::string> in;
        for (int n : k.wordLengths) in.push_back(std::string(n, 'x'));
        std::vector<std::string> lines{"kept"};
        // The fifth argument true clears "kept" first, so only the wrapped lines remain.
        qel::WrapWords(k.width, in, lines, false, true);
        std::vector<std::size_t> got;
        for (const auto& l : lines) got.push_back(l.size());
        EXPECT_EQ(got, k.lineLengths);
    }
    std::vector<std::string> lines{"kept"};
    // With the fourth argument true, "kept" stays, and the line is "ab c" written backwards.
    qel::WrapWords(5, {"ab", "c"}, lines, true, false);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "c ba"}));
    // Translation words are UTF-8: an accented letter is one character, not two bytes.
    qel::WrapWords(10, {"\u00E9l", "\u00E1ngel", "x"}, lines, false, true);
    EXPECT_EQ(lines, (std::vector<std::string>{"\u00E9l \u00E1ngel x"}));
}

TEST(VerseIndex, ReferencesAndRangeNames) {
    // Each verse gets its own book and two letters, so letters 1-10 cover books 1-5 and letters
    // 1-12 cover all six books.
    qel::Book c = IndexOf({2, 2, 2, 2, 2, 2});
    c.BookList = {"", "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua"};
    c.BookCount = 6;
    for (int v = 1; v <= 6; ++v) c.VerseIndex[v].Book = static_cast<std::uint8_t>(v);
    c.VerseIndex[6].Chapter = 12;
    c.VerseIndex[6].Verse = 105;
    EXPECT_EQ(qel::CompactReference(c, 6), " 6: 12:105");
    EXPECT_EQ(qel::VerseReference(c, 6), "Joshua 12:105");
    EXPECT_EQ(qel::CanonicalRangeName(c, 1, 10), "TORAH");
    EXPECT_EQ(qel::CanonicalRangeName(c, 1, 12), "");  // six books: neither
    EXPECT_EQ(qel::WholeBookRangeName(c), "Genesis");
    c.BookList[2] = "Shemot2";
    // Renaming book 2 also changes the answer, so the range name depends on the book names and not
    // only on the book count.
    EXPECT_EQ(qel::CanonicalRangeName(c, 1, 10), "");

    struct Case {
        const char* text;
        std::int32_t verse;
    };
    // Book names match by prefix and without regard to case, as "josh" and "Gen" show. "Genesis
    // 1:2" and "Ex 1:1" name verses absent from this index, because book 2's only verse is 1:2.
    for (const Case& k : {Case{"Joshua 12:105", 6}, Case{"josh 12:105", 6}, Case{"Gen 1:1", 1},
                          Case{"Genesis 1:2", 0}, Case{"Ex 1:1", 0}, Case{"Nowhere 1:1", 0},
                          Case{"Genesis 1", 0}, Case{"Genesis x:1", 0}}) {
        std::string error;
        EXPECT_EQ(qel::ParseVerseReference(c, k.text, error), k.verse) << k.text;
        // An error message is set exactly when no verse is found (result 0).
        EXPECT_EQ(error.empty(), k.verse != 0) << k.text << ": " << error;
    }
}

}  // namespace
