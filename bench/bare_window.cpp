// The bare program start-up is measured against: the demos' window and GL
// set-up, one white frame, then nothing until it is asked to close.
#include "video.h"

#include <GL/gl.h>
#include <SDL.h>

int main(int, char**) {
    if (!initVideo()) return 1;
    initGLState();
    // White, so the harness can tell this frame from an empty black window.
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapBuffers();

    SDL_Event event;
    while (SDL_WaitEvent(&event)) {
        if (event.type == SDL_QUIT) break;
    }
    return 0;
}
