// Counts a real program's frames from outside it: loaded with LD_PRELOAD, it
// wraps SDL_GL_SwapBuffers, lets the program warm up, counts the swaps of a
// measured stretch and writes "FRAMES SECONDS" once to the file named by
// DEMOS_SWAP_COUNT_FILE. The program itself is untouched, so it is measured
// the same way whether it is started directly or through its launcher.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr double kDefaultWarmUpSeconds = 1.0;   // start-up and the first frames are not counted
constexpr double kDefaultCountSeconds = 5.0;    // length of the counted stretch

using SwapFunction = void (*)();

double nowSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A positive number of seconds from the environment, or the default.
double secondsFromEnvironment(const char* name, double fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr) return fallback;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return (end != text && *end == '\0' && value > 0.0) ? value : fallback;
}

struct Count {
    bool started = false;     // the first swap has been seen
    bool counting = false;    // within the counted stretch
    bool written = false;     // the result is in its file; nothing more to do
    double warmUp = 0.0;      // s, from the environment at the first swap
    double length = 0.0;      // s, likewise
    double firstSwap = 0.0;   // s, monotonic
    double countStart = 0.0;  // s, the swap that opened the counted stretch
    long frames = 0;          // swaps since countStart
};

Count count;

void writeResult(double seconds) {
    const char* path = std::getenv("DEMOS_SWAP_COUNT_FILE");
    if (path == nullptr) return;
    // Written to a side file and renamed, so a reader never sees half a line.
    char partial[4096];
    std::snprintf(partial, sizeof partial, "%s.partial", path);
    if (FILE* file = std::fopen(partial, "w")) {
        std::fprintf(file, "%ld %.6f\n", count.frames, seconds);
        std::fclose(file);
        std::rename(partial, path);
    }
}

void noteSwap() {
    if (count.written) return;
    const double now = nowSeconds();
    if (!count.started) {
        count.started = true;
        count.firstSwap = now;
        count.warmUp = secondsFromEnvironment("DEMOS_SWAP_WARM_UP_SECONDS", kDefaultWarmUpSeconds);
        count.length = secondsFromEnvironment("DEMOS_SWAP_COUNT_SECONDS", kDefaultCountSeconds);
        return;
    }
    if (!count.counting) {
        if (now - count.firstSwap < count.warmUp) return;
        count.counting = true;
        count.countStart = now;
        return;
    }
    ++count.frames;
    const double elapsed = now - count.countStart;
    if (elapsed >= count.length) {
        writeResult(elapsed);
        count.written = true;
    }
}

}  // namespace

extern "C" void SDL_GL_SwapBuffers() {
    static const auto realSwap = reinterpret_cast<SwapFunction>(dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers"));
    if (realSwap != nullptr) realSwap();
    noteSwap();
}
