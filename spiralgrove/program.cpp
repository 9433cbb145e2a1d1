// spiralgrove's start-up and frame loop: each frame drains the events, draws,
// flushes, reads the clock and advances the walker by whole milliseconds,
// then swaps.
#include "program.h"

#include "forest_renderer.h"
#include "platform.h"
#include "ticks.h"
#include "tree_field.h"
#include "video.h"
#include "walker.h"

#include "platform_gl.h"  // the platform's GL (shell/desktop/ or web/)

#include <cstdint>
#include <cstdlib>

static_assert(SDLK_UP == kUpArrowKey && SDLK_DOWN == kDownArrowKey && SDLK_RIGHT == kRightArrowKey &&
                  SDLK_LEFT == kLeftArrowKey,
              "the walker's key symbols are SDL's");

void walkerKeyDown(const SDL_KeyboardEvent& event) {
    if (event.keysym.sym == SDLK_ESCAPE) std::exit(0);
    pressWalkerKey(walker, event.keysym.sym);
}

void walkerKeyUp(const SDL_KeyboardEvent& event) {
    if (event.keysym.sym == SDLK_ESCAPE) std::exit(0);
    releaseWalkerKey(walker, event.keysym.sym);
}

namespace {
// Hands every pending event to the key handlers. A close request clears
// `running` but the drain, and the frame, still go on.
void drainEvents(bool& running) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
            walkerKeyDown(event.key);
            break;
        case SDL_KEYUP:
            walkerKeyUp(event.key);
            break;
        case SDL_QUIT:
            running = false;
            break;
        default:
            break;
        }
    }
}
}  // namespace

bool runSpiralgroveFrame(std::uint32_t& previousTicks) {
    bool running = true;
    drainEvents(running);
    renderForest();
    glFlush();

    const std::uint32_t now = SDL_GetTicks();
    updateWalker(walker, elapsedTicks(previousTicks, now));
    previousTicks = now;

    SDL_GL_SwapBuffers();
    return running;
}

int runSpiralgrove() {
    // 1. Window, OpenGL context and the shared GL state, then the forest.
    if (!initVideo()) return kExitNoVideo;
    initGLState();
    plantTrees();

    // 2. The clock starts only now; the first frame is timed from here.
    std::uint32_t previousTicks = SDL_GetTicks();
    // From here SIGINT and SIGTERM close the window, after the frame,
    // instead of ending the process at once.
    handQuitSignalsToFrameLoop();
    bool running = true;

    // 3. Frames run back to back; only the buffer swap paces them. Drawing
    //    comes before the update, so each swap shows the state as it was
    //    before this frame's time was applied.
    while (running) running = runSpiralgroveFrame(previousTicks);
    return 0;
}
