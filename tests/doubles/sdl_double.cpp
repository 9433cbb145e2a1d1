// Recording double of the SDL 1.2 functions the demos call, playing back the
// script the test set up.
#include "recorder_internal.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

using doubles::record;
using doubles::script;

namespace {
volatile std::sig_atomic_t quitSignals = 0;

void countQuitSignal(int) { quitSignals = quitSignals + 1; }

// As SDL 1.2 does: a handler only where the signal still has its default action.
void catchQuitSignal(int signal) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    if (action.sa_handler != SIG_DFL) return;
    action.sa_handler = countQuitSignal;
    sigaction(signal, &action, nullptr);
}

void releaseQuitSignal(int signal) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    if (action.sa_handler == countQuitSignal) std::signal(signal, SIG_DFL);
}

// The surface of the mode the script sets; null when the mode fails.
SDL_Surface* modeSurface() {
    static SDL_Surface surface{};
    if (script().videoModeFails) return nullptr;
    surface.w = script().videoWidth;
    surface.h = script().videoHeight;
    return &surface;
}
}  // namespace

namespace doubles {
int quitSignalsCaught() { return quitSignals; }

void releaseQuitSignals() {
    releaseQuitSignal(SIGINT);
    releaseQuitSignal(SIGTERM);
    quitSignals = 0;
}
}  // namespace doubles

extern "C" {

int SDL_Init(Uint32 flags) {
    record("SDL_Init", {static_cast<double>(flags)});
    if (script().initFails) return -1;
    if (script().catchQuitSignals) {
        catchQuitSignal(SIGINT);
        catchQuitSignal(SIGTERM);
    }
    return 0;
}

// Also announced on standard error, so that a death test can see that the
// exit handlers ran it.
void SDL_Quit(void) {
    record("SDL_Quit", {});
    std::fputs("SDL_Quit\n", stderr);
    releaseQuitSignal(SIGINT);
    releaseQuitSignal(SIGTERM);
}

char* SDL_VideoDriverName(char* namebuf, int maxlen) {
    record("SDL_VideoDriverName", {});
    const std::string& name = script().videoDriver;
    if (namebuf == nullptr || maxlen <= 0) return nullptr;
    const std::size_t length = std::min(name.size(), static_cast<std::size_t>(maxlen - 1));
    name.copy(namebuf, length);
    namebuf[length] = '\0';
    return namebuf;
}

char* SDL_GetError(void) { return const_cast<char*>(script().error.c_str()); }

int SDL_GL_SetAttribute(SDL_GLattr attr, int value) {
    record("SDL_GL_SetAttribute", {static_cast<double>(attr), static_cast<double>(value)});
    return 0;
}

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
    record("SDL_SetVideoMode", {static_cast<double>(width), static_cast<double>(height), static_cast<double>(bpp),
                                static_cast<double>(flags)});
    return modeSurface();
}

// As if the mode had been set, so that the GL set-up can be tested alone.
SDL_Surface* SDL_GetVideoSurface(void) {
    record("SDL_GetVideoSurface", {});
    return modeSurface();
}

const SDL_VideoInfo* SDL_GetVideoInfo(void) {
    record("SDL_GetVideoInfo", {});
    static SDL_VideoInfo info{};
    const bool desktop = script().desktopWidth > 0;
    info.current_w = desktop ? script().desktopWidth : script().videoWidth;
    info.current_h = desktop ? script().desktopHeight : script().videoHeight;
    return &info;
}

int SDL_PollEvent(SDL_Event* event) {
    auto& drains = script().drains;
    if (drains.empty()) doubles::scriptExhausted();
    std::vector<SDL_Event>& pending = drains.front();
    if (pending.empty()) {
        drains.pop_front();
        record("SDL_PollEvent", {0});
        return 0;
    }
    *event = pending.front();
    pending.erase(pending.begin());
    const bool isKey = event->type == SDL_KEYDOWN || event->type == SDL_KEYUP;
    record("SDL_PollEvent", {static_cast<double>(event->type), isKey ? static_cast<double>(event->key.keysym.sym) : 0.0});
    return 1;
}

Uint32 SDL_GetTicks(void) {
    auto& ticks = script().ticks;
    if (!ticks.empty()) {
        script().lastTick = ticks.front();
        ticks.pop_front();
    }
    record("SDL_GetTicks", {static_cast<double>(script().lastTick)});
    return script().lastTick;
}

void SDL_GL_SwapBuffers(void) { record("SDL_GL_SwapBuffers", {}); }

}  // extern "C"
