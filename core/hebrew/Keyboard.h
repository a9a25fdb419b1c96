// The virtual keyboard's 27 letter keys: their Latin captions in the AZERTY and QWERTY
// layouts and which of them each transliteration scheme shows.
#pragma once

#include <string>
#include <string_view>

namespace qel {

inline constexpr int kKeyboardLetterKeys = 27;

// The rows of each physical keyboard, position 0 first (Windows-1252). Only the positions
// the key table names are used.
inline constexpr std::string_view kAzertyRow = "AZERTYUIOP\xA8\xA3QSDFGHJKLM%\xB5>WXCVBN?./\xA7";
inline constexpr std::string_view kQwertyRow = "QWERTYUIOP{}ASDFGHJKL:\"|>ZXCVBNM<>?";

// The Latin caption of letter key 1..27 in a layout: a character of the layout's row or a
// fixed sign; ' ' for a key number out of range.
char KeyCaption(int key, bool qwerty);

// Whether key 1..27 is shown in the layout under scheme 0 ("CO") or 1 ("MC"). Exactly the 22
// keys whose captions are letters of the scheme are shown.
bool KeyShown(int key, bool qwerty, int scheme);

// The Hebrew letter byte a key writes in the scheme (normal form, one byte); a key that the
// scheme hides gets ' '.
char HebrewKeyCaption(int key, bool qwerty, int scheme);

// The captions of the keys the scheme shows, in key order (for messages and tests).
std::string ShownKeys(bool qwerty, int scheme);

}  // namespace qel
