#include "matrix/MatrixTree.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "search/Term.h"

namespace qel {

namespace {

// A key as the tree orders it: larger Closeness first, then more words, then the third value
// (|MatrixSkip| for a stored key, the row length for a bound), packed into two words that
// compare as one 128-bit number. A Closeness is positive, so its bits order as its value does:
// exponent, then mantissa.
struct OrderKey {
    std::uint64_t Hi = 0;
    std::uint64_t Lo = 0;
    OrderKey() = default;
    OrderKey(long double closeness, std::int32_t words, std::int32_t third) {
        std::uint64_t mantissa = 0;
        std::uint16_t exponent = 0;
        static_assert(sizeof(long double) >= 10);
        std::memcpy(&mantissa, &closeness, 8);
        std::memcpy(&exponent, reinterpret_cast<const unsigned char*>(&closeness) + 8, 2);
        Hi = ~((std::uint64_t{exponent} << 48) | (mantissa >> 16));
        Lo = (std::uint64_t{0xFFFFu - (mantissa & 0xFFFFu)} << 48) |
             (std::uint64_t{static_cast<std::uint8_t>(255 - words)} << 40) |
             static_cast<std::uint32_t>(third);
    }
    bool operator<(const OrderKey& o) const { return Hi != o.Hi ? Hi < o.Hi : Lo < o.Lo; }
};

constexpr std::size_t kBlockKeys = 256;

}  // namespace

// The keys in sorted blocks of at most 2·kBlockKeys, with the last key of each block for the
// search and a Fenwick tree over the block sizes for the count below a bound. An insert moves
// at most one block's keys, which keeps a split of a million matrices within a second.
struct ClosenessOrder::Tree {
    std::vector<std::vector<OrderKey>> Blocks;
    std::vector<OrderKey> Lasts;
    std::vector<std::int32_t> Sizes;  // Fenwick tree, 1-based
    std::int32_t Count = 0;

    void Rebuild() {
        Sizes.assign(Blocks.size() + 1, 0);
        for (std::size_t i = 1; i <= Blocks.size(); ++i) {
            Sizes[i] += static_cast<std::int32_t>(Blocks[i - 1].size());
            const std::size_t up = i + (i & (~i + 1));
            if (up <= Blocks.size()) Sizes[up] += Sizes[i];
        }
    }
    std::int32_t SizesBefore(std::size_t block) const {
        std::int32_t sum = 0;
        for (std::size_t i = block; i > 0; i -= i & (~i + 1)) sum += Sizes[i];
        return sum;
    }
    void Grow(std::size_t block) {
        for (std::size_t i = block + 1; i < Sizes.size(); i += i & (~i + 1)) ++Sizes[i];
    }
    // The first block whose last key is not below `key`, or the last block.
    std::size_t BlockOf(const OrderKey& key) const {
        const auto it = std::lower_bound(Lasts.begin(), Lasts.end(), key);
        return it == Lasts.end() ? Lasts.size() - 1 : static_cast<std::size_t>(it - Lasts.begin());
    }
    std::int32_t CountBelow(const OrderKey& bound) const {
        if (Blocks.empty()) return 0;
        const auto it = std::lower_bound(Lasts.begin(), Lasts.end(), bound);
        if (it == Lasts.end()) return Count;
        const auto b = static_cast<std::size_t>(it - Lasts.begin());
        const std::vector<OrderKey>& keys = Blocks[b];
        return SizesBefore(b) +
               static_cast<std::int32_t>(std::lower_bound(keys.begin(), keys.end(), bound) -
                                         keys.begin());
    }
    void Add(const OrderKey& key) {
        ++Count;
        if (Blocks.empty()) {
            Blocks.push_back({key});
            Lasts.push_back(key);
            Rebuild();
            return;
        }
        const std::size_t b = BlockOf(key);
        std::vector<OrderKey>& keys = Blocks[b];
        keys.insert(std::upper_bound(keys.begin(), keys.end(), key), key);
        Lasts[b] = keys.back();
        if (keys.size() < 2 * kBlockKeys) {
            Grow(b);
            return;
        }
        std::vector<OrderKey> upper(keys.begin() + kBlockKeys, keys.end());
        keys.resize(kBlockKeys);
        Lasts[b] = keys.back();
        Lasts.insert(Lasts.begin() + static_cast<std::ptrdiff_t>(b) + 1, upper.back());
        Blocks.insert(Blocks.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
        Rebuild();
    }
};

ClosenessOrder::ClosenessOrder() : tree_(std::make_unique<Tree>()) {}
ClosenessOrder::~ClosenessOrder() = default;
ClosenessOrder::ClosenessOrder(const ClosenessOrder& other)
    : tree_(std::make_unique<Tree>(*other.tree_)) {}
ClosenessOrder& ClosenessOrder::operator=(const ClosenessOrder& other) {
    if (this != &other) *tree_ = *other.tree_;
    return *this;
}

void ClosenessOrder::Clear() {
    *tree_ = Tree{};
}

std::int32_t ClosenessOrder::Insert(const ClosenessKey& key, std::int32_t rowLen) {
    // Every key below this bound comes before the new matrix.
    const std::int32_t place = tree_->CountBelow(OrderKey(key.Closeness, key.WordCount, rowLen));
    tree_->Add(OrderKey(key.Closeness, key.WordCount, std::abs(key.MatrixSkip)));
    return place;
}

std::int32_t ClosenessOrder::Size() const {
    return tree_->Count;
}

std::string MatrixNodeEvent::Text() const {
    switch (Kind) {
        case MatrixNodeKind::MasterWord:
            return MasterWordNodeText(MasterWord, WordName(Translation, Hebrew));
        case MatrixNodeKind::Split:
            return SplitNodeText(Split);
        case MatrixNodeKind::Matrix:
            return MatrixNodeText(Matrix, RowLen);
        case MatrixNodeKind::MasterWordEls:
        case MatrixNodeKind::SlaveWordEls:
            return ElsNodeText(ElsStart, ElsSkip, ElsLength);
    }
    return {};
}

std::string MasterWordNodeText(std::int32_t m, const std::string& name) {
    return "MW " + std::to_string(m) + " : " + name;
}

std::string SplitNodeText(std::int32_t k) {
    return "Split " + std::to_string(k);
}

std::string MatrixNodeText(std::int32_t e, std::int32_t rowLen) {
    return "Matrix " + std::to_string(e) + " (" + std::to_string(rowLen) + ")";
}

std::string ElsNodeText(std::int32_t wrappedStart, std::int32_t signedSkip, std::int32_t length) {
    return std::to_string(wrappedStart) + " " + std::to_string(signedSkip) + " " +
           std::to_string(length);
}

}  // namespace qel
