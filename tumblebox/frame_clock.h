// The frame loop's clock: a frame's milliseconds in seconds, and the split of
// that time into physics sub-steps.
#pragma once

#include "ticks.h"

#include <cstdint>

// The longest physics sub-step, seconds.
constexpr float kMaxSubStep = 0.1f;

// The elapsed milliseconds in seconds: the exact integer times the float
// 0.001, formed in double and rounded once.
float ticksToSeconds(std::uint32_t elapsed);

// Calls step(h) for consecutive sub-steps covering dt seconds: every one but
// the last is kMaxSubStep long. At least one call is made, even for dt 0,
// and there is no upper limit on their number. The remaining time is kept
// in float, so it can stay just above 0 and add a very short last step.
// From 2^21 s on (a stall of about 24 days, say a suspended machine) taking
// kMaxSubStep off the float rounds back to the same value; the split then
// ends there rather than spin for ever without drawing or reading events.
template <typename StepFn>
void forEachSubStep(float dt, StepFn step) {
    float remaining = dt;
    do {
        const float h = (kMaxSubStep < remaining) ? kMaxSubStep : remaining;
        step(h);
        const float next = remaining - kMaxSubStep;
        if (!(next < remaining)) break;
        remaining = next;
    } while (remaining > 0.0f);
}
