// The pieces the ELS engines and the rank computation share: which letters of a term anchor
// the scan and in which order the others are checked, the anchor occurrence lists, and the
// per-letter bitsets the checks read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/QEL_const.h"

namespace qel {

// How the letter order is chosen. The engines mirror a toroidal term so that its second
// anchor follows the first; the rank computation never mirrors.
enum class LetterOrderRule { Linear, Toroidal, RankLinear, RankToroidal };

struct ElsLetterPlan {
    std::string Term;               // the term as scanned (reversed in a reversed run)
    std::vector<std::int32_t> Pos;  // 1-based letter numbers in check order
    std::vector<std::uint8_t> R;    // R[k] = letter Pos[k] of Term
    std::vector<std::int32_t> Rel;  // Pos[k] - A
    std::int32_t A = 0;             // letter number of the first anchor
    std::int32_t D = 0;             // letter distance from the first anchor to the second (>= 1)
    std::int32_t Kmax = 0;          // leading letters that are no wildcards (rank: its own rule)
    bool Reversed = false;          // Term is the mirror of a term that is no palindrome
};

// Orders the letters of a term (at least 2 letters) rarest first by the range's letter counts
// (a wildcard weighs TextLength) with an exchange sort, then applies the rule's anchor fix-ups.
ElsLetterPlan PlanElsLetters(std::string_view term, const Text& text, LetterOrderRule rule);

// One bit per position of the range (bit x - RangeFirst) for one letter, padded by one word.
class LetterBits {
public:
    LetterBits() = default;
    LetterBits(const Text& text, std::uint8_t letter);
    const std::uint64_t* data() const { return words_.data(); }

private:
    std::vector<std::uint64_t> words_;
};

inline bool TestBit(const std::uint64_t* bits, std::int64_t offset) {
    return (bits[offset >> 6] >> (offset & 63)) & 1U;
}

// One letter check: the letter at (anchor offset + Rel * skip) must be set in Bits.
struct LetterCheck {
    const std::uint64_t* Bits = nullptr;
    std::int64_t Rel = 0;
};

// The working lists of one run: the occurrences of a plan's anchors and the bitsets of its
// compared letters. They belong to the run, so that searches on several threads do not
// share them. Offsets are positions minus RangeFirst. The second anchor's occurrences are
// split by residue modulo D and stored divided by D, so that a candidate's skip is a plain
// difference; the first candidate of an anchor occurrence is found by binary search, which
// makes a table by position (as large as the text) unnecessary.
struct ElsAnchorLists {
    std::vector<std::int32_t> FirstAnchorList;                // ascending offsets of R[0]
    std::vector<std::vector<std::int32_t>> SecondAnchorList;  // [r]: offset div D, offset mod D = r
    std::vector<LetterBits> Bits;                             // one per distinct compared letter
    std::vector<LetterCheck> Checks;                          // R[2..], wildcards left out
};

ElsAnchorLists BuildAnchorLists(const ElsLetterPlan& plan, const Text& text);

// x mod n for 0 <= x < 2^32 without a division instruction (Lemire's method).
class FastMod {
public:
    explicit FastMod(std::uint32_t n) : n_(n), m_(n ? ~std::uint64_t{0} / n + 1 : 0) {}
    std::uint32_t operator()(std::uint32_t x) const {
        __extension__ using u128 = unsigned __int128;
        const std::uint64_t low = m_ * x;
        return static_cast<std::uint32_t>((static_cast<u128>(low) * n_) >> 64);
    }

private:
    std::uint64_t n_;
    std::uint64_t m_;
};

}  // namespace qel

namespace qel {

// The first letter check of a block of linear candidates: writes into `passed` the indexes i
// (0..size-1) for which the bit at offset base + rel * q[i] is set, in increasing order, and
// returns how many there are. Every such offset must lie inside the range. `passed` needs
// room for size + 16 entries. Uses AVX-512 when the processor has it.
std::size_t FirstCheckBlock(const std::int32_t* q, std::size_t size, std::int64_t base,
                            std::int64_t rel, const std::uint64_t* bits, std::uint32_t* passed);

}  // namespace qel
