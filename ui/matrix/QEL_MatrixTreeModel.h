// One of the two matrix trees as a model over the run's matrix records: MasterWord and split
// nodes come from the engine's node events as they happen; the matrices join their split as
// the page hands them over (ShowMatrices) and, like their ELS nodes, are read from the store
// when asked for, so a run of millions of matrices costs no item per node.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <array>
#include <cstdint>
#include <vector>

#include "matrix/MatrixSearch.h"
#include "matrix/MatrixTree.h"

namespace qelui {

class MatrixTreeModel : public QAbstractItemModel, public qel::MatrixObserver {
    Q_OBJECT
public:
    enum class Order { BySkip, ByDistance };

    MatrixTreeModel(const qel::MatrixState& matrices, Order order, QObject* parent = nullptr);

    // The node images 1..5 (MasterWord, split, matrix, MasterWord ELS, SlaveWord ELS).
    void SetImages(const std::array<QIcon, 6>& images) { images_ = images; }

    // Engine events. Matrix and ELS events only cost a call: their nodes come from the store.
    void TreesCleared() override;
    void NodeAdded(const qel::MatrixNodeEvent& node) override;

    // Gives the split nodes the matrices the store holds for them: during a run (finished
    // false) as far as the tree's order is settled, at its end all of them.
    void ShowMatrices(bool finished = true);
    // Empties the tree.
    void Clear();

    // The node of matrix e (invalid when it is not shown).
    QModelIndex MatrixIndex(std::int32_t e) const;
    static QString NodeText(const QModelIndex& index) {
        return index.data(Qt::DisplayRole).toString();
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct SplitNode {
        std::int32_t K = 0;
        std::int32_t First = 0;  // number of the split's first matrix
        std::int32_t Count = 0;  // matrices shown
        // By distance only, made when first needed: the matrix numbers in tree order and,
        // [e - First], the row of matrix e.
        mutable std::vector<std::int32_t> Order;
        mutable std::vector<std::int32_t> Rows;
    };
    struct MasterNode {
        std::int32_t M = 0;
        QString Text;
        std::vector<SplitNode> Splits;
    };
    enum Kind : quintptr { kMaster = 1, kSplit = 2, kMatrix = 3, kEls = 4 };

    static quintptr Id(Kind kind, quintptr a, quintptr b) { return (kind << 60) | (a << 8) | b; }
    static Kind KindOf(quintptr id) { return static_cast<Kind>(id >> 60); }
    static std::int32_t HighOf(quintptr id) {
        return static_cast<std::int32_t>((id >> 8) & 0xFFFFFFFFu);
    }
    static std::int32_t LowOf(quintptr id) { return static_cast<std::int32_t>(id & 0xFF); }

    int MasterRow(std::int32_t m) const;
    int SplitRow(const MasterNode& master, std::int32_t k) const;
    const SplitNode* SplitOf(std::int32_t e, int* masterRow, int* splitRow) const;
    std::int32_t MatrixAt(const SplitNode& split, int row) const;
    int RowOf(const SplitNode& split, std::int32_t e) const;
    void MakeOrder(const SplitNode& split) const;

    const qel::MatrixState& matrices_;
    Order order_;
    std::vector<MasterNode> masters_;
    std::vector<int> masterRows_;  // [m]: row of MasterWord m's node, -1 when none
    std::int32_t next_ = 1;        // the first matrix not shown yet
    std::array<QIcon, 6> images_{};
};

}  // namespace qelui
