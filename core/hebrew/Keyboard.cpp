/*
 * Maps each of the virtual keyboard's letter keys, numbered 1..27, to a Latin caption in the
 * AZERTY or QWERTY layout, and decides which keys each transliteration scheme shows. Every key has
 * one row in kKeys giving, per layout, where its caption comes from (a position in kAzertyRow or
 * kQwertyRow, or a fixed sign) and, per scheme, a visibility rule. KeyCaption and KeyShown read
 * that row; HebrewKeyCaption combines them and converts the caption with the scheme's
 * Latin-to-Hebrew function; ShownKeys collects the shown captions in key order.
 */
#include "hebrew/Keyboard.h"

#include <array>

#include "corpus/Alphabet.h"

namespace qel {

namespace {

// In KeyShown, Always and Shown both show the key in either layout, AzertyOnly and QwertyOnly show
// it only in that layout, and Hidden never shows it.
enum class Show : unsigned char { Always, Shown, Hidden, AzertyOnly, QwertyOnly };

// A caption source: a position in the layout's row, or (negative) a fixed sign.
struct Source {
    // An index into the chosen layout's row string; any negative value means Fixed is the caption
    // instead.
    int Position;
    char Fixed;
};
constexpr Source At(int position) {
    return {position, ' '};
}
constexpr Source Sign(char c) {
    return {-1, c};
}

struct KeyRow {
    Source Azerty;
    Source Qwerty;
    Show Scheme0;
    Show Scheme1;
};

using S = Show;
// Row i describes key i + 1. For example, key 20 takes kAzertyRow[21], which is 'M', in AZERTY and
// the fixed '$' in QWERTY, and it is shown under scheme 1 in both layouts.
constexpr std::array<KeyRow, kKeyboardLetterKeys> kKeys{{
    {At(0), At(0), S::Shown, S::QwertyOnly},       // A / Q
    {At(1), At(1), S::AzertyOnly, S::Shown},       // Z / W
    {At(2), At(2), S::Shown, S::Hidden},           // E
    {At(3), At(3), S::Always, S::Always},          // R
    {At(4), At(4), S::Always, S::Always},          // T
    {At(5), At(5), S::Always, S::Always},          // Y
    {Sign('('), Sign('('), S::Hidden, S::Shown},   // ayin in scheme 1
    {At(7), At(7), S::Shown, S::Hidden},           // I
    {Sign(')'), Sign(')'), S::Hidden, S::Shown},   // alef in scheme 1
    {At(9), At(9), S::Always, S::Always},          // P
    {At(12), At(12), S::Shown, S::AzertyOnly},     // Q / A
    {At(13), At(13), S::Always, S::Always},        // S
    {At(14), At(14), S::Always, S::Always},        // D
    {Sign('+'), Sign('+'), S::Hidden, S::Shown},   // tet in scheme 1
    {At(16), At(16), S::Always, S::Always},        // G
    {At(17), At(17), S::Always, S::Always},        // H
    {At(18), At(18), S::Shown, S::Hidden},         // J
    {At(19), At(19), S::Always, S::Always},        // K
    {At(20), At(20), S::Always, S::Always},        // L
    {At(21), Sign('$'), S::AzertyOnly, S::Shown},  // M / shin in scheme 1
    {At(25), At(25), S::QwertyOnly, S::Shown},     // W / Z
    {At(26), At(26), S::Always, S::Always},        // X
    {At(27), At(27), S::Always, S::Always},        // C
    {At(28), At(28), S::Shown, S::Hidden},         // V
    {At(29), At(29), S::Always, S::Always},        // B
    {At(30), At(30), S::Always, S::Always},        // N
    {Sign('$'), At(31), S::QwertyOnly, S::Shown},  // shin in scheme 1 / M
}};

bool ValidKey(int key) {
    return key >= 1 && key <= kKeyboardLetterKeys;
}

}  // namespace

char KeyCaption(int key, bool qwerty) {
    if (!ValidKey(key)) return ' ';
    // ValidKey has already confined key to 1..27, so key - 1 is a valid index into the 27 rows.
    const KeyRow& row = kKeys[static_cast<std::size_t>(key - 1)];
    const Source& source = qwerty ? row.Qwerty : row.Azerty;
    if (source.Position < 0) return source.Fixed;
    return (qwerty ? kQwertyRow : kAzertyRow)[static_cast<std::size_t>(source.Position)];
}

bool KeyShown(int key, bool qwerty, int scheme) {
    if (!ValidKey(key)) return false;
    const KeyRow& row = kKeys[static_cast<std::size_t>(key - 1)];
    // Only scheme 0 uses Scheme0; any other scheme value, not just 1, uses the Scheme1 rule.
    switch (scheme == 0 ? row.Scheme0 : row.Scheme1) {
        case Show::Always:
        case Show::Shown:
            return true;
        case Show::Hidden:
            return false;
        case Show::AzertyOnly:
            return !qwerty;
        case Show::QwertyOnly:
            return qwerty;
    }
    // Reached only for a Show value outside the five listed cases.
    return false;
}

char HebrewKeyCaption(int key, bool qwerty, int scheme) {
    if (!KeyShown(key, qwerty, scheme)) return ' ';
    // The caption is converted as a one-character string; if the conversion yields nothing, the
    // key gets ' '.
    const std::string latin(1, KeyCaption(key, qwerty));
    const std::string hebrew = scheme == 0 ? LatinToHebrewCO(latin) : LatinToHebrewMC(latin);
    return hebrew.empty() ? ' ' : hebrew[0];
}

std::string ShownKeys(bool qwerty, int scheme) {
    std::string keys;
    for (int key = 1; key <= kKeyboardLetterKeys; ++key) {
        if (KeyShown(key, qwerty, scheme)) keys.push_back(KeyCaption(key, qwerty));
    }
    return keys;
}

}  // namespace qel
