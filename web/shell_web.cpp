// The shell's platform hooks in a web page, where there is neither an X
// display to lose, nor a signal to catch, nor a GL library to unload: they
// do nothing.
#include "gl_library.h"
#include "lost_display.h"
#include "quit_signals.h"

void holdQuitSignalsForStartUp() {}
void handQuitSignalsToFrameLoop() {}
void endOnLostDisplay() {}
void keepGlLibraryLoaded() {}
