// How the window shows and edits the search lists, as plain functions so that its grids and
// its "ELS of" group only forward their events here: the term being typed, the grid cells, the
// cell editors, the double-click toggles and the context menus. Rows are addressed as in
// search/SearchListOps.h.
//
// Every change of a MasterWord's skip range, expectation, mode or toroidal flag clears
// ElsResultsCurrent; the "and" counters are recounted after every change.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "corpus/QEL_const.h"
#include "search/Expected.h"
#include "search/SearchListOps.h"
#include "search/SearchLists.h"

namespace qel {

// Columns of both search-list grids.
enum ListColumn : int {
    ColTranslation = 0,
    ColFromSkip = 1,
    ColToSkip = 2,
    ColMode = 3,
    ColTor = 4,
    ColAndOr = 5,
    ColExpected = 6,
    ColFound = 7,
    ColTime = 8,
};
inline constexpr int kListColumnCount = 9;
inline constexpr std::array<const char*, kListColumnCount> kListColumnHeaders = {
    "Translation", "From skip", "To skip", "Mode", "Tor", "A/O", "Expected", "Found", "Time"};
inline constexpr std::array<int, kListColumnCount> kListColumnWidths = {92, 48, 48, 30, 20,
                                                                        22, 56, 56, 48};
inline constexpr const char* kWordColumnHeader = "Word";  // the side grid's one column

// ---- The term being typed ("ELS of") --------------------------------------------------

// The transliteration box's text after a change: upper-cased; characters of the scheme's
// table are kept; with hebrewEntry a Hebrew letter (U+05D0..U+05EA) becomes the scheme's
// Latin letter; every other character is dropped. The box shows the result in lower case.
std::string FilterTransliteration(std::u16string_view typed, int scheme, bool hebrewEntry);
// The same for 8-bit text: bytes 0xE0..0xFA are Hebrew letters.
std::string FilterTransliteration(std::string_view typed, int scheme, bool hebrewEntry);

// The filter's result with what it dropped: each dropped character once, in the order first
// typed, Latin letters upper-cased.
struct FilteredTerm {
    std::string Latin;
    std::u16string LeftOut;
};
FilteredTerm FilterTerm(std::u16string_view typed, int scheme, bool hebrewEntry);
FilteredTerm FilterTerm(std::string_view typed, int scheme, bool hebrewEntry);

// "Not in scheme CO, left out: F U W 1 !" (UTF-8), or empty when nothing was left out.
// Characters that cannot be seen are named by their code, e.g. "U+0009".
std::string LeftOutNote(const FilteredTerm& filtered, int scheme);

// The term box is filtered at every key, so each filtering sees only the character just typed.
// Adds what filtered left out to leftOut, the characters left out of the term so far (each
// once, in the order first typed), and returns the note naming all of them; "" when this
// filtering left nothing out. The caller empties leftOut when a new term begins.
std::string GatherLeftOut(std::u16string& leftOut, const FilteredTerm& filtered, int scheme);

// "CO" or "MC".
const char* SchemeCaption(int scheme);

// Sets the term entry from a filtered (upper-case) transliteration: display form with finals
// at word ends, search form (letters only, normal forms), letter count, palindrome flag and
// the labels of a typed term (TypedTermLabels). The translation is kept; the scheme is
// remembered for AddMasterWord / AddSlaveWord.
void SetTermTransliteration(TermEntryState& entry, std::string_view transliteration, int scheme,
                            const Text& corpus, char decimalSeparator = '.');

// The Unicode Hebrew box's text (shown in display order when reverse is set) turned back into
// a transliteration of the scheme. The caller then runs SetTermTransliteration on it.
std::string HebrewBoxToTransliteration(std::u16string_view box, bool reverse, int scheme);

// What the Unicode Hebrew box shows for the entry: its display form in display order.
std::u16string HebrewBoxText(const TermEntryState& entry, bool reverse);

// Labels of a typed term: all "0" below 3 letters; otherwise its default straight-text range,
// the rounded expectation for it, the R factor and the odds with one decimal and "%".
TermLabels TypedTermLabels(const TermEntryState& entry, const Text& corpus,
                           char decimalSeparator = '.');

// Labels of a list entry loaded for editing: its own range and toroidal flag, odds with two
// decimals.
TermLabels EditedTermLabels(const T_SL_PLS& e, const Text& corpus, char decimalSeparator = '.');

// "Clear": empties the transliteration, forms, translation and labels.
void ClearTermEntry(TermEntryState& entry);

// "Edit word": loads (m, k) into the term entry (transliteration from its Hebrew text in the
// given scheme, its translation, labels of EditedTermLabels). False when no term is there.
bool LoadTermForEditing(SearchState& s, const Text& corpus, int m, int k, int scheme,
                        char decimalSeparator = '.');

// ---- Adding the term being typed ------------------------------------------------------

// Why the term entry cannot be added now, in words for the status panel, or empty when it
// can: its letter count first, then ListRefusal. AddEntryAsMasterWord and AddEntryAsSlaveWord
// refuse exactly when this is not empty.
std::string AddRefusal(const SearchState& s, bool slaveWord, int m, int editRow = 0);

// The term entry as a term (MakeTerm of its transliteration, wildcards dropped) with its
// translation, toroidal as given and the range and expectation its labels show.
MadeTerm TermOfEntry(const TermEntryState& entry, bool toroidal, const Text& corpus);

// Adds the term entry as a new MasterWord, or writes it back into MasterWord editRow when
// editRow > 0. The row gets the labels' range and expectation (a row loaded for editing keeps
// its own), not toroidal, "and". Refused (returns 0) when AddRefusal says why. Returns the row
// and empties the term entry. The transliteration is trimmed of outer blanks first.
int AddEntryAsMasterWord(SearchState& s, const Text& corpus, int editRow = 0);

// The same for a SlaveWord of MasterWord m (new, or written back into editRow > 0): its "Tor"
// is the MasterWord's and its range the default for it, with the expectation recomputed.
int AddEntryAsSlaveWord(SearchState& s, const Text& corpus, int m, int editRow = 0);

// ---- Grid cells -----------------------------------------------------------------------

// The text of an entry's cell when its row is refreshed. A SlaveWord in ELS mode shows "N/A"
// under Found and Time (SlaveWords are not searched in the whole text then). The Mode column
// of a PLS entry with results shows "ScoreRank/ValidSlots".
std::string ListCellText(const T_SL_PLS& e, int column, bool isSlaveWord);
// The cells a freshly added row shows: as ListCellText, with "N/A" under Found and Time.
std::string NewRowCellText(const T_SL_PLS& e, int column, bool isSlaveWord);
// The side grid's text: the Hebrew display form in display order.
std::u16string ListWordText(const T_SL_PLS& e, bool reverse);

// Parses one cell's text into its field: Translation as is; From/To skip as integers (0 when
// not an integer); Mode "ELS" → 0, anything else 1; Tor false when empty or starting with
// 'N'/'n'; A/O false when starting with 'o'; Expected and Found 0 when the text holds a Latin
// letter, else the integer (0 when not one); Time 0 when it holds a Latin letter, else the
// time "00:" + text (0 when not a time). DefaultRange follows the range and Tor.
void StoreGridColumnValue(T_SL_PLS& e, const Text& corpus, int column, std::string_view text);
// The same on a list row; a change of a MasterWord's range, Mode, Tor or Expected clears
// ElsResultsCurrent.
void StoreGridColumnValue(SearchState& s, const Text& corpus, int m, int k, int column,
                          std::string_view text);

// Leaving an edited cell of column 1, 2 or 6. Text that is not an integer stores 0 and nothing
// else happens. A From skip above To skip (or a To skip below From skip) falls back to the
// default bound; either then validates the range without reset. A new Expected derives the
// range from it. The row's cells then show ListCellText.
void EditListCell(SearchState& s, const Text& corpus, int m, int k, int column,
                  std::string_view text);

// What became of a value typed into cell column (1, 2 or 6) of an entry, when the entry does
// not hold it as typed: which value it holds now and why (not a whole number, From above To,
// beyond the term's skip bounds, an expectation out of reach, ...). before is the entry's
// range before the edit, after the entry as it is now. Empty when the typed value was kept.
std::string CellEditNote(SkipRange before, const T_SL_PLS& after, int column,
                         std::string_view typed, const Text& corpus);

// Double click on "Mode" of (m, k): the clicked row's mode flips and every row of the same
// list (all MasterWords, or all SlaveWords of m) takes it. ELS resets each range to its
// default; PLS sets each Expected to 10 and derives its range from that.
bool ToggleMode(SearchState& s, const Text& corpus, int m, int k);
// Double click on "Tor": flips it and resets the range to the default; a MasterWord passes
// its new value to all its SlaveWords, each reset likewise.
bool ToggleToroidal(SearchState& s, const Text& corpus, int m, int k);
// Double click on "A/O": flips "and"/"or"; refused on MasterWord row 1.
bool ToggleAndOr(SearchState& s, int m, int k);

// A cell's integer: decimal digits with an optional sign and blanks around them, within 32
// bits. False for anything else.
bool ParseListInteger(std::string_view text, std::int32_t& value);

// A grid row's Time text: minutes and seconds ("MM:SS") of a duration in days.
std::string FormatListTime(double days);
// "00:" + text read as hours:minutes[:seconds[.milliseconds]] in days; false when it is not
// a valid time of day.
bool ParseListTime(std::string_view text, double& days);

// ---- Context menus --------------------------------------------------------------------

struct ListMenuState {
    bool EditWord = false;
    bool RemoveWord = false;
    bool MoveUp = false;
    bool MoveDown = false;
    bool MasterWord = false;  // "MasterWord", "Swap", "Create" (SlaveWords only)
};
// Which items a row's context menu enables: none on the empty row after the last term, no
// "Move up" on row 1, no "Move down" on the last term.
ListMenuState ListMenuFor(int row, int count, bool isSlaveWordList);

}  // namespace qel
