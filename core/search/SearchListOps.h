// Every operation on the two search lists and on the term being typed, as plain functions so
// that the window's grids only forward their events here. Rows are addressed as in the lists:
// m = 1..MasterWordCount is a MasterWord, k = 0 the MasterWord itself, k = 1..SlaveWordCounts[m]
// its SlaveWords. Functions given a row that does not hold a term do nothing (and say so
// through their result where they have one).
//
// Whatever changes what a MasterWord search would find (a term added, removed, moved, swapped
// or created; a MasterWord's skip range, expectation, mode or toroidal flag changed) clears
// ElsResultsCurrent. The "and" counters are recounted after every change, so they always
// match the entries.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "corpus/QEL_const.h"
#include "search/Expected.h"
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
inline constexpr int kMaxTermLetters = 255;               // longest term the engines accept

// ---- Looking at the lists -------------------------------------------------------------

// True when (m, k) names a term of the lists.
bool HoldsTerm(const SearchState& s, int m, int k);

// The entry at (m, k); only for rows that HoldsTerm.
T_SL_PLS& EntryAt(SearchState& s, int m, int k);
const T_SL_PLS& EntryAt(const SearchState& s, int m, int k);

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

// ---- Adding ---------------------------------------------------------------------------

// Why the term entry cannot be added now, in words for the status panel, or empty when it
// can: to the MasterWords (slaveWord false; row m is ignored) or to the SlaveWords of m, as a
// new row (editRow 0) or written back into editRow. AddMasterWord and AddSlaveWord refuse
// exactly when this is not empty.
std::string AddRefusal(const SearchState& s, bool slaveWord, int m, int editRow = 0);

// Adds the term entry as a new MasterWord, or writes it back into MasterWord editRow when
// editRow > 0. The row gets the labels' range and expectation, mode ELS, not toroidal, "and",
// no Found and no Time. Refused (returns 0) for fewer than 3 or more than 255 letters, or when
// a new row would be the 101st. Returns the row and empties the term entry. The
// transliteration is trimmed of outer blanks first.
int AddMasterWord(SearchState& s, const Text& corpus, int editRow = 0);

// The same for a SlaveWord of MasterWord m (new, or written back into editRow > 0): its "Tor"
// is the MasterWord's and its range the default for it, with the expectation recomputed.
// Refused (0) as above, when m holds no MasterWord, or when m already has 100 SlaveWords.
int AddSlaveWord(SearchState& s, const Text& corpus, int m, int editRow = 0);

// ---- Removing, moving, swapping -------------------------------------------------------
// An entry moves with all its fields; an entry in ELS mode carries only its slot 63 lists
// (the other slots of the entries moved are emptied), one in PLS mode all 125 slots.

// Removes MasterWord m with its SlaveWords; the rows below move up. False for no term.
bool RemoveMasterWord(SearchState& s, int m);
// Removes SlaveWord k (>= 1) of MasterWord m; the rows below move up.
bool RemoveSlaveWord(SearchState& s, int m, int k);

// Exchange the row with its neighbour: MasterWords with all their SlaveWords and counts,
// SlaveWords within their list. Returns the row the moved entry now has, or 0 when refused
// (first row up, last row down, no term).
int MoveMasterWordUp(SearchState& s, int m);
int MoveMasterWordDown(SearchState& s, int m);
int MoveSlaveWordUp(SearchState& s, int m, int k);
int MoveSlaveWordDown(SearchState& s, int m, int k);

// "MasterWord → Swap": MasterWord m and its SlaveWord k exchange places; the new MasterWord is
// "and". False for no such SlaveWord.
bool SwapWithMasterWord(SearchState& s, int m, int k);

// "MasterWord → Create": a new last MasterWord row is a copy of row m with all its SlaveWords,
// in which the MasterWord and SlaveWord k then exchange places; the new MasterWord is "and".
// Returns the new row, or 0 when refused (no such SlaveWord, or 100 MasterWords already).
int CreateMasterWordFrom(SearchState& s, int m, int k);

// Orders the SlaveWords of m: "and" before "or", then by smaller Expected, by the exchange
// sort the matrix engine's results depend on (entries move with their slot lists).
void SortSlaveWords(SearchState& s, int m);

// "New search": no MasterWords; the lists hold one unused empty entry. ELS results are stale.
void ClearSearchLists(SearchState& s);

// Sets AndMasterWordCount and AndSlaveWordCounts from the entries.
void RecountAndCounters(SearchState& s);

// Empties an ELS result set (its perturbation triple and f² limit stay).
void ClearSlot(T_SL_pELS& slot);

// ---- Ranges and expectations ----------------------------------------------------------

// Brings the entry's range inside its default range (a bound of 0 becomes the default; with
// reset both bounds start at 0), then recomputes Expected and DefaultRange. A palindrome or
// a toroidal term never keeps a From skip below 1.
void ValidateRange(T_SL_PLS& e, const Text& corpus, bool reset);

// Derives the range from a wanted expectation: a negative value is 0; 0 validates the range
// without reset; otherwise SkipRangeForExpected decides the range, and Expected becomes the
// wanted value or, when that is out of reach, the rounded count the range can give.
void RangeFromExpected(T_SL_PLS& e, const Text& corpus, std::int64_t wanted);

// The same on a list row, clearing ElsResultsCurrent for a MasterWord.
void ValidateRange(SearchState& s, const Text& corpus, int m, int k, bool reset);
void RangeFromExpected(SearchState& s, const Text& corpus, int m, int k, std::int64_t wanted);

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
