// What the real-window tests read off a screenshot: colours close to each
// other, the tumblebox model's patch of pixels, and where each tree stands.
#pragma once

#include "demo_process.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
// Unlit, flat colours reach the screen within this of themselves, per channel.
constexpr int kColourTolerance = 24;

// Every channel of `a` lies within kColourTolerance of `b`'s.
inline bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int difference = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(difference) > kColourTolerance) return false;
    }
    return true;
}

// The pixels of one thing on screen: the model, or one tree.
struct PixelPatch {
    int pixels = 0;
    double x = 0.0;  // centre, pixels
    double y = 0.0;
};

// tumblebox's model: the pixels that are neither the white floor nor the
// black background.
inline PixelPatch findModel(const Screenshot& shot) {
    PixelPatch model;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint32_t colour = shot.pixel(x, y);
            if (near(colour, kWhite) || near(colour, kBlack)) continue;
            ++model.pixels;
            model.x += x;
            model.y += y;
        }
    }
    if (model.pixels > 0) {
        model.x /= model.pixels;
        model.y /= model.pixels;
    }
    return model;
}

// tumblebox seen from its camera: the floor is a diamond of about 42 000
// pixels with corners at (100, 240), (320, 177), (540, 240), (320, 370); the
// model, about two units across, covers 30 to 50 pixels each way.
constexpr int kFloorPixelsAtLeast = 30000;
constexpr int kModelPixelsAtLeast = 300;
// The start point (0, 1, 0) lands here on the screen, in pixels, and the
// model's centre lies this close to it in the first tenth of a throw.
constexpr double kStartX = 320.0;
constexpr double kStartY = 219.0;
constexpr double kNearStartPx = 40.0;

inline double distanceFromStart(const PixelPatch& model) {
    return std::hypot(model.x - kStartX, model.y - kStartY);
}

inline std::string describe(const PixelPatch& model) {
    return std::to_string(model.pixels) + " pixels centred at (" + std::to_string(model.x) + ", " +
           std::to_string(model.y) + ")";
}

// Every spiralgrove tree is drawn flat in a colour of its own, so the
// centre of each colour's pixels follows a tree across the screen. The
// twist turns each triangle about its tree's own vertical axis: that changes
// how much of each triangle shows, and so the centre's height, but hardly
// its left-right place. Walking and turning move that a long way.
inline std::map<std::uint32_t, PixelPatch> treeCentres(const Screenshot& shot) {
    std::map<std::uint32_t, PixelPatch> centres;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint32_t colour = shot.pixel(x, y);
            if (colour == kBlack) continue;
            PixelPatch& centre = centres[colour];
            centre.x += x;
            centre.y += y;
            ++centre.pixels;
        }
    }
    for (auto& [colour, centre] : centres) {
        centre.x /= centre.pixels;
        centre.y /= centre.pixels;
    }
    return centres;
}

// The median distance, in pixels, that the large trees of `before` moved
// sideways by `after`. A tree that left the view counts as having moved far.
inline double medianTreeShift(const Screenshot& before, const Screenshot& after) {
    constexpr int kLargeTree = 300;  // pixels: small trees give noisy centres
    constexpr double kLeftTheView = 1000.0;
    const auto first = treeCentres(before);
    const auto second = treeCentres(after);
    std::vector<double> shifts;
    for (const auto& [colour, centre] : first) {
        if (centre.pixels < kLargeTree) continue;
        const auto seen = second.find(colour);
        shifts.push_back(seen == second.end() ? kLeftTheView : std::fabs(seen->second.x - centre.x));
    }
    if (shifts.empty()) return 0.0;
    std::sort(shifts.begin(), shifts.end());
    return shifts[shifts.size() / 2];
}

// How long a key is held down to move spiralgrove's view.
struct KeyHold {
    int shortestMs;  // held at least this long
    int longestMs;   // and no longer than this, should the view not move
    int pollMs;      // between looks at the view while it is held
};

// Holds `keysym` down until the large trees have moved sideways by more than
// `movedPixels` since `before`, or for hold.longestMs, then releases it, and
// returns the last look. On a busy machine, or under Wine, one frame can
// outlast a short hold, and a press and its release handled in the same frame
// cancel, so the key stays down until the view has moved.
inline Screenshot holdKeyUntilTreesMove(DemoProcess& demo, unsigned long keysym, const Screenshot& before,
                                        double movedPixels, const KeyHold& hold) {
    demo.pressKey(keysym);
    pauseMs(hold.shortestMs);
    Screenshot after = demo.capture();
    for (int held = hold.shortestMs; held < hold.longestMs && medianTreeShift(before, after) <= movedPixels;
         held += hold.pollMs) {
        pauseMs(hold.pollMs);
        after = demo.capture();
    }
    demo.releaseKey(keysym);
    return after;
}
