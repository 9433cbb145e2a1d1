// The SDL 1.2 the programs open their window and read their events with, on
// the desktop (Linux and Windows): the system's own, as it is. A page has
// its own header of this name (web/platform_sdl.h), found first on its
// include path. On platforms with an entry shim (Windows), SDL.h renames main.
#pragma once

#include <SDL.h>
