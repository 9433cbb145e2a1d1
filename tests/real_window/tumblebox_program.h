// The tumblebox program a real-window test starts: the one named by
// DEMOS_TUMBLEBOX_PROGRAM when it is set (the own-decoder pass runs the
// texture tests again on tumblebox-own-decoder), else the build's tumblebox.
#pragma once

#include <cstdlib>

constexpr const char* kTumbleboxProgramVariable = "DEMOS_TUMBLEBOX_PROGRAM";

inline const char* tumbleboxProgram() {
    const char* chosen = std::getenv(kTumbleboxProgramVariable);
    return chosen != nullptr && *chosen != '\0' ? chosen : TUMBLEBOX_PROGRAM;
}
