// Opens the demos' one window with its OpenGL context and sets the GL state
// and projection that both demos draw with.
#pragma once

// main's exit status when SDL cannot start or the video mode cannot be set.
constexpr int kExitNoVideo = 1;

// Starts SDL's video, registers SDL_Quit for every way out of the process and
// opens the 640x480x32 double-buffered OpenGL window. If SDL cannot start, it
// prints why on standard error and exits with status 1. If SDL could start
// only on a driver that shows no window (no display, and no SDL_VIDEODRIVER
// chosen), it shuts SDL down, prints so on standard output and returns
// false; so it does when the video mode cannot be set. Unless a driver was
// chosen, it sets CACA_DRIVER to "null" first, so that SDL 1.2's
// text-terminal driver, refused anyway, never takes the terminal. The caller then
// returns 1 from main without touching OpenGL. Until the caller hands them
// to the frame loop (handQuitSignalsToFrameLoop), SIGINT and SIGTERM end
// the process at once; once the window is open, losing the X display ends
// it with one line and status 1, and the EGL library SDL
// opened for it stays loaded to the end of the process (platform.h). Its
// lines go out through tellStartUpFailure, which on Windows also shows
// them in a message box.
bool initVideo();

// Clear values, depth test, the 45-degree perspective, and the modelview
// matrix left current with the identity. Needs the context of initVideo.
void initGLState();
