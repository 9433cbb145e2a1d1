// The EGL library SDL opens for a Wayland window, kept loaded to the end of
// the process. SDL 3 (under SDL 1.2 over SDL 2 on Debian testing) closes it
// again in SDL_Quit, and with it Mesa's driver, while llvmpipe's worker
// threads still run in the driver's code: now and then the program then
// ends by signal 11 after its window has gone.
#pragma once

// Marks the EGL library SDL has loaded as never to be unloaded, so SDL's
// dlclose leaves it, and the driver it brought in, in place. Loads nothing:
// where SDL drew without EGL (X11's GLX, classic SDL 1.2, the test doubles)
// nothing changes. Called once the window is open.
void keepGlLibraryLoaded();
