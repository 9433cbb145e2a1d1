// The ball under millions of random sub-steps and throws: after every step it
// is finite, inside the pen, on or above the floor, and turned by a rotation.
#include "ball_physics.h"
#include "ball_state.h"
#include "frame_clock.h"
#include "soak_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace {
constexpr std::uint64_t kStepsPerExtent = 2'000'000;
constexpr std::uint32_t kSeed = 0x7b0c5eedu;
// A throw every few thousand steps on average lets the ball settle between
// throws; a throw can also follow a throw at once.
constexpr std::uint32_t kStepsPerThrow = 4000;
// Nothing renormalises the orientation, so rounding may carry its length a
// little way from 1; a fault (a non-unit axis, a wrong product) goes far.
constexpr double kUnitSlack = 1e-3;
// The ball is thrown at 10 units per second up and at most 7 across; no
// step may give it much more than that.
constexpr float kSpeedBound = 20.0f;  // units per second

// Sub-step lengths in seconds: uniform over [0, kMaxSubStep] mostly, and
// one step in eight taken from the ends and the shortest lengths a float
// remainder can leave.
float drawSubStep(std::mt19937& random) {
    static constexpr float kEdges[] = {0.0f, kMaxSubStep, std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::min(), 1e-6f};
    constexpr std::uint32_t kEdgeShare = 8;
    if (random() % kEdgeShare == 0) return kEdges[random() % std::size(kEdges)];
    return std::uniform_real_distribution<float>(0.0f, kMaxSubStep)(random);
}

double orientationLength(const glQuaternion& q) {
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    return std::sqrt(w * w + x * x + y * y + z * z);
}

// What is wrong with the ball after a step, or an empty string.
std::string violation(const BallState& ball) {
    const Vec3& p = ball.position;
    const Vec3& v = ball.velocity;
    const glQuaternion& q = ball.orientation;
    for (float value : {p.x, p.y, p.z, v.x, v.y, v.z, q.w, q.x, q.y, q.z}) {
        if (!std::isfinite(value)) return "a value is not finite";
    }
    if (!(p.y >= ball.extent)) return "the centre is below the floor";
    // The walls stand at +-(7 - extent); a ball wider than the pen is bounced
    // off both and ends at the far one.
    const float wall = kPenHalfWidth - ball.extent;
    if (ball.extent <= kPenHalfWidth) {
        if (!(std::fabs(p.x) <= wall && std::fabs(p.z) <= wall)) return "the centre is outside the pen";
    } else if (p.x != wall || p.z != wall) {
        return "a ball wider than the pen is not at the far walls";
    }
    if (std::fabs(v.x) > kSpeedBound || std::fabs(v.y) > kSpeedBound || std::fabs(v.z) > kSpeedBound) {
        return "the ball gained speed";
    }
    if (std::fabs(orientationLength(q) - 1.0) > kUnitSlack) return "the orientation is no longer a rotation";
    return {};
}

std::string describe(const BallState& ball, std::uint64_t step, float h) {
    std::ostringstream text;
    text.precision(9);
    text << "after step " << step << " of " << h << " s: position (" << ball.position.x << ", " << ball.position.y
         << ", " << ball.position.z << "), velocity (" << ball.velocity.x << ", " << ball.velocity.y << ", "
         << ball.velocity.z << "), orientation (" << ball.orientation.w << ", " << ball.orientation.x << ", "
         << ball.orientation.y << ", " << ball.orientation.z << "), extent " << ball.extent;
    return text.str();
}

// The extremes a soak reached, printed for the record.
struct Extremes {
    double height = 0.0;  // above the resting height, units
    double speed = 0.0;   // largest component, units per second
    double unitError = 0.0;
    std::uint64_t throws = 0;

    void take(const BallState& ball) {
        height = std::max(height, static_cast<double>(ball.position.y - ball.extent));
        for (float v : {ball.velocity.x, ball.velocity.y, ball.velocity.z}) speed = std::max(speed, std::fabs(double{v}));
        unitError = std::max(unitError, std::fabs(orientationLength(ball.orientation) - 1.0));
    }
};

// Throws in the pen of a ball of every kind of extent: none, small, exactly
// the half width (walls meet at the centre line) and wider than the pen.
TEST(BallSoak, StaysFiniteInsideThePenAndOnOrAboveTheFloor) {
    const float extents[] = {0.0f, 1.0f, 7.0f, 8.0f};
    const std::uint64_t steps = scaledSteps(kStepsPerExtent);
    for (float extent : extents) {
        SCOPED_TRACE("extent " + std::to_string(extent));
        std::mt19937 random(kSeed);
        BallState ball = ballState;  // the start-up ball and its first throw
        ball.extent = extent;
        Extremes extremes;
        for (std::uint64_t step = 0; step < steps; ++step) {
            if (random() % kStepsPerThrow == 0) {
                rethrowBall(ball);
                ++extremes.throws;
            }
            const float h = drawSubStep(random);
            stepBall(ball, h);
            const std::string wrong = violation(ball);
            if (!wrong.empty()) FAIL() << wrong << " " << describe(ball, step, h);
            extremes.take(ball);
        }
        std::printf("extent %g: %llu steps, %llu throws; at most %.3f units above rest, %.3f units/s, |q| off 1 by %.2e\n",
                    extent, static_cast<unsigned long long>(steps), static_cast<unsigned long long>(extremes.throws),
                    extremes.height, extremes.speed, extremes.unitError);
    }
}

// The frame loop's own split of long frames: a stall of minutes becomes
// thousands of sub-steps and a float remainder, and the ball stays put.
TEST(BallSoak, LongFramesSplitIntoSubStepsKeepTheBallInThePen) {
    constexpr std::uint64_t kFrames = 20'000;
    constexpr std::uint32_t kLongestFrameMs = 5 * 60 * 1000;
    const std::uint64_t frames = scaledSteps(kFrames);
    std::mt19937 random(kSeed);
    BallState ball = ballState;
    ball.extent = 1.0f;
    std::uint64_t step = 0;
    for (std::uint64_t frame = 0; frame < frames; ++frame) {
        if (random() % 16 == 0) rethrowBall(ball);
        // Mostly ordinary frames, sometimes a stall.
        const std::uint32_t ms = (random() % 64 == 0) ? random() % kLongestFrameMs : random() % 200;
        std::string wrong;
        float last = 0.0f;
        forEachSubStep(ticksToSeconds(ms), [&](float h) {
            stepBall(ball, h);
            last = h;
            ++step;
            if (wrong.empty()) wrong = violation(ball);
        });
        if (!wrong.empty()) FAIL() << wrong << " in a frame of " << ms << " ms " << describe(ball, step, last);
    }
}
}  // namespace
