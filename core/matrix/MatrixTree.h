// The two matrix trees as the engine reports them: every node with its text, and the order of
// the "by distance" tree, in which closer matrices come first within a split.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
    std::int32_t RowLen = 0;  // Matrix nodes: the matrix's row length
    // ELS nodes: the word's start on the circle, its skip and its length.
    std::int32_t ElsStart = 0;
    std::int32_t ElsSkip = 0;
    std::int32_t ElsLength = 0;
    // MasterWord nodes: the word's translation and Hebrew letters, valid during the call.
    std::string_view Translation;
    std::string_view Hebrew;
    // The node's text, made only when asked for.
    std::string Text() const;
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

// The "by distance" order of one split's matrices. A new matrix goes after every matrix of
// the split with a larger Closeness; after those with an equal Closeness and more words; and
// after those with equal Closeness and words whose |MatrixSkip| is below the new matrix's row
// length. Placing costs two searches and the move of part of one block of keys, so that
// splits with millions of matrices stay fast.
class ClosenessOrder {
public:
    ClosenessOrder();
    ~ClosenessOrder();
    ClosenessOrder(const ClosenessOrder& other);
    ClosenessOrder& operator=(const ClosenessOrder& other);

    // Forgets every key: the next split starts.
    void Clear();
    // Adds the key and returns its 0-based place among the split's matrices.
    std::int32_t Insert(const ClosenessKey& key, std::int32_t rowLen);
    std::int32_t Size() const;

private:
    struct Tree;
    std::unique_ptr<Tree> tree_;
};

std::string MasterWordNodeText(std::int32_t m, const std::string& name);
std::string SplitNodeText(std::int32_t k);
std::string MatrixNodeText(std::int32_t e, std::int32_t rowLen);
std::string ElsNodeText(std::int32_t wrappedStart, std::int32_t signedSkip, std::int32_t length);

}  // namespace qel
