/*
 * Presents found matrices as a four-level Qt item tree: MasterWord nodes, their splits, the
 * matrices of each split and the ELS words of each matrix. NodeAdded builds the MasterWord and
 * split nodes as search events arrive. ShowMatrices then attaches the matrices held in the store,
 * in runs of consecutive matrices sharing one MasterWord and split; a run whose split has no node
 * yet is skipped. Each index packs its kind and two numbers into its internal id, so index,
 * parent, rowCount and data decode positions without per-node objects. The by-skip order lists a
 * split's matrices in store order, while the by-distance order computes a permutation lazily and
 * caches it until the split grows.
 */
#include "QEL_MatrixTreeModel.h"

#include <algorithm>

#include "QEL_PageText.h"

namespace qelui {

MatrixTreeModel::MatrixTreeModel(const qel::MatrixState& matrices, Order order, QObject* parent)
    : QAbstractItemModel(parent), matrices_(matrices), order_(order) {}

// Clearing drops every node and restarts at matrix 1, so the next ShowMatrices reads the store
// from its first matrix.
void MatrixTreeModel::TreesCleared() {
    Clear();
}

void MatrixTreeModel::Clear() {
    beginResetModel();
    masters_.clear();
    masterRows_.clear();
    next_ = 1;
    endResetModel();
}

void MatrixTreeModel::NodeAdded(const qel::MatrixNodeEvent& node) {
    if (node.Kind == qel::MatrixNodeKind::MasterWord) {
        const int row = static_cast<int>(masters_.size());
        beginInsertRows({}, row, row);
        // The text is converted once here and kept, so data() returns it without asking the store.
        masters_.push_back({node.MasterWord, FromStd(node.Text()), {}});
        // masterRows_ is indexed by MasterWord value and grows with -1 (no row) in the gaps, so
        // MasterRow maps a word to its row in constant time; a repeated MasterWord gets a new row
        // and the map points at the newer one.
        if (masterRows_.size() <= static_cast<std::size_t>(node.MasterWord))
            masterRows_.resize(static_cast<std::size_t>(node.MasterWord) + 1, -1);
        masterRows_[static_cast<std::size_t>(node.MasterWord)] = row;
        endInsertRows();
    } else if (node.Kind == qel::MatrixNodeKind::Split) {
        const int m = MasterRow(node.MasterWord);
        // A split whose MasterWord has no node is dropped.
        if (m < 0) return;
        MasterNode& master = masters_[static_cast<std::size_t>(m)];
        const int row = static_cast<int>(master.Splits.size());
        beginInsertRows(createIndex(m, 0, Id(kMaster, static_cast<quintptr>(m), 0)), row, row);
        master.Splits.push_back({node.Split, 0, 0, {}, {}});
        endInsertRows();
    }
}

void MatrixTreeModel::ShowMatrices(bool finished) {
    const qel::MatrixStore& store = matrices_.Matches;
    const std::int32_t count = store.Count();
    // Matrices dropped since they were shown (a run that ran out of memory) leave the tree.
    if (count < next_ - 1) {
        beginResetModel();
        // Nodes stay but every split becomes empty while keeping its K, so the loop below
        // re-attaches the remaining matrices from number 1.
        for (MasterNode& master : masters_)
            for (SplitNode& split : master.Splits) split = {split.K, 0, 0, {}, {}};
        next_ = 1;
        endResetModel();
    }
    // The matrices of one split follow each other; find each split's run once. During a run
    // the split being searched grows at the end of the "by skip" tree; the "by distance" tree
    // takes a split once it is complete, when its order no longer changes.
    std::int32_t e = next_;
    while (e <= count) {
        const qel::StoredMatrix& h = store.Header(e);
        // Extends last while the next header has the same MasterWord and split; with headers 4..6
        // of one split and 7 of another, e = 4 gives last = 6.
        std::int32_t last = e;
        while (last < count && store.Header(last + 1).MasterWord == h.MasterWord &&
               store.Header(last + 1).Split == h.Split)
            ++last;
        // Leaving next_ at e makes the next call rescan this run, which may still grow; once
        // finished is true the run is taken whole.
        if (order_ == Order::ByDistance && !finished && last == count) break;
        const int m = MasterRow(h.MasterWord);
        const int k = m >= 0 ? SplitRow(masters_[static_cast<std::size_t>(m)], h.Split) : -1;
        if (k >= 0) {
            SplitNode& split =
                masters_[static_cast<std::size_t>(m)].Splits[static_cast<std::size_t>(k)];
            // First is fixed by the first matrix shown; later calls continue the same split at
            // First + Count.
            if (split.Count == 0) split.First = e;
            const QModelIndex parent =
                createIndex(k, 0, Id(kSplit, static_cast<quintptr>(m), static_cast<quintptr>(k)));
            // Only the new rows are announced: with First = 5 and Count = 3, a run ending at 10
            // inserts rows 3 to 5 and leaves Count = 6.
            beginInsertRows(parent, split.Count, last - split.First);
            split.Count = last - split.First + 1;
            // New matrices can change the distance order, so the cached permutation is dropped and
            // MakeOrder rebuilds it on demand.
            split.Order.clear();
            split.Rows.clear();
            endInsertRows();
        }
        // Runs whose split has no node are passed over too, since next_ still moves beyond them.
        e = last + 1;
    }
    next_ = e;
}

int MatrixTreeModel::MasterRow(std::int32_t m) const {
    if (m < 0 || static_cast<std::size_t>(m) >= masterRows_.size()) return -1;
    return masterRows_[static_cast<std::size_t>(m)];
}

int MatrixTreeModel::SplitRow(const MasterNode& master, std::int32_t k) const {
    // Splits come in order 1, 2, …; look there first.
    const auto guess = static_cast<std::size_t>(k - 1);
    if (guess < master.Splits.size() && master.Splits[guess].K == k) return static_cast<int>(guess);
    for (std::size_t i = 0; i < master.Splits.size(); ++i)
        if (master.Splits[i].K == k) return static_cast<int>(i);
    return -1;
}

const MatrixTreeModel::SplitNode* MatrixTreeModel::SplitOf(std::int32_t e, int* masterRow,
                                                           int* splitRow) const {
    const qel::MatrixStore& store = matrices_.Matches;
    // Null means the matrix is outside the store or not yet attached to the tree by ShowMatrices.
    if (e < 1 || e > store.Count()) return nullptr;
    const qel::StoredMatrix& h = store.Header(e);
    const int m = MasterRow(h.MasterWord);
    if (m < 0) return nullptr;
    const MasterNode& master = masters_[static_cast<std::size_t>(m)];
    const int k = SplitRow(master, h.Split);
    if (k < 0) return nullptr;
    const SplitNode& split = master.Splits[static_cast<std::size_t>(k)];
    if (e < split.First || e >= split.First + split.Count) return nullptr;
    if (masterRow) *masterRow = m;
    if (splitRow) *splitRow = k;
    return &split;
}

void MatrixTreeModel::MakeOrder(const SplitNode& split) const {
    // The permutation is built once per split contents; ShowMatrices clears it when the split
    // grows.
    if (!split.Order.empty() || split.Count == 0) return;
    split.Order =
        qel::DistanceOrder(matrices_.Matches, split.First, split.First + split.Count - 1, split.K);
    // Rows inverts Order: with First = 10 and Order {12, 10, 11}, Rows becomes {1, 2, 0}, giving
    // each matrix its row.
    split.Rows.assign(static_cast<std::size_t>(split.Count), 0);
    for (std::size_t row = 0; row < split.Order.size(); ++row)
        split.Rows[static_cast<std::size_t>(split.Order[row] - split.First)] =
            static_cast<std::int32_t>(row);
}

std::int32_t MatrixTreeModel::MatrixAt(const SplitNode& split, int row) const {
    // By skip, rows follow store order, so a row and its matrix number differ by First.
    if (order_ == Order::BySkip) return split.First + row;
    MakeOrder(split);
    return split.Order[static_cast<std::size_t>(row)];
}

int MatrixTreeModel::RowOf(const SplitNode& split, std::int32_t e) const {
    if (order_ == Order::BySkip) return e - split.First;
    MakeOrder(split);
    return split.Rows[static_cast<std::size_t>(e - split.First)];
}

QModelIndex MatrixTreeModel::MatrixIndex(std::int32_t e) const {
    int m = 0;
    int k = 0;
    const SplitNode* split = SplitOf(e, &m, &k);
    if (!split) return {};
    // The id carries the matrix number while the row depends on the order, so parent() and data()
    // find the matrix without its row.
    return createIndex(RowOf(*split, e), 0, Id(kMatrix, static_cast<quintptr>(e), 0));
}

QModelIndex MatrixTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // Rows are checked against rowCount first, so the decoding below only meets existing
    // positions.
    if (row < 0 || column != 0 || row >= rowCount(parent)) return {};
    if (!parent.isValid()) return createIndex(row, 0, Id(kMaster, static_cast<quintptr>(row), 0));
    const quintptr id = parent.internalId();
    switch (KindOf(id)) {
        case kMaster:
            return createIndex(
                row, 0, Id(kSplit, static_cast<quintptr>(HighOf(id)), static_cast<quintptr>(row)));
        case kSplit: {
            const SplitNode& split = masters_[static_cast<std::size_t>(HighOf(id))]
                                         .Splits[static_cast<std::size_t>(LowOf(id))];
            return createIndex(row, 0, Id(kMatrix, static_cast<quintptr>(MatrixAt(split, row)), 0));
        }
        case kMatrix:
            // ELS children carry the matrix number and a 1-based word number, row 0 being word 1.
            return createIndex(
                row, 0,
                Id(kEls, static_cast<quintptr>(HighOf(id)), static_cast<quintptr>(row + 1)));
        case kEls:
            break;
    }
    return {};
}

QModelIndex MatrixTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    const quintptr id = child.internalId();
    switch (KindOf(id)) {
        case kMaster:
            return {};
        case kSplit:
            return createIndex(HighOf(id), 0, Id(kMaster, static_cast<quintptr>(HighOf(id)), 0));
        case kMatrix: {
            int m = 0;
            int k = 0;
            // A matrix not attached to any shown split, for instance after the store shrank, has
            // no parent.
            if (!SplitOf(HighOf(id), &m, &k)) return {};
            return createIndex(k, 0,
                               Id(kSplit, static_cast<quintptr>(m), static_cast<quintptr>(k)));
        }
        case kEls:
            // An ELS node's parent is its matrix, placed by its row in the current order.
            return MatrixIndex(HighOf(id));
    }
    return {};
}

int MatrixTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return static_cast<int>(masters_.size());
    const quintptr id = parent.internalId();
    switch (KindOf(id)) {
        case kMaster:
            return static_cast<int>(masters_[static_cast<std::size_t>(HighOf(id))].Splits.size());
        case kSplit:
            return masters_[static_cast<std::size_t>(HighOf(id))]
                .Splits[static_cast<std::size_t>(LowOf(id))]
                .Count;
        case kMatrix:
            // A matrix dropped from the store shows no words.
            if (HighOf(id) > matrices_.Matches.Count()) return 0;
            return matrices_.Matches.Header(HighOf(id)).WordCount;
        case kEls:
            break;
    }
    return 0;
}

int MatrixTreeModel::columnCount(const QModelIndex& parent) const {
    (void)parent;
    return 1;
}

QVariant MatrixTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const quintptr id = index.internalId();
    const Kind kind = KindOf(id);
    if (role == Qt::DecorationRole) {
        // Image indexes: MasterWord 1, split 2, matrix 3, MasterWord ELS 4, SlaveWord ELS 5.
        int image = static_cast<int>(kind);
        // Word 1 gets the MasterWord ELS image; every later word gets the SlaveWord image.
        if (kind == kEls && LowOf(id) > 1) image = 5;
        return images_[static_cast<std::size_t>(image)];
    }
    if (role != Qt::DisplayRole) return {};
    const qel::MatrixStore& store = matrices_.Matches;
    // Nodes of matrices gone from the store show no text.
    if ((kind == kMatrix || kind == kEls) && HighOf(id) > store.Count()) return {};
    switch (kind) {
        case kMaster:
            return masters_[static_cast<std::size_t>(HighOf(id))].Text;
        case kSplit:
            return FromStd(qel::SplitNodeText(masters_[static_cast<std::size_t>(HighOf(id))]
                                                  .Splits[static_cast<std::size_t>(LowOf(id))]
                                                  .K));
        case kMatrix: {
            const std::int32_t e = HighOf(id);
            return FromStd(qel::MatrixNodeText(e, store.Header(e).RowLen));
        }
        case kEls: {
            const std::int32_t e = HighOf(id);
            const std::int32_t w = LowOf(id);
            const qel::StoredWord& word = store.Word(e, w);
            // The ELS length comes from the term that the word's entry names under the matrix's
            // MasterWord.
            const std::int32_t length = store.Term(store.Header(e).MasterWord, word.Entry).Length;
            return FromStd(qel::ElsNodeText(store.WordStart(e, w), word.Skip, length));
        }
    }
    return {};
}

}  // namespace qelui
