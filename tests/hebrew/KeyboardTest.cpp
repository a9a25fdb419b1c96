/*
 * Checks the Hebrew keyboard mapping for both layouts (qwerty false or true) and schemes 0 and 1.
 * It covers which keys are shown, that the shown keys write distinct normal-form letters, where
 * key captions come from, and that some keys write a different letter under the other scheme.
 */
#include "hebrew/Keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "corpus/Alphabet.h"

namespace {

// One layout and scheme pair with its expected ShownKeys string. Each string holds 22 captions,
// matching the count of distinct letters checked below.
struct LayoutCase {
    bool qwerty;
    int scheme;
    const char* shown;  // captions of the shown keys in key order
};

TEST(KeyboardKeys, EachLayoutAndSchemeShowsTheSchemesTwentyTwoLetters) {
    const LayoutCase cases[] = {
        {false, 0, "AZERTYIPQSDGHJKLMXCVBN"},
        {true, 0, "QERTYIPASDGHJKLZXCVBNM"},
        {false, 1, "ZRTY()PQSD+GHKLMWXCBN$"},
        {true, 1, "QWRTY()PSD+GHKL$ZXCBNM"},
    };
    for (const LayoutCase& c : cases) {
        const std::string shown = qel::ShownKeys(c.qwerty, c.scheme);
        EXPECT_EQ(shown, c.shown) << c.qwerty << c.scheme;
        // Every shown key writes a different letter: the 22 normal forms of the alphabet.
        std::set<unsigned char> letters;
        for (int key = 1; key <= qel::kKeyboardLetterKeys; ++key) {
            const char h = qel::HebrewKeyCaption(key, c.qwerty, c.scheme);
            if (qel::KeyShown(key, c.qwerty, c.scheme)) {
                EXPECT_TRUE(qel::IsHebrewLetter(static_cast<std::uint8_t>(h))) << key;
                EXPECT_FALSE(qel::IsFinalForm(static_cast<std::uint8_t>(h))) << key;
                letters.insert(static_cast<unsigned char>(h));
            } else {
                // A key hidden in this layout and scheme has a space as its Hebrew caption, so it
                // adds nothing to the letter set.
                EXPECT_EQ(h, ' ') << key;
            }
        }
        // The set drops duplicates, so a size of exactly 22 shows that no two shown keys write the
        // same letter.
        EXPECT_EQ(letters.size(), 22u) << c.qwerty << c.scheme;
    }
}

TEST(KeyboardKeys, CaptionsComeFromTheLayoutRows) {
    // Both rows hold 35 captions, but only keys 1 to kKeyboardLetterKeys are read. The
    // 27-character expected strings below fix that count at 27, so keys 0 and 28 fall outside and
    // caption as a space.
    ASSERT_EQ(qel::kAzertyRow.size(), 35u);
    ASSERT_EQ(qel::kQwertyRow.size(), 35u);
    std::string azerty, qwerty;
    for (int key = 1; key <= qel::kKeyboardLetterKeys; ++key) {
        azerty.push_back(qel::KeyCaption(key, false));
        qwerty.push_back(qel::KeyCaption(key, true));
    }
    EXPECT_EQ(azerty, "AZERTY(I)PQSD+GHJKLMWXCVBN$");
    EXPECT_EQ(qwerty, "QWERTY(I)PASD+GHJKL$ZXCVBNM");
    EXPECT_EQ(qel::KeyCaption(0, true), ' ');
    EXPECT_EQ(qel::KeyCaption(28, false), ' ');
}

TEST(KeyboardKeys, TheSameKeyWritesOtherLettersInTheOtherScheme) {
    struct Case {
        int key;
        int scheme;
        unsigned char letter;
    };
    const Case cases[] = {
        {23, 0, 0xF9},  // C place: shin
        {23, 1, 0xF6},  // tsadi
        {22, 0, 0xF6},  // X place: tsadi
        {22, 1, 0xE7},  // het
        {9, 1, 0xE0},   // ")": alef
        {7, 1, 0xF2},   // "(": ayin
    };
    for (const Case& c : cases) {
        // For these keys the letter depends only on key and scheme, so each case is checked under
        // both layouts.
        for (bool qwerty : {false, true}) {
            EXPECT_EQ(static_cast<unsigned char>(qel::HebrewKeyCaption(c.key, qwerty, c.scheme)),
                      c.letter)
                << c.key << " " << c.scheme;
        }
    }
}

}  // namespace
