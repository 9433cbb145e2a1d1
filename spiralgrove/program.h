// spiralgrove's start-up and frame loop, called by main.
#pragma once

#include "spiralgrove_frame.h"

#include "platform_sdl.h"  // the platform's SDL (shell/desktop/ or web/)

// Escape ends the process with status 0; the arrow keys walk and turn.
void walkerKeyDown(const SDL_KeyboardEvent& event);
// Escape ends the process with status 0, even without a key-down before it;
// releasing a held arrow key undoes what pressing it did.
void walkerKeyUp(const SDL_KeyboardEvent& event);

// Opens the window, plants the forest and runs frames until the window is
// closed. Returns main's exit status: 0 after a close request, 1 when the
// video mode cannot be set.
int runSpiralgrove();
