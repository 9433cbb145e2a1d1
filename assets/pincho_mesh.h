// Geometry of the pincho: a skewer through bread, tortilla, pepper and an
// olive, built as one textured triangle mesh.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pinchos {

// The demo uses the largest absolute coordinate as the model's ball radius.
constexpr float kModelExtent = 1.0f;

struct Vec3 {
    float x;
    float y;
    float z;
};

struct Vec2 {
    float u;
    float v;
};

struct Vertex {
    Vec3 position;
    Vec2 uv;
};

struct TriangleMesh {
    std::vector<Vertex> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
};

// Centred on the origin, largest absolute coordinate kModelExtent, every
// triangle wound counter-clockwise seen from outside its piece.
TriangleMesh buildPincho();

}  // namespace pinchos
