/*
 * Turns what the user typed into a Term and copies a Term into a list entry. MakeTerm treats input
 * holding any byte of 0x80 or more as UTF-8 Hebrew and converts it to letter bytes; it maps every
 * byte to a transliteration in the scheme, and builds the display form and search letters from
 * that transliteration. It then checks the letter count and wildcards, and sets the default skip
 * range and its expectation. NarrowTermRange re-derives range and expectation from user bounds.
 * SetEntryTerm carries the result into a T_SL_PLS, and WordName picks the label shown for a term.
 */
#include "search/Term.h"

#include <algorithm>
#include <cstdio>

#include "corpus/Alphabet.h"
#include "corpus/Encoding.h"
#include "corpus/QEL_const.h"

namespace qel {

namespace {

// In letter-byte input this byte is turned into '-' like a typed hyphen.
constexpr std::uint8_t kMaqaf = 0xAF;

// Allowed in Hebrew input and later dropped from the search letters.
bool IsTermPunctuation(char c) {
    return c == ' ' || c == '"' || c == '\'' || c == '-' || c == '.';
}

// A character for a message: itself, or its code when it cannot be seen.
std::string Named(char c) {
    // Control bytes and 0x7F appear as a code, e.g. a tab as "U+0009"; all other bytes, 0x80 and
    // above included, are shown as the character.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F) return "'" + std::string(1, c) + "'";
    char code[8];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(b));
    return code;
}

std::string Trimmed(std::string_view text) {
    // Only spaces are trimmed; an all-space string gives an empty result.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// The typed bytes as a transliteration in scheme; false with the characters that are in no
// table named in error.
bool ToTransliteration(std::string_view typed, std::string_view bytes, bool hebrew, int scheme,
                       std::string& latin, std::string& error) {
    // Each offending character is listed once, in order of first appearance; latin is still
    // appended to on failure, and the caller discards it.
    std::string bad;
    for (const char ch : bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        if (IsHebrewLetter(b)) {
            latin.push_back(LatinOfHebrew(b, scheme));
        } else if (b == kMaqaf) {
            latin.push_back('-');
        } else if (hebrew ? (IsTermPunctuation(ch) || ch == kWildcard)
                          : AlphabetIndexOfLatin(ch, scheme) != 0) {
            latin.push_back(ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch);
        } else if (bad.find(ch) == std::string::npos) {
            bad.push_back(ch);
        }
    }
    if (bad.empty()) return true;
    error = "'" + std::string(typed) + "' holds";
    for (const char c : bad) error += " " + Named(c);
    // The wording follows the count, e.g. two bad characters end in "which are no letters".
    error += bad.size() == 1 ? ", which is no letter" : ", which are no letters";
    if (!hebrew) error += std::string(" of scheme ") + (scheme == SchemeMC ? "MC" : "CO");
    return false;
}

void SetRangeAndExpectation(Term& term, SkipRange range, const Text& corpus) {
    term.Range = range;
    // Expected is the rounded expectation, so the entry and the labels show an integer.
    term.DefaultRange =
        IsDefaultRange(corpus.TextLength, term.Letters, range.Min, term.Toroidal, range.Max);
    term.Expectation = ComputeExpectation(term.Letters, term.Toroidal, range, corpus);
    term.Expected = RoundToInt32(term.Expectation.Expected);
}

}  // namespace

TermForms FormsOfTransliteration(std::string_view transliteration, int scheme,
                                 Wildcards wildcards) {
    TermForms forms;
    forms.DisplayForm = LatinToHebrew(transliteration, scheme, true);
    const std::string plain = LatinToHebrew(transliteration, scheme, false);
    forms.Letters.reserve(plain.size());
    for (const char c : plain) {
        // The wildcard test comes first, so '?' is never taken as punctuation; with any other
        // Wildcards value it is dropped.
        const bool keep = c == kWildcard ? wildcards == Wildcards::Keep : !IsTermPunctuation(c);
        if (keep) forms.Letters.push_back(c);
    }
    return forms;
}

MadeTerm MakeTerm(std::string_view typed, int scheme, bool toroidal, const Text& corpus,
                  Wildcards wildcards) {
    MadeTerm out;
    const std::string quoted = "'" + std::string(typed) + "'";
    const bool hebrew = std::any_of(typed.begin(), typed.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    std::string bytes(typed);
    std::string why;
    // Hebrew input is converted to letter bytes first; on failure the converter's reason follows
    // the quoted input.
    if (hebrew && !Utf8ToLetterBytes(typed, bytes, why)) {
        out.Error = quoted + ": " + why;
        return out;
    }
    std::string latin;
    if (!ToTransliteration(typed, bytes, hebrew, scheme, latin, out.Error)) return out;

    Term& term = out.Value;
    term.Transliteration = Trimmed(latin);
    TermForms forms = FormsOfTransliteration(term.Transliteration, scheme, wildcards);
    term.HebrewText = std::move(forms.DisplayForm);
    term.Letters = std::move(forms.Letters);
    const auto count = static_cast<std::int64_t>(term.Letters.size());
    // The count is taken after punctuation is dropped, so kept wildcards count as letters.
    if (count < kMinTermLetters || count > kMaxTermLetters) {
        out.Error = quoted + " needs 3 to 255 letters";
        return out;
    }
    // Reachable only when wildcards are kept; a term must hold at least one real letter.
    if (term.Letters.find_first_not_of(kWildcard) == std::string::npos) {
        out.Error = quoted + " is only wildcards; a term needs a letter";
        return out;
    }
    term.IsPalindrome = IsPalindromic(term.Letters);
    term.Toroidal = toroidal;
    SetRangeAndExpectation(term, DefaultSkipRange(term.Letters, toroidal, corpus.TextLength),
                           corpus);
    return out;
}

bool NarrowTermRange(Term& term, std::optional<std::int32_t> from, std::optional<std::int32_t> to,
                     const Text& corpus) {
    const SkipRange def = DefaultSkipRange(term.Letters, term.Toroidal, corpus.TextLength);
    // A missing bound takes the default, and a given one is clamped into the default range.
    const SkipRange range{from ? std::max(*from, def.Min) : def.Min,
                          to ? std::min(*to, def.Max) : def.Max};
    SetRangeAndExpectation(term, range, corpus);
    // The range is stored and its expectation computed even when Min exceeds Max, e.g. from 5 and
    // to 1 give 5..1 and false.
    return range.Min <= range.Max;
}

std::string WordName(std::string_view translation, std::string_view hebrew) {
    // Any character other than space or tab makes the translation the name; otherwise the Hebrew
    // is shown as UTF-8.
    if (translation.find_first_not_of(" \t") != std::string_view::npos)
        return std::string(translation);
    return HebrewToUtf8(hebrew);
}

std::string WordName(const T_SL_PLS& entry) {
    // An entry without a display form falls back to its search letters.
    return WordName(entry.Translation,
                    entry.HebrewText.empty() ? entry.TermLetters : entry.HebrewText);
}

// Sets ELS mode, "and", and zero Found and Time; SavedTermLetters, Slots, ScoreRank, ValidSlots
// and RankRatio keep their old values, so a row written back keeps its result slots.
void SetEntryTerm(T_SL_PLS& e, const Term& term) {
    e.Transliteration = term.Transliteration;
    e.HebrewText = term.HebrewText;
    e.Translation = term.Translation;
    e.TermLetters = term.Letters;
    e.LetterCount = static_cast<std::int32_t>(term.Letters.size());
    e.IsPalindrome = term.IsPalindrome;
    e.FromSkip = term.Range.Min;
    e.ToSkip = term.Range.Max;
    e.DefaultRange = term.DefaultRange;
    e.Toroidal = term.Toroidal;
    e.Mode = 0;
    e.AndOr = true;
    e.Expected = term.Expected;
    e.Found = 0;
    e.Time = 0;
}

}  // namespace qel
