// Window, OpenGL context and the GL state shared by both demos.
#include "video.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kWindowWidth = 640;   // pixels
constexpr int kWindowHeight = 480;  // pixels
constexpr int kBitsPerPixel = 32;

constexpr double kFieldOfView = 45.0;  // degrees, vertical
// The near plane is the single-precision 0.1 widened, not the double 0.1.
constexpr double kNearPlane = static_cast<double>(0.1f);
constexpr double kFarPlane = 100.0;
}  // namespace

bool initVideo() {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "No se puede inicializar SDL: %s\n", SDL_GetError());
        std::exit(kExitNoVideo);
    }
    std::atexit(SDL_Quit);

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (SDL_SetVideoMode(kWindowWidth, kWindowHeight, kBitsPerPixel, SDL_HWSURFACE | SDL_OPENGL) == nullptr) {
        std::printf("No se puede definir el \"video mode\": %s\n", SDL_GetError());
        return false;
    }
    return true;
}

void initGLState() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The aspect comes from the mode SDL actually set, not from our request.
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    const double aspect = static_cast<double>(info->current_w) / static_cast<double>(info->current_h);
    gluPerspective(kFieldOfView, aspect, kNearPlane, kFarPlane);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
