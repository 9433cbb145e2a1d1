// Runs the benchmarks pass after pass on a private Xvfb, each library setting
// in turn, and prints the medians over the passes as tab-separated lines for
// tools/run-benchmarks to lay out:
//   gl       RENDERER
//   frame    SETTING KIND MS RATIO FPS
//   startup  SETTING PROGRAM PICTURE_MS WINDOW_MS
//   fps      PROGRAM LIBRARY START MEDIAN LOWEST HIGHEST
//   model    ...  (frame_bench's own lines, one run on the first setting)
// Its progress goes to standard error.
#include "statistics.h"
#include "xvfb_server.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
constexpr int kAttempts = 5;  // Xvfb now and then refuses a client's first connection
constexpr auto kRetryPause = std::chrono::milliseconds(200);
constexpr auto kPollInterval = std::chrono::milliseconds(100);
constexpr int kFpsWarmUpSeconds = 1;     // from a program's first frame to the counted stretch
constexpr int kFpsSpareSeconds = 30;     // start-up and leeway before a count is given up
constexpr double kMillisecondsPerSecond = 1000.0;

using Environment = std::vector<std::pair<std::string, std::string>>;

struct Setting {
    std::string name;
    Environment env;
};

struct Options {
    int passes = 3;
    int rounds = 5;
    int fpsSeconds = 5;
    std::vector<Setting> settings;        // frames and start-up run on each
    std::vector<std::string> fpsLibraries;  // settings the programs' frame rates are counted on
};

[[noreturn]] void usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--passes N] [--rounds N] [--fps-seconds S] "
                 "(--setting NAME [--env VAR=VALUE]...)... [--fps-library NAME]...\n",
                 program);
    std::exit(2);
}

int wholeNumber(const char* text, const char* program) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 100000) usage(program);
    return static_cast<int>(value);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) usage(argv[0]);
        const char* value = argv[++i];
        if (arg == "--passes") {
            options.passes = wholeNumber(value, argv[0]);
        } else if (arg == "--rounds") {
            options.rounds = wholeNumber(value, argv[0]);
        } else if (arg == "--fps-seconds") {
            options.fpsSeconds = wholeNumber(value, argv[0]);
        } else if (arg == "--setting") {
            options.settings.push_back({value, {}});
        } else if (arg == "--env" && !options.settings.empty() && std::strchr(value, '=')) {
            const std::string pair = value;
            const std::size_t equals = pair.find('=');
            options.settings.back().env.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        } else if (arg == "--fps-library") {
            options.fpsLibraries.push_back(value);
        } else {
            usage(argv[0]);
        }
    }
    if (options.settings.empty()) usage(argv[0]);
    return options;
}

const Setting* findSetting(const Options& options, const std::string& name) {
    for (const Setting& setting : options.settings) {
        if (setting.name == name) return &setting;
    }
    return nullptr;
}

// Starts `command` in `workDir` with `env` added, its standard output into
// `outputPath` (or this process's standard error) and its standard error
// into this process's or into `outputPath` alike.
pid_t launch(const std::vector<std::string>& command, const Environment& env, const std::string& workDir,
             const std::string& outputPath, bool errorsToOutput) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0) _exit(126);
    dup2(out, STDOUT_FILENO);
    if (errorsToOutput) dup2(out, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

bool endedWell(pid_t pid) {
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a benchmark's output, each split at its tabs.
std::vector<std::vector<std::string>> tabbedLines(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        lines.push_back(fields);
    }
    return lines;
}

// Runs a benchmark program to its end, tried again when it fails; its output.
bool runBenchmark(const std::vector<std::string>& command, const Environment& env, const std::string& outputPath) {
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (endedWell(launch(command, env, "", outputPath, false))) return true;
        std::fprintf(stderr, "bench_passes: attempt %d of %s failed\n", attempt, command[0].c_str());
        std::this_thread::sleep_for(kRetryPause);
    }
    return false;
}

// Frames and seconds counted by the swap counter preloaded into a real
// program, started directly or by its launcher; false when none came.
bool countFrames(const std::string& program, const std::string& start, const Setting& library, int fpsSeconds,
                 const std::string& scratch, double& framesPerSecond) {
    const std::string path = start == "direct" ? std::string(DEMOS_RUN_DIR) + "/" + program
                                               : std::string(DEMOS_LAUNCHER_DIR) + "/" + program;
    const std::string countFile = scratch + "/count";
    const std::string logFile = scratch + "/count.log";
    Environment env = library.env;
    env.emplace_back("LD_PRELOAD", SWAP_COUNTER_LIBRARY);
    env.emplace_back("DEMOS_SWAP_COUNT_FILE", countFile);
    env.emplace_back("DEMOS_SWAP_WARM_UP_SECONDS", std::to_string(kFpsWarmUpSeconds));
    env.emplace_back("DEMOS_SWAP_COUNT_SECONDS", std::to_string(fpsSeconds));
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        std::remove(countFile.c_str());
        const pid_t pid = launch({path}, env, DEMOS_RUN_DIR, logFile, true);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(kFpsWarmUpSeconds + fpsSeconds + kFpsSpareSeconds);
        int status = 0;
        bool ended = false;
        while (access(countFile.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(kPollInterval);
        }
        if (!ended) {
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
        }
        double frames = 0.0;
        double seconds = 0.0;
        std::ifstream counted(countFile);
        if (counted >> frames >> seconds && seconds > 0.0) {
            framesPerSecond = frames / seconds;
            return true;
        }
        std::fprintf(stderr, "bench_passes: %s (%s, %s) counted no frames; it said:\n%s", program.c_str(),
                     start.c_str(), library.name.c_str(), readWhole(logFile).c_str());
        std::this_thread::sleep_for(kRetryPause);
    }
    return false;
}

// Every value of one measure, pass after pass, by its key.
using Samples = std::map<std::vector<std::string>, std::vector<double>>;

void printMedians(const char* kind, const Samples& samples) {
    for (const auto& [names, values] : samples) {
        std::printf("%s", kind);
        for (const std::string& name : names) std::printf("\t%s", name.c_str());
        for (double value : values) std::printf("\t%.4f", value);
        std::printf("\n");
    }
}

// The programs and launchers the frame rates are counted on, there to start.
bool programsPresent() {
    for (const std::string dir : {DEMOS_RUN_DIR, DEMOS_LAUNCHER_DIR}) {
        for (const char* program : {"tumblebox", "spiralgrove"}) {
            const std::string path = dir + "/" + program;
            if (access(path.c_str(), X_OK) != 0) {
                std::fprintf(stderr, "bench_passes: no program %s to start\n", path.c_str());
                return false;
            }
        }
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    for (const std::string& library : options.fpsLibraries) {
        if (!findSetting(options, library)) usage(argv[0]);
    }
    if (!programsPresent()) return 1;
    // A black root, so that a window shows nothing but black until its program draws.
    XvfbServer server({"-br"});
    if (server.display().empty()) {
        std::fprintf(stderr, "bench_passes: %s\n", server.failure().c_str());
        return 1;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    // Whatever the caller has set, each setting says what it measures.
    unsetenv("SDL12COMPAT_OPENGL_SCALING");
    unsetenv("LD_PRELOAD");
    char scratchTemplate[] = "/tmp/bench_passes.XXXXXX";
    const char* made = mkdtemp(scratchTemplate);
    if (!made) {
        std::fprintf(stderr, "bench_passes: cannot make a scratch directory\n");
        return 1;
    }
    const std::string scratch = made;
    const std::string output = scratch + "/output";
    const std::string rounds = std::to_string(options.rounds);

    // Per key: the medians each pass gave, one list per column.
    std::map<std::vector<std::string>, std::vector<std::vector<double>>> frames, startups;
    std::map<std::vector<std::string>, std::vector<double>> fps;
    std::string gl;
    bool failed = false;
    auto collect = [](auto& into, std::vector<std::string> key, const std::vector<std::string>& fields, int from) {
        auto& columns = into[key];
        columns.resize(fields.size() - static_cast<std::size_t>(from));
        for (std::size_t c = 0; c < columns.size(); ++c) columns[c].push_back(std::atof(fields[from + c].c_str()));
    };
    // The settings take turns, pass after pass, so that a change in the
    // machine's load falls on all of them.
    for (int pass = 1; pass <= options.passes && !failed; ++pass) {
        for (const Setting& setting : options.settings) {
            std::fprintf(stderr, "bench_passes: pass %d of %d, frames and start-up, %s\n", pass, options.passes,
                         setting.name.c_str());
            if (!runBenchmark({FRAME_BENCH_PROGRAM, "--frames-only", "--rounds", rounds}, setting.env, output)) {
                failed = true;
                break;
            }
            for (const auto& fields : tabbedLines(readWhole(output))) {
                if (fields.size() == 4 && fields[0] == "frame") collect(frames, {setting.name, fields[1]}, fields, 2);
            }
            if (!runBenchmark({STARTUP_BENCH_PROGRAM, "--runs", rounds}, setting.env, output)) {
                failed = true;
                break;
            }
            for (const auto& fields : tabbedLines(readWhole(output))) {
                if (fields.size() == 4 && fields[0] == "startup") collect(startups, {setting.name, fields[1]}, fields, 2);
            }
        }
        for (const char* program : {"tumblebox", "spiralgrove"}) {
            for (const std::string& library : options.fpsLibraries) {
                for (const char* start : {"direct", "launcher"}) {
                    if (failed) break;
                    std::fprintf(stderr, "bench_passes: pass %d of %d, %s's frame rate, %s, %s\n", pass,
                                 options.passes, program, library.c_str(), start);
                    double rate = 0.0;
                    failed = !countFrames(program, start, *findSetting(options, library), options.fpsSeconds,
                                          scratch, rate);
                    fps[{program, library, start}].push_back(rate);
                }
            }
        }
    }
    std::string models;
    if (!failed) {
        std::fprintf(stderr, "bench_passes: the renderer by model size\n");
        failed = !runBenchmark({FRAME_BENCH_PROGRAM, "--models-only", "--rounds", rounds},
                               options.settings.front().env, output);
        models = readWhole(output);
        for (const auto& fields : tabbedLines(models)) {
            if (fields.size() == 2 && fields[0] == "# GL") gl = fields[1];
        }
    }
    std::remove(output.c_str());
    std::remove((scratch + "/count").c_str());
    std::remove((scratch + "/count.log").c_str());
    rmdir(scratch.c_str());
    if (failed) {
        std::fprintf(stderr, "bench_passes: giving up\n");
        return 1;
    }

    Samples frameMedians, startupMedians, fpsMedians;
    for (const auto& [key, columns] : frames) {
        const double ms = median(columns[0]);
        frameMedians[key] = {ms, median(columns[1]), kMillisecondsPerSecond / ms};
    }
    for (const auto& [key, columns] : startups) startupMedians[key] = {median(columns[1]), median(columns[0])};
    for (const auto& [key, rates] : fps) {
        fpsMedians[key] = {median(rates), *std::min_element(rates.begin(), rates.end()),
                           *std::max_element(rates.begin(), rates.end())};
    }
    std::printf("gl\t%s\n", gl.c_str());
    printMedians("frame", frameMedians);
    printMedians("startup", startupMedians);
    printMedians("fps", fpsMedians);
    for (const auto& fields : tabbedLines(models)) {
        if (fields.empty() || fields[0] != "model") continue;
        for (std::size_t f = 0; f < fields.size(); ++f) std::printf("%s%s", f ? "\t" : "", fields[f].c_str());
        std::printf("\n");
    }
    return 0;
}
