// Tests of the frame clock: a frame's milliseconds in seconds and the split
// of that time into physics sub-steps.
#include "frame_clock.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct SecondsCase {
    std::uint32_t ticks;
    float seconds;
};

// Each value is float(double(ticks) * double(0.001f)). For 16777217 a float
// conversion of the ticks, and for 123456789 the double constant 0.001,
// would give a different result.
TEST(FrameClock, TicksToSecondsRoundsOnceFromDouble) {
    const SecondsCase cases[] = {
        {0u, 0.0f},
        {1u, 0x1.0624dep-10f},
        {16u, 0x1.0624dep-6f},
        {1000u, 1.0f},
        {16777217u, 0x1.0624ep+14f},
        {123456789u, 0x1.e240ccp+16f},
        {4294967295u, 0x1.0624dep+22f},
    };
    for (const SecondsCase& c : cases) {
        const double product = static_cast<double>(c.ticks) * static_cast<double>(0.001f);
        ASSERT_EQ(c.seconds, static_cast<float>(product)) << "table entry " << c.ticks;
        EXPECT_EQ(ticksToSeconds(c.ticks), c.seconds) << c.ticks << " ms";
    }
}

struct SubStepCase {
    const char* name;
    std::uint32_t elapsedMs;
    std::size_t count;
    float last;
};

// The remaining time is kept in float, so after whole sub-steps it can stay
// just above 0 and add a very short last step. From 2^21 s on, taking 0.1
// off no longer changes the float: 2,097,152,000 ms is the last length that
// still counts down, and a longer stall ends after its first sub-step
// instead of never.
const SubStepCase kSubStepCases[] = {
    {"ZeroStillSteps", 0u, 1u, 0.0f},
    {"ExactlyOneStep", 100u, 1u, 0.1f},
    {"JustOverOneStep", 101u, 2u, 0x1.0625p-10f},
    {"TwoAndAHalf", 250u, 3u, 0x1.99999cp-5f},
    {"ThreeLeaveATinyRest", 300u, 4u, 0x1p-26f},
    {"OneSecondEndsShort", 1000u, 10u, 0x1.999986p-4f},
    {"ThreeSecondsNoUpperLimit", 3000u, 31u, 0x1.c8p-21f},
    {"StallOf2Pow21SecondsCountsDown", 2097152000u, 18073720u, 0x1.de4b4cp-5f},
    {"LongerStallEndsAtOnce", 2097152250u, 1u, 0.1f},
    {"LongestStallEndsAtOnce", 4294967295u, 1u, 0.1f},
};

// What a split handed to its step function, tallied as it goes: the longest
// splits make millions of calls.
struct StepTally {
    std::size_t count = 0;
    std::size_t shortBeforeLast = 0;  // calls other than the last that were not 0.1
    float last = 0.0f;

    void add(float h) {
        if (count > 0 && last != 0.1f) ++shortBeforeLast;
        last = h;
        ++count;
    }
};

class SubSteps : public testing::TestWithParam<SubStepCase> {};

TEST_P(SubSteps, AllButLastAreExactlyOneTenth) {
    const SubStepCase& c = GetParam();
    StepTally tally;
    forEachSubStep(ticksToSeconds(c.elapsedMs), [&tally](float h) { tally.add(h); });

    ASSERT_EQ(tally.count, c.count);
    EXPECT_EQ(tally.shortBeforeLast, 0u);
    EXPECT_EQ(tally.last, c.last);
}

INSTANTIATE_TEST_SUITE_P(FrameClock, SubSteps, testing::ValuesIn(kSubStepCases), rowName<SubStepCase>);

}  // namespace
