// The frame loop's clock: milliseconds between two tick readings, their
// length in seconds, and the split of a frame's time into physics sub-steps.
#pragma once

#include <cstdint>

// The longest physics sub-step, seconds.
constexpr float kMaxSubStep = 0.1f;

// Milliseconds from `previous` to `now`; unsigned arithmetic keeps the
// difference right across a wrap of the 32-bit tick counter.
std::uint32_t elapsedTicks(std::uint32_t previous, std::uint32_t now);

// The elapsed milliseconds in seconds: the exact integer times the float
// 0.001, formed in double and rounded once.
float ticksToSeconds(std::uint32_t elapsed);

// Calls step(h) for consecutive sub-steps covering dt seconds: every one but
// the last is kMaxSubStep long. At least one call is made, even for dt 0,
// and there is no upper limit on their number. The remaining time is kept
// in float, so it can stay just above 0 and add a very short last step.
template <typename StepFn>
void forEachSubStep(float dt, StepFn step) {
    float remaining = dt;
    do {
        const float h = (kMaxSubStep < remaining) ? kMaxSubStep : remaining;
        step(h);
        remaining = remaining - kMaxSubStep;
    } while (remaining > 0.0f);
}
