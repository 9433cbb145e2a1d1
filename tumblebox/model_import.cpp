// Imports tumblebox's model with Assimp and reads from it what the program
// needs: the ball's extent and the path of the model's texture.
#include "model_import.h"

#include "ball_state.h"
#include "platform.h"

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

const aiScene* scene = nullptr;

namespace {
// Nothing else: no normals are generated, node transforms are not applied
// and texture coordinates are not flipped.
static_assert(kModelImportFlags == (aiProcess_JoinIdenticalVertices | aiProcess_Triangulate | aiProcess_SortByPType),
              "the model is drawn and measured as imported with exactly these steps");

// The first diffuse texture: AI_MATKEY_TEXTURE_DIFFUSE(0).
constexpr const char* kTextureFileKey = "$tex.file";
constexpr unsigned kDiffuseTextureType = aiTextureType_DIFFUSE;
constexpr unsigned kFirstTexture = 0;

float largestAbsoluteCoordinate(const aiVector3D& vertex) {
    const float a = std::fabs(vertex.z);
    const float b = std::fabs(vertex.y);
    const float c = std::fabs(vertex.x);
    const float m = a > b ? a : b;
    return m > c ? m : c;
}

// The reason, after the unreadable-model message's colon, for each kind of
// file that is not a regular one.
const char* reasonForFileType(std::filesystem::file_type type) {
    using std::filesystem::file_type;
    switch (type) {
    case file_type::directory:
        return "es un directorio, no un archivo regular";
    case file_type::fifo:
        return "es una tubería con nombre (FIFO), no un archivo regular";
    case file_type::character:
        return "es un dispositivo de caracteres, no un archivo regular";
    case file_type::block:
        return "es un dispositivo de bloques, no un archivo regular";
    case file_type::socket:
        return "es un socket, no un archivo regular";
    default:
        return "no es un archivo regular";
    }
}

// Assimp's own check of face indices (aiProcess_ValidateDataStructure) is not
// among the import's steps, and some importers pass a file's indices through.
bool facesIndexOwnVertices(const aiMesh& mesh) {
    if (mesh.mNumVertices > 0 && mesh.mVertices == nullptr) return false;
    if (mesh.mNumFaces > 0 && mesh.mFaces == nullptr) return false;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices > 0 && face.mIndices == nullptr) return false;
        for (unsigned corner = 0; corner < face.mNumIndices; ++corner) {
            if (face.mIndices[corner] >= mesh.mNumVertices) return false;
        }
    }
    return true;
}
}  // namespace

std::string notRegularFileReason(const std::string& path) {
    std::error_code lookFailed;
    const std::filesystem::file_type type = std::filesystem::status(path, lookFailed).type();
    // Missing, or behind a directory that cannot be searched: the import
    // says so in Assimp's words.
    if (lookFailed) return "";
    if (type == std::filesystem::file_type::regular) return "";
    return reasonForFileType(type);
}

const std::string& requireRegularFile(const std::string& path) {
    const std::string reason = notRegularFileReason(path);
    if (!reason.empty()) {
        tellStartUpFailure(stderr, "No se puede importar el modelo \"%s\": %s\n", path.c_str(), reason.c_str());
        std::exit(kExitModelNotImported);
    }
    return path;
}

SceneFault findSceneFault(const aiScene& imported) {
    if (imported.mNumMeshes == 0 || imported.mNumMaterials == 0) return SceneFault::kNoMeshOrMaterial;
    if (imported.mMeshes == nullptr || imported.mMeshes[0] == nullptr) return SceneFault::kNoMeshOrMaterial;
    if (imported.mMaterials == nullptr || imported.mMaterials[0] == nullptr) return SceneFault::kNoMeshOrMaterial;
    if (!facesIndexOwnVertices(*imported.mMeshes[0])) return SceneFault::kFacesNameMissingVertices;
    return SceneFault::kNone;
}

bool isUsableScene(const aiScene& imported) { return findSceneFault(imported) == SceneFault::kNone; }

const aiScene* requireMeshAndMaterial(const aiScene* imported, const std::string& path) {
    if (imported == nullptr) {
        tellStartUpFailure(stderr, "No se puede importar el modelo \"%s\": %s\n", path.c_str(), aiGetErrorString());
        std::exit(kExitModelNotImported);
    }
    switch (findSceneFault(*imported)) {
    case SceneFault::kNone:
        return imported;
    case SceneFault::kNoMeshOrMaterial:
        tellStartUpFailure(stderr, "El modelo \"%s\" no tiene mallas o materiales\n", path.c_str());
        break;
    case SceneFault::kFacesNameMissingVertices:
        tellStartUpFailure(stderr, "El modelo \"%s\" tiene caras con vértices que no existen\n", path.c_str());
        break;
    }
    std::exit(kExitModelIncomplete);
}

bool fitsInPen(float extent) { return extent <= kPenHalfWidth; }

std::string extentText(float extent) {
    constexpr int kUsualDecimals = 2;
    constexpr int kMostDecimals = 9;  // past the float's own precision near the limit
    std::string text;
    for (int decimals = kUsualDecimals; decimals <= kMostDecimals; ++decimals) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(extent));
        text = buffer;
        if (fitsInPen(extent) || !fitsInPen(std::strtof(buffer, nullptr))) break;
    }
    // Trailing zeros, and then a bare point, say nothing.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

float requireFitsInPen(float extent, const std::string& path) {
    if (!fitsInPen(extent)) {
        tellStartUpFailure(stderr,
                           "El modelo \"%s\" es demasiado grande para el corral: se extiende %s unidades desde su "
                           "origen y no puede pasar de %s\n",
                           path.c_str(), extentText(extent).c_str(), extentText(kPenHalfWidth).c_str());
        std::exit(kExitModelTooLarge);
    }
    return extent;
}

float raiseExtent(float extent, const aiMesh& mesh) {
    for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
        const float m = largestAbsoluteCoordinate(mesh.mVertices[i]);
        if (m > extent) extent = m;
    }
    return extent;
}

const aiScene* importModel(const std::string& path) {
    const aiScene* imported =
        requireMeshAndMaterial(aiImportFile(requireRegularFile(path).c_str(), kModelImportFlags), path);
    ballState.extent = requireFitsInPen(raiseExtent(ballState.extent, *imported->mMeshes[0]), path);
    return imported;
}

std::string queryDiffuseTexturePath() {
    aiString path;  // starts empty, and stays so when the material names no texture
    aiGetMaterialString(scene->mMaterials[0], kTextureFileKey, kDiffuseTextureType, kFirstTexture, &path);
    return std::string(path.C_Str());
}
