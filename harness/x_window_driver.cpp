// A demo's window on an X server: found by its size, real keys through
// XTest, WM_DELETE_WINDOW as the close request, pixels with XGetImage.
#include "window_driver.h"
#include "x_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <utility>

namespace {
constexpr int kConnectAttempts = 5;
constexpr int kFocusSettleMs = 100;

// A window can vanish between finding it and using it (SDL replaces its
// windows while it sets the mode, and the demo may just have exited), so X
// errors are ignored; the next lookup finds the window anew.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Xvfb may drop a connection opened right after another one closed, so
// the harness's own connection is retried too.
Display* openDisplay(const std::string& name) {
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        if (Display* display = XOpenDisplay(name.c_str())) {
            XSetErrorHandler(ignoreXError);
            return display;
        }
        pauseMs(50);
    }
    return nullptr;
}

// The corner of the screen farthest from the window's centre, in root
// coordinates. SDL 1.2 opens its window at the origin but SDL 2 centres it,
// so no fixed point is outside it for both.
std::pair<int, int> pointOutsideWindow(Display* x, Window window) {
    const Window root = DefaultRootWindow(x);
    int left = 0;
    int top = 0;
    Window child = 0;
    XTranslateCoordinates(x, window, root, 0, 0, &left, &top, &child);
    const int screenWidth = DisplayWidth(x, DefaultScreen(x));
    const int screenHeight = DisplayHeight(x, DefaultScreen(x));
    const bool leftHalf = left + kDemoWindowWidth / 2 < screenWidth / 2;
    const bool topHalf = top + kDemoWindowHeight / 2 < screenHeight / 2;
    return {leftHalf ? screenWidth - 1 : 0, topHalf ? screenHeight - 1 : 0};
}

class XWindowDriver : public WindowDriver {
public:
    explicit XWindowDriver(Display* x) : x_(x) {}
    ~XWindowDriver() override { XCloseDisplay(x_); }

    // With one program at a time on the server, its window is the one of
    // the demos' size.
    unsigned long findWindow(pid_t) override {
        window_ = findProgramWindow(x_, kDemoWindowWidth, kDemoWindowHeight);
        return window_;
    }

    void pressKey(unsigned long keysym) override {
        focus();
        fakeKey(keysym, True);
    }

    void pressKeyElsewhere(unsigned long keysym) override {
        refreshWindow();
        const Window root = DefaultRootWindow(x_);
        XSetInputFocus(x_, root, RevertToPointerRoot, CurrentTime);
        // With the focus on the root, keys go to the window under the pointer.
        const auto [x, y] = pointOutsideWindow(x_, window_);
        XWarpPointer(x_, None, root, 0, 0, 0, 0, x, y);
        XSync(x_, False);
        pauseMs(kFocusSettleMs);
        fakeKey(keysym, True);
        pauseMs(kFocusSettleMs);
    }

    void releaseKey(unsigned long keysym) override {
        focus();
        fakeKey(keysym, False);
    }

    void tapKey(unsigned long keysym) override {
        pressKey(keysym);
        pauseMs(50);
        releaseKey(keysym);
    }

    void requestClose() override {
        refreshWindow();
        requestWindowClose(x_, window_);
    }

    Screenshot capture() override {
        Screenshot shot;
        refreshWindow();
        XImage* image = XGetImage(x_, window_, 0, 0, kDemoWindowWidth, kDemoWindowHeight, AllPlanes, ZPixmap);
        if (!image) return shot;
        shot.width = kDemoWindowWidth;
        shot.height = kDemoWindowHeight;
        shot.rgb.reserve(static_cast<std::size_t>(kDemoWindowWidth) * kDemoWindowHeight * 3);
        for (int y = 0; y < kDemoWindowHeight; ++y) {
            for (int x = 0; x < kDemoWindowWidth; ++x) {
                const unsigned long value = XGetPixel(image, x, y);
                shot.rgb.push_back(static_cast<std::uint8_t>((value & image->red_mask) >> 16));
                shot.rgb.push_back(static_cast<std::uint8_t>((value & image->green_mask) >> 8));
                shot.rgb.push_back(static_cast<std::uint8_t>(value & image->blue_mask));
            }
        }
        XDestroyImage(image);
        return shot;
    }

private:
    void refreshWindow() {
        if (const Window seen = findProgramWindow(x_, kDemoWindowWidth, kDemoWindowHeight)) window_ = seen;
    }

    void focus() {
        refreshWindow();
        XSetInputFocus(x_, window_, RevertToPointerRoot, CurrentTime);
        XWarpPointer(x_, None, window_, 0, 0, 0, 0, kDemoWindowWidth / 2, kDemoWindowHeight / 2);
        XSync(x_, False);
    }

    void fakeKey(unsigned long keysym, Bool down) {
        XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, keysym), down, CurrentTime);
        XSync(x_, False);
    }

    Display* x_;
    Window window_ = 0;
};
}  // namespace

std::unique_ptr<WindowDriver> connectToX(const std::string& display) {
    Display* x = openDisplay(display);
    if (x == nullptr) return nullptr;
    return std::make_unique<XWindowDriver>(x);
}
