/*
 * Derives the default matrix limit from physical memory: a tenth of it divided by the bytes of one
 * stored matrix record, clamped between the minimum and maximum defaults. DefaultMatrixLimit
 * queries the system once and caches the result. GroupThousands formats the counts shown to the
 * user.
 */
#include <unistd.h>

#include <algorithm>
#include <string>

#include "matrix/MatrixTypes.h"

namespace qel {

std::int32_t MatrixLimitForMemory(std::uint64_t physicalBytes) {
    // Example: memory of 10,000 records' bytes gives 1,000 before clamping.
    const std::uint64_t fits = physicalBytes / 10 / kMatrixRecordBytes;
    return static_cast<std::int32_t>(std::clamp<std::uint64_t>(
        fits, kMinMatrixLimit, static_cast<std::uint64_t>(kMaxDefaultMatrixLimit)));
}

std::int32_t DefaultMatrixLimit() {
    // The static local is initialised once; later calls return the cached value.
    static const std::int32_t limit = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        // sysconf returns -1 on failure, so an unknown memory size falls back to the minimum.
        if (pages <= 0 || pageSize <= 0) return kMinMatrixLimit;
        return MatrixLimitForMemory(static_cast<std::uint64_t>(pages) *
                                    static_cast<std::uint64_t>(pageSize));
    }();
    return limit;
}

std::string DefaultMatrixLimitText() {
    return GroupThousands(DefaultMatrixLimit()) + " (a tenth of this machine's memory, at least " +
           GroupThousands(kMinMatrixLimit) + ")";
}

std::string GroupThousands(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Example: "1234567" takes a comma at index 4, then at index 1, giving "1,234,567".
    for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    // The sign is added after grouping, so no comma can follow the minus sign.
    return value < 0 ? "-" + digits : digits;
}

}  // namespace qel
