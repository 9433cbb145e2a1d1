// A demo's window as another X client sees it: found on the server, and
// asked to close as a window manager would. For what drives the programs
// from outside: the real-window tests and the start-up benchmark.
#pragma once

#include <X11/Xlib.h>

// The mapped top-level window `width` by `height` pixels; with one program at
// a time on the server, that program's. 0 while there is none.
Window findProgramWindow(Display* x, int width, int height);

// Sends WM_DELETE_WINDOW to `window`, as a window manager's close button does.
void requestWindowClose(Display* x, Window window);
