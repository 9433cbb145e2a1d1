// The shell's platform hooks in a web page, where there is neither an X
// display to lose nor a signal to catch: they do nothing.
#include "lost_display.h"
#include "quit_signals.h"

void holdQuitSignalsForStartUp() {}
void handQuitSignalsToFrameLoop() {}
void endOnLostDisplay() {}
