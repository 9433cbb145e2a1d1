// Opens the demos' one window with its OpenGL context and sets the GL state
// and projection that both demos draw with.
#pragma once

// main's exit status when SDL cannot start or the video mode cannot be set.
constexpr int kExitNoVideo = 1;

// Starts SDL's video, registers SDL_Quit for every way out of the process and
// opens the 640x480x32 double-buffered OpenGL window. If SDL cannot start, it
// prints why on standard error and exits with status 1. If the video mode
// cannot be set, it prints why on standard output and returns false; the
// caller then returns 1 from main without touching OpenGL.
bool initVideo();

// Clear values, depth test, the 45-degree perspective, and the modelview
// matrix left current with the identity. Needs the context of initVideo.
void initGLState();
