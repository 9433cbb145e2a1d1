// Builds the pincho mesh piece by piece, each piece mapped onto its own
// region of the texture.
#include "pincho_mesh.h"

#include "pincho_atlas.h"

#include <algorithm>
#include <cmath>

namespace pinchos {
namespace {

constexpr float kPi = 3.14159265358979f;

// Layout before centring and scaling, in model units with y up. The skewer
// stands upright, its point down through the bread and its handle on top.
constexpr float kSkewerHalfWidth = 0.045f;
constexpr float kSkewerPointY = -0.95f;
constexpr float kSkewerPointBaseY = -0.80f;
constexpr float kSkewerTopY = 1.0f;

constexpr Vec3 kBreadMin{-0.40f, -0.78f, -0.40f};
constexpr Vec3 kBreadMax{0.40f, -0.48f, 0.40f};

// A wedge cut from a round tortilla, its point off to one side so that the
// skewer goes through the middle of the piece.
constexpr float kTortillaBottomY = -0.48f;
constexpr float kTortillaTopY = -0.14f;
constexpr float kTortillaApexX = -0.30f;
constexpr float kTortillaRadius = 0.62f;
constexpr float kTortillaHalfAngleRad = 32.0f * kPi / 180.0f;
constexpr int kTortillaArcSegments = 4;

constexpr Vec3 kPepperMin{-0.28f, -0.14f, -0.16f};
constexpr Vec3 kPepperMax{0.28f, -0.06f, 0.16f};

constexpr Vec3 kOliveCentre{0.0f, 0.14f, 0.0f};
constexpr Vec3 kOliveRadii{0.17f, 0.22f, 0.17f};
constexpr int kOliveSlices = 8;
constexpr int kOliveStacks = 6;

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 centroid(const std::array<Vec3, 3>& corners) {
    return (corners[0] + corners[1] + corners[2]) * (1.0f / 3.0f);
}

// A point of the region's usable rectangle, s and t running from 0 to 1.
Vec2 uvAt(const UvRect& rect, float s, float t) {
    return {rect.u0 + s * (rect.u1 - rect.u0), rect.v0 + t * (rect.v1 - rect.v0)};
}

// Every piece is convex, so a face faces outwards when its normal points
// away from any point inside the piece; the corners are swapped if not.
void addTriangle(TriangleMesh& mesh, std::array<Vec3, 3> corners, std::array<Vec2, 3> uvs,
                 Vec3 inside) {
    const Vec3 normal = cross(corners[1] - corners[0], corners[2] - corners[0]);
    if (dot(normal, centroid(corners) - inside) < 0.0f) {
        std::swap(corners[1], corners[2]);
        std::swap(uvs[1], uvs[2]);
    }
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int i = 0; i < 3; ++i) {
        mesh.vertices.push_back({corners[i], uvs[i]});
    }
    mesh.triangles.push_back({first, first + 1, first + 2});
}

// A triangle spread over the whole region: base along the bottom, tip at the top.
void addTriangle(TriangleMesh& mesh, const std::array<Vec3, 3>& corners, Region region,
                 Vec3 inside) {
    const UvRect rect = uvRectOf(region);
    addTriangle(mesh, corners, {uvAt(rect, 0, 0), uvAt(rect, 1, 0), uvAt(rect, 0.5f, 1)},
                inside);
}

// Four corners in order around a flat face, spread over the whole region.
void addQuad(TriangleMesh& mesh, const std::array<Vec3, 4>& ring, Region region, Vec3 inside) {
    const UvRect rect = uvRectOf(region);
    const std::array<Vec2, 4> uvs{uvAt(rect, 0, 0), uvAt(rect, 1, 0), uvAt(rect, 1, 1),
                                  uvAt(rect, 0, 1)};
    addTriangle(mesh, {ring[0], ring[1], ring[2]}, {uvs[0], uvs[1], uvs[2]}, inside);
    addTriangle(mesh, {ring[0], ring[2], ring[3]}, {uvs[0], uvs[2], uvs[3]}, inside);
}

// An axis-aligned box whose top and bottom may show a different region from its sides.
void addBox(TriangleMesh& mesh, Vec3 lo, Vec3 hi, Region sides, Region caps) {
    const Vec3 inside = (lo + hi) * 0.5f;
    auto corner = [&](bool x, bool y, bool z) {
        return Vec3{x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z};
    };
    for (bool high : {false, true}) {
        addQuad(mesh, {corner(high, 0, 0), corner(high, 1, 0), corner(high, 1, 1), corner(high, 0, 1)},
                sides, inside);
        addQuad(mesh, {corner(0, 0, high), corner(1, 0, high), corner(1, 1, high), corner(0, 1, high)},
                sides, inside);
        addQuad(mesh, {corner(0, high, 0), corner(1, high, 0), corner(1, high, 1), corner(0, high, 1)},
                caps, inside);
    }
}

// A square stick with a four-sided point at its lower end.
void addSkewer(TriangleMesh& mesh) {
    const float w = kSkewerHalfWidth;
    const Vec3 inside{0.0f, (kSkewerPointBaseY + kSkewerTopY) * 0.5f, 0.0f};
    const std::array<Vec3, 4> offsets{Vec3{-w, 0, -w}, Vec3{w, 0, -w}, Vec3{w, 0, w},
                                      Vec3{-w, 0, w}};
    const Vec3 top{0.0f, kSkewerTopY, 0.0f};
    const Vec3 pointBase{0.0f, kSkewerPointBaseY, 0.0f};
    const Vec3 point{0.0f, kSkewerPointY, 0.0f};

    addQuad(mesh, {top + offsets[0], top + offsets[1], top + offsets[2], top + offsets[3]},
            Region::Wood, inside);
    for (int i = 0; i < 4; ++i) {
        const Vec3 a = offsets[i];
        const Vec3 b = offsets[(i + 1) % 4];
        addQuad(mesh, {pointBase + a, pointBase + b, top + b, top + a}, Region::Wood, inside);
        addTriangle(mesh, {pointBase + a, pointBase + b, point}, Region::Wood, inside);
    }
}

// A slice of a round tortilla: flat top and bottom, a curved rim and two cut sides.
void addTortillaWedge(TriangleMesh& mesh) {
    const Vec3 inside{kTortillaApexX + kTortillaRadius * 0.5f,
                      (kTortillaBottomY + kTortillaTopY) * 0.5f, 0.0f};
    auto rimPoint = [](int step, float y) {
        const float angle = -kTortillaHalfAngleRad +
                            2.0f * kTortillaHalfAngleRad * static_cast<float>(step) /
                                static_cast<float>(kTortillaArcSegments);
        return Vec3{kTortillaApexX + kTortillaRadius * std::cos(angle), y,
                    kTortillaRadius * std::sin(angle)};
    };
    const Vec3 apexBottom{kTortillaApexX, kTortillaBottomY, 0.0f};
    const Vec3 apexTop{kTortillaApexX, kTortillaTopY, 0.0f};

    for (int step = 0; step < kTortillaArcSegments; ++step) {
        const Vec3 bottomA = rimPoint(step, kTortillaBottomY);
        const Vec3 bottomB = rimPoint(step + 1, kTortillaBottomY);
        const Vec3 topA = rimPoint(step, kTortillaTopY);
        const Vec3 topB = rimPoint(step + 1, kTortillaTopY);
        addTriangle(mesh, {apexTop, topA, topB}, Region::Tortilla, inside);
        addTriangle(mesh, {apexBottom, bottomA, bottomB}, Region::Tortilla, inside);
        addQuad(mesh, {bottomA, bottomB, topB, topA}, Region::Tortilla, inside);
    }
    for (int step : {0, kTortillaArcSegments}) {
        addQuad(mesh,
                {apexBottom, rimPoint(step, kTortillaBottomY), rimPoint(step, kTortillaTopY),
                 apexTop},
                Region::Tortilla, inside);
    }
}

// A slightly long ellipsoid of latitude and longitude facets.
void addOlive(TriangleMesh& mesh) {
    auto surfacePoint = [](int slice, int stack) {
        const float polar = kPi * static_cast<float>(stack) / kOliveStacks;
        const float around = 2.0f * kPi * static_cast<float>(slice) / kOliveSlices;
        return kOliveCentre + Vec3{kOliveRadii.x * std::sin(polar) * std::cos(around),
                                   kOliveRadii.y * std::cos(polar),
                                   kOliveRadii.z * std::sin(polar) * std::sin(around)};
    };
    const UvRect rect = uvRectOf(Region::Olive);
    auto surfaceUv = [&rect](int slice, int stack) {
        return uvAt(rect, static_cast<float>(slice) / kOliveSlices,
                    1.0f - static_cast<float>(stack) / kOliveStacks);
    };
    auto addFacet = [&](std::array<int, 3> slices, std::array<int, 3> stacks) {
        addTriangle(mesh,
                    {surfacePoint(slices[0], stacks[0]), surfacePoint(slices[1], stacks[1]),
                     surfacePoint(slices[2], stacks[2])},
                    {surfaceUv(slices[0], stacks[0]), surfaceUv(slices[1], stacks[1]),
                     surfaceUv(slices[2], stacks[2])},
                    kOliveCentre);
    };

    for (int stack = 0; stack < kOliveStacks; ++stack) {
        for (int slice = 0; slice < kOliveSlices; ++slice) {
            const int next = slice + 1;
            // The poles' rows of quads collapse into triangles.
            if (stack != 0) {
                addFacet({slice, next, slice}, {stack, stack, stack + 1});
            }
            if (stack != kOliveStacks - 1) {
                addFacet({next, next, slice}, {stack, stack + 1, stack + 1});
            }
        }
    }
}

// Moves the model's bounding box centre to the origin and scales it so that
// its largest absolute coordinate is kModelExtent.
void centreAndScale(TriangleMesh& mesh) {
    Vec3 lo = mesh.vertices.front().position;
    Vec3 hi = lo;
    for (const Vertex& vertex : mesh.vertices) {
        const Vec3& p = vertex.position;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const Vec3 centre = (lo + hi) * 0.5f;
    const Vec3 half = (hi - lo) * 0.5f;
    const float scale = kModelExtent / std::max({half.x, half.y, half.z});
    for (Vertex& vertex : mesh.vertices) {
        vertex.position = (vertex.position - centre) * scale;
    }
}

}  // namespace

TriangleMesh buildPincho() {
    TriangleMesh mesh;
    addSkewer(mesh);
    addBox(mesh, kBreadMin, kBreadMax, Region::BreadCrust, Region::BreadCrumb);
    addTortillaWedge(mesh);
    addBox(mesh, kPepperMin, kPepperMax, Region::Pepper, Region::Pepper);
    addOlive(mesh);
    centreAndScale(mesh);
    return mesh;
}

}  // namespace pinchos
