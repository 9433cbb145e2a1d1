// Assimp scenes and meshes built in memory, for what no model file yields or
// where the test should show every vertex and face it draws.
#pragma once

#include <assimp/scene.h>

#include <memory>
#include <vector>

struct MeshData {
    std::vector<aiVector3D> vertices;
    std::vector<std::vector<unsigned>> faces;  // vertex indices, any count per face
    std::vector<aiVector3D> uvs;               // the first texture-coordinate channel; none if empty
};

// A new mesh holding copies of `data`; the scene it is put in deletes it.
aiMesh* makeMesh(const MeshData& data);

// A scene owning `meshes` and `materialCount` empty materials, the meshes
// under its root node.
std::unique_ptr<aiScene> makeScene(std::vector<aiMesh*> meshes, unsigned materialCount = 1);
