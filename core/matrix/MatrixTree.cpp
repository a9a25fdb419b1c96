#include "matrix/MatrixTree.h"

#include <cstdlib>

namespace qel {

std::int32_t InsertByCloseness(std::vector<ClosenessKey>& order, std::int32_t firstOfSplit,
                               std::int32_t e, const ClosenessKey& key, std::int32_t rowLen) {
    std::int32_t n = 0;
    for (std::int32_t j = firstOfSplit; j < e && order[j].Closeness >= key.Closeness; ++j) {
        const ClosenessKey& old = order[j];
        if (old.Closeness > key.Closeness) {
            ++n;
        } else if (old.WordCount > key.WordCount) {
            ++n;
        } else if (old.WordCount == key.WordCount && std::abs(old.MatrixSkip) < rowLen) {
            ++n;
        }
    }
    for (std::int32_t j = e; j > firstOfSplit + n; --j) order[j] = order[j - 1];
    order[firstOfSplit + n] = key;
    return n;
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
