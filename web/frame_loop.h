// A demo's frame run by the browser, once per animation frame, instead of
// back to back in a loop of its own, which would never give the page back.
#pragma once

#include <cstdint>

// The native frame: takes the previous tick reading, returns false once a
// close request has come.
using DemoFrame = bool (*)(std::uint32_t& previousTicks);

// Starts the clock and runs `frame` on every animation frame until it
// returns false or Escape comes; never returns.
[[noreturn]] void runFramesInPage(DemoFrame frame);

// Stops the frame loop and ends the program with `status`, which the page
// then shows; SDL_Quit and the other exit handlers run as on exit().
[[noreturn]] void endDemo(int status);
