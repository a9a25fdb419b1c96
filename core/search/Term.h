// A typed term made ready for a search list: the one place where text a user types (Hebrew
// letters or a Latin transliteration) becomes the letters, forms, skip range and expectation
// a list entry holds. The window's term editor, qel-cli els and qel-cli matrix all go through
// MakeTerm.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "search/Expected.h"
#include "search/SearchLists.h"

namespace qel {

struct Text;

inline constexpr int kMinTermLetters = 3;
inline constexpr int kMaxTermLetters = 255;  // the engines keep per-letter tables this long

// What becomes of a '?' typed in a term: a wildcard among the letters (the command line), or
// nothing (the window's term editor, which shows it but never searches it).
enum class Wildcards { Keep, Drop };

// The forms of a transliteration (upper case, characters of the scheme's table only).
struct TermForms {
    std::string DisplayForm;  // Hebrew, final forms at word ends, spaces kept
    std::string Letters;      // normal forms, no spaces or punctuation; '?' when kept
};
TermForms FormsOfTransliteration(std::string_view transliteration, int scheme, Wildcards wildcards);

struct Term {
    std::string Transliteration;  // upper-cased, in the scheme it was made in
    std::string HebrewText;       // display form
    std::string Translation;
    std::string Letters;  // search form
    bool IsPalindrome = false;
    bool Toroidal = false;
    SkipRange Range;  // the default range unless narrowed
    bool DefaultRange = true;
    TermExpectation Expectation;  // for Range
    std::int32_t Expected = 0;    // Expectation.Expected rounded
};

// The outcome of MakeTerm: the term, or why the text makes none.
struct MadeTerm {
    Term Value;
    std::string Error;  // empty when Value holds the term
    explicit operator bool() const { return Error.empty(); }
};

// Reads typed text as a term. Text holding any byte above 0x7F is Hebrew (UTF-8: letters, final
// forms as written, the maqaf); otherwise it is a transliteration in scheme, either case. Blanks
// at either end are trimmed; blanks and the punctuation '"', '\'', '-', '.' (and the maqaf) stay
// in the forms but are no letters; '?' follows wildcards. The range is the default one for
// toroidal, with its expectation. Refused, with a message quoting the text: characters that are
// none of these (each named once, in the order typed), fewer than 3 or more than 255 letters, or
// wildcards only.
MadeTerm MakeTerm(std::string_view typed, int scheme, bool toroidal, const Text& corpus,
                  Wildcards wildcards = Wildcards::Keep);

// Narrows the term's range to from..to kept within its default range (a bound not given stays
// the default one), then recomputes the expectation and DefaultRange. False when the bounds
// leave no skip (From above To); the term then holds that empty range.
bool NarrowTermRange(Term& term, std::optional<std::int32_t> from, std::optional<std::int32_t> to,
                     const Text& corpus);

// The name a word goes by wherever it is shown (tree nodes, matrix titles, hints, the legend,
// picture file names): its translation, or when that is blank its Hebrew letters as UTF-8.
std::string WordName(std::string_view translation, std::string_view hebrew);
// An entry's name: its Translation, else its HebrewText (its TermLetters when that is empty).
std::string WordName(const T_SL_PLS& entry);

// Writes the term into a list entry as a newly added row holds it: ELS mode, "and", nothing
// found yet. The entry's result slots are left as they are.
void SetEntryTerm(T_SL_PLS& e, const Term& term);

}  // namespace qel
