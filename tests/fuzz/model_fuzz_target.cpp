// The fuzz target of tumblebox's model path: a model file imported as the
// program imports it, checked, measured, and drawn against the GL double.
#include "ball_state.h"
#include "model_import.h"
#include "recorder.h"
#include "scene_renderer.h"

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <cstddef>
#include <cstdint>

namespace {
#ifdef MODEL_FUZZ_ANY_IMPORTER
// The first byte picks the importer by the file-name extension Assimp is
// given, the rest is the file. Assimp chooses its importer by that name, and
// the program only ever names a .3ds, so the OBJ, PLY and Collada importers
// fuzzed here are ones it never reaches: what they find concerns Assimp with
// other file names.
constexpr const char* kHints[] = {"3ds", "obj", "ply", "dae"};
constexpr std::size_t kHintCount = sizeof kHints / sizeof kHints[0];

const char* hintOf(const std::uint8_t*& data, std::size_t& size) {
    if (size == 0) return kHints[0];
    const char* hint = kHints[data[0] % kHintCount];
    ++data;
    --size;
    return hint;
}
#else
// The whole input is the model, read by the importer of pinchos.3ds.
const char* hintOf(const std::uint8_t*&, std::size_t&) { return "3ds"; }
#endif

// What the program does with a scene it keeps: the extent, the texture path
// and one frame.
void useScene(const aiScene& imported) {
    BallState ball = ballState;
    ballState.extent = raiseExtent(0.0f, *imported.mMeshes[0]);
    scene = &imported;
    (void)queryDiffuseTexturePath();
    doubles::reset();
    renderScene();
    scene = nullptr;
    ballState = ball;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* hint = hintOf(data, size);
    // Assimp asserts on an empty buffer; an empty file, which aiImportFile
    // refuses with an error, is one of the window tests' bad inputs.
    if (size == 0) return 0;
    const aiScene* imported =
        aiImportFileFromMemory(reinterpret_cast<const char*>(data), static_cast<unsigned>(size), kModelImportFlags, hint);
    if (imported == nullptr) return 0;
    if (isUsableScene(*imported)) useScene(*imported);
    aiReleaseImport(imported);
    return 0;
}
