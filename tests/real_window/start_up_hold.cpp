// Preloaded into a demo (LD_PRELOAD) to hold its start-up open: the
// program's own first reading of SDL's clock, the last step before its first
// frame, waits DEMOS_HOLD_MS milliseconds, after touching the file named by
// DEMOS_HOLD_MARKER so that a test knows the program is there. Readings that
// SDL takes itself pass straight through.
#include <SDL.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
using GetTicks = Uint32 (*)();

bool calledFromSdl(void* caller) {
    Dl_info info{};
    return dladdr(caller, &info) != 0 && info.dli_fname != nullptr && std::strstr(info.dli_fname, "libSDL") != nullptr;
}

void touch(const char* path) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) close(fd);
}

// Sleeps the whole time, through any signal whose handler returns.
void sleepMs(long ms) {
    timespec left{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

bool held = false;
}  // namespace

extern "C" Uint32 SDL_GetTicks(void) {
    static const auto real = reinterpret_cast<GetTicks>(dlsym(RTLD_NEXT, "SDL_GetTicks"));
    if (!held && !calledFromSdl(__builtin_return_address(0))) {
        held = true;
        const char* marker = std::getenv("DEMOS_HOLD_MARKER");
        const char* ms = std::getenv("DEMOS_HOLD_MS");
        if (marker != nullptr) touch(marker);
        if (ms != nullptr) sleepMs(std::strtol(ms, nullptr, 10));
    }
    return real();
}
