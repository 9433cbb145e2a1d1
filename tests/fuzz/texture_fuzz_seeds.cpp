// texture_fuzz_seeds DIR: writes the texture fuzzer's seeds into DIR: small
// images of every kind the decoders read, each behind the byte that names it
// by its own extension and picks our decoder (and, after it, FreeImage's),
// and a few that only FreeImage reads, in its child process.
#include "image_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using namespace image_fixtures;

constexpr int kExitUsage = 2;
constexpr int kExitWriteFailed = 1;
// The selector bytes of the fuzz target's names; adding kNameCount picks
// the other decoder.
constexpr unsigned char kPng = 0, kTga = 1, kBmp = 2, kJpg = 3, kGif = 4, kNameCount = 5;

const Rows kPicture = {{{200, 30, 90}, {17, 140, 250}, {90, 90, 1}, {0, 0, 0}, {255, 255, 255}},
                       {{3, 77, 160}, {250, 251, 252}, {128, 0, 64}, {255, 0, 0}, {0, 255, 0}},
                       {{9, 9, 9}, {0, 0, 255}, {255, 255, 0}, {60, 60, 60}, {1, 2, 3}}};

Bytes readBack(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A portable pixmap ("P6") or graymap of the red channel ("P5"), rows
// from the top.
Bytes portableMap(const std::string& magic, const Rows& rows) {
    const std::string header = magic + "\n" + std::to_string(widthOf(rows)) + " " + std::to_string(heightOf(rows)) + "\n255\n";
    Bytes bytes(header.begin(), header.end());
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        for (const Rgb& p : *row) {
            if (magic == "P5") {
                bytes.push_back(p.red);
            } else {
                bytes.insert(bytes.end(), {p.red, p.green, p.blue});
            }
        }
    }
    return bytes;
}

bool writeSeed(const fs::path& dir, const std::string& name, unsigned char selector, const Bytes& file) {
    for (unsigned char decoder : {0, 1}) {
        Bytes seed(1 + file.size());
        seed[0] = static_cast<unsigned char>(selector + decoder * kNameCount);
        std::copy(file.begin(), file.end(), seed.begin() + 1);
        if (file.empty() || !writeBytes((dir / (std::to_string(decoder) + "-" + name)).string(), seed)) return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: texture_fuzz_seeds DIR\n");
        return kExitUsage;
    }
    const fs::path dir = argv[1];
    fs::create_directories(dir);
    const fs::path scratch = dir / "scratch";
    bool ok = true;
    const std::pair<const char*, PngKind> pngs[] = {
        {"rgb8.png", PngKind::kRgb8},     {"rgba8.png", PngKind::kRgba8},   {"palette.png", PngKind::kPalette8},
        {"grey8.png", PngKind::kGrey8},   {"grey16.png", PngKind::kGrey16}, {"rgb16.png", PngKind::kRgb16},
        {"grey1.png", PngKind::kGrey1},   {"adam7.png", PngKind::kInterlaced}};
    for (const auto& [name, kind] : pngs) {
        ok = ok && writePng(scratch.string(), kPicture, kind) && writeSeed(dir, name, kPng, readBack(scratch));
    }
    const std::pair<const char*, JpegKind> jpegs[] = {
        {"baseline.jpg", JpegKind::kBaseline}, {"progressive.jpg", JpegKind::kProgressive}, {"grey.jpg", JpegKind::kGrey}};
    for (const auto& [name, kind] : jpegs) {
        ok = ok && writeJpeg(scratch.string(), kPicture, kind) && writeSeed(dir, name, kJpg, readBack(scratch));
    }
    ok = ok && writeGif(scratch.string(), kPicture) && writeSeed(dir, "plain.gif", kGif, readBack(scratch));
    ok = ok && writeGif(scratch.string(), kPicture, true) && writeSeed(dir, "interlaced.gif", kGif, readBack(scratch));
    const std::pair<const char*, BmpKind> bmps[] = {{"bgr24.bmp", BmpKind::kBgr24},
                                                    {"bgra32.bmp", BmpKind::kBgra32},
                                                    {"palette.bmp", BmpKind::kPalette8},
                                                    {"rgb565.bmp", BmpKind::kRgb565}};
    for (const auto& [name, kind] : bmps) ok = ok && writeSeed(dir, name, kBmp, bmpBytes(kPicture, kind));
    const std::pair<const char*, TgaKind> tgas[] = {{"rgb24.tga", {24, false, false}}, {"top.tga", {24, false, true}},
                                                    {"rgba32.tga", {32, false, false}}, {"rle.tga", {24, true, true}},
                                                    {"rgb16.tga", {16, true, false}}};
    for (const auto& [name, kind] : tgas) ok = ok && writeSeed(dir, name, kTga, tgaBytes(kPicture, kind));
    // Two by two, from the top right: run-length indices into a 24-bit
    // colour map whose first entry is index 1, after a one-byte image ID;
    // and run-length grey with alpha.
    ok = ok && writeSeed(dir, "mapped-rle.tga", kTga,
                         {1, 1, 9, 1, 0, 2, 0, 24, 0, 0, 0, 0, 2, 0, 2, 0, 8, 0x30, 'I', 0, 0, 255, 0, 255, 0,
                          0x81, 1, 0x01, 2, 1});
    ok = ok && writeSeed(dir, "grey-alpha-rle.tga", kTga,
                         {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 16, 0x08, 0x82, 40, 255, 0x00, 200, 128});
    ok = ok && writeSeed(dir, "rgb.ppm", kPng, portableMap("P6", kPicture));
    ok = ok && writeSeed(dir, "grey.pgm", kPng, portableMap("P5", kPicture));
    fs::remove(scratch);
    if (!ok) {
        std::fprintf(stderr, "texture_fuzz_seeds: cannot write the seeds into %s\n", dir.c_str());
        return kExitWriteFailed;
    }
    return 0;
}
