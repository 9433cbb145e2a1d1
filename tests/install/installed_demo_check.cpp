// installed_demo_check [--on-this-display] [--end-with close|escape] DEMO COMMAND:
// starts COMMAND, a script that starts an installed demo (in the package
// test, inside a chroot; in the package's autopkgtest, from the installed
// commands), on a private Xvfb or, with --on-this-display, on DISPLAY's
// server (xvfb-run's); checks that it draws what DEMO draws, takes its keys
// (tumblebox's Space, spiralgrove's arrows) and still draws it, and ends
// with 0 on a close request or, with --end-with escape, on Escape.
// Prints one line; exits 0 when all holds, 1 when not, 2 on bad usage.
#include "demo_process.h"
#include "installed_picture.h"
#include "xvfb_server.h"

#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
constexpr int kFirstFramesMs = 700;
constexpr int kKeyHeldMs = 400;
constexpr int kExitTimeoutMs = 15000;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int fail(const std::string& demo, const std::string& why) {
    std::printf("installed_demo_check: %s: %s\n", demo.c_str(), why.c_str());
    return kExitFailed;
}

int usage() {
    std::fprintf(stderr,
                 "usage: installed_demo_check [--on-this-display] [--end-with close|escape] tumblebox|spiralgrove COMMAND\n");
    return kExitUsage;
}

// The demo's own keys, as a user presses them.
void pressDemoKeys(const std::string& demo, DemoProcess& started) {
    if (demo == "tumblebox") {
        started.tapKey(XK_space);
        pauseMs(kKeyHeldMs);
        return;
    }
    for (unsigned long key : {XK_Up, XK_Left, XK_Down, XK_Right}) {
        started.pressKey(key);
        pauseMs(kKeyHeldMs);
        started.releaseKey(key);
    }
}
}  // namespace

int main(int argc, char** argv) {
    bool onThisDisplay = false;
    bool endWithEscape = false;
    int next = 1;
    for (; next < argc && std::string(argv[next]).rfind("--", 0) == 0; ++next) {
        const std::string option = argv[next];
        if (option == "--on-this-display") {
            onThisDisplay = true;
        } else if (option == "--end-with" && next + 1 < argc) {
            const std::string how = argv[++next];
            if (how != "close" && how != "escape") return usage();
            endWithEscape = how == "escape";
        } else {
            return usage();
        }
    }
    if (argc - next != 2) return usage();
    const std::string demo = argv[next];
    if (demo != "tumblebox" && demo != "spiralgrove") return usage();

    std::unique_ptr<XvfbServer> server;
    std::string display;
    if (onThisDisplay) {
        const char* given = std::getenv("DISPLAY");
        if (given == nullptr || *given == '\0') return fail(demo, "--on-this-display, but DISPLAY is unset");
        display = given;
    } else {
        server = std::make_unique<XvfbServer>();
        if (server->display().empty()) return fail(demo, "no Xvfb: " + server->failure());
        display = server->display();
    }

    DemoOptions options;
    options.program = argv[next + 1];
    options.workDir = "/";
    options.display = display;
    DemoProcess started = DemoProcess::start(options);
    if (!started.hasWindow()) {
        return fail(demo, "no window; output: " + started.standardOutput() + started.standardError());
    }
    pauseMs(kFirstFramesMs);
    std::string fault = installed::pictureFault(demo, started.capture());
    if (fault.empty()) {
        pressDemoKeys(demo, started);
        fault = installed::pictureFault(demo, started.capture());
        if (!fault.empty()) fault = "after its keys: " + fault;
    }
    if (endWithEscape) {
        started.tapKey(XK_Escape);
    } else {
        started.requestClose();
    }
    const ExitResult ended = started.waitForExit(kExitTimeoutMs);
    if (!fault.empty()) return fail(demo, fault);
    const std::string how = endWithEscape ? "Escape" : "a close request";
    if (!ended.exited || ended.status != 0) {
        return fail(demo, "did not end with 0 on " + how + " (status " + std::to_string(ended.status) + ", signal " +
                              std::to_string(ended.signal) + "): " + started.standardError());
    }
    std::printf("installed_demo_check: %s drew its picture, took its keys and ended with 0 on %s\n", demo.c_str(),
                how.c_str());
    return 0;
}
