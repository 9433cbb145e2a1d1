// What an installed demo must show once started by its launcher: tumblebox's
// white floor and textured model, spiralgrove's coloured trees on black.
// Shared by the install test and the package test's checker.
#pragma once

#include "pincho_atlas.h"
#include "screen_probes.h"

#include <cstdint>
#include <set>
#include <string>

namespace installed {

constexpr int kRegionPixelsAtLeast = 20;
constexpr int kTreeColoursAtLeast = 20;

inline std::uint32_t packed(pinchos::Rgb colour) {
    return (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
}

// Empty when the picture is tumblebox's, else what is wrong with it.
inline std::string tumbleboxPictureFault(const Screenshot& shot) {
    if (shot.countNear(kWhite, kColourTolerance) < kFloorPixelsAtLeast) return "no white floor";
    const PixelPatch model = findModel(shot);
    if (model.pixels < kModelPixelsAtLeast) return "no model: " + describe(model);
    int regions = 0;
    for (const pinchos::RegionPaint& paint : pinchos::kRegionPaints) {
        if (shot.countNear(packed(paint.colour), kColourTolerance / 2) >= kRegionPixelsAtLeast) ++regions;
    }
    if (regions < 2) return "the model shows " + std::to_string(regions) + " of the texture's colours, not its texture";
    return "";
}

// Empty when the picture is spiralgrove's, else what is wrong with it.
inline std::string spiralgrovePictureFault(const Screenshot& shot) {
    const int pixels = shot.width * shot.height;
    const int black = shot.countNear(kBlack, 0);
    if (black <= pixels / 2) return "the black sky does not fill most of the view";
    if (pixels - black <= pixels / 50) return "no trees";
    std::set<std::uint32_t> colours;
    for (int y = 0; y < shot.height; y += 2) {
        for (int x = 0; x < shot.width; x += 2) colours.insert(shot.pixel(x, y));
    }
    if (static_cast<int>(colours.size()) < kTreeColoursAtLeast) return "the trees are not in many colours";
    return "";
}

inline std::string pictureFault(const std::string& demo, const Screenshot& shot) {
    return demo == "tumblebox" ? tumbleboxPictureFault(shot) : spiralgrovePictureFault(shot);
}

}  // namespace installed
