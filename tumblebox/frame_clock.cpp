// The frame loop's clock: a frame's milliseconds in seconds.
#include "frame_clock.h"

namespace {
constexpr float kSecondsPerTick = 0.001f;
}  // namespace

float ticksToSeconds(std::uint32_t elapsed) {
    const double seconds =
        static_cast<double>(elapsed) * static_cast<double>(kSecondsPerTick);
    return static_cast<float>(seconds);
}
