// Key symbols renumbered from Emscripten's SDL (SDL 2's numbers) to SDL 1.2's.
#include "sdl_events.h"

#include "frame_loop.h"

namespace websdl {
namespace {
constexpr int kEscape = 27;  // the same in SDL 1.2 and 2

// SDL 2's keycodes of the arrows: their scancodes with bit 30 set.
constexpr int kScancodeBit = 1 << 30;
constexpr int kSdl2Right = kScancodeBit | 79;
constexpr int kSdl2Left = kScancodeBit | 80;
constexpr int kSdl2Down = kScancodeBit | 81;
constexpr int kSdl2Up = kScancodeBit | 82;

bool isKeyEvent(const SDL_Event& event) { return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP; }
}  // namespace

int sdl12KeySymbol(int sdl2Symbol) {
    switch (sdl2Symbol) {
    case kSdl2Up:
        return kSdl12Up;
    case kSdl2Down:
        return kSdl12Down;
    case kSdl2Right:
        return kSdl12Right;
    case kSdl2Left:
        return kSdl12Left;
    default:
        return sdl2Symbol;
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
