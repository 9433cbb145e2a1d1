// The painted regions of the pincho texture, shared by the painter and by the
// model's texture coordinates so that each piece lands on its own colour.
#pragma once

#include <array>
#include <cstdint>

namespace pinchos {

// Square and a power of two, so that even OpenGL 1.1 takes it.
constexpr int kTextureSizePx = 256;

// Texture coordinates stay this far inside a region, so that linear filtering
// never blends in a neighbouring colour.
constexpr int kRegionMarginPx = 8;

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// Half-open pixel rectangle [x0, x1) x [y0, y1). Rows count up from the
// bottom of the image, the same way as the texture coordinate v.
struct PixelRect {
    int x0;
    int y0;
    int x1;
    int y1;
};

// A rectangle in texture coordinates, (u0, v0) its lower left corner.
struct UvRect {
    float u0;
    float v0;
    float u1;
    float v1;
};

enum class Region { Wood, BreadCrust, BreadCrumb, Pepper, Tortilla, Olive };

struct RegionPaint {
    Region region;
    PixelRect area;
    Rgb colour;
};

// Flat, saturated colours that are easy to tell apart on screen. The regions
// tile the whole image.
constexpr std::array<RegionPaint, 6> kRegionPaints{{
    {Region::Wood, {0, 0, 128, 64}, {120, 70, 30}},
    {Region::BreadCrust, {128, 0, 256, 64}, {215, 140, 50}},
    {Region::BreadCrumb, {0, 64, 128, 128}, {245, 230, 180}},
    {Region::Pepper, {128, 64, 256, 128}, {210, 25, 20}},
    {Region::Tortilla, {0, 128, 128, 256}, {250, 210, 30}},
    {Region::Olive, {128, 128, 256, 256}, {50, 150, 30}},
}};

constexpr const RegionPaint& paintOf(Region region) {
    for (const RegionPaint& paint : kRegionPaints) {
        if (paint.region == region) {
            return paint;
        }
    }
    return kRegionPaints[0];
}

// The part of a region that the model's texture coordinates may use.
constexpr UvRect uvRectOf(Region region) {
    const PixelRect& area = paintOf(region).area;
    constexpr float size = kTextureSizePx;
    return {(area.x0 + kRegionMarginPx) / size, (area.y0 + kRegionMarginPx) / size,
            (area.x1 - kRegionMarginPx) / size, (area.y1 - kRegionMarginPx) / size};
}

}  // namespace pinchos
