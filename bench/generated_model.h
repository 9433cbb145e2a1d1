// Sphere models of a chosen size for tumblebox's renderer, held as an Assimp
// scene like an imported model, and their triangles as flat vertex arrays.
#pragma once

#include <assimp/scene.h>

#include <memory>
#include <vector>

struct GeneratedModel {
    std::unique_ptr<aiScene> scene;  // one textured triangle mesh, one material
    unsigned triangles = 0;
    // Every corner of every triangle in drawing order, unindexed, for
    // glDrawArrays: three floats a position, two a texture coordinate.
    std::vector<float> positions;
    std::vector<float> texCoords;
};

// A unit sphere of about `triangles` triangles (a grid of latitude and
// longitude, two triangles a cell, textured by the same grid); none at all
// for 0.
GeneratedModel makeSphereModel(unsigned triangles);
