// The rank of a matrix word: 1 + the number of ELS of its letters in the loaded range whose
// absolute skip is smaller than the word's own; and, from the same scan, how often the letters
// stand in the plain text (skip 1, or -1 on the straight text).
#pragma once

#include <cstdint>
#include <string_view>

#include "corpus/Progress.h"
#include "corpus/QEL_const.h"

namespace qel {

struct RankResult {
    std::int32_t Rank = 0;       // 1 + ELS with |skip| < M; 0 when the scan was stopped
    std::int32_t TextCount = 0;  // ELS with |skip| = 1
    bool Stopped = false;        // a stop request ended the scan: nothing was computed
};

// Counts the ELS of `letters` ('?' matches any letter) with skip Y, M = |skip|:
// straight text: Y != 0, -M <= Y <= M (a palindrome: 1 <= Y <= M), every letter in the range;
// toroidal: 1 <= Y <= M on the circle of TextLength letters.
RankResult ComputeRank(std::string_view letters, bool isPalindrome, bool toroidal,
                       std::int32_t skip, const Text& text);

// The same scan, stoppable: ProgressStart(first-anchor occurrences), then one ProgressStep per
// occurrence scanned (the last step reaches the maximum). Clears stop.ElsSearchAborted on
// entry, so a request left over from an earlier search does not cut it short; a request made
// during the scan ends it with Rank = TextCount = 0 and Stopped set.
RankResult ComputeRank(std::string_view letters, bool isPalindrome, bool toroidal,
                       std::int32_t skip, const Text& text, Progress& progress, StopFlags& stop);

// On a matrix word (TermLetters, IsPalindrome, Toroidal, Skip in; Rank, TextCount out). A
// stopped scan leaves the word as it was. Returns false when stopped.
template <class Word>
bool ComputeRank(Word& word, const Text& text, Progress& progress, StopFlags& stop) {
    const RankResult r = ComputeRank(word.TermLetters, word.IsPalindrome, word.Toroidal, word.Skip,
                                     text, progress, stop);
    if (r.Stopped) return false;
    word.Rank = r.Rank;
    word.TextCount = r.TextCount;
    return true;
}
template <class Word>
void ComputeRank(Word& word, const Text& text) {
    StopFlags never;
    (void)ComputeRank(word, text, SilentProgress(), never);
}

// The same, only for a word whose rank has not been computed yet (Rank = 0).
template <class Word>
bool ComputeRankIfMissing(Word& word, const Text& text, Progress& progress, StopFlags& stop) {
    return word.Rank != 0 || ComputeRank(word, text, progress, stop);
}
template <class Word>
void ComputeRankIfMissing(Word& word, const Text& text) {
    if (word.Rank == 0) ComputeRank(word, text);
}

}  // namespace qel
