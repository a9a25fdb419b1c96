// The two matrix trees as the engine reports them: every node with its text, and the order of
// the "by distance" tree, in which closer matrices come first within a split.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

enum class MatrixNodeKind {
    MasterWord = 1,
    Split = 2,
    Matrix = 3,
    MasterWordEls = 4,
    SlaveWordEls = 5
};

// One node, added to both trees. Matrix, MasterWordEls and SlaveWordEls nodes belong to
// matrix Matrix; the ELS nodes follow their matrix node, in word order.
struct MatrixNodeEvent {
    MatrixNodeKind Kind = MatrixNodeKind::MasterWord;
    std::int32_t MasterWord = 0;
    std::int32_t Split = 0;
    std::int32_t Matrix = 0;
    // Matrix nodes only: the 0-based place of the node among its split's children in the
    // "by distance" tree (in the "by skip" tree it is always appended).
    std::int32_t DistancePlace = 0;
    std::string Text;
    std::int32_t ImageIndex() const { return static_cast<std::int32_t>(Kind); }
};

// The window builds its trees from these calls; the command-line tool prints them.
class MatrixObserver {
public:
    virtual ~MatrixObserver() = default;
    virtual void TreesCleared() {}
    virtual void NodeAdded(const MatrixNodeEvent& node) { (void)node; }
};

// An observer that ignores everything.
inline MatrixObserver& SilentMatrixObserver() {
    static MatrixObserver silent;
    return silent;
}

// The sort key of a matrix in the "by distance" tree.
struct ClosenessKey {
    long double Closeness = 0;
    std::int32_t WordCount = 0;
    std::int32_t MatrixSkip = 0;
};

// Places matrix e (key) among the matrices firstOfSplit .. e − 1 of its split, which order
// holds already sorted, and returns n, its 0-based place in the split. order must have at
// least e + 1 entries; entries from firstOfSplit + n on move up by one.
std::int32_t InsertByCloseness(std::vector<ClosenessKey>& order, std::int32_t firstOfSplit,
                               std::int32_t e, const ClosenessKey& key, std::int32_t rowLen);

std::string MasterWordNodeText(std::int32_t m, const std::string& translation);
std::string SplitNodeText(std::int32_t k);
std::string MatrixNodeText(std::int32_t e, std::int32_t rowLen);
std::string ElsNodeText(std::int32_t wrappedStart, std::int32_t signedSkip, std::int32_t length);

}  // namespace qel
