// Ends the process with one line when Xlib finds its connection broken.
#include "lost_display.h"

#ifdef _WIN32
// No Xlib on Windows: SDL's windib reports a closed window as a quit event.
void endOnLostDisplay() {}
#else
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {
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
}  // namespace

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
#endif
