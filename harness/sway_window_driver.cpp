// A demo's window on sway: found in sway's tree by the program's process,
// keys typed by wtype's virtual keyboard, the close request and the focus
// through sway's IPC, pixels captured from the output by grim.
#include "deadline.h"
#include "sway_server.h"
#include "sway_tree.h"
#include "window_driver.h"

#include <X11/Xlib.h>

#include <map>
#include <sstream>

namespace {
constexpr int kHelperTimeoutMs = 10000;
// A virtual keyboard's keymap must reach the program before its first key,
// or the key is lost (or SDL 2.32 crashes on it): wtype waits this long.
constexpr int kKeymapSettleMs = 300;
// How long a press takes from wtype's wait to the program, to be safe.
constexpr int kKeyArrivesMs = 200;
constexpr int kTapMs = 50;  // between a tapped key's press and its release
// A key pressed elsewhere goes down this long after its keyboard joins the
// seat: time for the window to meet the keyboard, then lose the focus.
constexpr int kPressElsewhereAfterMs = 1000;
// Longer than any test holds a key; a hold the harness forgot still ends.
constexpr int kLongestHoldMs = 60000;
constexpr int kKeyboardTimeoutMs = 5000;
constexpr int kPollIntervalMs = 10;

// XKB's name of a key symbol, the name wtype takes ("Escape", "space", "Up").
std::string keyName(unsigned long keysym) {
    const char* name = XKeysymToString(keysym);
    return name != nullptr ? name : "";
}

// A binary PPM (P6) of 8-bit channels, as grim writes it.
Screenshot readPpm(const std::string& data) {
    Screenshot shot;
    std::istringstream header(data);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    header >> magic >> width >> height >> maximum;
    if (!header || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) return shot;
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;  // one whitespace byte
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
    if (data.size() < start + bytes) return shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(start),
                    data.begin() + static_cast<std::ptrdiff_t>(start + bytes));
    return shot;
}

class SwayWindowDriver : public WindowDriver {
public:
    explicit SwayWindowDriver(const SwayServer& sway) : sway_(sway) {}
    ~SwayWindowDriver() override {
        for (const auto& [keysym, pid] : holds_) stopHelper(pid);
    }

    unsigned long findWindow(pid_t pid) override {
        const std::optional<std::string> tree = sway_.message({"-t", "get_tree"});
        const std::optional<SwayView> view = tree ? findViewOfProcess(*tree, pid) : std::nullopt;
        // Floating, the window is in place once it has its own size; tiled,
        // it has the tile's from the start.
        const bool ownSize = view && view->width == kDemoWindowWidth && view->height == kDemoWindowHeight;
        const bool tileSize = view && view->width > 0 && view->height > 0;
        const bool placed = view && view->visible && (sway_.tilesWindows() ? tileSize : ownSize);
        if (!placed) return 0;
        view_ = *view;
        return static_cast<unsigned long>(view_.id);
    }

    void pressKey(unsigned long keysym) override {
        focus();
        hold(keysym, kKeymapSettleMs);
        pauseMs(kKeymapSettleMs + kKeyArrivesMs);
    }

    // The window meets the new keyboard first, with the focus; then the
    // workspace takes the focus, the window staying in view, and the key goes
    // down. Met only on the window's next entry, with the key already held,
    // the keyboard would crash SDL 2 (2.26 here, as 2.32): its key lookup
    // runs before it has the keyboard's layout group.
    void pressKeyElsewhere(unsigned long keysym) override {
        focus();
        hold(keysym, kPressElsewhereAfterMs);
        pauseMs(kKeymapSettleMs + kKeyArrivesMs);
        sway_.message({criteria(), "focus", "parent"});
        pauseMs(kPressElsewhereAfterMs - kKeymapSettleMs);
    }

    // The virtual keyboard that holds the key goes; sway releases its keys
    // to the window that has the focus, after the window's entry if it was
    // elsewhere: that waits as a new keyboard's first key does.
    void releaseKey(unsigned long keysym) override {
        if (!focused()) {
            focus();
            pauseMs(kKeymapSettleMs);
        }
        const auto held = holds_.find(keysym);
        if (held == holds_.end()) return;
        stopHelper(held->second);
        holds_.erase(held);
        if (holds_.empty()) waitForKeyboards(false);
    }

    void tapKey(unsigned long keysym) override {
        focus();
        const std::string name = keyName(keysym);
        runHelper({"wtype", "-s", std::to_string(kKeymapSettleMs), "-P", name, "-s", std::to_string(kTapMs), "-p", name},
                  sway_.clientEnvironment(), kHelperTimeoutMs);
        if (holds_.empty()) waitForKeyboards(false);
    }

    void requestClose() override { sway_.message({criteria(), "kill"}); }

    Screenshot capture() override {
        const std::string area = std::to_string(view_.x) + "," + std::to_string(view_.y) + " " +
                                 std::to_string(view_.width) + "x" + std::to_string(view_.height);
        const HelperResult grabbed =
            runHelper({"grim", "-t", "ppm", "-g", area, "-"}, sway_.clientEnvironment(), kHelperTimeoutMs);
        if (!grabbed.ran || grabbed.status != 0) return {};
        return readPpm(grabbed.output);
    }

private:
    std::string criteria() const { return "[con_id=" + std::to_string(view_.id) + "]"; }

    void focus() { sway_.message({criteria(), "focus"}); }

    bool focused() const {
        const std::optional<std::string> tree = sway_.message({"-t", "get_tree"});
        return tree && focusedViewId(*tree) == view_.id;
    }

    // A virtual keyboard of its own presses the key `afterMs` after it
    // joins the seat, and keeps it down; this returns once it has joined.
    void hold(unsigned long keysym, int afterMs) {
        const std::string name = keyName(keysym);
        const pid_t pid = startHelper(
            {"wtype", "-s", std::to_string(afterMs), "-P", name, "-s", std::to_string(kLongestHoldMs)},
            sway_.clientEnvironment());
        if (pid <= 0) return;
        holds_[keysym] = pid;
        waitForKeyboards(true);
    }

    // Waits until the seat has a keyboard (`present`) or has none left: the
    // seat has no keyboard but the virtual ones the harness makes.
    void waitForKeyboards(bool present) {
        for (const Deadline deadline(kKeyboardTimeoutMs); !deadline.passed();) {
            const std::optional<std::string> inputs = sway_.message({"-t", "get_inputs"});
            const std::optional<Json> devices = inputs ? parseJson(*inputs) : std::nullopt;
            bool keyboard = false;
            if (devices) {
                for (const Json& device : arrayItems(*devices)) {
                    keyboard = keyboard || textOr(device, "type", "") == "keyboard";
                }
            }
            if (devices && keyboard == present) return;
            pauseMs(kPollIntervalMs);
        }
    }

    const SwayServer& sway_;
    SwayView view_;
    std::map<unsigned long, pid_t> holds_;  // keys held down, by the wtype that holds each
};
}  // namespace

std::unique_ptr<WindowDriver> connectToSway(const SwayServer& sway) {
    return std::make_unique<SwayWindowDriver>(sway);
}
