// installed_demo_check DEMO COMMAND: starts COMMAND, a script that starts an
// installed demo (in the package test, inside a chroot), on a private Xvfb;
// checks that it draws what DEMO draws and ends with 0 on a close request.
// Prints one line; exits 0 when all holds, 1 when not, 2 on bad usage.
#include "demo_process.h"
#include "installed_picture.h"
#include "xvfb_server.h"

#include <cstdio>
#include <string>

namespace {
constexpr int kFirstFramesMs = 700;
constexpr int kExitTimeoutMs = 15000;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int fail(const std::string& demo, const std::string& why) {
    std::printf("installed_demo_check: %s: %s\n", demo.c_str(), why.c_str());
    return kExitFailed;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[1]) != "tumblebox" && std::string(argv[1]) != "spiralgrove")) {
        std::fprintf(stderr, "usage: installed_demo_check tumblebox|spiralgrove COMMAND\n");
        return kExitUsage;
    }
    const std::string demo = argv[1];
    XvfbServer server;
    if (server.display().empty()) return fail(demo, "no Xvfb: " + server.failure());

    DemoOptions options;
    options.program = argv[2];
    options.workDir = "/";
    options.display = server.display();
    DemoProcess started = DemoProcess::start(options);
    if (!started.hasWindow()) {
        return fail(demo, "no window; output: " + started.standardOutput() + started.standardError());
    }
    pauseMs(kFirstFramesMs);
    const std::string fault = installed::pictureFault(demo, started.capture());
    started.requestClose();
    const ExitResult ended = started.waitForExit(kExitTimeoutMs);
    if (!fault.empty()) return fail(demo, fault);
    if (!ended.exited || ended.status != 0) {
        return fail(demo, "did not end with 0 on a close request (status " + std::to_string(ended.status) +
                              ", signal " + std::to_string(ended.signal) + "): " + started.standardError());
    }
    std::printf("installed_demo_check: %s drew its picture and ended with 0\n", demo.c_str());
    return 0;
}
