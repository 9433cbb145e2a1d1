// Leaks on purpose, so the sanitizer pass can show that its suppressions
// still let a leak of ours through: run with one argument, the kind of leak.
//   none     leaks nothing (ends with 0)
//   ours     a block allocated by our own code
//   surface  an SDL surface we made and never freed
// SDL is started and ended as the programs do it (shell/video.cpp): SDL 3,
// under SDL 1.2 over SDL 2 over SDL 3, keeps every surface it makes in its
// table of live objects until SDL_Quit, so before that a lost surface is
// still reachable and no leak at all.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace {
void* volatile kept;  // written and dropped, so the compiler keeps the allocation

void leakOurs() {
    kept = new char[64];
    kept = nullptr;
}

void leakSurface() {
    kept = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0, 0, 0, 0);
    kept = nullptr;
}
}  // namespace

int main(int argc, char** argv) {
    // No subsystem: the fixture needs no display.
    if (SDL_Init(0) < 0) return 1;
    std::atexit(SDL_Quit);
    const char* kind = argc > 1 ? argv[1] : "none";
    if (std::strcmp(kind, "ours") == 0) leakOurs();
    if (std::strcmp(kind, "surface") == 0) leakSurface();
    return 0;
}
