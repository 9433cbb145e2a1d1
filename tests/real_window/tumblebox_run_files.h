// The files a tumblebox window test lays out in a working directory of its
// own: the generated model and texture from the run directory (the zip's
// folder under the Windows pass), under the names the program and the model use.
#pragma once

#include "demo_window_test.h"

#include <filesystem>

namespace tumblebox_run_files {
const std::filesystem::path kRunDir = demoRunDir();
constexpr const char* kModel = "pinchos.3ds";
constexpr const char* kTexture = "pinchos.png";  // the name the generated model stores

// Long enough for the first frames of a model that loads to reach the screen.
constexpr int kFirstFramesMs = 700;
}  // namespace tumblebox_run_files
