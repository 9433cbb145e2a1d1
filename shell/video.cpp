// Window, OpenGL context and the GL state shared by both demos.
#include "video.h"

#include "gl_library.h"
#include "lost_display.h"
#include "quit_signals.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kWindowWidth = 640;   // pixels
constexpr int kWindowHeight = 480;  // pixels
constexpr int kBitsPerPixel = 32;

constexpr double kFieldOfView = 45.0;  // degrees, vertical
// The near plane is the single-precision 0.1 widened, not the double 0.1.
constexpr double kNearPlane = static_cast<double>(0.1f);
constexpr double kFarPlane = 100.0;

// The drivers SDL falls back to when no display can be opened, which show
// the user nothing: SDL 2's offscreen and dummy ones (evdev is dummy with
// keyboard input), SDL 1.2's text-terminal ones and its dummy.
const char* const kDriversWithoutWindow[] = {"offscreen", "dummy", "evdev", "caca", "aalib"};
constexpr int kDriverNameLength = 64;

// The video driver SDL started on, when it shows no window and the user did
// not ask for it; null otherwise. A driver named in SDL_VIDEODRIVER is the
// only one SDL tries, and is the user's to choose.
const char* fallbackDriverWithoutWindow(const char* driver) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (driver == nullptr || (chosen != nullptr && *chosen != '\0')) return nullptr;
    for (const char* name : kDriversWithoutWindow) {
        if (std::strcmp(driver, name) == 0) return name;
    }
    return nullptr;
}
}  // namespace

bool initVideo() {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "No se puede inicializar SDL: %s\n", SDL_GetError());
        std::exit(kExitNoVideo);
    }
    holdQuitSignalsForStartUp();

    // A window nobody can see is no window. SDL is shut down before the
    // message, so that a text-terminal driver has left the terminal's
    // alternate screen and the line stays in view.
    char driverName[kDriverNameLength] = "";
    if (const char* driver = fallbackDriverWithoutWindow(SDL_VideoDriverName(driverName, kDriverNameLength))) {
        SDL_Quit();
        std::printf("No se puede definir el \"video mode\": no hay display, y el driver de video \"%s\" no muestra "
                    "ventanas\n",
                    driver);
        return false;
    }
    std::atexit(SDL_Quit);

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (SDL_SetVideoMode(kWindowWidth, kWindowHeight, kBitsPerPixel, SDL_HWSURFACE | SDL_OPENGL) == nullptr) {
        std::printf("No se puede definir el \"video mode\": %s\n", SDL_GetError());
        return false;
    }
    endOnLostDisplay();
    keepGlLibraryLoaded();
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
