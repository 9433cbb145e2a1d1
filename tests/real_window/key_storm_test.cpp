// Each program under a storm of random presses and releases of its keys for
// DEMOS_STORM_SECONDS (two minutes unless set): it lives through it, its
// resident memory stops growing after the first seconds, and Escape ends it.
#include "demo_window_test.h"
#include "screen_probes.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {
constexpr const char* kStormSecondsVariable = "DEMOS_STORM_SECONDS";
constexpr int kDefaultStormSeconds = 120;
constexpr int kFirstFramesMs = 1000;
constexpr int kSampleEveryMs = 1000;
constexpr int kLongestPauseMs = 40;  // between two key events
// Start-up memory (Mesa's shaders, X buffers) settles within this...
constexpr double kWarmUpSeconds = 10.0;
// ...and the first minute sets the plateau the rest of the storm must keep to.
constexpr double kPlateauEndSeconds = 60.0;
// Above the allocator's noise; a leak of a hundred bytes a frame (seen: a
// program under the storm draws some 500 frames a second) passes it within
// a minute.
constexpr long kSlackKiB = 2048;
// glibc's default threshold for blocks it maps on their own, fixed.
constexpr const char* kFixedMmapThreshold = "glibc.malloc.mmap_threshold=131072";

int stormSeconds() {
    const char* text = std::getenv(kStormSecondsVariable);
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : kDefaultStormSeconds;
}

struct MemorySample {
    double seconds;  // since the storm began
    long kib;
};

// Start, plateau and end of a storm's resident memory. The plateau is the
// first minute after warming up; a storm shorter than two minutes takes its
// first half.
struct MemoryFigures {
    double warmUpSeconds = 0;
    double plateauEndSeconds = 0;
    long startKiB = 0;
    long plateauKiB = 0;       // the largest sample after warming up, within the plateau
    long afterPlateauKiB = 0;  // the sample at the plateau's end
    long laterKiB = 0;         // the largest sample after the plateau
    long endKiB = 0;

    MemoryFigures(const std::vector<MemorySample>& samples, double stormLength) {
        plateauEndSeconds = std::min(kPlateauEndSeconds, stormLength / 2);
        warmUpSeconds = std::min(kWarmUpSeconds, plateauEndSeconds / 2);
        startKiB = samples.front().kib;
        endKiB = samples.back().kib;
        for (const MemorySample& sample : samples) {
            if (sample.seconds >= warmUpSeconds && sample.seconds <= plateauEndSeconds) {
                plateauKiB = std::max(plateauKiB, sample.kib);
                afterPlateauKiB = sample.kib;
            }
            if (sample.seconds > plateauEndSeconds) laterKiB = std::max(laterKiB, sample.kib);
        }
        // A storm of a few seconds may have no sample between warming up and
        // the plateau's end: the samples before the end stand in, so the
        // plateau is never taken as 0 KiB.
        if (plateauKiB == 0) {
            for (const MemorySample& sample : samples) {
                if (sample.seconds <= plateauEndSeconds) {
                    plateauKiB = std::max(plateauKiB, sample.kib);
                    afterPlateauKiB = sample.kib;
                }
            }
        }
    }

    void print(const char* program) const {
        std::printf("%s resident memory: start %ld KiB, largest from %g s to %g s %ld KiB (%ld KiB at %g s), "
                    "largest after that %ld KiB, end %ld KiB\n",
                    program, startKiB, warmUpSeconds, plateauEndSeconds, plateauKiB, afterPlateauKiB,
                    plateauEndSeconds, laterKiB, endKiB);
    }
};

// Every sample as "seconds:KiB", for a failure message.
std::string series(const std::vector<MemorySample>& samples) {
    std::string text;
    for (const MemorySample& sample : samples) {
        text += " " + std::to_string(static_cast<int>(sample.seconds)) + ":" + std::to_string(sample.kib);
    }
    return text;
}

// A program, the keys a storm plays on it, and pairs of them it also
// presses or releases at once.
struct Storm {
    const char* name;
    const char* program;
    std::uint32_t seed;
    std::vector<unsigned long> keys;
    std::vector<std::pair<unsigned long, unsigned long>> together;
};

class KeyStorm : public DemoWindowTest {
protected:
    static DemoProcess startStorm(const char* program) {
        // Mesa draws through blocks of half a MiB that it frees and takes
        // anew. Once glibc has raised its mmap threshold above them they
        // come from the heap, which then ratchets up by whole blocks now and
        // then (seen: 10 MiB in four minutes, then flat). A fixed threshold
        // maps and unmaps them, so resident memory follows what is live.
        return startDemo(program, DEMOS_RUN_DIR, {{"GLIBC_TUNABLES", kFixedMmapThreshold}});
    }

    // Plays random presses and releases of the storm's keys for `seconds`,
    // sampling the resident memory once a second; stops early if the program
    // ends. Every key is up again at the end.
    static std::vector<MemorySample> play(DemoProcess& demo, const Storm& storm, int seconds) {
        using Clock = std::chrono::steady_clock;
        std::mt19937 random(storm.seed);
        std::set<unsigned long> held;
        auto toggle = [&](unsigned long key, bool press) {
            if (press && held.insert(key).second) demo.pressKey(key);
            if (!press && held.erase(key) > 0) demo.releaseKey(key);
        };

        std::vector<MemorySample> samples;
        const Clock::time_point begin = Clock::now();
        const Clock::time_point end = begin + std::chrono::seconds(seconds);
        Clock::time_point nextSample = begin;
        for (Clock::time_point now = begin; now < end && demo.stillRunning(); now = Clock::now()) {
            if (now >= nextSample) {
                samples.push_back({std::chrono::duration<double>(now - begin).count(), demo.residentKiB()});
                nextSample += std::chrono::milliseconds(kSampleEveryMs);
            }
            if (!storm.together.empty() && random() % 8 == 0) {
                const auto& [first, second] = storm.together[random() % storm.together.size()];
                const bool press = random() % 2 == 0;
                toggle(first, press);
                toggle(second, press);
            } else {
                const unsigned long key = storm.keys[random() % storm.keys.size()];
                toggle(key, held.count(key) == 0);
            }
            pauseMs(static_cast<int>(random() % (kLongestPauseMs + 1)));
        }
        for (unsigned long key : std::set<unsigned long>(held)) toggle(key, false);
        samples.push_back({std::chrono::duration<double>(Clock::now() - begin).count(), demo.residentKiB()});
        return samples;
    }

    // Starts the program, plays the storm on it and checks its memory;
    // returns the program, still running, for the test to finish.
    static DemoProcess weather(const Storm& storm) {
        DemoProcess demo = startStorm(storm.program);
        EXPECT_TRUE(demo.hasWindow()) << demo.standardError();
        if (!demo.hasWindow()) return demo;
        pauseMs(kFirstFramesMs);
        const int seconds = stormSeconds();
        const std::vector<MemorySample> samples = play(demo, storm, seconds);
        EXPECT_TRUE(demo.stillRunning()) << storm.name << " ended during the storm: " << demo.standardError();

        const MemoryFigures memory(samples, seconds);
        memory.print(storm.name);
        EXPECT_LE(memory.laterKiB, memory.plateauKiB + kSlackKiB) << "resident memory kept growing:" << series(samples);
        EXPECT_LE(memory.endKiB, memory.plateauKiB + kSlackKiB) << "resident memory kept growing:" << series(samples);
        return demo;
    }

    static void escapeEndsWithZero(DemoProcess& demo) {
        demo.tapKey(XK_Escape);
        expectCleanExit(demo);
    }
};

// Space throws the model again, most often; the rest are keys tumblebox
// must ignore.
TEST_F(KeyStorm, TumbleboxLivesThroughSpaceAndOtherKeys) {
    const Storm storm = {"tumblebox", TUMBLEBOX_PROGRAM, 0x70b1eu,
                         {XK_space, XK_space, XK_space, XK_a, XK_Return, XK_Up, XK_Left, XK_Shift_L, XK_F1}, {}};
    DemoProcess demo = weather(storm);
    if (!demo.stillRunning()) return;
    EXPECT_GE(demo.capture().countNear(kWhite, kColourTolerance), kFloorPixelsAtLeast) << "the floor should still show";
    escapeEndsWithZero(demo);
}

// The four arrows held and released at random, now and then both of a pair
// at once: up with down, left with right.
TEST_F(KeyStorm, SpiralgroveLivesThroughTheArrowsHeldAndReleased) {
    const Storm storm = {"spiralgrove", SPIRALGROVE_PROGRAM, 0x5b1a1u,
                         {XK_Up, XK_Down, XK_Left, XK_Right}, {{XK_Up, XK_Down}, {XK_Left, XK_Right}}};
    DemoProcess demo = weather(storm);
    if (!demo.stillRunning()) return;
    escapeEndsWithZero(demo);
}
}  // namespace
