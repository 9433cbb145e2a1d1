// Finds a demo's window on the X server and sends it the close request.
#include "x_window.h"

// Scans the root window's direct children for the first viewable one of exactly the given size,
// and asks a window to close through a client message.
Window findProgramWindow(Display* x, int width, int height) {
    Window root = DefaultRootWindow(x);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(x, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        // A child destroyed since XQueryTree fails here and is skipped, provided the X error
        // handler returns.
        if (XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable &&
            attributes.width == width && attributes.height == height) {
            found = children[i];
        }
    }
    if (children) XFree(children);
    return found;
}

void requestWindowClose(Display* x, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(x, window, False, NoEventMask, &event);
    // XSendEvent only queues the request; this flushes it and waits until the server has handled
    // it.
    XSync(x, False);
}
