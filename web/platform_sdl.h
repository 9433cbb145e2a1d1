// The SDL 1.2 the programs open their window and read their events with, in
// a page, in place of the desktop's header of this name
// (shell/desktop/platform_sdl.h): Emscripten's SDL 1.2 numbers its arrow keys
// as SDL 2 does (with its own mask), so they get SDL 1.2's numbers back
// (sdl_events.h), which the walker's check of SDL's symbols then sees.
#pragma once

#include <SDL.h>

#include "sdl_events.h"

#undef SDLK_UP
#undef SDLK_DOWN
#undef SDLK_RIGHT
#undef SDLK_LEFT
#define SDLK_UP websdl::kSdl12Up
#define SDLK_DOWN websdl::kSdl12Down
#define SDLK_RIGHT websdl::kSdl12Right
#define SDLK_LEFT websdl::kSdl12Left
#define SDL_PollEvent websdl::pollEvent
