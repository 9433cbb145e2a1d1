// Runs one demo under a private Xvfb on a fixed key script and saves a
// screenshot and frames 100 ms apart, for tools/make-pictures.
#include "demo_process.h"
#include "xvfb_server.h"

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kFrameIntervalMs = 100;  // 10 frames a second
constexpr int kExitTimeoutMs = 10000;

struct KeyStep {
    int atMs;  // from the first frame
    unsigned long keysym;
    bool press;  // else release
};

struct Script {
    const char* program;
    int screenshotAtMs;  // from the window's appearance
    int framesFromMs;    // likewise: when the run of frames begins
    int frameCount;
    std::vector<KeyStep> keys;
};

// tumblebox: the screenshot while the first throw is in the air; the frames
// follow it to the wall, then space throws again.
Script tumbleboxScript() {
    return {TUMBLEBOX_PROGRAM, 700, 0, 40, {{2500, XK_space, true}, {2550, XK_space, false}}};
}

// spiralgrove: the screenshot as it starts, from the marker among the
// trees; the frames stand, walk, turn left and walk again, short walks, as
// the walker crosses the whole forest in about eight seconds.
Script spiralgroveScript() {
    return {SPIRALGROVE_PROGRAM,
            1500,
            0,
            40,
            {{600, XK_Up, true},
             {1400, XK_Up, false},
             {1600, XK_Left, true},
             {2500, XK_Left, false},
             {2700, XK_Up, true},
             {3300, XK_Up, false}}};
}

void sleepUntil(Clock::time_point when) { std::this_thread::sleep_until(when); }

Clock::time_point after(Clock::time_point start, int ms) { return start + std::chrono::milliseconds(ms); }

// The frames, every kFrameIntervalMs, with each key step made as its time
// comes; keys are sent between captures, never during one.
bool takeFrames(DemoProcess& demo, const Script& script, const std::string& outDir, Clock::time_point start) {
    std::size_t nextKey = 0;
    std::vector<KeyStep> keys = script.keys;
    std::stable_sort(keys.begin(), keys.end(), [](const KeyStep& a, const KeyStep& b) { return a.atMs < b.atMs; });
    for (int frame = 0; frame < script.frameCount; ++frame) {
        const int frameMs = script.framesFromMs + frame * kFrameIntervalMs;
        while (nextKey < keys.size() && keys[nextKey].atMs <= frameMs) {
            sleepUntil(after(start, keys[nextKey].atMs));
            const KeyStep& step = keys[nextKey++];
            step.press ? demo.pressKey(step.keysym) : demo.releaseKey(step.keysym);
        }
        sleepUntil(after(start, frameMs));
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%03d.png", frame);
        if (!demo.capture().savePng(outDir + name)) return false;
    }
    return true;
}

int run(const Script& script, const std::string& outDir) {
    XvfbServer server;
    if (server.display().empty()) {
        std::fprintf(stderr, "take_pictures: %s\n", server.failure().c_str());
        return 1;
    }
    DemoOptions options;
    options.program = script.program;
    options.workDir = DEMOS_RUN_DIR;
    options.display = server.display();
    DemoProcess demo = DemoProcess::start(options);
    if (!demo.hasWindow()) {
        std::fprintf(stderr, "take_pictures: %s opened no window: %s\n", script.program, demo.standardError().c_str());
        return 1;
    }

    // The screenshot comes from a run of its own, so the frames start fresh.
    const Clock::time_point shown = Clock::now();
    sleepUntil(after(shown, script.screenshotAtMs));
    const bool saved = demo.capture().savePng(outDir + "/screenshot.png");
    demo.requestClose();
    demo.waitForExit(kExitTimeoutMs);
    if (!saved) return 1;

    DemoProcess again = DemoProcess::start(options);
    if (!again.hasWindow()) return 1;
    const bool framed = takeFrames(again, script, outDir, Clock::now());
    again.requestClose();
    again.waitForExit(kExitTimeoutMs);
    return framed ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s tumblebox|spiralgrove OUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string demo = argv[1];
    if (demo == "tumblebox") return run(tumbleboxScript(), argv[2]);
    if (demo == "spiralgrove") return run(spiralgroveScript(), argv[2]);
    std::fprintf(stderr, "take_pictures: unknown demo '%s'\n", demo.c_str());
    return 2;
}
