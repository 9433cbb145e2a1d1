// The Windows build's programs as the real-window tests start them: the
// unpacked zip's NAME.exe under Wine's loader, in a Wine prefix of the
// tests' own, the zip's folder holding the model and texture as the run
// directory does on Linux.
#pragma once

#include "demo_process.h"

#include <string>

struct WinePrograms {
    std::string folder;  // the unpacked zip's folder: tumblebox.exe, spiralgrove.exe, pinchos.3ds…
    std::string loader;  // Wine's loader (wine64 or wine)
    std::string server;  // its wineserver
    std::string prefix;  // WINEPREFIX, made before the tests
};

// How to start, under Wine, the Windows build of the program whose Linux
// build is `program` (the same name, with .exe, in the zip's folder).
DemoOptions wineProgram(const WinePrograms& wine, const std::string& program);

// Ends every Wine process of the prefix. Wine's desktop process keeps its
// connection to the display the programs ran on: it must go before that
// server does, so that the next test's programs start a new one on theirs.
void endWine(const WinePrograms& wine);
