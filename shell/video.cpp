// Window, OpenGL context and the GL state shared by both demos.
#include "video.h"

#include "platform.h"
#include "platform_gl.h"   // GL through the platform's door (shell/desktop/ or web/)
#include "platform_sdl.h"  // SDL likewise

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

// A driver named in SDL_VIDEODRIVER is the only one SDL tries, and is the
// user's to choose.
bool driverChosen() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    return chosen != nullptr && *chosen != '\0';
}

// The video driver SDL started on, when it shows no window and the user did
// not ask for it; null otherwise.
const char* fallbackDriverWithoutWindow(const char* driver) {
    if (driver == nullptr || driverChosen()) return nullptr;
    for (const char* name : kDriversWithoutWindow) {
        if (std::strcmp(driver, name) == 0) return name;
    }
    return nullptr;
}

struct WindowSize {
    int width;   // pixels
    int height;  // pixels
};

// The size the aspect comes from: the window of the mode SDL set. Classic
// SDL 1.2 reports it in SDL_GetVideoInfo, but SDL 1.2 over SDL 2 reports the
// desktop's size there (1920x1080 on a 16:9 screen, which squashed the
// picture); the mode's surface has the window's size on both. The report
// serves only where there is no such surface.
WindowSize windowSize(const SDL_VideoInfo* info, const SDL_Surface* mode) {
    if (mode != nullptr && mode->w > 0 && mode->h > 0) return {mode->w, mode->h};
    return {info->current_w, info->current_h};
}
}  // namespace

bool initVideo() {
    // SDL 1.2's text-terminal driver, refused anyway, is kept off the
    // terminal unless the user chose it (platform.h).
    if (!driverChosen()) keepTextTerminalDriverOffTheTerminal();
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        tellStartUpFailure(stderr, "No se puede inicializar SDL: %s\n", SDL_GetError());
        std::exit(kExitNoVideo);
    }
    holdQuitSignalsForStartUp();

    // A window nobody can see is no window. SDL is shut down before the
    // message, so that a text-terminal driver that did reach the terminal
    // has left its alternate screen and the line stays in view.
    char driverName[kDriverNameLength] = "";
    if (const char* driver = fallbackDriverWithoutWindow(SDL_VideoDriverName(driverName, kDriverNameLength))) {
        SDL_Quit();
        tellStartUpFailure(stdout,
                           "No se puede definir el \"video mode\": no hay display, y el driver de video \"%s\" no "
                           "muestra ventanas\n",
                           driver);
        return false;
    }
    std::atexit(SDL_Quit);

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (SDL_SetVideoMode(kWindowWidth, kWindowHeight, kBitsPerPixel, SDL_HWSURFACE | SDL_OPENGL) == nullptr) {
        tellStartUpFailure(stdout, "No se puede definir el \"video mode\": %s\n", SDL_GetError());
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
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    const WindowSize size = windowSize(info, SDL_GetVideoSurface());
    const double aspect = static_cast<double>(size.width) / static_cast<double>(size.height);
    gluPerspective(kFieldOfView, aspect, kNearPlane, kFarPlane);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
