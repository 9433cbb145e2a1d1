// Preloaded into a demo (LD_PRELOAD) to say which video driver SDL drew
// on, and what SDL_Quit left of the EGL library. Once the program's video
// mode is set, the name SDL gives its driver ("x11", "wayland") is written
// to the file named by DEMOS_VIDEO_DRIVER_REPORT; once SDL_Quit has run, a
// second line says whether libEGL.so.1 was loaded before it and after it:
// "egl: kept", "egl: unloaded" or "egl: never loaded". The calls themselves
// pass straight through.
#include <SDL.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
using SetVideoMode = SDL_Surface* (*)(int, int, int, Uint32);
using Quit = void (*)();
constexpr int kDriverNameLength = 64;
constexpr const char* kReportVariable = "DEMOS_VIDEO_DRIVER_REPORT";
constexpr const char* kEglLibraryName = "libEGL.so.1";

void writeReport(const char* mode, const char* line) {
    const char* path = std::getenv(kReportVariable);
    if (path == nullptr) return;
    if (std::FILE* report = std::fopen(path, mode)) {
        std::fprintf(report, "%s\n", line);
        std::fclose(report);
    }
}

// Whether a library of the process has the file name `name`. The loader's
// list is only read: a dlopen to ask would itself hold the library.
bool loaded(const char* name) {
    struct Search {
        const char* name;
        bool found;
    } search{name, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* wanted = static_cast<Search*>(data);
            const char* slash = info->dlpi_name != nullptr ? std::strrchr(info->dlpi_name, '/') : nullptr;
            const char* file = slash != nullptr ? slash + 1 : info->dlpi_name;
            if (file != nullptr && std::strcmp(file, wanted->name) == 0) wanted->found = true;
            return wanted->found ? 1 : 0;
        },
        &search);
    return search.found;
}
}  // namespace

extern "C" SDL_Surface* SDL_SetVideoMode(int width, int height, int bitsPerPixel, Uint32 flags) {
    static const auto real = reinterpret_cast<SetVideoMode>(dlsym(RTLD_NEXT, "SDL_SetVideoMode"));
    SDL_Surface* surface = real(width, height, bitsPerPixel, flags);
    char driver[kDriverNameLength] = "";
    if (surface != nullptr && SDL_VideoDriverName(driver, kDriverNameLength) != nullptr) writeReport("w", driver);
    return surface;
}

extern "C" void SDL_Quit() {
    static const auto real = reinterpret_cast<Quit>(dlsym(RTLD_NEXT, "SDL_Quit"));
    const bool before = loaded(kEglLibraryName);
    real();
    const bool after = loaded(kEglLibraryName);
    writeReport("a", !before ? "egl: never loaded" : after ? "egl: kept" : "egl: unloaded");
}
