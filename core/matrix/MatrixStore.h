// The matrices of a run, kept compactly: a matrix is a short record and each of its words a
// 32-byte record; what every matrix of a term shares (its strings, letters and flags) is kept
// once per term. Readers get the full records (T_MS_MATCHES, T_MS_ELS) through accessors.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "corpus/QEL_const.h"
#include "matrix/MatrixTypes.h"

namespace qel {

// A vector kept in blocks of fixed size: growing never moves what is stored, so a large run
// needs no spare copy while it grows.
template <typename T, std::size_t BlockSize = 32768>
class BlockVector {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return blocks_.size() * BlockSize; }
    void push_back(const T& value) {
        if (size_ == capacity()) blocks_.push_back(std::make_unique_for_overwrite<T[]>(BlockSize));
        blocks_[size_ / BlockSize][size_ % BlockSize] = value;
        ++size_;
    }
    const T& operator[](std::size_t i) const { return blocks_[i / BlockSize][i % BlockSize]; }
    T& operator[](std::size_t i) { return blocks_[i / BlockSize][i % BlockSize]; }
    // Drops everything and gives the memory back.
    void clear() {
        std::vector<std::unique_ptr<T[]>>().swap(blocks_);
        size_ = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

// An extended value in its 10 significant bytes.
struct Extended10 {
    static_assert(std::numeric_limits<long double>::digits == 64, "x87 extended precision");
    std::array<std::uint8_t, 10> Bytes;
    static Extended10 From(long double value) {
        Extended10 out{};
        std::memcpy(out.Bytes.data(), &value, out.Bytes.size());
        return out;
    }
    long double Value() const {
        long double value = 0;
        std::memcpy(&value, Bytes.data(), Bytes.size());
        return value;
    }
};

// Placement flags of a stored word.
enum StoredWordFlag : std::uint8_t {
    kPlainText = 1,
    kWithinRow = 2,
    kAligned = 4,
    kOnMasterLine = 8,
    kSameSkip = 16,
};

// One word of a stored matrix. Records are plain bytes, left uninitialised in the store
// until written; make them with {} elsewhere.
struct StoredWord {
    std::int32_t MatrixStart;  // MasterWord: its first letter in the window; SlaveWord: raw start
    std::int32_t Skip;         // skip reduced on the circle
    Extended10 F2;             // f²
    Extended10 D;              // d; 0 for the MasterWord
    std::uint8_t Entry;        // the word's place in its MasterWord's search list
    std::uint8_t Flags;        // StoredWordFlag bits
};

// One stored matrix; its words are Words[FirstWord .. FirstWord + WordCount).
struct StoredMatrix {
    std::uint32_t FirstWord;
    std::int32_t RowLen;
    std::int32_t MatrixSkip;
    std::int32_t CentrePos;
    // The 0-based place the matrix took among its split's matrices in the "by distance" tree
    // when it was found.
    std::int32_t DistancePlace;
    std::uint16_t MasterWord;
    std::uint8_t Split;
    std::uint8_t WordCount;  // 1 + the SlaveWords present
};

// What a matrix word takes from its search-list entry, as the entry stood during the run.
struct MatrixTerm {
    std::string Transliteration;
    std::string HebrewText;
    std::string Translation;
    std::string TermLetters;
    bool IsPalindrome = false;
    std::int32_t Length = 0;
    bool Toroidal = false;
    std::int32_t Mode = 0;
    std::int32_t PerturbX = 0;
    std::int32_t PerturbY = 0;
    std::int32_t PerturbZ = 0;
    std::int32_t SkipOneCount = 0;
};

// Distance and Closeness of a matrix. A MasterWord without SlaveWords scores 1.0 on both.
struct MatrixScore {
    long double Distance = 0;
    long double Closeness = 0;
};

class MatrixStore {
public:
    // Forgets every matrix and gives the memory back; the run's text and colours are kept
    // for the matrices to come.
    void Clear();
    void BeginRun(const Text& text, const std::int32_t (&colours)[kHighlightColourCount]);
    // The terms of MasterWord m: [0] the MasterWord, [1..] its SlaveWords.
    void SetTerms(std::int32_t m, std::vector<MatrixTerm> terms);

    // Adds a matrix (FirstWord is set here) and returns its number, 1-based.
    std::int32_t Append(StoredMatrix matrix, const StoredWord* words);

    std::int32_t Count() const { return static_cast<std::int32_t>(matrices_.size()); }
    const StoredMatrix& Header(std::int32_t e) const { return matrices_[IndexOf(e)]; }
    // Word w of matrix e: 1 the MasterWord, 2 .. WordCount the SlaveWords present.
    const StoredWord& Word(std::int32_t e, std::int32_t w) const {
        return words_[Header(e).FirstWord + static_cast<std::uint32_t>(w - 1)];
    }
    const MatrixTerm& Term(std::int32_t m, std::int32_t entry) const;
    MatrixScore Score(std::int32_t e) const;
    // The word's start on the circle.
    std::int32_t WordStart(std::int32_t e, std::int32_t w) const;

    // The full records, as the matrix list and view read them.
    T_MS_ELS ExpandWord(std::int32_t e, std::int32_t w) const;
    T_MS_MATCHES Matrix(std::int32_t e) const;

    void SetDistancePlace(std::int32_t e, std::int32_t place) {
        matrices_[IndexOf(e)].DistancePlace = place;
    }

    // The rank computation's result for word w of matrix e.
    void SetRank(std::int32_t e, std::int32_t w, std::int32_t rank, std::int32_t textCount);
    // Cell and letter colours chosen for word w of matrix e in the matrix view.
    void SetColours(std::int32_t e, std::int32_t w, std::int32_t cell, std::int32_t font);

    // Memory held by the records (not by the terms).
    std::size_t BytesReserved() const;

private:
    static std::size_t IndexOf(std::int32_t e) { return static_cast<std::size_t>(e - 1); }

    BlockVector<StoredMatrix> matrices_;
    BlockVector<StoredWord> words_;
    std::vector<std::vector<MatrixTerm>> terms_;  // [m][entry]
    // Per (matrix, word): what the rank computation and the view changed.
    std::map<std::pair<std::int32_t, std::int32_t>, std::pair<std::int32_t, std::int32_t>> ranks_;
    std::map<std::pair<std::int32_t, std::int32_t>, std::pair<std::int32_t, std::int32_t>> colours_;
    std::int32_t textLength_ = 0;
    std::int32_t rangeFirst_ = 0;
    std::int32_t rangeLast_ = 0;
    std::array<std::int32_t, kHighlightColourCount> highlight_{};
};

// The order of the "by distance" tree: the matrix numbers of MasterWord m's split k, closest
// first, from the places the matrices took when they were found.
std::vector<std::int32_t> DistanceOrder(const MatrixStore& store, std::int32_t first,
                                        std::int32_t last, std::int32_t split);

// The order a list ends in when its items are inserted one by one at the given places (0-based,
// among the items inserted before), computed in O(n log n) without shifting a list around.
struct Insert {
    std::int32_t Item = 0;
    std::int32_t Place = 0;
};
std::vector<std::int32_t> OrderAfterInserts(const std::vector<Insert>& inserts);

}  // namespace qel
