// make_pinchos DIR: writes tumblebox's model, pinchos.3ds, and the texture it
// names, pinchos.png, into DIR.
#include "pincho_mesh.h"
#include "pincho_texture.h"

#include <assimp/Exporter.hpp>
#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

// Turns the mesh from buildPincho() into an Assimp scene and exports it as 3DS, next to the PNG
// painted by writeTexture(). main makes the directory, writes the texture and then the model, and
// stops at the first failure. The two files are tied together by the texture's bare file name,
// which makeMaterial stores in the model, and by the texture coordinates, which toAiMesh copies
// unchanged.
constexpr const char* kModelFileName = "pinchos.3ds";
// Stored in the model as it is and opened by the demo from its working
// directory; 3DS keeps texture names in 8.3-sized fields.
constexpr const char* kTextureFileName = "pinchos.png";
constexpr const char* kMaterialName = "pincho";
// Assimp picks the exporter by this format id, not by the extension of the output path.
constexpr const char* kExportFormat = "3ds";

constexpr int kExitUsage = 2;
constexpr int kExitWriteFailed = 1;

// The caller owns the result. The arrays come from new[] because the destructors of aiMesh and
// aiFace release them with delete[].
aiMesh* toAiMesh(const pinchos::TriangleMesh& source) {
    auto* mesh = new aiMesh;
    mesh->mName = "pincho";
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mMaterialIndex = 0;

    mesh->mNumVertices = static_cast<unsigned>(source.vertices.size());
    mesh->mVertices = new aiVector3D[mesh->mNumVertices];
    // Runs parallel to mVertices: entry i of both belongs to the same vertex, so the two must have
    // equal length.
    mesh->mTextureCoords[0] = new aiVector3D[mesh->mNumVertices];
    // Marks the channel as plain u and v; the third component is just filler.
    mesh->mNumUVComponents[0] = 2;
    for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
        const pinchos::Vertex& vertex = source.vertices[i];
        mesh->mVertices[i] = {vertex.position.x, vertex.position.y, vertex.position.z};
        mesh->mTextureCoords[0][i] = {vertex.uv.u, vertex.uv.v, 0.0f};
    }

    mesh->mNumFaces = static_cast<unsigned>(source.triangles.size());
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    for (unsigned i = 0; i < mesh->mNumFaces; ++i) {
        aiFace& face = mesh->mFaces[i];
        face.mNumIndices = 3;
        face.mIndices = new unsigned[3];
        for (unsigned corner = 0; corner < 3; ++corner) {
            // Corner order is kept, since it carries the outward winding set by buildPincho().
            face.mIndices[corner] = source.triangles[i][corner];
        }
    }
    return mesh;
}

// White, so the texture shows as painted wherever a viewer modulates by it.
aiMaterial* makeMaterial() {
    auto* material = new aiMaterial;
    const aiString name(kMaterialName);
    material->AddProperty(&name, AI_MATKEY_NAME);
    const aiColor3D white(1.0f, 1.0f, 1.0f);
    material->AddProperty(&white, 1, AI_MATKEY_COLOR_DIFFUSE);
    const aiString texture(kTextureFileName);
    // Names no UV channel, so channel 0 applies, the one toAiMesh fills.
    material->AddProperty(&texture, AI_MATKEY_TEXTURE_DIFFUSE(0));
    return material;
}

// The scene's destructor frees the mesh, material and node along with their arrays, so nothing
// here is deleted by hand.
std::unique_ptr<aiScene> makeScene(const pinchos::TriangleMesh& mesh) {
    auto scene = std::make_unique<aiScene>();
    scene->mNumMeshes = 1;
    scene->mMeshes = new aiMesh*[1]{toAiMesh(mesh)};
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial*[1]{makeMaterial()};

    // A mesh appears in a scene only through a node that lists its index; here the root lists mesh
    // 0.
    scene->mRootNode = new aiNode("pincho");
    scene->mRootNode->mNumMeshes = 1;
    scene->mRootNode->mMeshes = new unsigned[1]{0};
    return scene;
}

bool writeModel(const std::string& path) {
    const std::unique_ptr<aiScene> scene = makeScene(pinchos::buildPincho());
    Assimp::Exporter exporter;
    if (exporter.Export(scene.get(), kExportFormat, path) != aiReturn_SUCCESS) {
        // The error text belongs to the exporter, so it is printed while that is still alive.
        std::fprintf(stderr, "make_pinchos: cannot write %s: %s\n", path.c_str(),
                     exporter.GetErrorString());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pinchos DIR\n");
        return kExitUsage;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    // Tests the error code because create_directories also returns false when the directory
    // already exists, which is fine here.
    if (error) {
        std::fprintf(stderr, "make_pinchos: cannot create %s: %s\n", dir.c_str(),
                     error.message().c_str());
        return kExitWriteFailed;
    }

    const std::string texturePath = (dir / kTextureFileName).string();
    if (!pinchos::writeTexture(texturePath)) {
        std::fprintf(stderr, "make_pinchos: cannot write %s\n", texturePath.c_str());
        return kExitWriteFailed;
    }
    // writeModel has already reported its own failure; the texture written before it stays on
    // disk.
    return writeModel((dir / kModelFileName).string()) ? 0 : kExitWriteFailed;
}
