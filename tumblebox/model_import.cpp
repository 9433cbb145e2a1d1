// Imports tumblebox's model with Assimp and reads from it what the program
// needs: the ball's extent and the path of the model's texture.
#include "model_import.h"

#include "ball_state.h"

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

bool isUsableScene(const aiScene& imported) {
    if (imported.mNumMeshes == 0 || imported.mNumMaterials == 0) return false;
    if (imported.mMeshes == nullptr || imported.mMeshes[0] == nullptr) return false;
    if (imported.mMaterials == nullptr || imported.mMaterials[0] == nullptr) return false;
    return facesIndexOwnVertices(*imported.mMeshes[0]);
}

const aiScene* requireMeshAndMaterial(const aiScene* imported, const std::string& path) {
    if (imported == nullptr) {
        std::fprintf(stderr, "No se puede importar el modelo \"%s\": %s\n", path.c_str(), aiGetErrorString());
        std::exit(kExitModelNotImported);
    }
    if (!isUsableScene(*imported)) {
        std::fprintf(stderr, "El modelo \"%s\" no tiene mallas o materiales\n", path.c_str());
        std::exit(kExitModelIncomplete);
    }
    return imported;
}

float raiseExtent(float extent, const aiMesh& mesh) {
    for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
        const float m = largestAbsoluteCoordinate(mesh.mVertices[i]);
        if (m > extent) extent = m;
    }
    return extent;
}

const aiScene* importModel(const std::string& path) {
    const aiScene* imported = requireMeshAndMaterial(aiImportFile(path.c_str(), kModelImportFlags), path);
    ballState.extent = raiseExtent(ballState.extent, *imported->mMeshes[0]);
    return imported;
}

std::string queryDiffuseTexturePath() {
    aiString path;  // starts empty, and stays so when the material names no texture
    aiGetMaterialString(scene->mMaterials[0], kTextureFileKey, kDiffuseTextureType, kFirstTexture, &path);
    return std::string(path.C_Str());
}
