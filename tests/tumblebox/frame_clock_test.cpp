// Tests of the frame clock: tick differences, their conversion to seconds
// and the split of a frame's time into physics sub-steps.
#include "frame_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct TicksCase {
    std::uint32_t previous;
    std::uint32_t now;
    std::uint32_t expected;
};

TEST(FrameClock, ElapsedTicksSurvivesCounterWrap) {
    const TicksCase cases[] = {
        {0u, 0u, 0u},
        {100u, 350u, 250u},
        {4294967290u, 5u, 11u},  // 6 below 2^32, then 5 after the wrap
        {4294967295u, 0u, 1u},
    };
    for (const TicksCase& c : cases) {
        EXPECT_EQ(elapsedTicks(c.previous, c.now), c.expected)
            << c.previous << " -> " << c.now;
    }
}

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
// just above 0 and add a very short last step.
const SubStepCase kSubStepCases[] = {
    {"ZeroStillSteps", 0u, 1u, 0.0f},
    {"ExactlyOneStep", 100u, 1u, 0.1f},
    {"JustOverOneStep", 101u, 2u, 0x1.0625p-10f},
    {"TwoAndAHalf", 250u, 3u, 0x1.99999cp-5f},
    {"ThreeLeaveATinyRest", 300u, 4u, 0x1p-26f},
    {"OneSecondEndsShort", 1000u, 10u, 0x1.999986p-4f},
    {"ThreeSecondsNoUpperLimit", 3000u, 31u, 0x1.c8p-21f},
};

class SubSteps : public testing::TestWithParam<SubStepCase> {};

TEST_P(SubSteps, AllButLastAreExactlyOneTenth) {
    const SubStepCase& c = GetParam();
    std::vector<float> steps;
    forEachSubStep(ticksToSeconds(c.elapsedMs), [&steps](float h) { steps.push_back(h); });

    ASSERT_EQ(steps.size(), c.count);
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        EXPECT_EQ(steps[i], 0.1f) << "sub-step " << i;
    }
    EXPECT_EQ(steps.back(), c.last);
}

INSTANTIATE_TEST_SUITE_P(FrameClock, SubSteps, testing::ValuesIn(kSubStepCases),
                         [](const testing::TestParamInfo<SubStepCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
