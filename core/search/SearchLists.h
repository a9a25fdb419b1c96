// The search-list records: one term (a MasterWord or a SlaveWord) with its ELS result sets,
// and the two search lists that hold them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qel {

inline constexpr int kSlotCount = 125;  // slots 1..125; index 0 is unused
inline constexpr int kPlainSlot = 63;   // the unperturbed ELS of the term
inline constexpr int kMaxMasterWords = 100;
inline constexpr int kMaxSlaveWords = 100;
inline constexpr char kWildcard = '?';

// Slot number of the perturbation triple (x, y, z), each -2..2.
constexpr int SlotOf(int x, int y, int z) {
    return 25 * x + 5 * y + z + 63;
}

// The ELS of one term in one slot. Every list is numbered from 1; entry 0 carries no ELS.
struct T_SL_pELS {
    std::int32_t PerturbX = 0;
    std::int32_t PerturbY = 0;
    std::int32_t PerturbZ = 0;
    std::int32_t Cursor = 0;  // the ELS the matrix engine is working on
    std::int32_t Count = 0;
    std::vector<std::int32_t> Starts{0};  // position of the term's first letter
    std::vector<std::int32_t> Skips{0};   // signed skip
    std::vector<std::int32_t> SpanLow{0};
    std::vector<std::int32_t> SpanHigh{0};
    std::vector<std::int32_t> DomainLow{0};
    std::vector<std::int32_t> DomainHigh{0};
    std::int32_t SkipOneCount = 0;
    long double F2Limit = 0;
    bool Sorted = false;
};

// The 125 result sets of a term. The plain slot is held in the entry itself; the 124
// perturbed slots and the slot scores exist only once something asks for them (a PLS run or
// a PLS-mode project), so an ELS-mode entry stays small and cheap to copy.
class SlotSet {
public:
    SlotSet() = default;
    SlotSet(const SlotSet& other)
        : plain_(other.plain_),
          perturbed_(other.perturbed_ ? std::make_unique<Perturbed>(*other.perturbed_) : nullptr) {}
    SlotSet(SlotSet&&) noexcept = default;
    SlotSet& operator=(const SlotSet& other) {
        if (this != &other) *this = SlotSet(other);
        return *this;
    }
    SlotSet& operator=(SlotSet&&) noexcept = default;
    ~SlotSet() = default;

    // Slot 1..125. Writing to a perturbed slot makes the perturbed sets; reading one that was
    // never made gives an empty slot.
    T_SL_pELS& operator[](std::size_t slot) {
        if (slot == kPlainSlot) return plain_;
        return Made().Slots[slot];
    }
    const T_SL_pELS& operator[](std::size_t slot) const {
        if (slot == kPlainSlot) return plain_;
        if (!perturbed_) return Empty();
        return perturbed_->Slots[slot];
    }

    // The PLS score of each slot (1..125) of a SlaveWord against its MasterWord.
    std::array<long double, kSlotCount + 1>& Scores() { return Made().Scores; }
    long double Score(std::size_t slot) const { return perturbed_ ? perturbed_->Scores[slot] : 0; }

    bool HasPerturbed() const { return perturbed_ != nullptr; }
    // Gives up the perturbed sets and the scores; the plain slot stays.
    void DropPerturbed() { perturbed_.reset(); }

private:
    struct Perturbed {
        std::array<T_SL_pELS, kSlotCount + 1> Slots{};  // [kPlainSlot] is not used
        std::array<long double, kSlotCount + 1> Scores{};
    };
    Perturbed& Made() {
        if (!perturbed_) perturbed_ = std::make_unique<Perturbed>();
        return *perturbed_;
    }
    static const T_SL_pELS& Empty() {
        static const T_SL_pELS empty{};
        return empty;
    }

    T_SL_pELS plain_;
    std::unique_ptr<Perturbed> perturbed_;
};

// One term of a search list.
struct T_SL_PLS {
    std::string Transliteration;  // upper-cased
    std::string HebrewText;       // display form, final forms at word ends, logical order
    std::string Translation;
    std::string TermLetters;  // search form: normal-form letter bytes; '?' is a wildcard
    std::string SavedTermLetters;
    bool IsPalindrome = false;
    std::int32_t LetterCount = 0;
    std::int32_t FromSkip = 0;
    std::int32_t ToSkip = 0;
    bool DefaultRange = false;
    bool Toroidal = false;
    std::int32_t Mode = 0;  // 0 = ELS, 1 = PLS
    bool AndOr = false;     // true = "and", false = "or"
    std::int32_t Expected = 0;
    std::int32_t Found = 0;
    double Time = 0;  // days
    SlotSet Slots;    // slot scores are Slots.Scores()
    std::int32_t ScoreRank = 0;
    std::int32_t ValidSlots = 0;
    long double RankRatio = 0;
};

// The texts of the "ELS of" group's labels: skip range, rounded expectation, R factor, odds.
struct TermLabels {
    std::string SkipMin = "0";
    std::string SkipMax = "0";
    std::string ExpectedEls = "0";
    std::string RFactor = "0";
    std::string Odds = "0";
    bool operator==(const TermLabels&) const = default;
};

// What the user is typing in the "ELS of" group, before it is added to a list.
struct TermEntryState {
    std::string Transliteration;  // upper-cased
    std::string DisplayForm;
    std::string SearchForm;
    std::string Translation;
    std::int32_t LetterCount = 0;
    bool IsPalindrome = false;
    TermLabels Labels;
    int Scheme = 0;  // transliteration scheme of the forms
};

// The two search lists. SearchLists[m][0] is MasterWord m (m >= 1);
// SearchLists[m][k], k = 1..SlaveWordCounts[m], are its SlaveWords. Entry [0] is unused.
struct SearchState {
    std::vector<std::vector<T_SL_PLS>> SearchLists = std::vector<std::vector<T_SL_PLS>>(1);
    std::int32_t MasterWordCount = 0;
    std::vector<std::int32_t> SlaveWordCounts{0};
    std::int32_t AndMasterWordCount = 0;
    std::vector<std::int32_t> AndSlaveWordCounts{0};
    TermEntryState TermEntry;

    // Search driver state.
    bool ElsResultsCurrent = false;
    bool ElsSearchArmed = false;
    std::int32_t ElsFoundTotal = 0;
    double SearchTimeTotal = 0;  // days
};

}  // namespace qel
