// Leaks on purpose, so the sanitizer pass can show that its suppressions
// still let a leak of ours through: run with one argument, the kind of leak.
//   none      leaks nothing (ends with 0)
//   ours      a block allocated by our own code
//   surface   an SDL surface we made and never freed
//   callback  a block allocated by our own code while libdbus calls it back:
//             libdbus is on the stack, and the leak is still ours
//   video     whatever SDL's video start-up leaks inside Debian's libraries
//             (libdbus, where SDL 1.2 runs over SDL 2 and libdbus is
//             installed), which the suppressions hide: ends with 0, and
//             says when SDL 2 has loaded libdbus. It needs
//             no display: SDL 2's offscreen driver starts as its X11 one
//             does, D-Bus included; the classic SDL 1.2 has its dummy one
// SDL is started and ended as the programs do it (shell/video.cpp): SDL 3,
// under SDL 1.2 over SDL 2 over SDL 3, keeps every surface it makes in its
// table of live objects until SDL_Quit, so before that a lost surface is
// still reachable and no leak at all.
#include <SDL.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// The status CTest reads as a skip: libdbus is not installed.
constexpr int kExitSkipped = 77;
constexpr const char* kDbusLibrary = "libdbus-1.so.3";
// sdl12-compat, SDL 1.2 over SDL 2, numbers its releases from 1.2.50.
constexpr int kFirstCompatPatch = 50;

void* volatile kept;  // written and dropped, so the compiler keeps the allocation

void leakOurs() {
    kept = new char[64];
    kept = nullptr;
}

void leakSurface() {
    kept = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0, 0, 0, 0);
    kept = nullptr;
}

// The few libdbus calls the callback case makes, looked up at run time so
// that the fixture needs no libdbus headers to build.
struct Dbus {
    using FreeFunction = void (*)(void*);
    void* (*newSignal)(const char*, const char*, const char*);
    int (*allocateSlot)(int*);
    int (*setData)(void*, int, void*, FreeFunction);
    void (*unref)(void*);
};

bool lookUp(void* library, const char* name, void* function) {
    void* found = dlsym(library, name);
    std::memcpy(function, &found, sizeof found);
    return found != nullptr;
}

// libdbus calls this when the message that holds our data is freed.
void leakWhenCalledBack(void*) { leakOurs(); }

// A message with our data in one of its slots, freed again: libdbus calls
// our free function from its own code.
int leakThroughCallback() {
    void* library = dlopen(kDbusLibrary, RTLD_NOW);
    if (!library) {
        std::printf("leak_fixture: %s is not installed\n", kDbusLibrary);
        return kExitSkipped;
    }
    Dbus dbus{};
    if (!lookUp(library, "dbus_message_new_signal", &dbus.newSignal) ||
        !lookUp(library, "dbus_message_allocate_data_slot", &dbus.allocateSlot) ||
        !lookUp(library, "dbus_message_set_data", &dbus.setData) ||
        !lookUp(library, "dbus_message_unref", &dbus.unref)) {
        std::printf("leak_fixture: %s lacks a function the fixture calls\n", kDbusLibrary);
        return 1;
    }
    int slot = -1;
    void* message = dbus.newSignal("/example/demos", "example.demos.Fixture", "Leak");
    if (!message || !dbus.allocateSlot(&slot) || !dbus.setData(message, slot, &slot, leakWhenCalledBack)) return 1;
    dbus.unref(message);
    return 0;
}

bool overSdl2() { return SDL_Linked_Version()->patch >= kFirstCompatPatch; }

// The video driver for the video case, unless one is chosen already.
void chooseDriverWithoutDisplay() { setenv("SDL_VIDEODRIVER", overSdl2() ? "offscreen" : "dummy", 0); }
}  // namespace

int main(int argc, char** argv) {
    const char* kind = argc > 1 ? argv[1] : "none";
    const bool video = std::strcmp(kind, "video") == 0;
    if (video) chooseDriverWithoutDisplay();
    // No subsystem but for the video case: the fixture needs no display.
    if (SDL_Init(video ? SDL_INIT_VIDEO : 0) < 0) {
        std::printf("leak_fixture: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    std::atexit(SDL_Quit);
    if (video && overSdl2() && dlopen(kDbusLibrary, RTLD_NOW | RTLD_NOLOAD)) {
        std::printf("leak_fixture: SDL 2 loaded %s\n", kDbusLibrary);
    }
    if (std::strcmp(kind, "ours") == 0) leakOurs();
    if (std::strcmp(kind, "surface") == 0) leakSurface();
    if (std::strcmp(kind, "callback") == 0) return leakThroughCallback();
    return 0;
}
