// The matrix records a run produces, the engine's working copy of a search-list term, and the
// parameters of the "Matrix Search Parameters" group.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "matrix/Geometry.h"

namespace qel {

inline constexpr long double kInfiniteDistance = 1e30L;  // "no valid distance"
inline constexpr std::int32_t kMaxMatrixWords = 101;     // a MasterWord and 100 SlaveWords
inline constexpr std::int32_t kMaxMatrixLetters = 255;
inline constexpr std::int32_t kMatrixBoxCap = 300;
inline constexpr long double kSpinMaximum = 999999;
// The most matrices one run keeps by default follows the machine's memory. A kept matrix costs
// its 24-byte record, 30 bytes per word, its key in the "by distance" order and the stores'
// growth: measured at kMatrixRecordBytes with three words (a run's peak memory at 1 and at 5
// million matrices). The default lets them take a tenth of the physical memory, and never
// stops a run below kMinMatrixLimit matrices (under 500 MB even with six words each).
inline constexpr std::int64_t kMatrixRecordBytes = 150;
inline constexpr std::int32_t kMinMatrixLimit = 2000000;
inline constexpr std::int32_t kMaxDefaultMatrixLimit = 1000000000;
// The default for a machine of physicalBytes: physicalBytes / 10 / kMatrixRecordBytes, held
// within kMinMatrixLimit..kMaxDefaultMatrixLimit.
std::int32_t MatrixLimitForMemory(std::uint64_t physicalBytes);
// The default for this machine (kMinMatrixLimit when its memory cannot be read).
std::int32_t DefaultMatrixLimit();
// How the default came about, for help texts: "17,694,262 (a tenth of this machine's memory,
// at least 2,000,000)".
std::string DefaultMatrixLimitText();

// 1234567 -> "1,234,567".
std::string GroupThousands(std::int64_t value);

// Colours are 0x00BBGGRR values. The MasterWord takes entry 0, the SlaveWords 1..5 in turn.
inline constexpr std::int32_t kHighlightColourCount = 6;
inline constexpr std::int32_t kDefaultHighlightColours[kHighlightColourCount] = {
    0x0000FF, 0x00FFFF, 0xFF0000, 0x00FF00, 0xFF00FF, 0x0080FF};
inline constexpr std::int32_t kWhite = 0xFFFFFF;
// Stands for the system's window-text colour, which the window resolves when it paints.
inline constexpr std::int32_t kWindowTextColour = 0x000000;

// One word of a matrix.
struct T_MS_ELS {
    std::string Transliteration;
    std::string HebrewText;
    std::string Translation;
    std::string TermLetters;
    bool IsPalindrome = false;
    std::int32_t Length = 0;
    std::int32_t Start = 0;        // wrapped start
    std::int32_t MatrixStart = 0;  // MasterWord: unwrapped window position; SlaveWord: raw start
    std::int32_t Skip = 0;         // skip reduced on the circle
    std::int32_t Rank = 0;
    bool Toroidal = false;
    std::int32_t Mode = 0;
    std::int32_t PerturbX = 0;
    std::int32_t PerturbY = 0;
    std::int32_t PerturbZ = 0;
    bool PlainText = false;
    bool WithinRow = false;
    bool Aligned = false;
    bool OnMasterLine = false;
    bool SameSkip = false;
    std::int32_t TextCount = 0;
    long double IntraDistance = 0;  // f²
    long double DistanceToMW = 0;   // d; 0 for the MasterWord
    std::int32_t CellColour = 0;
    std::int32_t FontColour = 0;
};

// One matrix as readers get it from the matrix store (MatrixStore::Matrix): the split it was
// found in, its skip and centre position, its words and its score. The run's own figures (how
// many matrices, the matrix limit) are kept by MatrixState, not in any matrix.
struct T_MS_MATCHES {
    std::int32_t SplitIndex = 0;
    std::int32_t MatrixSkip = 0;
    std::int32_t CentrePos = 0;
    std::int32_t WordCount = 0;
    long double Distance = 0;
    long double Closeness = 0;
    std::vector<T_MS_ELS> Words;  // [0] empty, [1] the MasterWord, [2..] the SlaveWords present
};

// The engine's working copy of a search-list term while its MasterWord is processed.
struct T_SL_ELS {
    std::string TermLetters;
    bool IsPalindrome = false;
    std::int32_t LetterCount = 0;
    std::int32_t FromSkip = 0;
    std::int32_t ToSkip = 0;
    bool DefaultRange = false;
    bool Toroidal = false;
    std::int32_t Mode = 0;
    bool AndOr = false;  // true: the word must be present
    // -2: about to be tried absent; -1: absent; 0..FoundCount: the ELS in use.
    std::int32_t Cursor = 0;
    // MasterWord: its ELS count; SlaveWord: its ELS in the current window.
    std::int32_t FoundCount = 0;
    std::vector<std::int32_t> Starts{0};
    std::vector<std::int32_t> Skips{0};
    long double F2Limit = 0;
};

// The controls of the "Matrix Search Parameters" group. F2 and L2 are the spin edits' values;
// with auto f² / auto l² a run changes them, and the window shows what it left there.
struct MatrixParameters {
    std::int32_t Columns = 40;
    std::int32_t Rows = 40;
    std::int32_t Split = 1;
    long double F2 = 25;
    bool F2Auto = false;
    long double L2 = 25;
    bool L2Auto = true;
    bool CompactWordsOnly = false;
    bool ToroidalMatrix = true;
    bool DisableSharingLetters = false;
    bool DisableSkipOne = false;
    bool DisableF2InRows = true;
    // "Matrix limit": a run that would record more matrices stops with the first ones it
    // found; 0 keeps them all.
    std::int32_t MatrixLimit = DefaultMatrixLimit();
    std::int32_t HighlightColours[kHighlightColourCount] = {
        kDefaultHighlightColours[0], kDefaultHighlightColours[1], kDefaultHighlightColours[2],
        kDefaultHighlightColours[3], kDefaultHighlightColours[4], kDefaultHighlightColours[5]};

    // The spin edits' change handlers: values above 300 are held at 300.
    void SetColumns(std::int32_t value) { Columns = value > kMatrixBoxCap ? kMatrixBoxCap : value; }
    void SetRows(std::int32_t value) { Rows = value > kMatrixBoxCap ? kMatrixBoxCap : value; }
    // "Compact words only" moves the f² limit between its compact and its ordinary value.
    void SetCompactWordsOnly(bool on) {
        CompactWordsOnly = on;
        F2 = on ? 5 : 25;
    }
};

// What a running simulation tells the matrix engine. Everything is off outside a simulation.
struct SimulationHooks {
    bool SimulationRunning = false;
    bool FastSimulation = false;
    long double SimAreaLimit = 0;
    long double SimDistanceLimit = 0;
    bool LimitSlaveF2 = false;  // "Limit SW f²"
    bool TestArea = true;       // "Test area"
    // The fast simulation's letter for a window cell: (MasterWord start, skip, letter count,
    // cell position) -> letter. Used only while FastSimulation is on.
    std::function<std::uint8_t(std::int32_t, std::int32_t, std::int32_t, std::int32_t)>
        SubstituteLetter;
};

}  // namespace qel
