// The Windows build's programs as the real-window tests start them: the
// unpacked zip's NAME.exe under Wine's loader, in a Wine prefix of the
// tests' own, through the pass's message-box answerer (wine_box_answerer.c),
// which presses OK on every box a program shows and keeps what it said. A
// Windows program reads its files from its own folder, so where a test lays
// out files of its own, the program and SDL.dll are copied in beside them.
#pragma once

#include "demo_process.h"

#include <string>

struct WinePrograms {
    std::string folder;    // the unpacked zip's folder: tumblebox.exe, spiralgrove.exe, pinchos.3ds…
    std::string loader;    // Wine's loader (wine64 or wine)
    std::string server;    // its wineserver
    std::string prefix;    // WINEPREFIX, made before the tests
    std::string answerer;  // wine_box_answerer.exe
};

// How to start, under Wine, the Windows build of the program whose Linux
// build is `program` (the same name, with .exe), with `workDir` as its
// folder: the zip's own, or a test's, into which the program and SDL.dll
// are then copied. Forgets the boxes an earlier run showed.
DemoOptions wineProgram(const WinePrograms& wine, const std::string& program, const std::string& workDir);

// The same program started from the zip's folder, while the working
// directory is `workDir`, as a shortcut or a console elsewhere starts it.
DemoOptions wineProgramStartedFrom(const WinePrograms& wine, const std::string& program, const std::string& workDir);

// What the message boxes of the last run started said: for each box its
// caption, its text and a line "--", each line ending in "\n"; empty when
// it showed none.
std::string messageBoxesShown(const WinePrograms& wine);

// Ends every Wine process of the prefix. Wine's desktop process keeps its
// connection to the display the programs ran on: it must go before that
// server does, so that the next test's programs start a new one on theirs.
void endWine(const WinePrograms& wine);
