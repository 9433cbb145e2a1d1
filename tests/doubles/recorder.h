// Recording doubles of the GL, GLU and SDL functions the demos call. Test
// binaries link these in place of the real libraries: every call is logged
// in order with its arguments, and SDL plays back a scripted run.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace doubles {

// One call of a GL, GLU or SDL function. Numbers are held as doubles, which
// hold every float and every GL enum exactly.
struct Call {
    std::string name;
    std::vector<double> args;
    std::vector<unsigned char> bytes;  // pixel data handed to glTexImage2D

    std::string text() const;  // "glVertex3f(1, -1, 0)", for failure messages
};

// Every call since the last reset(), in order.
const std::vector<Call>& calls();
// The calls with this name, in order.
std::vector<Call> callsNamed(const std::string& name);
// The text of every call, in order, as Call::text gives it.
std::vector<std::string> callTexts();
// The names of all calls, in order, leaving out those in `ignored`.
std::vector<std::string> callNames(std::initializer_list<const char*> ignored = {});
// The whole log, one call per line, for failure messages.
std::string dump();

// Forgets every call and every scripted answer; SDL then starts, the video
// mode sets, the display is 640x480 and the event queue is empty.
void reset();

// --- SDL script ---------------------------------------------------------
void failSdlInit(const char* error);       // SDL_Init returns -1
void failVideoMode(const char* error);     // SDL_SetVideoMode returns null
// The mode SDL sets: the size of its surface, and what SDL_GetVideoInfo reports.
void setVideoSize(int width, int height);
// What SDL_GetVideoInfo reports instead, the mode's surface keeping its size:
// the desktop's size, as SDL 1.2 over SDL 2 gives it.
void setDesktopSize(int width, int height);
void setVideoDriver(const char* name);     // what SDL_VideoDriverName reports ("x11" unless set)

// SDL_Init installs handlers of SIGINT and SIGTERM, as SDL does, that count
// the signals instead of queueing a quit event; SDL_Quit and reset() put
// the default action back.
void catchQuitSignals();
int quitSignalsCaught();

// The events one frame's drain delivers. Each call queues one drain: the
// double hands out its events and then reports an empty queue once. When
// every drain has been handed out the run has gone past its script, and the
// double aborts the process with a message rather than let a loop spin.
void queueDrain(std::vector<SDL_Event> events);

// Successive SDL_GetTicks readings; the last one repeats once they run out.
void queueTicks(std::vector<std::uint32_t> ticks);

SDL_Event keyDown(SDLKey key);
SDL_Event keyUp(SDLKey key);
SDL_Event quitRequest();
SDL_Event otherEvent(Uint8 type);

// --- GL state the doubles track ---------------------------------------------
// Display lists generated and not yet deleted.
int liveDisplayLists();

}  // namespace doubles
