// The frame loop's clock: tick differences and their length in seconds.
#include "frame_clock.h"

namespace {
constexpr float kSecondsPerTick = 0.001f;
}  // namespace

std::uint32_t elapsedTicks(std::uint32_t previous, std::uint32_t now) {
    return now - previous;
}

float ticksToSeconds(std::uint32_t elapsed) {
    const double seconds =
        static_cast<double>(elapsed) * static_cast<double>(kSecondsPerTick);
    return static_cast<float>(seconds);
}
