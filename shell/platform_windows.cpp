// The platform hooks on Windows, which has what SDL 1.2 needs and little
// more: signal() alone for the quit signals, no Xlib, no text-terminal
// driver, and a C library whose files open in text mode unless told.
#include "platform.h"

#include <fcntl.h>

#include <csignal>

namespace {
constexpr int kQuitSignals[] = {SIGINT, SIGTERM};
constexpr int kQuitSignalCount = sizeof(kQuitSignals) / sizeof(kQuitSignals[0]);
bool held = false;
// A handler is a function, without flags or mask.
using SignalHandler = void (*)(int);
SignalHandler savedHandlers[kQuitSignalCount];

// Windows has no FIFOs or terminals to block on, and its default text mode
// would turn the image's CR LF bytes into LF.
constexpr int kTextureOpenFlags = O_RDONLY | O_BINARY;
}  // namespace

void holdQuitSignalsForStartUp() {
    for (int i = 0; i < kQuitSignalCount; ++i) {
        savedHandlers[i] = std::signal(kQuitSignals[i], SIG_DFL);
        if (savedHandlers[i] == SIG_IGN) std::signal(kQuitSignals[i], SIG_IGN);
    }
    held = true;
}

void handQuitSignalsToFrameLoop() {
    if (!held) return;
    for (int i = 0; i < kQuitSignalCount; ++i) {
        if (savedHandlers[i] != SIG_ERR) std::signal(kQuitSignals[i], savedHandlers[i]);
    }
    held = false;
}

// No Xlib: SDL's windib reports a closed window as a quit event.
void endOnLostDisplay() {}

// opengl32 stays loaded as long as the process: nothing to keep.
void keepGlLibraryLoaded() {}

// SDL 1.2 has no text-terminal driver on Windows.
void keepTextTerminalDriverOffTheTerminal() {}

int openFileToRead(const char* path) { return open(path, kTextureOpenFlags); }
