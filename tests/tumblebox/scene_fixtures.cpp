// Builds Assimp scenes and meshes in memory for tumblebox's tests.
#include "scene_fixtures.h"

#include <assimp/material.h>

#include <algorithm>

// Copies plain vectors into the raw arrays Assimp's structures use, then hangs the finished meshes
// in a scene. Each array comes from new[], because Assimp's destructors release them with
// delete[]. An empty list leaves its count zero and its pointer null.
aiMesh* makeMesh(const MeshData& data) {
    auto* mesh = new aiMesh;
    mesh->mNumVertices = static_cast<unsigned>(data.vertices.size());
    if (!data.vertices.empty()) {
        mesh->mVertices = new aiVector3D[data.vertices.size()];
        std::copy(data.vertices.begin(), data.vertices.end(), mesh->mVertices);
    }
    if (!data.uvs.empty()) {
        // A channel has no length of its own: Assimp's readers go by mNumVertices, so `uvs` needs
        // one entry per vertex.
        mesh->mTextureCoords[0] = new aiVector3D[data.uvs.size()];
        std::copy(data.uvs.begin(), data.uvs.end(), mesh->mTextureCoords[0]);
        mesh->mNumUVComponents[0] = 2;
    }
    mesh->mNumFaces = static_cast<unsigned>(data.faces.size());
    if (!data.faces.empty()) {
        mesh->mFaces = new aiFace[data.faces.size()];
        for (std::size_t f = 0; f < data.faces.size(); ++f) {
            aiFace& face = mesh->mFaces[f];
            face.mNumIndices = static_cast<unsigned>(data.faces[f].size());
            face.mIndices = new unsigned[data.faces[f].size()];
            std::copy(data.faces[f].begin(), data.faces[f].end(), face.mIndices);
        }
    }
    return mesh;
}

// Takes over the pointers themselves, so a mesh listed twice would be deleted twice.
std::unique_ptr<aiScene> makeScene(std::vector<aiMesh*> meshes, unsigned materialCount) {
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode("root");
    scene->mNumMeshes = static_cast<unsigned>(meshes.size());
    if (!meshes.empty()) {
        scene->mMeshes = new aiMesh*[meshes.size()];
        std::copy(meshes.begin(), meshes.end(), scene->mMeshes);
        scene->mRootNode->mNumMeshes = scene->mNumMeshes;
        scene->mRootNode->mMeshes = new unsigned[meshes.size()];
        // Nodes refer to meshes by index into the scene's array, so three meshes give 0, 1, 2.
        for (unsigned i = 0; i < scene->mNumMeshes; ++i) scene->mRootNode->mMeshes[i] = i;
    }
    scene->mNumMaterials = materialCount;
    if (materialCount > 0) {
        scene->mMaterials = new aiMaterial*[materialCount];
        for (unsigned i = 0; i < materialCount; ++i) scene->mMaterials[i] = new aiMaterial;
    }
    return scene;
}
