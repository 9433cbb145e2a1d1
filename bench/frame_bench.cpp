// Frame costs in one 640x480 window: each demo's frame against a bare one, and
// tumblebox's renderer by model size beside vertex arrays; for tools/run-benchmarks.
#include "frame_rounds.h"
#include "generated_model.h"
#include "statistics.h"

#include "ball_state.h"
#include "model_import.h"
#include "random.h"
#include "scene_renderer.h"
#include "spiralgrove_frame.h"
#include "texture_loader.h"
#include "tree_field.h"
#include "tumblebox_frame.h"
#include "video.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kDefaultRounds = 7;
constexpr double kDefaultBatchSeconds = 0.3;
constexpr unsigned kModelSizes[] = {1000, 10000, 100000, 1000000};  // triangles
constexpr double kNanosecondsPerSecond = 1e9;
constexpr double kMillisecondsPerSecond = 1e3;

struct Options {
    int rounds = kDefaultRounds;
    double batchSeconds = kDefaultBatchSeconds;
    bool frames = true;
    bool modelSizes = true;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            options.rounds = std::atoi(argv[++i]);
        } else if (arg == "--batch-seconds" && i + 1 < argc) {
            options.batchSeconds = std::atof(argv[++i]);
        } else if (arg == "--frames-only") {
            options.modelSizes = false;
        } else if (arg == "--models-only") {
            options.frames = false;
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--batch-seconds S] [--frames-only | --models-only]\n",
                         argv[0]);
            std::exit(2);
        }
    }
    return options;
}

// The bare and renderer-only frames drain the event queue, as both programs
// do, and drop what they find.
void discardEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

void bareFrame() {
    discardEvents();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapBuffers();
}

// Each demo's frame is the one its loop runs, with a clock of its own that
// is restarted with each batch, so that the time spent on other kinds never
// reaches its physics or walker. Nothing types into the window, so its event
// drain finds nothing to act on.
std::uint32_t tumbleboxTicks = 0;
std::uint32_t spiralgroveTicks = 0;

void tumbleboxFrame() { runTumbleboxFrame(tumbleboxTicks); }
void spiralgroveFrame() { runSpiralgroveFrame(spiralgroveTicks); }

// While a generated model is drawn, `scene` points at it and the ball stands
// still at its start; the real model and the ball's flight come back after.
class ModelSwap {
public:
    void begin(const aiScene* model) {
        savedScene_ = scene;
        savedBall_ = ballState;
        scene = model;
        ballState.position = ballState.startPosition;
        ballState.orientation = glQuaternion();
    }
    void end() {
        scene = savedScene_;
        ballState = savedBall_;
    }

private:
    const aiScene* savedScene_ = nullptr;
    BallState savedBall_;
};
ModelSwap modelSwap;

// The reference for the same triangles: renderScene with an empty mesh draws
// the floor and leaves the model's transform current and its texture bound;
// the triangles then go in one glDrawArrays from client-side arrays.
void drawFromArrays(const GeneratedModel& model) {
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, model.positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, model.texCoords.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(model.triangles * 3));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
}

FrameKind immediateKind(const GeneratedModel& model) {
    return {"immediate " + std::to_string(model.triangles),
            [] {
                discardEvents();
                renderScene();
                SDL_GL_SwapBuffers();
            },
            [&model] { modelSwap.begin(model.scene.get()); }, [] { modelSwap.end(); }};
}

FrameKind arrayKind(const GeneratedModel& model, const GeneratedModel& empty) {
    return {"arrays " + std::to_string(model.triangles),
            [&model] {
                discardEvents();
                renderScene();
                drawFromArrays(model);
                SDL_GL_SwapBuffers();
            },
            [&empty] { modelSwap.begin(empty.scene.get()); }, [] { modelSwap.end(); }};
}

// The file this process loaded SDL 1.2 from, so a table says which it was.
std::string loadedSdl() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t path = line.find('/');
        if (path != std::string::npos && line.find("libSDL-1.2.so", path) != std::string::npos) return line.substr(path);
    }
    return "?";
}

void setUpDemos() {
    // The model and texture are read from the run directory, as the program does.
    if (chdir(DEMOS_RUN_DIR) != 0) {
        std::perror(DEMOS_RUN_DIR);
        std::exit(1);
    }
    scene = importModel("pinchos.3ds");
    loadTexture(queryDiffuseTexturePath());
    // tumblebox's first throw drew from the shared sequence at start-up;
    // spiralgrove plants its forest from the sequence's start.
    sharedRandom() = RandomSequence();
    plantTrees();
}

void reportFrames(const Options& options) {
    const std::vector<FrameKind> kinds = {
        {"bare", bareFrame, nullptr, nullptr},
        {"tumblebox", tumbleboxFrame, [] { tumbleboxTicks = SDL_GetTicks(); }, nullptr},
        {"spiralgrove", spiralgroveFrame, [] { spiralgroveTicks = SDL_GetTicks(); }, nullptr},
    };
    const auto seconds = timeInterleaved(kinds, options.rounds, options.batchSeconds);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        std::printf("frame\t%s\t%.4f\t%.3f\n", kinds[k].name.c_str(), median(seconds[k]) * kMillisecondsPerSecond,
                    median(ratios(seconds[k], seconds[0])));
    }
}

void reportModelSizes(const Options& options) {
    const GeneratedModel empty = makeSphereModel(0);
    std::vector<GeneratedModel> models;
    for (unsigned size : kModelSizes) models.push_back(makeSphereModel(size));

    std::vector<FrameKind> kinds = {immediateKind(empty), arrayKind(empty, empty)};
    for (const GeneratedModel& model : models) {
        kinds.push_back(immediateKind(model));
        kinds.push_back(arrayKind(model, empty));
    }
    const auto seconds = timeInterleaved(kinds, options.rounds, options.batchSeconds);
    std::printf("model\t0\t%.3f\t-\t%.3f\t-\n", median(seconds[0]) * kMillisecondsPerSecond,
                median(seconds[1]) * kMillisecondsPerSecond);
    // What the triangles add to a frame of the floor alone, per triangle.
    for (std::size_t m = 0; m < models.size(); ++m) {
        const std::vector<double>& immediate = seconds[2 + 2 * m];
        const std::vector<double>& arrays = seconds[3 + 2 * m];
        const double perTriangle = kNanosecondsPerSecond / models[m].triangles;
        std::printf("model\t%u\t%.3f\t%.2f\t%.3f\t%.2f\n", models[m].triangles,
                    median(immediate) * kMillisecondsPerSecond, median(differences(immediate, seconds[0])) * perTriangle,
                    median(arrays) * kMillisecondsPerSecond, median(differences(arrays, seconds[1])) * perTriangle);
    }
}
}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    if (!initVideo()) return 1;
    initGLState();
    setUpDemos();
    std::printf("# SDL\t%s\n# GL\t%s\n", loadedSdl().c_str(), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (options.frames) reportFrames(options);
    if (options.modelSizes) reportModelSizes(options);
    return 0;
}
