// The term entry and the text of the search-list grid cells.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "corpus/Alphabet.h"
#include "lists/ListCells.h"
#include "search/Term.h"

namespace qel {

namespace {

// An 8-bit byte that is no letter and no ASCII character: the replacement character.
constexpr char16_t kDropped = 0xFFFD;

bool IsHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// A character of two UTF-16 units starts at i.
bool IsPairAt(std::u16string_view text, std::size_t i) {
    // The bound check stops the lookahead at the end, so a lone high surrogate in the last unit
    // counts as a character of its own.
    return i + 1 < text.size() && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]);
}

bool InSchemeTable(char c, int scheme) {
    if (scheme != SchemeCO && scheme != SchemeMC) return false;
    const auto& table = TranslitTables[static_cast<std::size_t>(scheme)];
    // The search starts after element 0, so a byte that appears only at index 0 of a table never
    // counts as a letter of the scheme.
    return std::find(table.begin() + 1, table.end(), c) != table.end();
}

bool HasLatinLetter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

std::int32_t IntOrZero(std::string_view text) {
    std::int32_t v = 0;
    return ParseListInteger(text, v) ? v : 0;
}

std::int32_t CountOrZero(std::string_view text) {
    return HasLatinLetter(text) ? 0 : IntOrZero(text);
}

// Reads one unsigned decimal field of a time; false when empty or not digits.
bool TimeField(std::string_view field, int& value) {
    // Only one to three characters are accepted, and from_chars must consume the whole field, so
    // "7x" or "" fails.
    if (field.empty() || field.size() > 3) return false;
    const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
    return result.ec == std::errc{} && result.ptr == field.data() + field.size();
}

}  // namespace

bool ParseListInteger(std::string_view text, std::int32_t& value) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // from_chars rejects a leading '+', so one is removed unless '-' follows; "+-5" therefore
    // still fails. For example, " +42 " gives 42, "4 2" fails, and "2147483648" fails as out of
    // range.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    std::int32_t v = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), v);
    // An empty or all-blank text is refused here, before value is touched.
    if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size()) {
        return false;
    }
    value = v;
    return true;
}

// Each UTF-16 unit goes down one of four paths: a surrogate pair is left out whole; ASCII is
// upper-cased and kept if the scheme's table holds it; with hebrewEntry, a Hebrew letter is
// shifted to its Windows-1255 byte (U+05D3 becomes 0xE3) and replaced by the scheme's Latin
// letter; anything else is left out. leaveOut appends a character only the first time it is seen.
FilteredTerm FilterTerm(std::u16string_view typed, int scheme, bool hebrewEntry) {
    FilteredTerm out;
    out.Latin.reserve(typed.size());
    const auto leaveOut = [&out](std::u16string_view character) {
        if (out.LeftOut.find(character) == std::u16string::npos) out.LeftOut += character;
    };
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char16_t u = typed[i];
        if (IsPairAt(typed, i)) {
            // The post-increment moves i onto the low surrogate, so the loop's ++i skips it and
            // the pair counts as one character.
            leaveOut(typed.substr(i++, 2));  // a character beyond the 16-bit plane
        } else if (u < 0x80) {
            char c = static_cast<char>(u);
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (InSchemeTable(c, scheme)) {
                out.Latin.push_back(c);
            } else {
                // The upper-cased form is recorded, so typing both "f" and "F" reports one
                // left-out character.
                const char16_t upper = static_cast<unsigned char>(c);
                leaveOut(std::u16string_view(&upper, 1));
            }
        } else if (hebrewEntry && u >= 0x05D0 && u <= 0x05EA) {
            const auto b = static_cast<std::uint8_t>(u - 0x05D0 + 0xE0);
            out.Latin.push_back(LatinOfHebrew(b, scheme));
        } else {
            leaveOut(typed.substr(i, 1));
        }
    }
    return out;
}

FilteredTerm FilterTerm(std::string_view typed, int scheme, bool hebrewEntry) {
    std::u16string wide;
    wide.reserve(typed.size());
    for (const char c : typed) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b < 0x80) {
            wide.push_back(b);
        } else {
            // Every high byte that is not a Hebrew letter becomes U+FFFD, so however many such
            // bytes appear, they are reported once.
            wide.push_back(IsHebrewLetter(b) ? static_cast<char16_t>(b - 0xE0 + 0x05D0) : kDropped);
        }
    }
    return FilterTerm(wide, scheme, hebrewEntry);
}

std::string FilterTransliteration(std::u16string_view typed, int scheme, bool hebrewEntry) {
    return FilterTerm(typed, scheme, hebrewEntry).Latin;
}

std::string FilterTransliteration(std::string_view typed, int scheme, bool hebrewEntry) {
    return FilterTerm(typed, scheme, hebrewEntry).Latin;
}

const char* SchemeCaption(int scheme) {
    return scheme == SchemeMC ? "MC" : "CO";
}

std::string LeftOutNote(const FilteredTerm& filtered, int scheme) {
    if (filtered.LeftOut.empty()) return {};
    std::string note = std::string("Not in scheme ") + SchemeCaption(scheme) + ", left out:";
    const std::u16string_view all = filtered.LeftOut;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const char16_t u = all[i];
        note += ' ';
        // Control characters U+0000..U+001F and DEL would not be visible, so they are written as
        // codes such as "U+0009"; anything else is converted to UTF-8, with a surrogate pair kept
        // together.
        if (u < 0x20 || u == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(u));
            note += code;
        } else {
            const std::size_t units = IsPairAt(all, i) ? 2 : 1;
            note += WideToUtf8(all.substr(i, units));
            i += units - 1;
        }
    }
    return note;
}

std::string GatherLeftOut(std::u16string& leftOut, const FilteredTerm& filtered, int scheme) {
    const std::u16string_view more = filtered.LeftOut;
    for (std::size_t i = 0; i < more.size(); ++i) {
        const std::size_t units = IsPairAt(more, i) ? 2 : 1;
        const std::u16string_view character = more.substr(i, units);
        if (leftOut.find(character) == std::u16string::npos) leftOut += character;
        i += units - 1;
    }
    // The merge runs first so earlier characters are kept; the note is still "" when this
    // filtering dropped nothing, even if leftOut already holds characters.
    if (more.empty()) return {};
    FilteredTerm all;
    all.LeftOut = leftOut;
    return LeftOutNote(all, scheme);
}

void SetTermTransliteration(TermEntryState& entry, std::string_view transliteration, int scheme,
                            const Text& corpus, char decimalSeparator) {
    entry.Transliteration = std::string(transliteration);
    entry.Scheme = scheme;
    TermForms forms = FormsOfTransliteration(transliteration, scheme, Wildcards::Drop);
    entry.DisplayForm = std::move(forms.DisplayForm);
    entry.SearchForm = std::move(forms.Letters);
    // The letter count is taken from the search form, not the transliteration, because the search
    // form holds only letters.
    entry.LetterCount = static_cast<std::int32_t>(entry.SearchForm.size());
    entry.IsPalindrome = IsPalindromic(entry.SearchForm);
    // This must come last, because TypedTermLabels reads SearchForm and LetterCount set above.
    entry.Labels = TypedTermLabels(entry, corpus, decimalSeparator);
}

std::string HebrewBoxToTransliteration(std::u16string_view box, bool reverse, int scheme) {
    return HebrewToLatin(WideToHebrew(DisplayOrder(box, reverse)), scheme);
}

std::u16string HebrewBoxText(const TermEntryState& entry, bool reverse) {
    return HebrewToWide(DisplayOrder(entry.DisplayForm, reverse));
}

namespace {

TermLabels LabelsFor(std::string_view letters, bool toroidal, SkipRange range, const Text& corpus,
                     int oddsDecimals, char separator) {
    // The expectation is rounded half to even, so 2.5 shows "2". Odds are given oddsDecimals
    // decimals and end in "%".
    const TermExpectation e = ComputeExpectation(letters, toroidal, range, corpus);
    TermLabels labels;
    labels.SkipMin = std::to_string(range.Min);
    labels.SkipMax = std::to_string(range.Max);
    labels.ExpectedEls = std::to_string(RoundHalfEven(e.Expected));
    labels.RFactor = FormatReal(3, 3, 1, e.R, separator);
    labels.Odds = FormatReal(3, oddsDecimals, 100, e.OddsValue, separator) + "%";
    return labels;
}

}  // namespace

TermLabels TypedTermLabels(const TermEntryState& entry, const Text& corpus, char decimalSeparator) {
    // A term of fewer than 3 letters gets default-constructed labels, and the expectation is not
    // computed. Longer terms always use the straight-text (not toroidal) default range.
    if (entry.LetterCount < 3) return TermLabels{};
    const SkipRange range = DefaultSkipRange(entry.SearchForm, false, corpus.TextLength);
    return LabelsFor(entry.SearchForm, false, range, corpus, 1, decimalSeparator);
}

TermLabels EditedTermLabels(const T_SL_PLS& e, const Text& corpus, char decimalSeparator) {
    return LabelsFor(e.TermLetters, e.Toroidal, {e.FromSkip, e.ToSkip}, corpus, 2,
                     decimalSeparator);
}

void ClearTermEntry(TermEntryState& entry) {
    const int scheme = entry.Scheme;
    // The scheme is saved across the reset so the next term is typed in the same scheme.
    entry = TermEntryState{};
    entry.Scheme = scheme;
}

bool LoadTermForEditing(SearchState& s, const Text& corpus, int m, int k, int scheme,
                        char decimalSeparator) {
    if (!HoldsTerm(s, m, k)) return false;
    const T_SL_PLS& e = EntryAt(s, m, k);
    TermEntryState& entry = s.TermEntry;
    SetTermTransliteration(
        entry, FilterTransliteration(HebrewToLatin(e.HebrewText, scheme), scheme, false), scheme,
        corpus, decimalSeparator);
    entry.Translation = e.Translation;
    // This overwrites the typed-term labels that SetTermTransliteration just computed, so the
    // row's own range and toroidal flag show.
    entry.Labels = EditedTermLabels(e, corpus, decimalSeparator);
    return true;
}

std::string AddRefusal(const SearchState& s, bool slaveWord, int m, int editRow) {
    const std::int32_t letters = s.TermEntry.LetterCount;
    // The letter count is checked before ListRefusal, so a too-short term reports its length
    // first.
    if (letters < kMinTermLetters) {
        return "A term needs at least 3 letters (it has " + std::to_string(letters) + ")";
    }
    if (letters > kMaxTermLetters) {
        return "A term holds at most " + std::to_string(kMaxTermLetters) + " letters (it has " +
               std::to_string(letters) + ")";
    }
    return ListRefusal(s, slaveWord, m, editRow);
}

MadeTerm TermOfEntry(const TermEntryState& entry, bool toroidal, const Text& corpus) {
    MadeTerm made =
        MakeTerm(entry.Transliteration, entry.Scheme, toroidal, corpus, Wildcards::Drop);
    Term& term = made.Value;
    term.Translation = entry.Translation;
    // Range and expectation are read back from the label text: a label that is not an integer
    // gives 0, and an Expected label holding a Latin letter gives 0.
    term.Range = {IntOrZero(entry.Labels.SkipMin), IntOrZero(entry.Labels.SkipMax)};
    term.Expected = CountOrZero(entry.Labels.ExpectedEls);
    term.DefaultRange =
        IsDefaultRange(corpus.TextLength, term.Letters, term.Range.Min, toroidal, term.Range.Max);
    return made;
}

int AddEntryAsMasterWord(SearchState& s, const Text& corpus, int editRow) {
    // The function returns 0 on a refusal, on a failed MakeTerm, or when AddMasterWord returns 0.
    // The entry is cleared only on success, so a refused term stays in the box for correction.
    if (!AddRefusal(s, false, 0, editRow).empty()) return 0;
    const MadeTerm made = TermOfEntry(s.TermEntry, false, corpus);
    if (!made) return 0;
    const int m = AddMasterWord(s, made.Value, editRow);
    if (m != 0) ClearTermEntry(s.TermEntry);
    return m;
}

int AddEntryAsSlaveWord(SearchState& s, const Text& corpus, int m, int editRow) {
    if (!AddRefusal(s, true, m, editRow).empty()) return 0;
    // A SlaveWord is searched on its MasterWord's circle, over the whole default range.
    const MadeTerm made = MakeTerm(s.TermEntry.Transliteration, s.TermEntry.Scheme,
                                   EntryAt(s, m, 0).Toroidal, corpus, Wildcards::Drop);
    if (!made) return 0;
    Term term = made.Value;
    term.Translation = s.TermEntry.Translation;
    const int k = AddSlaveWord(s, m, term, true, editRow);
    if (k != 0) ClearTermEntry(s.TermEntry);
    return k;
}

std::string FormatListTime(double days) {
    // This test also catches NaN, so negative and NaN durations show "00:00".
    if (!(days > 0)) days = 0;
    const auto millis = static_cast<std::int64_t>(std::llround(days * 86400000.0));
    const std::int64_t seconds = millis / 1000;
    char buffer[16];
    // Hours are dropped. For example, 0.001 days is 86400 ms, or 86 s, which shows "01:26"; 3700 s
    // shows "01:40".
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
    return buffer;
}

bool ParseListTime(std::string_view text, double& days) {
    // The "00:" prefix makes typed "MM:SS" read as hours 0. For example, "01:30.250" becomes 0 h,
    // 1 min, 30 s and 250 ms, so days = 90.25 / 86400.
    const std::string full = "00:" + std::string(text);
    int fields[4] = {0, 0, 0, 0};
    std::string_view rest = full;
    int count = 0;
    while (count < 3) {
        const std::size_t colon = rest.find(':');
        const std::string_view part = rest.substr(0, colon);
        // Only the third field (the seconds) may carry a '.'; the part after it is read as a count
        // of milliseconds.
        const std::size_t dot = count == 2 ? part.find('.') : std::string_view::npos;
        if (!TimeField(part.substr(0, dot), fields[count])) return false;
        if (dot != std::string_view::npos && !TimeField(part.substr(dot + 1), fields[3])) {
            return false;
        }
        ++count;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
        // A typed text with two colons reaches this point and is refused. For example, "01:02:03"
        // becomes "00:01:02:03", which has four fields.
        if (count == 3) return false;  // a fourth field
    }
    if (count < 2 || fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return false;
    days = ((fields[0] * 60.0 + fields[1]) * 60.0 + fields[2] + fields[3] / 1000.0) / 86400.0;
    return true;
}

std::string ListCellText(const T_SL_PLS& e, int column, bool isSlaveWord) {
    // A SlaveWord in ELS mode (Mode 0) shows "N/A" under Found and Time.
    const bool notSearched = isSlaveWord && e.Mode == 0;
    switch (column) {
        case ColTranslation:
            return e.Translation;
        case ColFromSkip:
            return std::to_string(e.FromSkip);
        case ColToSkip:
            return std::to_string(e.ToSkip);
        case ColMode:
            // The "ScoreRank/ValidSlots" form appears only in PLS mode with at least one valid
            // slot; otherwise the plain mode name shows.
            if (e.Mode != 0 && e.ValidSlots != 0) {
                return std::to_string(e.ScoreRank) + "/" + std::to_string(e.ValidSlots);
            }
            return e.Mode == 0 ? "ELS" : "PLS";
        case ColTor:
            return e.Toroidal ? "Yes" : "No";
        case ColAndOr:
            return e.AndOr ? "and" : "or";
        case ColExpected:
            return std::to_string(e.Expected);
        case ColFound:
            return notSearched ? "N/A" : std::to_string(e.Found);
        case ColTime:
            return notSearched ? "N/A" : FormatListTime(e.Time);
        default:
            return {};
    }
}

std::string NewRowCellText(const T_SL_PLS& e, int column, bool isSlaveWord) {
    if (column == ColFound || column == ColTime) return "N/A";
    return ListCellText(e, column, isSlaveWord);
}

std::u16string ListWordText(const T_SL_PLS& e, bool reverse) {
    return HebrewToWide(DisplayOrder(e.HebrewText, reverse));
}

void StoreGridColumnValue(T_SL_PLS& e, const Text& corpus, int column, std::string_view text) {
    // Columns that change the range or the toroidal flag break out of the switch so that
    // DefaultRange is recomputed below; every other column returns directly.
    switch (column) {
        case ColTranslation:
            e.Translation = std::string(text);
            return;
        case ColFromSkip:
            e.FromSkip = IntOrZero(text);
            break;
        case ColToSkip:
            e.ToSkip = IntOrZero(text);
            break;
        case ColMode:
            // Only the exact text "ELS" gives 0, so "els" stores 1.
            e.Mode = text == "ELS" ? 0 : 1;
            return;
        case ColTor:
            // Any text not starting with 'N' or 'n' sets the flag, so "0" or "x" both store true.
            e.Toroidal = !(text.empty() || text.front() == 'N' || text.front() == 'n');
            break;
        case ColAndOr:
            // Only a lower-case leading 'o' gives "or"; "Or" stays "and".
            e.AndOr = !(!text.empty() && text.front() == 'o');
            return;
        case ColExpected:
            e.Expected = CountOrZero(text);
            return;
        case ColFound:
            e.Found = CountOrZero(text);
            return;
        case ColTime: {
            double days = 0;
            // A time holding a Latin letter, such as "N/A", or a text that is not a valid time
            // stores 0.
            e.Time = (!HasLatinLetter(text) && ParseListTime(text, days)) ? days : 0;
            return;
        }
        default:
            return;
    }
    e.DefaultRange =
        IsDefaultRange(corpus.TextLength, e.TermLetters, e.FromSkip, e.Toroidal, e.ToSkip);
}

}  // namespace qel
