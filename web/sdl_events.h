// SDL's events as the demos read them, from Emscripten's SDL 1.2: key
// symbols in SDL 1.2's numbers, and Escape ending the page's frame loop.
#pragma once

#include <SDL.h>

namespace websdl {

// SDL 1.2's numbers of the arrow keys.
constexpr int kSdl12Up = 273;
constexpr int kSdl12Down = 274;
constexpr int kSdl12Right = 275;
constexpr int kSdl12Left = 276;

// SDL 1.2's number of one of Emscripten's key symbols: the arrows are renumbered, every
// other symbol (Escape, space, letters) is the same in both.
int sdl12KeySymbol(int pageSymbol);

// SDL_PollEvent with the key symbols renumbered. Escape, pressed or
// released, ends the page's frame loop with status 0 at once, as it ends
// the native program (frame_loop.h).
int pollEvent(SDL_Event* event);

}  // namespace websdl
