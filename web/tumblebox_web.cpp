// tumblebox in a web page: the native start-up, with its messages and exit
// statuses, then the native frame once per animation frame. The page may
// have fetched a model of its own (?model=FILE) into /override; it takes the
// place of the packaged one, or removes it when the fetch failed.
#include "frame_loop.h"
#include "model_import.h"
#include "texture_loader.h"
#include "tumblebox_frame.h"
#include "video.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {
constexpr const char* kModelFile = "pinchos.3ds";
constexpr const char* kOverrideModel = "/override/pinchos.3ds";
constexpr const char* kOverrideMissing = "/override/missing";

void takePagesModel() {
    std::error_code ignored;
    if (std::filesystem::exists(kOverrideMissing, ignored)) std::filesystem::remove(kModelFile, ignored);
    if (std::filesystem::exists(kOverrideModel, ignored)) {
        std::filesystem::copy_file(kOverrideModel, kModelFile, std::filesystem::copy_options::overwrite_existing,
                                   ignored);
    }
}
}  // namespace

int main() {
    takePagesModel();
    if (!initVideo()) return kExitNoVideo;
    initGLState();
    scene = importModel(std::string(kModelFile));
    loadTexture(queryDiffuseTexturePath());
    runFramesInPage(runTumbleboxFrame);
}
