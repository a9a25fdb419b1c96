/*
 * Checks that OrderAfterInserts yields the same order as inserting each item at its place into a
 * growing list. Sizes sit around powers of two, and places follow front, back and random patterns.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "matrix/MatrixStore.h"

namespace {

using qel::Insert;

// Reference result: each Place is an index into the list as it stands just before that insert.
std::vector<std::int32_t> InsertOneByOne(const std::vector<Insert>& inserts) {
    std::vector<std::int32_t> list;
    for (const Insert& in : inserts) list.insert(list.begin() + in.Place, in.Item);
    return list;
}

TEST(InsertionOrder, EqualsInsertingIntoAList) {
    std::mt19937 rng(20240611);
    // Sizes around powers of two, where the Fenwick descent changes its first step.
    for (const std::int32_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 100, 1024, 1500}) {
        for (const char* pattern : {"front", "back", "random"}) {
            std::vector<Insert> inserts;
            for (std::int32_t i = 0; i < n; ++i) {
                const std::string p = pattern;
                // Every place is in 0..i, which is valid because the list then holds i items. The
                // front pattern reverses the items; the back pattern keeps their order.
                const std::int32_t place =
                    p == "front"  ? 0
                    : p == "back" ? i
                                  : std::uniform_int_distribution<std::int32_t>(0, i)(rng);
                inserts.push_back({1000 + i, place});
            }
            EXPECT_EQ(qel::OrderAfterInserts(inserts), InsertOneByOne(inserts))
                << n << " " << pattern;
        }
    }
}

}  // namespace
