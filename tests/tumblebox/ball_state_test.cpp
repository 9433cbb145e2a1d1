// Tests of the ball's start-up state and of the re-throw: draw order, start
// point, throw range.
#include "ball_state.h"

#include "random.h"
#include "ball_expectations.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

void expectIdentity(const glQuaternion& q) {
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
}

// The throw's horizontal component for a draw, worked out in double and
// rounded once: draw / 32767 * 14 - 7.
float throwComponentFor(int draw) {
    return static_cast<float>(draw / 32767.0 * 14.0 - 7.0);
}

// A ball away from its start, turned and moving, to see what a re-throw
// resets and what it leaves.
BallState movedBall() {
    BallState ball;
    ball.position = {3.0f, 0.25f, -6.0f};
    ball.velocity = {-1.0f, -2.0f, 0.5f};
    ball.orientation.setAxisAngle(0.0f, 1.0f, 0.0f, 100.0f);
    ball.extent = 2.5f;
    ball.startPosition = {1.0f, 2.0f, 3.0f};
    return ball;
}

// This reads the state that static initialisation left, so it holds only
// while nothing else in this binary draws random numbers before main, and
// no test writes to ballState.
TEST(BallStartUp, HoldsStartPointAndFirstThrow) {
    // The first two values of the sequence feed the first throw.
    RandomSequence fresh;
    ASSERT_EQ(fresh.next(), 16838);
    ASSERT_EQ(fresh.next(), 5758);

    expectVec3(ballState.position, {0.0f, 1.0f, 0.0f});
    expectVec3(ballState.startPosition, {0.0f, 1.0f, 0.0f});
    expectIdentity(ballState.orientation);
    EXPECT_EQ(ballState.extent, 0.0f);
    // z from the first draw (16838), x from the second (5758).
    expectVec3(ballState.velocity, {-0x1.228cc6p+2f, 10.0f, 0x1.8db31cp-3f});
}

TEST(BallRethrow, TwoRethrowsDrawFourValuesAndKeepTheSecondThrow) {
    RandomSequence upcoming = sharedRandom();
    upcoming.next();
    upcoming.next();
    const int third = upcoming.next();
    const int fourth = upcoming.next();

    BallState ball = movedBall();
    rethrowBall(ball);
    rethrowBall(ball);

    expectVec3(ball.velocity, {throwComponentFor(fourth), 10.0f, throwComponentFor(third)});
    // Exactly four draws were taken: the shared sequence is where the
    // prediction is.
    EXPECT_EQ(sharedRandom().next(), upcoming.next());
}

TEST(BallRethrow, RestartsFromStartPointAndKeepsExtent) {
    constexpr int kThrows = 1000;
    constexpr float kHalfWidth = 7.0f;
    BallState ball = movedBall();
    for (int i = 0; i < kThrows; ++i) {
        ball.position = {-4.0f, 0.5f, 4.0f};
        ball.orientation.setAxisAngle(1.0f, 0.0f, 0.0f, 30.0f);
        rethrowBall(ball);
        SCOPED_TRACE(i);
        expectVec3(ball.position, {1.0f, 2.0f, 3.0f});
        expectVec3(ball.startPosition, {1.0f, 2.0f, 3.0f});
        EXPECT_EQ(ball.velocity.y, 10.0f);
        EXPECT_LE(std::fabs(ball.velocity.x), kHalfWidth);
        EXPECT_LE(std::fabs(ball.velocity.z), kHalfWidth);
        expectIdentity(ball.orientation);
        EXPECT_EQ(ball.extent, 2.5f);
    }
}

// Draws from the shared sequence until `value` is `ahead` draws away (1 is
// the next draw). False if it does not come up within the search limit.
bool advanceUntilUpcoming(int value, int ahead) {
    constexpr int kSearchLimit = 1 << 22;
    for (int i = 0; i < kSearchLimit; ++i) {
        RandomSequence peek = sharedRandom();
        int draw = 0;
        for (int k = 0; k < ahead; ++k) {
            draw = peek.next();
        }
        if (draw == value) {
            return true;
        }
        randomInt();
    }
    return false;
}

struct ThrowEndCase {
    const char* name;
    int draw;
    bool feedsX;  // the throw's second draw feeds x, its first z
    float expected;
};

class ThrowRangeEnds : public testing::TestWithParam<ThrowEndCase> {};

// Both ends of the range are reachable, since the divisor is 32767.
TEST_P(ThrowRangeEnds, ExtremeDrawsGiveTheWallSpeeds) {
    const ThrowEndCase& c = GetParam();
    const int ahead = c.feedsX ? 2 : 1;
    ASSERT_TRUE(advanceUntilUpcoming(c.draw, ahead));
    BallState ball = movedBall();
    rethrowBall(ball);
    EXPECT_EQ(c.feedsX ? ball.velocity.x : ball.velocity.z, c.expected);
}

INSTANTIATE_TEST_SUITE_P(BallRethrow, ThrowRangeEnds,
                         testing::Values(ThrowEndCase{"ZeroGivesMinusSevenZ", 0, false, -7.0f},
                                         ThrowEndCase{"MaxGivesSevenZ", 32767, false, 7.0f},
                                         ThrowEndCase{"ZeroGivesMinusSevenX", 0, true, -7.0f},
                                         ThrowEndCase{"MaxGivesSevenX", 32767, true, 7.0f}),
                         rowName<ThrowEndCase>);

}  // namespace
