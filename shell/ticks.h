// The length of a frame from two readings of SDL's 32-bit millisecond tick
// counter, shared by both demos' loops. Plain arithmetic, no SDL.
#pragma once

#include <cstdint>

// Milliseconds from `previous` to `now`; unsigned arithmetic keeps the
// difference right across a wrap of the 32-bit tick counter.
inline std::uint32_t elapsedTicks(std::uint32_t previous, std::uint32_t now) { return now - previous; }
