// Which SDL 1.2 the real programs load: the system's own (the classic one on
// Debian 12, SDL 1.2 over SDL 2 on Debian 13), or libsdl1.2-compat when the
// tests are run against it.
#include "demo_process.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

constexpr int kExitTimeoutMs = 15000;
const char* const kSdl12 = "libSDL-1.2.so";
const char* const kSdl2 = "libSDL2-2.0.so";
// Fixed at build time, and consulted only when no library directory is set for the programs.
constexpr bool kSystemSdl12OverSdl2 = SYSTEM_SDL12_OVER_SDL2 != 0;

// The directory the programs are meant to load SDL 1.2 from; empty for the
// system's own.
std::string programLibraryPath() {
    const char* path = std::getenv(kProgramLibraryPathVariable);
    // An unset variable and one set to nothing both give an empty string, so both select the
    // checks for the system's own library.
    return path ? path : "";
}

bool isInside(const fs::path& file, const fs::path& directory) {
    // Resolving links on both sides compares real locations; canonical throws if either path does
    // not exist. Against /opt/sdl, /opt/sdl/lib/a.so gives lib/a.so and is inside, while
    // /opt/sdl2/a.so gives ../sdl2/a.so and is not, though the two strings share a prefix.
    const fs::path relative = fs::canonical(file).lexically_relative(fs::canonical(directory));
    return !relative.empty() && *relative.begin() != "..";
}

TEST(SdlLibrary, BothProgramsLoadTheSdl12TheyAreRunWith) {
    XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << server.failure();
    const std::string wanted = programLibraryPath();
    for (const char* program : {TUMBLEBOX_PROGRAM, SPIRALGROVE_PROGRAM}) {
        SCOPED_TRACE(program);
        DemoOptions options;
        options.program = program;
        options.workDir = DEMOS_RUN_DIR;
        options.display = server.display();
        DemoProcess demo = DemoProcess::start(options);
        ASSERT_TRUE(demo.hasWindow()) << demo.standardError();

        // Read while the program still runs and after its window is up, by which time SDL has been
        // loaded.
        const std::string sdl12 = demo.mappedFile(kSdl12);
        const std::string sdl2 = demo.mappedFile(kSdl2);
        // Stopping here also keeps an empty path from reaching isInside, where canonical would
        // throw.
        ASSERT_FALSE(sdl12.empty()) << "no SDL 1.2 is loaded";
        if (wanted.empty()) {
            if (kSystemSdl12OverSdl2) {
                EXPECT_NE(sdl2, "") << "this system's SDL 1.2 runs over SDL 2";
            } else {
                EXPECT_EQ(sdl2, "") << "the classic SDL 1.2 does not need SDL 2";
            }
        } else {
            EXPECT_TRUE(isInside(sdl12, wanted)) << sdl12 << " is not from " << wanted;
            EXPECT_NE(sdl2, "") << "the compatibility layer runs on SDL 2";
        }
        std::printf("%s: %s%s%s\n", fs::path(program).filename().c_str(), sdl12.c_str(), sdl2.empty() ? "" : " over ",
                    sdl2.c_str());

        // Ended before the next pass, so the two programs never share the display.
        demo.requestClose();
        const ExitResult result = demo.waitForExit(kExitTimeoutMs);
        EXPECT_TRUE(result.exited) << "signal " << result.signal << (result.timedOut ? " (timed out)" : "");
        EXPECT_EQ(result.status, 0) << demo.standardError();
    }
}
}  // namespace
