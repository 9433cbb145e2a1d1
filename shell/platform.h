// What the programs need from the platform they run on, declared once; each
// platform has its own file of them (platform_posix.cpp, platform_windows.cpp,
// platform_web.cpp), and the build links the one for its target
// (cmake/DemosPlatform.cmake). Nothing else in the programs asks which
// platform it is on.
#pragma once

#include <cstdio>

// ---- SIGINT and SIGTERM through a run ----
// Once SDL 1.2 has started, its own handlers turn both into a quit event,
// which only the frame loop reads: during start-up (a long model import, a
// texture decode) a signal would wait unheard until the loop began. So from
// SDL's start until the first frame both keep their default action and end
// the process at once; the frame loop then gets SDL's handlers back, and a
// signal ends the run as a closed window does, after the frame. A page has
// no signals: both do nothing there.

// Puts back the default action of SIGINT and SIGTERM, keeping the handlers
// SDL installed for the loop. Called by initVideo once SDL has started.
void holdQuitSignalsForStartUp();

// Gives SIGINT and SIGTERM back to SDL's handlers, which queue a quit event
// for the frame loop. Called once, just before the first frame.
void handQuitSignalsToFrameLoop();

// ---- The X server going away under a running program ----
// A logout, or an Xvfb that ended. Xlib's own answer is to print a line and
// call exit, whose exit handlers then run SDL_Quit on the dead connection:
// SDL 1.2 over SDL 2 spins there for ever at full CPU, deaf to SIGINT and
// SIGTERM. We end the process ourselves instead, with one line and no exit
// handlers.

// main's exit status once the connection to the display is lost.
constexpr int kExitLostDisplay = 1;

// When SDL has loaded libX11, replaces Xlib's handler of a broken connection
// with one that prints "Se ha perdido la conexión con el display ..." on
// standard error and ends the process at once with kExitLostDisplay. Xlib
// is looked up at run time, so the programs do not link it; without it
// (SDL on Wayland, the test doubles, Windows, a page) nothing changes.
// Called once the window is open, after SDL has set up its own handlers.
void endOnLostDisplay();

// ---- The GL library kept loaded ----
// SDL 3 (under SDL 1.2 over SDL 2 on Debian testing) closes the EGL library
// it opened for a Wayland window again in SDL_Quit, and with it Mesa's
// driver, while llvmpipe's worker threads still run in the driver's code:
// now and then the program then ends by signal 11 after its window has gone.

// Marks the EGL library SDL has loaded as never to be unloaded, so SDL's
// dlclose leaves it, and the driver it brought in, in place. Loads nothing:
// where SDL drew without EGL (X11's GLX, classic SDL 1.2, the test doubles,
// Windows, a page) nothing changes. Called once the window is open.
void keepGlLibraryLoaded();

// ---- SDL 1.2's text-terminal driver ----
// Classic SDL 1.2 falls back to its text-terminal driver, caca, when no
// display opens, and libcaca sets up its terminal output inside SDL_Init:
// without TERM, ncurses prints "Error opening terminal: unknown." and ends
// the process before our line; with TERM it takes the terminal for a
// moment. A driver not chosen is refused anyway.

// Gives libcaca its output that draws nowhere (CACA_DRIVER=null), so the
// refusal then says why. Called before SDL_Init when the user chose no
// driver; does nothing where SDL has no text-terminal driver.
void keepTextTerminalDriverOffTheTerminal();

// ---- The texture file ----

// Opens an existing file for reading its bytes exactly as stored: never
// blocking on a FIFO, never becoming the controlling terminal, and not
// inherited by a child process, where the platform has such things. The
// descriptor, or -1.
int openFileToRead(const char* path);

// ---- A start-up failure the user can see ----
// Where a program cannot start, it says why in one line, on the stream the
// line is documented on. A Windows program has no console when started from
// Explorer, so there the line is also shown in a message box, captioned
// with the program's name, which waits for the user before the program
// ends with its status.

// Writes the line, printf-style (with its newline), to `stream` and flushes
// it; then shows it where the platform has more than a stream for it. Used
// for every documented start-up line. Written once, for every platform
// (start_up_failure.cpp).
void tellStartUpFailure(std::FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The platform's part of tellStartUpFailure, once the line is on its
// stream: `line` without its newline, shown where the platform has more
// than a stream for it (Windows: a message box); elsewhere nothing.
void showStartUpFailure(const char* line);

// ---- Where the program's files are read ----
// The model, its texture and everything else beside the program are opened
// by name in the working directory. On Linux the installed launchers start
// the programs in their data directory; a Windows program started from
// another folder (a shortcut with an empty "Start in", the Run box, a
// console elsewhere) would find none of them. Called first thing in main.

// Makes the folder the program's files are in the working directory where
// nothing else does (Windows: the program's own folder); elsewhere leaves
// the working directory as it is.
void enterProgramFolder();
