// Default action for SIGINT and SIGTERM during start-up, SDL's handlers in
// the frame loop.
#include "quit_signals.h"

#include <csignal>

namespace {
constexpr int kQuitSignals[] = {SIGINT, SIGTERM};
constexpr int kQuitSignalCount = sizeof(kQuitSignals) / sizeof(kQuitSignals[0]);
bool held = false;
}  // namespace

#ifdef _WIN32
// Windows has signal() alone: a handler is a function, without flags or mask.
namespace {
using SignalHandler = void (*)(int);
SignalHandler savedHandlers[kQuitSignalCount];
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
#else
namespace {
// What each quit signal had when start-up took it over: SDL's handler, or
// the default where SDL installed none.
struct sigaction savedActions[kQuitSignalCount];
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
#endif
