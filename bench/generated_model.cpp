// Builds a sphere mesh in memory the way Assimp hands over an imported one.
#include "generated_model.h"

#include <assimp/material.h>

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr unsigned kCorners = 3;

// Grid cells on each side for about `triangles` triangles, two a cell.
unsigned cellsPerSide(unsigned triangles) {
    // Two triangles a cell make the side the square root of half the count, rounded to nearest:
    // 1000 gives 22.36, so 22 cells and 968 triangles, while 1 rounds up to one cell and 2
    // triangles.
    return static_cast<unsigned>(std::lround(std::sqrt(triangles / 2.0)));
}

// u goes once round the y axis and v climbs from the south pole (y = -1) at 0 to the north pole at
// 1.
aiVector3D spherePoint(double u, double v) {
    const double longitude = 2.0 * kPi * u;
    const double latitude = kPi * (v - 0.5);
    return aiVector3D(static_cast<float>(std::cos(latitude) * std::cos(longitude)),
                      static_cast<float>(std::sin(latitude)),
                      static_cast<float>(std::cos(latitude) * std::sin(longitude)));
}

aiMesh* makeGridSphere(unsigned cells) {
    auto* mesh = new aiMesh;
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    // No arrays are allocated here, and flatten() never reaches them because the face count stays
    // 0.
    if (cells == 0) return mesh;

    // The columns at u = 0 and u = 1 lie on the same meridian but stay separate vertices, so the
    // texture runs on to 1 instead of jumping back to 0 in the last cell.
    const unsigned side = cells + 1;  // vertices along each side of the grid
    mesh->mNumVertices = side * side;
    mesh->mVertices = new aiVector3D[mesh->mNumVertices];
    mesh->mTextureCoords[0] = new aiVector3D[mesh->mNumVertices];
    mesh->mNumUVComponents[0] = 2;
    for (unsigned row = 0; row < side; ++row) {
        for (unsigned column = 0; column < side; ++column) {
            const double u = static_cast<double>(column) / cells;
            const double v = static_cast<double>(row) / cells;
            mesh->mVertices[row * side + column] = spherePoint(u, v);
            mesh->mTextureCoords[0][row * side + column] = aiVector3D(static_cast<float>(u), static_cast<float>(v), 0.0f);
        }
    }

    mesh->mNumFaces = 2 * cells * cells;
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    unsigned f = 0;
    auto addTriangle = [&](unsigned a, unsigned b, unsigned c) {
        aiFace& face = mesh->mFaces[f++];
        face.mNumIndices = kCorners;
        face.mIndices = new unsigned[kCorners]{a, b, c};
    };
    for (unsigned row = 0; row < cells; ++row) {
        for (unsigned column = 0; column < cells; ++column) {
            const unsigned corner = row * side + column;
            // The halves share the diagonal and wind counter-clockwise seen from outside: with 2
            // cells a side, the first cell gives (0, 3, 1) and (1, 3, 4). In the rows touching a
            // pole, one half of each cell collapses to no area but still counts as a triangle.
            addTriangle(corner, corner + side, corner + 1);
            addTriangle(corner + 1, corner + side, corner + side + 1);
        }
    }
    return mesh;
}

void flatten(const aiMesh& mesh, GeneratedModel& model) {
    // Widened before multiplying, so a large mesh can't overflow unsigned.
    model.positions.reserve(static_cast<std::size_t>(mesh.mNumFaces) * kCorners * 3);
    model.texCoords.reserve(static_cast<std::size_t>(mesh.mNumFaces) * kCorners * 2);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        for (unsigned corner = 0; corner < kCorners; ++corner) {
            const unsigned idx = mesh.mFaces[f].mIndices[corner];
            const aiVector3D& position = mesh.mVertices[idx];
            const aiVector3D& uv = mesh.mTextureCoords[0][idx];
            model.positions.insert(model.positions.end(), {position.x, position.y, position.z});
            model.texCoords.insert(model.texCoords.end(), {uv.x, uv.y});
        }
    }
}
}  // namespace

GeneratedModel makeSphereModel(unsigned triangles) {
    GeneratedModel model;
    aiMesh* mesh = makeGridSphere(cellsPerSide(triangles));
    // The count really built, which rounding can move away from the one asked for.
    model.triangles = mesh->mNumFaces;
    flatten(*mesh, model);

    model.scene = std::make_unique<aiScene>();
    model.scene->mRootNode = new aiNode("root");
    model.scene->mNumMeshes = 1;
    // The scene's destructor deletes the mesh and this array, hence plain new for both.
    model.scene->mMeshes = new aiMesh*[1]{mesh};
    model.scene->mNumMaterials = 1;
    model.scene->mMaterials = new aiMaterial*[1]{new aiMaterial};
    return model;
}
