// The platform hooks on Linux: sigaction for the quit signals, Xlib's
// broken-connection handler and the EGL library through the dynamic loader,
// libcaca kept off the terminal, and open(2)'s flags for the texture file.
#include "platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kQuitSignals[] = {SIGINT, SIGTERM};
constexpr int kQuitSignalCount = sizeof(kQuitSignals) / sizeof(kQuitSignals[0]);
bool held = false;
// What each quit signal had when start-up took it over: SDL's handler, or
// the default where SDL installed none.
struct sigaction savedActions[kQuitSignalCount];

// Xlib's types as far as we use them; its headers are not needed to build.
struct XlibDisplay;
using IoErrorHandler = int (*)(XlibDisplay*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using DisplayString = char* (*)(XlibDisplay*);

const char* const kXlibName = "libX11.so.6";

DisplayString displayString = nullptr;

// Xlib calls this once any request finds the connection gone; it must not
// return. _exit skips the exit handlers, so SDL_Quit never touches the dead
// connection.
int endProcess(XlibDisplay* display) {
    const char* name = displayString ? displayString(display) : nullptr;
    std::fprintf(stderr, "Se ha perdido la conexión con el display \"%s\"\n", name ? name : "");
    std::fflush(stderr);
    _exit(kExitLostDisplay);
}

// glvnd's EGL, which loads Mesa's and keeps it until it is unloaded itself.
const char* const kEglLibraryName = "libEGL.so.1";

// libcaca's choice of output, and its output that draws nowhere.
const char* const kCacaOutputVariable = "CACA_DRIVER";
const char* const kCacaNoOutput = "null";

constexpr int kTextureOpenFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
}  // namespace

// A signal the program was started with ignored (nohup, a background job of
// a script) stays ignored, as SDL leaves it.
void holdQuitSignalsForStartUp() {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    for (int i = 0; i < kQuitSignalCount; ++i) {
        sigaction(kQuitSignals[i], nullptr, &savedActions[i]);
        if (savedActions[i].sa_handler != SIG_IGN) sigaction(kQuitSignals[i], &defaultAction, nullptr);
    }
    held = true;
}

void handQuitSignalsToFrameLoop() {
    if (!held) return;
    for (int i = 0; i < kQuitSignalCount; ++i) sigaction(kQuitSignals[i], &savedActions[i], nullptr);
    held = false;
}

void endOnLostDisplay() {
    // RTLD_NOLOAD: only the libX11 that SDL already brought in, never a new one.
    void* xlib = dlopen(kXlibName, RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    const auto setHandler = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    displayString = reinterpret_cast<DisplayString>(dlsym(xlib, "XDisplayString"));
    if (setHandler != nullptr) setHandler(endProcess);
    // A request written to the dead connection raises SIGPIPE, whose default
    // action would end the program by signal before Xlib could see the
    // broken connection; ignored, the write fails and the handler runs.
    // A handler someone else installed is left in place.
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
    // The handle stays open: the handler lives as long as the connection.
}

void keepGlLibraryLoaded() {
    // RTLD_NOLOAD: only the library SDL already opened, never a new one;
    // RTLD_NODELETE: no dlclose unloads it, SDL's included. The handle is
    // not closed: it is one more reference, and the flag outlives it.
    dlopen(kEglLibraryName, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void keepTextTerminalDriverOffTheTerminal() { setenv(kCacaOutputVariable, kCacaNoOutput, 1); }

int openFileToRead(const char* path) { return open(path, kTextureOpenFlags); }

// The stream is all a Linux user has: a terminal, a log, or a launcher's.
void showStartUpFailure(const char*) {}

// The installed launchers start the programs in their data directory, and
// a build's run directory is where they are started from.
void enterProgramFolder() {}
