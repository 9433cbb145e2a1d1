// The shared random sequence: its values, its range and its fractions.
#include "random.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RandomSequence, StartsWithTheCStandardExampleSequence) {
    RandomSequence sequence;
    const std::vector<int> expected = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
    for (int value : expected) EXPECT_EQ(sequence.next(), value);
}

TEST(RandomSequence, StaysWithinFifteenBitsAndReachesBothEnds) {
    RandomSequence sequence;
    bool sawZero = false;
    bool sawMax = false;
    // About a million draws, some 32 for each of the 32768 fifteen-bit values, so both ends can be
    // expected to turn up; the ASSERTs stop at the first value out of range.
    for (int i = 0; i < 1 << 20; ++i) {
        const int value = sequence.next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, kRandomMax);
        sawZero = sawZero || value == 0;
        sawMax = sawMax || value == kRandomMax;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawMax);
}

TEST(RandomSequence, SharedDrawsFollowOneSequence) {
    // A copy, taken before the shared draws: drawing from it predicts them without advancing the
    // shared sequence, wherever that stands.
    RandomSequence expected = sharedRandom();
    const int first = expected.next();
    const int second = expected.next();
    EXPECT_EQ(randomInt(), first);
    // Dividing by 32767.0 makes the top draw exactly 1.0, so the fraction's range includes 1.
    EXPECT_EQ(unitRandom(), second / 32767.0);
}
