// Tests of stepBall: the order of its steps, its float rounding, the floor
// and wall bounces, the roll and the rest snap.
#include "ball_physics.h"
#include "ball_expectations.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr float kSubStep = 0.1f;  // seconds, the frame loop's usual step

void expectSameRotation(const glQuaternion& actual, const glQuaternion& expected) {
    EXPECT_EQ(actual.w, expected.w);
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

BallState makeBall(Vec3 position, Vec3 velocity, float extent) {
    BallState ball;
    ball.position = position;
    ball.velocity = velocity;
    ball.extent = extent;
    ball.startPosition = {0.0f, 1.0f, 0.0f};
    return ball;
}

glQuaternion hundredDegreesAboutY() {
    glQuaternion q;
    q.setAxisAngle(0.0f, 1.0f, 0.0f, 100.0f);
    return q;
}

// --- One whole step ---------------------------------------------------------

// A ball in the air, turned 100 degrees about y, moving across and just
// starting to fall. The expected values are worked out with float rounding
// after every operation; evaluating the move, gravity, the speed or the roll
// angle in double instead would change at least one of them.
TEST(BallStep, WorkedExampleInTheAir) {
    BallState ball = makeBall({-4.53f, 1.47f, -4.18f}, {-5.1f, 0.9f, -1.4f}, 0.5f);
    ball.orientation = hundredDegreesAboutY();

    stepBall(ball, kSubStep);

    // Moved with the velocity from before gravity.
    expectVec3(ball.position, {-0x1.428f5cp+2f, 0x1.8f5c2ap+0f, -0x1.147aep+2f});
    expectVec3(ball.velocity, {-5.1f, -0x1.47ae2p-4f, -1.4f});
    // The roll about (vz, 0, -vx) / speed by speed * dt * 30 degrees, on the
    // left of the old orientation.
    EXPECT_EQ(ball.orientation.w, 0x1.45f53p-1f);
    EXPECT_EQ(ball.orientation.x, -0x1.00e5cp-3f);
    EXPECT_EQ(ball.orientation.y, 0x1.847618p-1f);
    EXPECT_EQ(ball.orientation.z, 0x1.d78caep-5f);
}

TEST(BallStep, ZeroTimeKeepsAMovingBallAsItIs) {
    BallState ball = makeBall({1.0f, 2.0f, 3.0f}, {3.0f, 4.0f, -2.0f}, 0.5f);
    ball.orientation = hundredDegreesAboutY();

    stepBall(ball, 0.0f);

    expectVec3(ball.position, {1.0f, 2.0f, 3.0f});
    expectVec3(ball.velocity, {3.0f, 4.0f, -2.0f});
    // Rolled by 0 degrees.
    expectSameRotation(ball.orientation, hundredDegreesAboutY());
}

// --- Floor ------------------------------------------------------------------

struct FloorCase {
    const char* name;
    float dt;
    float y;
    float vy;
    float extent;
    float expectedY;
    float expectedVy;
    bool bounced;
};

// Horizontal velocity of every floor case: damped by 0.9 on a bounce.
constexpr float kFloorVx = 2.0f;
constexpr float kFloorVz = -1.0f;

const FloorCase kFloorCases[] = {
    {"ExactlyAtExtentIsNotBounced", 0.0f, 0.5f, -3.0f, 0.5f, 0.5f, -3.0f, false},
    {"OneUlpBelowIsLifted", 0.0f, 0x1.fffffep-2f, -3.0f, 0.5f, 0.5f, -3.0f * -0.9f, true},
    {"FarBelowIsLifted", 0.0f, -4.0f, -3.0f, 0.5f, 0.5f, -3.0f * -0.9f, true},
    {"ExtentZeroPutsFloorAtZero", 0.0f, -0x1p-20f, -3.0f, 0.0f, 0.0f, -3.0f * -0.9f, true},
    // No look at the direction: a rising ball below the floor is sent down.
    {"RisingBelowFloorIsReversed", 0.0f, 0.2f, 3.0f, 0.5f, 0.5f, 3.0f * -0.9f, true},
    // Moved to 0.3 within the step; gravity comes before the bounce.
    {"FallingBelowWithinStep", kSubStep, 0.6f, -3.0f, 0.5f, 0.5f,
     (-3.0f - 9.8f * kSubStep) * -0.9f, true},
};

class BallFloor : public testing::TestWithParam<FloorCase> {};

TEST_P(BallFloor, LiftsOnlyWhenStrictlyBelowExtent) {
    const FloorCase& c = GetParam();
    BallState ball = makeBall({0.0f, c.y, 0.0f}, {kFloorVx, c.vy, kFloorVz}, c.extent);

    stepBall(ball, c.dt);

    EXPECT_EQ(ball.position.y, c.expectedY);
    EXPECT_EQ(ball.velocity.y, c.expectedVy);
    EXPECT_EQ(ball.velocity.x, c.bounced ? kFloorVx * 0.9f : kFloorVx);
    EXPECT_EQ(ball.velocity.z, c.bounced ? kFloorVz * 0.9f : kFloorVz);
}

INSTANTIATE_TEST_SUITE_P(BallStep, BallFloor, testing::ValuesIn(kFloorCases),
                         rowName<FloorCase>);

// There is no resting contact: a ball lying on the floor first falls, then
// bounces in the next call.
TEST(BallStep, RestingBallFallsBeforeItBounces) {
    BallState ball = makeBall({0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.5f);

    stepBall(ball, kSubStep);
    EXPECT_EQ(ball.position.y, 0.5f);
    const float fallen = -(9.8f * kSubStep);
    EXPECT_EQ(ball.velocity.y, fallen);

    stepBall(ball, kSubStep);
    EXPECT_EQ(ball.position.y, 0.5f);
    EXPECT_EQ(ball.velocity.y, (fallen - 9.8f * kSubStep) * -0.9f);
}

// --- Walls ------------------------------------------------------------------

struct WallCase {
    const char* name;
    float extent;
    float coordinate;
    float expectedCoordinate;
    bool bounced;
};

const WallCase kWallCases[] = {
    {"NoExtentHighWallAtSeven", 0.0f, 7.5f, 7.0f, true},
    {"NoExtentLowWallAtMinusSeven", 0.0f, -7.5f, -7.0f, true},
    {"NoExtentExactlyAtWall", 0.0f, 7.0f, 7.0f, false},
    {"NoExtentExactlyAtLowWall", 0.0f, -7.0f, -7.0f, false},
    {"ExtentKeepsCentreAway", 0.5f, 6.75f, 6.5f, true},
    {"ExtentKeepsCentreAwayLow", 0.5f, -6.75f, -6.5f, true},
    {"ExtentSevenClampsPositive", 7.0f, 0.25f, 0.0f, true},
    {"ExtentSevenClampsNegative", 7.0f, -0.25f, 0.0f, true},
    {"ExtentSevenLeavesZero", 7.0f, 0.0f, 0.0f, false},
};

class BallWalls : public testing::TestWithParam<WallCase> {};

// Each case is run on x and on z, the other horizontal coordinate at 0.
TEST_P(BallWalls, ClampWithBounceOnEitherAxis) {
    const WallCase& c = GetParam();
    constexpr float kNormal = 2.0f;
    constexpr float kAlong = -3.0f;
    const float expectedNormal = c.bounced ? kNormal * -0.9f : kNormal;
    const float expectedAlong = c.bounced ? kAlong * 0.9f : kAlong;
    const float height = c.extent + 5.0f;  // clear of the floor

    BallState alongX = makeBall({c.coordinate, height, 0.0f}, {kNormal, 0.0f, kAlong}, c.extent);
    stepBall(alongX, 0.0f);
    expectVec3(alongX.position, {c.expectedCoordinate, height, 0.0f});
    expectVec3(alongX.velocity, {expectedNormal, 0.0f, expectedAlong});

    BallState alongZ = makeBall({0.0f, height, c.coordinate}, {kAlong, 0.0f, kNormal}, c.extent);
    stepBall(alongZ, 0.0f);
    expectVec3(alongZ.position, {0.0f, height, c.expectedCoordinate});
    expectVec3(alongZ.velocity, {expectedAlong, 0.0f, expectedNormal});
}

INSTANTIATE_TEST_SUITE_P(BallStep, BallWalls, testing::ValuesIn(kWallCases),
                         rowName<WallCase>);

struct WideBallCase {
    const char* name;
    float x;
    float z;
    float expectedVx;
    float expectedVz;
};

// Extent 8 puts low = 1 above high = -1: every coordinate ends at high, and
// one that starts below low is bounced by both tests of its pair. Starting
// velocity (2, 0, -3); the factors are listed in the order the tests apply.
const WideBallCase kWideBallCases[] = {
    {"XBelowLowZAboveLow", 0.0f, 5.0f, 2.0f * -0.9f * -0.9f * 0.9f, -3.0f * 0.9f * 0.9f * -0.9f},
    {"XAtLowZBelowLow", 1.0f, -3.0f, 2.0f * -0.9f * 0.9f * 0.9f, -3.0f * 0.9f * -0.9f * -0.9f},
    {"BothAboveLow", 3.0f, 2.0f, 2.0f * -0.9f * 0.9f, -3.0f * 0.9f * -0.9f},
    {"BothBelowLow", -2.0f, -2.0f, 2.0f * -0.9f * -0.9f * 0.9f * 0.9f,
     -3.0f * 0.9f * 0.9f * -0.9f * -0.9f},
};

class BallWiderThanPen : public testing::TestWithParam<WideBallCase> {};

TEST_P(BallWiderThanPen, EndsAtHighOnBothAxes) {
    const WideBallCase& c = GetParam();
    BallState ball = makeBall({c.x, 20.0f, c.z}, {2.0f, 0.0f, -3.0f}, 8.0f);

    stepBall(ball, 0.0f);

    expectVec3(ball.position, {-1.0f, 20.0f, -1.0f});
    expectVec3(ball.velocity, {c.expectedVx, 0.0f, c.expectedVz});
}

INSTANTIATE_TEST_SUITE_P(BallStep, BallWiderThanPen, testing::ValuesIn(kWideBallCases),
                         rowName<WideBallCase>);

struct CompoundCase {
    const char* name;
    Vec3 position;
    Vec3 velocity;
    float extent;
    Vec3 expectedPosition;
    Vec3 expectedVelocity;
};

// Bounces in one call compound, each a float product in the order of the
// tests: floor, then x walls, then z walls.
const CompoundCase kCompoundCases[] = {
    // vx ends multiplied by 0.9 and then by -0.9.
    {"FloorThenLowXWall", {-7.5f, 0.2f, 0.0f}, {-3.0f, -2.0f, 1.0f}, 0.5f,
     {-6.5f, 0.5f, 0.0f}, {-3.0f * 0.9f * -0.9f, -2.0f * -0.9f, 1.0f * 0.9f * 0.9f}},
    // Each component is reversed by its own wall and damped by the other.
    {"CornerHighXLowZ", {7.2f, 3.0f, -7.4f}, {2.0f, 0.5f, -3.0f}, 0.0f,
     {7.0f, 3.0f, -7.0f}, {2.0f * -0.9f * 0.9f, 0.5f, -3.0f * 0.9f * -0.9f}},
    {"FloorAndCorner", {-7.5f, -1.0f, 7.5f}, {-3.0f, -2.0f, 1.0f}, 0.25f,
     {-6.75f, 0.25f, 6.75f},
     {-3.0f * 0.9f * -0.9f * 0.9f, -2.0f * -0.9f, 1.0f * 0.9f * 0.9f * -0.9f}},
    // The rest snap comes after the bounces: damped below 0.01, stopped.
    {"FloorDampsBelowRestSpeed", {0.0f, -1.0f, 0.0f}, {0.0105f, -2.0f, -0.0105f}, 0.0f,
     {0.0f, 0.0f, 0.0f}, {0.0f, -2.0f * -0.9f, 0.0f}},
};

class BallCompoundBounce : public testing::TestWithParam<CompoundCase> {};

TEST_P(BallCompoundBounce, MultipliesFactorsInTestOrder) {
    const CompoundCase& c = GetParam();
    BallState ball = makeBall(c.position, c.velocity, c.extent);

    stepBall(ball, 0.0f);

    expectVec3(ball.position, c.expectedPosition);
    expectVec3(ball.velocity, c.expectedVelocity);
}

INSTANTIATE_TEST_SUITE_P(BallStep, BallCompoundBounce, testing::ValuesIn(kCompoundCases),
                         rowName<CompoundCase>);

// --- Roll -------------------------------------------------------------------

// The speed test is exact: with no horizontal motion there is no axis, and
// the orientation is left bit for bit.
TEST(BallRoll, NoHorizontalMotionNoRoll) {
    BallState ball = makeBall({0.0f, 5.0f, 0.0f}, {0.0f, 6.0f, 0.0f}, 0.0f);
    ball.orientation = hundredDegreesAboutY();

    stepBall(ball, kSubStep);

    expectSameRotation(ball.orientation, hundredDegreesAboutY());
}

struct RollCase {
    const char* name;
    Vec3 position;
    Vec3 velocity;
};

// Moving at speed 2 for 0.1 s covers 0.2 units, a turn of 6 degrees. The
// ball's top point, column 1 of its matrix, moves that far round in the
// direction of travel, as a ball rolling on the floor. The roll comes
// before the bounces, so it uses the velocity from before them.
TEST(BallRoll, TopTurnsTowardsTheMotionAtThirtyDegreesPerUnit) {
    const RollCase cases[] = {
        {"PlusX", {0.0f, 5.0f, 0.0f}, {2.0f, 0.0f, 0.0f}},
        {"MinusX", {0.0f, 5.0f, 0.0f}, {-2.0f, 0.0f, 0.0f}},
        {"PlusZ", {0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 2.0f}},
        {"Diagonal", {0.0f, 5.0f, 0.0f}, {1.2f, 0.0f, -1.6f}},
        {"HittingTheFloor", {0.0f, 0.1f, 0.0f}, {2.0f, -3.0f, 0.0f}},
        {"HittingAWall", {6.9f, 5.0f, 0.0f}, {2.0f, 0.0f, 0.0f}},
    };
    const double kPi = 3.141592653589793;
    const double topShift = std::sin(6.0 / 180.0 * kPi);
    constexpr double kTolerance = 1e-6;

    for (const RollCase& c : cases) {
        SCOPED_TRACE(c.name);
        BallState ball = makeBall(c.position, c.velocity, 0.0f);
        stepBall(ball, kSubStep);

        float m[16];
        ball.orientation.writeMatrix(m);
        const double speed = std::hypot(c.velocity.x, c.velocity.z);
        EXPECT_NEAR(m[4], topShift * c.velocity.x / speed, kTolerance);
        EXPECT_NEAR(m[6], topShift * c.velocity.z / speed, kTolerance);
        EXPECT_GT(m[5], 0.99f);
    }
}

// --- Rest snap --------------------------------------------------------------

struct SnapCase {
    const char* name;
    float speed;
    float expected;
};

const SnapCase kSnapCases[] = {
    {"ThresholdIsKept", 0.01f, 0.01f},
    {"NegativeThresholdIsKept", -0.01f, -0.01f},
    {"JustBelowIsStopped", 0x1.47ae12p-7f, 0.0f},
    {"NegativeJustBelowIsStopped", -0x1.47ae12p-7f, 0.0f},
    {"NegativeZeroBecomesZero", -0.0f, 0.0f},
};

class BallRestSnap : public testing::TestWithParam<SnapCase> {};

// The same value on x and z; the written zero is positive.
TEST_P(BallRestSnap, StopsOnlyStrictlyBelowThreshold) {
    const SnapCase& c = GetParam();
    ASSERT_EQ(std::nextafter(0.01f, 0.0f), 0x1.47ae12p-7f);
    constexpr float kSlowRise = 0.001f;
    BallState ball = makeBall({0.0f, 5.0f, 0.0f}, {c.speed, kSlowRise, c.speed}, 0.0f);

    stepBall(ball, 0.0f);

    EXPECT_EQ(ball.velocity.x, c.expected);
    EXPECT_EQ(ball.velocity.z, c.expected);
    EXPECT_EQ(std::signbit(ball.velocity.x), std::signbit(c.expected));
    EXPECT_EQ(std::signbit(ball.velocity.z), std::signbit(c.expected));
    EXPECT_EQ(ball.velocity.y, kSlowRise);  // never snapped
}

INSTANTIATE_TEST_SUITE_P(BallStep, BallRestSnap, testing::ValuesIn(kSnapCases),
                         rowName<SnapCase>);

// The snap comes last: the roll of the same call has used the slow speed.
TEST(BallRestSnap, RollUsesSpeedFromBeforeTheSnap) {
    BallState ball = makeBall({0.0f, 5.0f, 0.0f}, {0.005f, 0.0f, 0.0f}, 0.0f);

    stepBall(ball, kSubStep);

    EXPECT_EQ(ball.velocity.x, 0.0f);
    EXPECT_FALSE(std::signbit(ball.velocity.x));
    EXPECT_LT(ball.orientation.z, 0.0f);  // rolled about -z
}

}  // namespace
