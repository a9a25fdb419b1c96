// How close the SlaveWords of a MasterWord stand to it in the PLS experiment: the spans and
// domains of minimality of every recorded sequence, the closeness of two sequences, each
// SlaveWord's score in each of the 125 slots and the rank of its plain slot among them, and
// the overall probabilities P1 and P2 over all SlaveWords.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "search/SearchLists.h"

namespace qel {

// SpanLow/SpanHigh of every sequence of the slot: the lowest and highest position of a
// term of L letters read with its recorded skip.
void ComputeSpans(T_SL_pELS& slot, std::int32_t L);

// DomainLow/DomainHigh of every sequence of the slot (spans computed, the slot in skip order):
// the part of [rangeFirst, rangeLast + 1] in which no sequence of smaller |skip| comes before it.
void ComputeDomains(T_SL_pELS& slot, std::int64_t rangeFirst, std::int64_t rangeLast);

// The closeness of sequence ia of slot A to sequence ib of slot B (terms of lenA and lenB
// letters): a sum over the matrices of 1..10 rows of A's skip.
long double PairCloseness(const T_SL_pELS& A, std::int32_t ia, const T_SL_pELS& B, std::int32_t ib,
                          std::int32_t lenA, std::int32_t lenB);

// The 125 slot scores of one SlaveWord against a MasterWord: slot b of the SlaveWord against
// slot b of the MasterWord, or against its plain slot when mwElsOnly.
std::array<long double, kSlotCount + 1> SlaveWordScores(const T_SL_PLS& master,
                                                        const T_SL_PLS& slave, bool mwElsOnly);

// ScoreRank, ValidSlots and RankRatio from the slot scores (index 1..125).
struct SlaveWordRank {
    std::int32_t ScoreRank = 0;
    std::int32_t ValidSlots = 0;
    long double RankRatio = 0;
};
SlaveWordRank RankOfScores(const std::array<long double, kSlotCount + 1>& scores);

// Slots.Scores() of every SlaveWord of MasterWord m, and then their ranks.
void ScoreSlaveWords(SearchState& state, std::int32_t m, bool mwElsOnly);
void RankSlaveWords(SearchState& state, std::int32_t m);

// P1 from n SlaveWords with a rank ratio, s of them at or below 0.2: the binomial tail.
long double P1Of(std::int64_t n, std::int64_t s);
// P2 from n rank ratios whose product is x.
long double P2Of(std::int64_t n, long double x);
// Over every SlaveWord of every MasterWord.
long double ComputeP1(const SearchState& state);
long double ComputeP2(const SearchState& state);

// The texts of the result labels.
struct PlsLabels {
    std::string P1 = "P1= N/A";
    std::string P2 = "P2= N/A";
    std::string P1Mean = "P1'= N/A";
    std::string P2Mean = "P2'= N/A";
    std::string R1 = "R1= N/A";
    std::string R2 = "R2= N/A";
    std::string PValue = "p-value= N/A";
};

// R1/R2 counts: the monkey texts (1..N) whose P at most the real text's (index 0).
std::int64_t RankAmongTexts(const std::vector<long double>& values);

// The labels of a run over N = values.size() - 1 monkey texts (N >= 1).
PlsLabels MakePlsLabels(const std::vector<long double>& p1, const std::vector<long double>& p2,
                        std::int32_t masterWordCount, char decimalSeparator = '.');

}  // namespace qel
