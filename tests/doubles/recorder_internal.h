// What the GL and SDL doubles share behind the recorder's public interface.
#pragma once

#include "recorder.h"

#include <deque>
#include <set>
#include <string>

namespace doubles {

struct Script {
    bool initFails = false;
    bool videoModeFails = false;
    std::string error = "no error";
    std::string videoDriver = "x11";
    bool catchQuitSignals = false;  // SDL_Init installs SIGINT and SIGTERM handlers, as SDL does
    int videoWidth = 640;   // the mode SDL sets, pixels
    int videoHeight = 480;
    int desktopWidth = 0;   // what SDL_GetVideoInfo reports instead, when not 0
    int desktopHeight = 0;
    std::deque<std::vector<SDL_Event>> drains;
    bool drainOpen = false;  // the current drain has begun handing out events
    std::deque<std::uint32_t> ticks;
    std::uint32_t lastTick = 0;
    std::set<unsigned> liveLists;
    unsigned nextListName = 1;
    unsigned nextTextureName = 1;
};

Script& script();
void record(const char* name, std::initializer_list<double> args);
void recordBytes(const char* name, std::initializer_list<double> args, std::vector<unsigned char> bytes);
[[noreturn]] void scriptExhausted();
// Puts back the default action of the signals SDL_Init caught, and forgets the count.
void releaseQuitSignals();

}  // namespace doubles
