// tumblebox's start-up and frame loop, called by main.
#pragma once

#include "tumblebox_frame.h"

#include "platform_sdl.h"  // the platform's SDL (shell/desktop/ or web/)

// Escape ends the process with status 0; space throws the model again.
void handleKeyDown(const SDL_KeyboardEvent& event);

// Opens the window, loads the model and runs frames until the window is
// closed. Returns main's exit status: 0 after a close request, 1 when the
// video mode cannot be set.
int runTumblebox();
