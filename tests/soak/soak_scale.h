// The length of the simulation soaks: their step counts times the scale in
// DEMOS_SOAK_SCALE, so that a long soak and a slow sanitizer build share them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

constexpr const char* kSoakScaleVariable = "DEMOS_SOAK_SCALE";

// The multiplier from the environment; 1 when unset or not a positive number.
inline double soakScale() {
    const char* text = std::getenv(kSoakScaleVariable);
    if (text == nullptr || *text == '\0') return 1.0;
    char* end = nullptr;
    const double scale = std::strtod(text, &end);
    return (end != text && scale > 0.0) ? scale : 1.0;
}

// `steps` at the current scale, at least one.
inline std::uint64_t scaledSteps(std::uint64_t steps) {
    return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(static_cast<double>(steps) * soakScale()));
}
