// Peak memory of tumblebox reading large textures, in each build of it the
// tree has: the model's own small pinchos.png, for a base, an 8192 x 8192
// picture (the pixel limit) as a PNG and as a BMP, a file of 1 GiB - 1
// holding a 16 x 16 picture, a GIF whose header declares 65535 x 65535, a
// PPM and an XPM (formats only FreeImage reads) declaring 30000 x 30000
// and 41474 x 21474, and 57-byte PNGs whose text, suggested-palette or
// calibration chunk declares a GiB, as libpng's crasher files do. Each run
// has a working directory of its own with the model and the texture under
// the name the model gives, on a private Xvfb; a program still drawing after
// a few seconds is ended with SIGTERM. Prints a Markdown table of each run's
// exit status and the largest resident size of the program and of any
// process it started (FreeImage's decoding child).
#include "image_fixtures.h"
#include "xvfb_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace fs = std::filesystem;
using namespace image_fixtures;

constexpr unsigned kLargestSide = 8192;         // pixels: the pixel limit's square
constexpr unsigned long long kFileOfAGiB = (1ull << 30) - 1;  // bytes: just within the file limit
constexpr auto kDrawingFor = std::chrono::seconds(10);  // how long a program that loaded its texture runs
constexpr auto kEndDeadline = std::chrono::seconds(30);
constexpr auto kPoll = std::chrono::milliseconds(10);
constexpr double kBytesPerMebibyte = 1024.0 * 1024.0;
const char* const kTextureName = "pinchos.png";  // as the model names it; the content decides the format

struct Program {
    const char* name;
    const char* path;
};

struct Texture {
    const char* what;
    bool (*write)(const std::string& path);
};

bool largestPicture(const std::string& path) { return writeBlackPng(path, kLargestSide, kLargestSide); }

// An uncompressed 24-bit BMP of the pixel limit: 192 MiB of rows, all black.
bool largestBmp(const std::string& path) {
    constexpr std::uint32_t kHeaderBytes = 54, kRowBytes = kLargestSide * 3;
    Bytes header(kHeaderBytes, 0);
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (unsigned i = 0; i < 4; ++i) header[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, kHeaderBytes + kRowBytes * kLargestSide);
    put32(10, kHeaderBytes);
    put32(14, 40);
    put32(18, kLargestSide);
    put32(22, kLargestSide);
    header[26] = 1;   // planes
    header[28] = 24;  // bits a pixel
    if (!writeBytes(path, header)) return false;
    return truncate(path.c_str(), static_cast<off_t>(kHeaderBytes) + off_t{kRowBytes} * kLargestSide) == 0;
}

// A 16 x 16 PNG followed by zeros to 1 GiB - 1; sparse, so it takes no disk.
bool smallPictureInAGiB(const std::string& path) {
    if (!writeBlackPng(path, 16, 16)) return false;
    return truncate(path.c_str(), static_cast<off_t>(kFileOfAGiB)) == 0;
}

// A GIF's header, screen and image both 65535 x 65535, and one byte of data.
bool hugeGif(const std::string& path) {
    const Bytes bytes = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0,  // screen, 2-colour table
                         0, 0, 0, 255, 255, 255,                                         // the table
                         0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0,                    // image descriptor
                         2, 1, 0x44, 0, 0x3B};                                           // LZW data, trailer
    return writeBytes(path, bytes);
}

bool hugePpm(const std::string& path) {
    const std::string header = "P6\n30000 30000\n255\n";
    return writeBytes(path, Bytes(header.begin(), header.end()));
}

// An XPM declaring 41474 x 21474 pixels of one colour, and no pixel rows.
bool hugeXpm(const std::string& path) {
    const std::string text = "/* XPM */\nstatic char *huge[] = {\n\"41474 21474 1 1\",\n\"a c #000000\",\n";
    return writeBytes(path, Bytes(text.begin(), text.end()));
}

// The model's own texture, as the build makes it.
bool modelsOwnTexture(const std::string& path) {
    std::error_code failed;
    return fs::copy_file(fs::path(DEMOS_RUN_DIR) / "pinchos.png", path, fs::copy_options::overwrite_existing, failed);
}

// A 1 x 1 PNG whose chunk of that kind declares a GiB, the file ending 16
// bytes into it.
const char* const kHugeChunkTypes[] = {"tEXt", "zTXt", "iTXt", "sPLT", "sCAL", "pCAL"};
template <int kType>
bool hugeChunk(const std::string& path) {
    return writeBytes(path, pngDeclaringAHugeChunk(kHugeChunkTypes[kType]));
}

struct Run {
    std::string ended;  // "status N", "signal N" or "did not end"
    double ownMiB = 0;
    double widestMiB = 0;  // the largest of the program and the processes it waited for
};

// Runs `program` in `dir` on `display` in a process of its own, so that
// RUSAGE_CHILDREN there covers this run alone; the answer comes back
// through a pipe.
Run measure(const Program& program, const fs::path& dir, const std::string& display) {
    int answer[2];
    if (pipe(answer) != 0) return {"no pipe"};
    const pid_t measurer = fork();
    if (measurer == 0) {
        close(answer[0]);
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(dir.c_str()) != 0) _exit(127);
            setenv("DISPLAY", display.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            const int nothing = open("/dev/null", O_WRONLY);
            dup2(nothing, STDOUT_FILENO);
            dup2(nothing, STDERR_FILENO);
            execl(program.path, program.path, static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        rusage own{};
        bool signalled = false;
        for (;;) {
            const pid_t done = wait4(child, &status, WNOHANG, &own);
            if (done == child) break;
            const auto elapsed = std::chrono::steady_clock::now() - start;
            if (!signalled && elapsed > kDrawingFor) {
                kill(child, SIGTERM);
                signalled = true;
            }
            if (elapsed > kEndDeadline) kill(child, SIGKILL);
            std::this_thread::sleep_for(kPoll);
        }
        rusage all{};
        getrusage(RUSAGE_CHILDREN, &all);
        Run run;
        run.ended = WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                      : "signal " + std::to_string(WTERMSIG(status));
        if (signalled && WIFEXITED(status) && WEXITSTATUS(status) == 0) run.ended = "drew, ended by SIGTERM";
        run.ownMiB = static_cast<double>(own.ru_maxrss) * 1024 / kBytesPerMebibyte;  // ru_maxrss is in KiB
        run.widestMiB = static_cast<double>(all.ru_maxrss) * 1024 / kBytesPerMebibyte;
        dprintf(answer[1], "%s\n%.0f %.0f\n", run.ended.c_str(), run.ownMiB, run.widestMiB);
        _exit(0);
    }
    close(answer[1]);
    Run run;
    char text[256] = {};
    std::FILE* in = fdopen(answer[0], "r");
    if (in != nullptr && std::fgets(text, sizeof text, in) != nullptr) {
        run.ended = std::string(text, std::strlen(text) - 1);
        if (std::fscanf(in, "%lf %lf", &run.ownMiB, &run.widestMiB) != 2) run.ended = "no answer";
    } else {
        run.ended = "no answer";
    }
    if (in != nullptr) std::fclose(in);
    waitpid(measurer, nullptr, 0);
    return run;
}
}  // namespace

int main() {
    std::vector<Program> programs = {{"tumblebox", TUMBLEBOX_PROGRAM}};
#ifdef TUMBLEBOX_OWN_DECODER_PROGRAM
    programs[0].name = "tumblebox (FreeImage)";
    programs.push_back({"tumblebox-own-decoder", TUMBLEBOX_OWN_DECODER_PROGRAM});
#endif
    const Texture textures[] = {
        {"pinchos.png, the model's own (small)", modelsOwnTexture},
        {"8192 x 8192 PNG (1-bit grey, black)", largestPicture},
        {"8192 x 8192 BMP (24-bit, black, a 192 MiB file)", largestBmp},
        {"1 GiB - 1 file: a 16 x 16 PNG and zeros", smallPictureInAGiB},
        {"GIF declaring 65535 x 65535, 34 bytes", hugeGif},
        {"PPM declaring 30000 x 30000, header alone", hugePpm},
        {"XPM declaring 41474 x 21474, no rows", hugeXpm},
        {"PNG, a tEXt chunk declaring 1 GiB, 57 bytes", hugeChunk<0>},
        {"PNG, a zTXt chunk declaring 1 GiB, 57 bytes", hugeChunk<1>},
        {"PNG, an iTXt chunk declaring 1 GiB, 57 bytes", hugeChunk<2>},
        {"PNG, an sPLT chunk declaring 1 GiB, 57 bytes", hugeChunk<3>},
        {"PNG, an sCAL chunk declaring 1 GiB, 57 bytes", hugeChunk<4>},
        {"PNG, a pCAL chunk declaring 1 GiB, 57 bytes", hugeChunk<5>},
    };
    XvfbServer server;
    if (server.display().empty()) {
        std::fprintf(stderr, "texture_memory: no Xvfb: %s\n", server.failure().c_str());
        return 1;
    }
    const fs::path work = fs::temp_directory_path() / ("texture-memory-" + std::to_string(getpid()));
    std::printf("| texture | program | end | peak resident, program | peak resident, with its child |\n");
    std::printf("|---|---|---|---:|---:|\n");
    for (const Texture& texture : textures) {
        fs::remove_all(work);
        fs::create_directories(work);
        fs::copy_file(fs::path(DEMOS_RUN_DIR) / "pinchos.3ds", work / "pinchos.3ds");
        if (!texture.write((work / kTextureName).string())) {
            std::fprintf(stderr, "texture_memory: cannot write %s\n", texture.what);
            fs::remove_all(work);
            return 1;
        }
        for (const Program& program : programs) {
            const Run run = measure(program, work, server.display());
            std::printf("| %s | %s | %s | %.0f MiB | %.0f MiB |\n", texture.what, program.name, run.ended.c_str(),
                        run.ownMiB, run.widestMiB);
            std::fflush(stdout);
        }
    }
    fs::remove_all(work);
    return 0;
}
