// tumblebox's frame, the one body its loop and the frame benchmark both run.
#pragma once

#include <cstdint>

// One frame as the loop runs it: drains the events through the key handlers,
// draws, steps the physics by the time since `previousTicks` (moved on to
// this frame's reading) and swaps. Returns false once a close request has
// come; the frame has still run to its end.
bool runTumbleboxFrame(std::uint32_t& previousTicks);
