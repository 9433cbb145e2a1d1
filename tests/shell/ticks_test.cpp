// The tick difference both loops time their frames with.
#include "ticks.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ElapsedTicks, IsTheUnsignedDifferenceEvenAcrossTheWrap) {
    struct Row {
        std::uint32_t previous, now, elapsed;
    };
    const Row rows[] = {
        {0u, 0u, 0u},
        {100u, 350u, 250u},
        {1000u, 1016u, 16u},
        {4294967290u, 5u, 11u},  // 6 below 2^32, then 5 after the wrap
        {4294967295u, 0u, 1u},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(elapsedTicks(row.previous, row.now), row.elapsed) << row.previous << " -> " << row.now;
    }
}

}  // namespace
