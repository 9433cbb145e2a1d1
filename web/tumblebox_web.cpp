// tumblebox in a web page: the native start-up, with its messages and exit
// statuses, then the native frame once per animation frame. A model given in
// the page's address (?model=FILE) is imported by its own name, which the
// page leaves in /override/model-name beside the fetched file (no file when
// the fetch failed): the messages then name the file the user gave.
#include "frame_loop.h"
#include "model_import.h"
#include "texture_loader.h"
#include "tumblebox_frame.h"
#include "video.h"

#include <fstream>
#include <string>

namespace {
constexpr const char* kModelFile = "pinchos.3ds";
constexpr const char* kGivenModelName = "/override/model-name";

std::string modelToImport() {
    std::ifstream given(kGivenModelName);
    std::string name;
    if (given && std::getline(given, name) && !name.empty()) return name;
    return kModelFile;
}
}  // namespace

int main() {
    const std::string model = modelToImport();
    if (!initVideo()) return kExitNoVideo;
    initGLState();
    scene = importModel(model);
    loadTexture(queryDiffuseTexturePath());
    runFramesInPage(runTumbleboxFrame);
}
