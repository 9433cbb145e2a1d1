// The platform hooks on Windows, which has what SDL 1.2 needs and little
// more: signal() alone for the quit signals, no Xlib, no text-terminal
// driver, and a C library whose files open in text mode unless told; and
// programs started without a console, from any folder, so a start-up line
// is shown in a message box too and the program's own folder is made the
// working directory.
#include "platform.h"

#include <fcntl.h>
#include <windows.h>

#include <csignal>
#include <string>

namespace {
constexpr int kQuitSignals[] = {SIGINT, SIGTERM};
constexpr int kQuitSignalCount = sizeof(kQuitSignals) / sizeof(kQuitSignals[0]);
bool held = false;
// A handler is a function, without flags or mask.
using SignalHandler = void (*)(int);
SignalHandler savedHandlers[kQuitSignalCount];

// Windows has no FIFOs or terminals to block on, and its default text mode
// would turn the image's CR LF bytes into LF.
constexpr int kTextureOpenFlags = O_RDONLY | O_BINARY;

// The program's own path, or empty; MAX_PATH is not the limit since Windows 10.
std::wstring programPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return L"";
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// "tumblebox" for C:\demos\tumblebox.exe: the name the user started.
std::wstring programName() {
    std::wstring name = programPath();
    name.erase(0, name.find_last_of(L"\\/") + 1);
    const std::size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0) name.erase(dot);
    return name;
}

// The programs' lines are UTF-8 (their Spanish accents); the box takes UTF-16.
std::wstring wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring converted(length > 0 ? length : 0, L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(), length);
    return converted;
}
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

// No Xlib: SDL's windib reports a closed window as a quit event.
void endOnLostDisplay() {}

// opengl32 stays loaded as long as the process: nothing to keep.
void keepGlLibraryLoaded() {}

// SDL 1.2 has no text-terminal driver on Windows.
void keepTextTerminalDriverOffTheTerminal() {}

int openFileToRead(const char* path) { return open(path, kTextureOpenFlags); }

// Started from Explorer the streams go nowhere, and from cmd the status is
// not waited for, so the line is shown in a box too, which holds the
// program until the user has read it.
void showStartUpFailure(const char* line) {
    MessageBoxW(nullptr, wide(line).c_str(), programName().c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// The model and texture are beside the program, as the zip unpacks them;
// started from elsewhere it would look for them there in vain. Where the
// folder cannot be entered, the working directory stays, and the import
// then says what is missing.
void enterProgramFolder() {
    std::wstring folder = programPath();
    const std::size_t separator = folder.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return;
    folder.erase(separator + 1);
    SetCurrentDirectoryW(folder.c_str());
}
