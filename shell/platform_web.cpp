// The platform hooks in a web page, where there is neither an X display to
// lose, nor a signal to catch, nor a GL library to unload, nor a terminal:
// they do nothing, but for the texture file, opened as on Linux from the
// page's in-memory file system, and a start-up line, written as on Linux.
#include "platform.h"

#include <fcntl.h>

#include <cstdlib>

namespace {
constexpr int kTextureOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
}  // namespace

void holdQuitSignalsForStartUp() {}
void handQuitSignalsToFrameLoop() {}
void endOnLostDisplay() {}
void keepGlLibraryLoaded() {}

// Emscripten's SDL 1.2 has no text-terminal driver; CACA_DRIVER is still set
// as on Linux, so the program's environment is the same.
void keepTextTerminalDriverOffTheTerminal() { setenv("CACA_DRIVER", "null", 1); }

int openFileToRead(const char* path) { return open(path, kTextureOpenFlags); }

// Emscripten hands both streams to the page, as on Linux.
void showStartUpFailure(const char*) {}

// The page's files are packed at the root of its file system, the working
// directory it starts in.
void enterProgramFolder() {}
