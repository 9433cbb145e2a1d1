// The browser's frame loop over a demo's native frame.
#include "frame_loop.h"

#include <SDL.h>
#include <emscripten.h>

#include <cstdlib>

namespace {
DemoFrame currentFrame = nullptr;
std::uint32_t previousTicks = 0;

void runOneFrame() {
    const bool more = currentFrame(previousTicks);
    // Counted for the page, which reports the frame rate, and says the demo
    // runs only once a frame has run.
    EM_ASM({
        Module.framesRun = (Module.framesRun || 0) + 1;
        if (Module.framesRun === 1 && Module.onFirstFrame) Module.onFirstFrame();
    });
    if (!more) endDemo(0);
}
}  // namespace

void runFramesInPage(DemoFrame frame) {
    currentFrame = frame;
    previousTicks = SDL_GetTicks();
    constexpr int kBrowserPaced = 0;  // frames per second: 0 follows requestAnimationFrame
    constexpr int kNeverReturn = 1;
    emscripten_set_main_loop(runOneFrame, kBrowserPaced, kNeverReturn);
    std::abort();  // not reached: the call above does not return
}

void endDemo(int status) {
    emscripten_cancel_main_loop();
    // exit() alone only unwinds the frame while the loop keeps the runtime alive.
    emscripten_force_exit(status);
    std::abort();
}
