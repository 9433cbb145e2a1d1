// Interleaved rounds of timed frame batches.
#include "frame_rounds.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kFewestFramesPerBatch = 3;
// The calibration runs this share of a batch's time, at least one frame.
constexpr double kCalibrationShare = 0.5;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds for `frames` frames of `kind`. The GL work queued before the
// batch, and that of its own last frame, are waited for, so each batch pays
// for exactly its own frames.
double timeBatch(const FrameKind& kind, int frames) {
    if (kind.startBatch) kind.startBatch();
    glFinish();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) kind.frame();
    glFinish();
    const double seconds = secondsSince(start);
    if (kind.endBatch) kind.endBatch();
    return seconds;
}

int framesFilling(const FrameKind& kind, double batchSeconds) {
    if (kind.startBatch) kind.startBatch();
    glFinish();
    const Clock::time_point start = Clock::now();
    int frames = 0;
    do {
        kind.frame();
        ++frames;
    } while (secondsSince(start) < batchSeconds * kCalibrationShare);
    glFinish();
    const double perFrame = secondsSince(start) / frames;
    if (kind.endBatch) kind.endBatch();
    return std::max(kFewestFramesPerBatch, static_cast<int>(batchSeconds / perFrame));
}
}  // namespace

std::vector<std::vector<double>> timeInterleaved(const std::vector<FrameKind>& kinds, int rounds,
                                                 double batchSeconds) {
    std::vector<int> frames;
    for (const FrameKind& kind : kinds) frames.push_back(framesFilling(kind, batchSeconds));

    std::vector<std::vector<double>> perFrame(kinds.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t step = 0; step < kinds.size(); ++step) {
            const std::size_t k = (step + static_cast<std::size_t>(round)) % kinds.size();
            perFrame[k].push_back(timeBatch(kinds[k], frames[k]) / frames[k]);
        }
    }
    return perFrame;
}
