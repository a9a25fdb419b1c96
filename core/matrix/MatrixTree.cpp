#include "matrix/MatrixTree.h"

#include <cstdlib>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <limits>
#include <tuple>

namespace qel {

// Keys ordered as the tree shows them: larger Closeness first, then more words, then smaller
// |MatrixSkip|, then the order of arrival.
using OrderKey = std::tuple<long double, std::int32_t, std::int32_t, std::int64_t>;

struct ClosenessOrder::Tree
    : __gnu_pbds::tree<OrderKey, __gnu_pbds::null_type, std::less<OrderKey>,
                       __gnu_pbds::rb_tree_tag, __gnu_pbds::tree_order_statistics_node_update> {};

ClosenessOrder::ClosenessOrder() : tree_(std::make_unique<Tree>()) {}
ClosenessOrder::~ClosenessOrder() = default;
ClosenessOrder::ClosenessOrder(const ClosenessOrder& other)
    : tree_(std::make_unique<Tree>(*other.tree_)), next_(other.next_) {}
ClosenessOrder& ClosenessOrder::operator=(const ClosenessOrder& other) {
    if (this != &other) {
        *tree_ = *other.tree_;
        next_ = other.next_;
    }
    return *this;
}

void ClosenessOrder::Clear() {
    tree_->clear();
    next_ = 0;
}

std::int32_t ClosenessOrder::Insert(const ClosenessKey& key, std::int32_t rowLen) {
    // Every key below this bound comes before the new matrix.
    const OrderKey bound{-key.Closeness, -key.WordCount, rowLen,
                         std::numeric_limits<std::int64_t>::min()};
    const auto place = static_cast<std::int32_t>(tree_->order_of_key(bound));
    tree_->insert({-key.Closeness, -key.WordCount, std::abs(key.MatrixSkip), next_++});
    return place;
}

std::int32_t ClosenessOrder::Size() const {
    return static_cast<std::int32_t>(tree_->size());
}

std::string MasterWordNodeText(std::int32_t m, const std::string& translation) {
    return "MW " + std::to_string(m) + " : " + translation;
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
