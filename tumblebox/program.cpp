// tumblebox's start-up and frame loop: each frame drains the events, draws,
// reads the clock and advances the physics in sub-steps, then swaps.
#include "program.h"

#include "ball_physics.h"
#include "ball_state.h"
#include "frame_clock.h"
#include "model_import.h"
#include "platform.h"
#include "scene_renderer.h"
#include "texture_loader.h"
#include "video.h"

#include <cstdint>
#include <cstdlib>
#include <string>

void handleKeyDown(const SDL_KeyboardEvent& event) {
    switch (event.keysym.sym) {
    case SDLK_ESCAPE:
        std::exit(0);
    case SDLK_SPACE:
        rethrowBall(ballState);
        break;
    default:
        break;
    }
}

namespace {
constexpr const char* kModelFile = "pinchos.3ds";

// Hands every pending event to the key handlers. A close request clears
// `running` but the drain, and the frame, still go on.
void drainEvents(bool& running) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
            handleKeyDown(event.key);
            break;
        case SDL_KEYUP:
            if (event.key.keysym.sym == SDLK_ESCAPE) std::exit(0);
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

bool runTumbleboxFrame(std::uint32_t& previousTicks) {
    bool running = true;
    drainEvents(running);
    renderScene();

    const std::uint32_t now = SDL_GetTicks();
    const float dt = ticksToSeconds(elapsedTicks(previousTicks, now));
    previousTicks = now;
    forEachSubStep(dt, [](float h) { stepBall(ballState, h); });

    SDL_GL_SwapBuffers();
    return running;
}

int runTumblebox() {
    // 1. Window, OpenGL context and the shared GL state.
    if (!initVideo()) return kExitNoVideo;
    initGLState();

    // 2. The model, from the working directory, and the texture its first
    //    material names. Each ends the process if it cannot be had. The
    //    texture stays bound for the renderer, so its name is not kept.
    scene = importModel(std::string(kModelFile));
    const std::string texturePath = queryDiffuseTexturePath();
    loadTexture(texturePath);

    // 3. The clock starts only now, so loading never counts into a frame.
    std::uint32_t previousTicks = SDL_GetTicks();
    // From here SIGINT and SIGTERM close the window, after the frame,
    // instead of ending the process at once.
    handQuitSignalsToFrameLoop();
    bool running = true;

    // 4. Frames run back to back; only the buffer swap paces them. Drawing
    //    comes before the physics, so each swap shows the state as it was
    //    before this frame's sub-steps.
    while (running) running = runTumbleboxFrame(previousTicks);
    return 0;
}
