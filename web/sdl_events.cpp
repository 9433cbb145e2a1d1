// Key symbols renumbered from Emscripten's SDL to SDL 1.2's.
#include "sdl_events.h"

#include "frame_loop.h"

namespace websdl {
namespace {
constexpr int kEscape = 27;  // the same in SDL 1.2 and 2

// Emscripten's own numbers of the arrows, by name: its SDL headers, not SDL 2's.
constexpr int kPageRight = SDLK_RIGHT;
constexpr int kPageLeft = SDLK_LEFT;
constexpr int kPageDown = SDLK_DOWN;
constexpr int kPageUp = SDLK_UP;

bool isKeyEvent(const SDL_Event& event) { return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP; }
}  // namespace

int sdl12KeySymbol(int pageSymbol) {
    switch (pageSymbol) {
    case kPageUp:
        return kSdl12Up;
    case kPageDown:
        return kSdl12Down;
    case kPageRight:
        return kSdl12Right;
    case kPageLeft:
        return kSdl12Left;
    default:
        return pageSymbol;
    }
}

int pollEvent(SDL_Event* event) {
    const int pending = SDL_PollEvent(event);
    if (pending == 0 || !isKeyEvent(*event)) return pending;
    event->key.keysym.sym = static_cast<decltype(event->key.keysym.sym)>(sdl12KeySymbol(event->key.keysym.sym));
    if (event->key.keysym.sym == kEscape) endDemo(0);
    return pending;
}

}  // namespace websdl
