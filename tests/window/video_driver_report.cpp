// Preloaded into a demo (LD_PRELOAD) to say which video driver SDL drew
// on: once the program's video mode is set, the name SDL gives its driver
// ("x11", "wayland") is written to the file named by
// DEMOS_VIDEO_DRIVER_REPORT. The call itself passes straight through.
#include <SDL.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {
using SetVideoMode = SDL_Surface* (*)(int, int, int, Uint32);
constexpr int kDriverNameLength = 64;
}  // namespace

extern "C" SDL_Surface* SDL_SetVideoMode(int width, int height, int bitsPerPixel, Uint32 flags) {
    static const auto real = reinterpret_cast<SetVideoMode>(dlsym(RTLD_NEXT, "SDL_SetVideoMode"));
    SDL_Surface* surface = real(width, height, bitsPerPixel, flags);
    char driver[kDriverNameLength] = "";
    const char* path = std::getenv("DEMOS_VIDEO_DRIVER_REPORT");
    if (surface != nullptr && path != nullptr && SDL_VideoDriverName(driver, kDriverNameLength) != nullptr) {
        if (std::FILE* report = std::fopen(path, "w")) {
            std::fprintf(report, "%s\n", driver);
            std::fclose(report);
        }
    }
    return surface;
}
