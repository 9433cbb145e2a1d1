// The X server going away under a running program (a logout, an Xvfb that
// ended). Xlib's own answer is to print a line and call exit, whose exit
// handlers then run SDL_Quit on the dead connection: SDL 1.2 over SDL 2
// spins there for ever at full CPU, deaf to SIGINT and SIGTERM. We end the
// process ourselves instead, with one line and no exit handlers.
#pragma once

// main's exit status once the connection to the display is lost.
constexpr int kExitLostDisplay = 1;

// When SDL has loaded libX11, replaces Xlib's handler of a broken connection
// with one that prints "Se ha perdido la conexión con el display ..." on
// standard error and ends the process at once with kExitLostDisplay. Xlib
// is looked up at run time, so the programs do not link it; without it
// (SDL on Wayland, or the test doubles) nothing changes. Called once the
// window is open, after SDL has set up its own handlers.
void endOnLostDisplay();
