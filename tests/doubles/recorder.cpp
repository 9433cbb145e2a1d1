// The call log and the SDL script shared by the GL and SDL doubles.
#include "recorder.h"
#include "recorder_internal.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sstream>

namespace doubles {
namespace {
// Holds the two pieces of state the doubles share: this log, which grows by one entry per recorded
// call, and the script, which tests fill in and the doubles consult. Tests reset both, queue
// events and answers, run the program, then read the log back as calls, names or text.
std::vector<Call> log;
}  // namespace

Script& script() {
    // Built on first use and handed out by reference, so callers change it in place; reset assigns
    // over it and the reference stays valid.
    static Script state;
    return state;
}

void record(const char* name, std::initializer_list<double> args) {
    log.push_back(Call{name, std::vector<double>(args), {}});
}

void recordBytes(const char* name, std::initializer_list<double> args, std::vector<unsigned char> bytes) {
    log.push_back(Call{name, std::vector<double>(args), std::move(bytes)});
}

std::string Call::text() const {
    std::ostringstream out;
    // Seventeen significant digits tell any two doubles apart: 0.1f prints as 0.10000000149011612,
    // while 1 stays 1.
    out.precision(17);
    out << name << '(';
    for (std::size_t i = 0; i < args.size(); ++i) {
        out << (i ? ", " : "") << args[i];
    }
    out << ')';
    return out.str();
}

// This is the live log, so a later record or reset can invalidate references to its entries;
// callsNamed returns copies instead.
const std::vector<Call>& calls() { return log; }

std::vector<Call> callsNamed(const std::string& name) {
    std::vector<Call> found;
    for (const Call& call : log) {
        if (call.name == name) found.push_back(call);
    }
    return found;
}

std::vector<std::string> callTexts() {
    std::vector<std::string> texts;
    for (const Call& call : log) texts.push_back(call.text());
    return texts;
}

std::vector<std::string> callNames(std::initializer_list<const char*> ignored) {
    std::vector<std::string> names;
    for (const Call& call : log) {
        bool skip = false;
        // Compares the text, not the pointers; with nothing ignored, every name is kept.
        for (const char* name : ignored) skip = skip || call.name == name;
        if (!skip) names.push_back(call.name);
    }
    return names;
}

std::string dump() {
    std::string out;
    for (const Call& call : log) out += call.text() + "\n";
    return out;
}

void reset() {
    log.clear();
    script() = Script{};
    // The signal handlers belong to the process, not to Script, so replacing the script does not
    // undo them.
    releaseQuitSignals();
}

void failSdlInit(const char* error) {
    script().initFails = true;
    // Both failure setters share this one message, so the later call's text wins.
    script().error = error;
}

void failVideoMode(const char* error) {
    script().videoModeFails = true;
    script().error = error;
}

void setVideoSize(int width, int height) {
    script().videoWidth = width;
    script().videoHeight = height;
}

void setDesktopSize(int width, int height) {
    script().desktopWidth = width;
    script().desktopHeight = height;
}

void setVideoDriver(const char* name) { script().videoDriver = name; }

void catchQuitSignals() { script().catchQuitSignals = true; }

// An empty vector still queues a drain, which gives a frame without input.
void queueDrain(std::vector<SDL_Event> events) { script().drains.push_back(std::move(events)); }

void queueTicks(std::vector<std::uint32_t> ticks) {
    for (std::uint32_t tick : ticks) script().ticks.push_back(tick);
}

SDL_Event keyDown(SDLKey key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    return event;
}

SDL_Event keyUp(SDLKey key) {
    // Starting from keyDown keeps the key the same; only the type and state change.
    SDL_Event event = keyDown(key);
    event.type = SDL_KEYUP;
    event.key.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    return event;
}

SDL_Event quitRequest() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

SDL_Event otherEvent(Uint8 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

int liveDisplayLists() { return static_cast<int>(script().liveLists.size()); }

[[noreturn]] void scriptExhausted() {
    // The log is printed first because abort ends the whole test process, and the log is lost with
    // it.
    std::fprintf(stderr, "SDL double: the program polled past the end of its scripted events\n%s", dump().c_str());
    std::abort();
}

}  // namespace doubles
