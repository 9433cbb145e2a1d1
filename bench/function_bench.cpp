// The hot pure functions of both demos under Google Benchmark: the physics
// step, the sub-step split, the walker's update and the quaternion product.
#include "ball_physics.h"
#include "ball_state.h"
#include "frame_clock.h"
#include "quaternion.h"
#include "walker.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {
constexpr float kFrameSeconds = 1.0f / 60.0f;  // a frame at 60 per second
constexpr std::uint32_t kFrameMs = 16;         // the same frame in whole milliseconds
constexpr float kExtent = 1.0f;                // units, about the model's

BallState ballAt(Vec3 position, Vec3 velocity) {
    BallState ball;
    ball.position = position;
    ball.velocity = velocity;
    ball.extent = kExtent;
    ball.startPosition = {0.0f, 1.0f, 0.0f};
    ball.orientation.setAxisAngle(0.0f, 1.0f, 0.0f, 100.0f);
    return ball;
}

// Each iteration steps a fresh copy of the same ball, so the case measured
// never drifts into another (a ball left alone comes to rest).
void stepFrom(benchmark::State& state, const BallState& start) {
    for (auto _ : state) {
        BallState ball = start;
        stepBall(ball, kFrameSeconds);
        benchmark::DoNotOptimize(ball);
    }
}

void BM_StepBallInFlight(benchmark::State& state) { stepFrom(state, ballAt({1.0f, 4.0f, -2.0f}, {3.0f, 2.0f, -5.0f})); }
BENCHMARK(BM_StepBallInFlight);

// Into the floor and a wall in the same step: both bounces.
void BM_StepBallBouncing(benchmark::State& state) { stepFrom(state, ballAt({5.95f, 1.01f, 0.0f}, {6.0f, -5.0f, 1.0f})); }
BENCHMARK(BM_StepBallBouncing);

// Lying on the floor, too slow to roll: the rest snap.
void BM_StepBallAtRest(benchmark::State& state) { stepFrom(state, ballAt({2.0f, kExtent, 3.0f}, {0.001f, 0.0f, 0.0f})); }
BENCHMARK(BM_StepBallAtRest);

// The split alone, with a step that only counts: the argument is the frame's
// length in milliseconds (16: one sub-step; 350: four; 2000: twenty).
void BM_ForEachSubStepSplit(benchmark::State& state) {
    float dt = static_cast<float>(state.range(0)) / 1000.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dt);
        int steps = 0;
        forEachSubStep(dt, [&steps](float h) {
            benchmark::DoNotOptimize(h);
            ++steps;
        });
        benchmark::DoNotOptimize(steps);
    }
}
BENCHMARK(BM_ForEachSubStepSplit)->Arg(16)->Arg(350)->Arg(2000);

// The split with the physics as the frame loop runs it.
void BM_ForEachSubStepWithPhysics(benchmark::State& state) {
    const float dt = static_cast<float>(state.range(0)) / 1000.0f;
    const BallState start = ballAt({1.0f, 4.0f, -2.0f}, {3.0f, 2.0f, -5.0f});
    for (auto _ : state) {
        BallState ball = start;
        forEachSubStep(dt, [&ball](float h) { stepBall(ball, h); });
        benchmark::DoNotOptimize(ball);
    }
}
BENCHMARK(BM_ForEachSubStepWithPhysics)->Arg(16)->Arg(350)->Arg(2000);

WalkerState walkerWith(bool walking, bool turning) {
    WalkerState walker;
    if (walking) pressWalkerKey(walker, kUpArrowKey);
    if (turning) pressWalkerKey(walker, kLeftArrowKey);
    return walker;
}

void updateFrom(benchmark::State& state, const WalkerState& start) {
    for (auto _ : state) {
        WalkerState walker = start;
        updateWalker(walker, kFrameMs);
        benchmark::DoNotOptimize(walker);
    }
}

void BM_UpdateWalkerStanding(benchmark::State& state) { updateFrom(state, walkerWith(false, false)); }
BENCHMARK(BM_UpdateWalkerStanding);

void BM_UpdateWalkerWalkingAndTurning(benchmark::State& state) { updateFrom(state, walkerWith(true, true)); }
BENCHMARK(BM_UpdateWalkerWalkingAndTurning);

void BM_QuaternionMultiply(benchmark::State& state) {
    glQuaternion a;
    a.setAxisAngle(0.6f, 0.0f, 0.8f, 3.0f);
    glQuaternion b;
    b.setAxisAngle(0.0f, 1.0f, 0.0f, 100.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        glQuaternion product = a.multiply(b);
        benchmark::DoNotOptimize(product);
    }
}
BENCHMARK(BM_QuaternionMultiply);
}  // namespace

BENCHMARK_MAIN();
