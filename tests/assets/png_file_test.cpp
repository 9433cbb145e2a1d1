// The tools' PNG library: exact round trips, checked against a second
// decoder (libpng's simplified interface, which shares none of its code);
// byte-for-byte repeatable files; and failures reported, never a partial
// file or a half-read image.
#include "png_file.h"
#include "scratch_dir.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using png_file::Image;

// Every byte differs from its neighbours, across pixels, channels and rows,
// so a swapped channel, a row out of place or a padded row shows.
Image pattern(int width, int height, int channels) {
    Image image = png_file::blankImage(width, height, channels);
    for (std::size_t at = 0; at < image.pixels.size(); ++at) {
        image.pixels[at] = static_cast<std::uint8_t>(at * 37 + 11);
    }
    return image;
}

// The file as libpng's simplified reader sees it, in the given layout.
std::optional<Image> decodeIndependently(const std::string& path, int channels) {
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str())) return std::nullopt;
    reader.format = channels == png_file::kRgbaChannels ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    Image image = png_file::blankImage(static_cast<int>(reader.width), static_cast<int>(reader.height), channels);
    if (!png_image_finish_read(&reader, nullptr, image.pixels.data(), 0, nullptr)) return std::nullopt;
    return image;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void expectSameImage(const std::optional<Image>& actual, const Image& expected, const std::string& reader) {
    ASSERT_TRUE(actual.has_value()) << reader << " cannot read the file";
    EXPECT_EQ(actual->width, expected.width) << reader;
    EXPECT_EQ(actual->height, expected.height) << reader;
    EXPECT_EQ(actual->channels, expected.channels) << reader;
    EXPECT_TRUE(actual->pixels == expected.pixels) << reader << " sees other pixels";
}

struct RoundTripRow {
    const char* name;
    int width;
    int height;
    int channels;
};
void PrintTo(const RoundTripRow& row, std::ostream* out) { *out << row.name; }

class PngRoundTrip : public testing::TestWithParam<RoundTripRow> {};

TEST_P(PngRoundTrip, BothDecodersSeeExactlyThePixelsWritten) {
    const RoundTripRow& row = GetParam();
    const ScratchDir dir;
    const Image image = pattern(row.width, row.height, row.channels);
    const std::string path = dir.file("image.png");
    ASSERT_TRUE(png_file::write(path, image));
    expectSameImage(png_file::read(path), image, "png_file::read");
    expectSameImage(decodeIndependently(path, row.channels), image, "libpng's simplified reader");
}

// Rows of 9 and 12 bytes: neither a multiple of the other's pixel size, and
// the first not of 4 either, where an aligned row would pad.
INSTANTIATE_TEST_SUITE_P(Layouts, PngRoundTrip,
                         testing::Values(RoundTripRow{"rgb_3x2", 3, 2, png_file::kRgbChannels},
                                         RoundTripRow{"rgba_3x2", 3, 2, png_file::kRgbaChannels},
                                         RoundTripRow{"rgb_1x1", 1, 1, png_file::kRgbChannels},
                                         RoundTripRow{"rgb_2x5_tall", 2, 5, png_file::kRgbChannels}),
                         rowName<RoundTripRow>);

// The chunk types of a PNG file's bytes, in order.
std::vector<std::string> chunkTypes(const std::string& bytes) {
    constexpr std::size_t kSignatureBytes = 8;
    constexpr std::size_t kChunkOverheadBytes = 12;  // length, type, CRC
    std::vector<std::string> types;
    for (std::size_t at = kSignatureBytes; at + kChunkOverheadBytes <= bytes.size();) {
        const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
        const std::uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        types.push_back(bytes.substr(at + 4, 4));
        at += kChunkOverheadBytes + length;
    }
    return types;
}

// Built assets and icons must come out the same on every build: no time,
// text or resolution chunks, nothing but the header, the pixels and the end.
TEST(PngWrite, SamePixelsGiveTheSameBytesAndOnlyTheNeededChunks) {
    const ScratchDir dir;
    const Image image = pattern(64, 64, png_file::kRgbaChannels);
    ASSERT_TRUE(png_file::write(dir.file("first.png"), image));
    ASSERT_TRUE(png_file::write(dir.file("second.png"), image));
    const std::string bytes = readFile(dir.file("first.png"));
    EXPECT_TRUE(bytes == readFile(dir.file("second.png")));
    EXPECT_EQ(chunkTypes(bytes), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
}

struct BadWriteRow {
    const char* name;
    const char* file;  // in the test's directory; empty: the directory itself
    Image image;
};
void PrintTo(const BadWriteRow& row, std::ostream* out) { *out << row.name; }

class PngBadWrite : public testing::TestWithParam<BadWriteRow> {};

TEST_P(PngBadWrite, ReportsFailureAndLeavesNoFile) {
    const BadWriteRow& row = GetParam();
    const ScratchDir dir;
    const std::string path = *row.file ? dir.file(row.file) : dir.path().string();
    EXPECT_FALSE(png_file::write(path, row.image));
    EXPECT_FALSE(fs::is_regular_file(path)) << "a file was left at " << path;
}

Image withPixelsCut(Image image) {
    image.pixels.pop_back();
    return image;
}

Image withChannels(Image image, int channels) {
    image.channels = channels;
    return image;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngBadWrite,
    testing::Values(BadWriteRow{"missing_directory", "none/image.png", pattern(3, 2, png_file::kRgbChannels)},
                    BadWriteRow{"path_is_a_directory", "", pattern(3, 2, png_file::kRgbChannels)},
                    BadWriteRow{"no_pixels", "image.png", Image{}},
                    BadWriteRow{"pixels_one_byte_short", "image.png", withPixelsCut(pattern(3, 2, png_file::kRgbChannels))},
                    BadWriteRow{"two_channels", "image.png", withChannels(pattern(3, 2, png_file::kRgbChannels), 2)},
                    BadWriteRow{"wider_than_read_takes", "image.png", pattern(8193, 1, png_file::kRgbChannels)}),
    rowName<BadWriteRow>);

// A file cut short by the process's file-size limit, as by a full disk, is a
// failure and is removed, so a build that stops there cannot later take the
// stump for a finished texture. This small file fits the C library's buffer,
// so the failure shows only when the file is closed.
TEST(PngWrite, AFileCutShortIsRemoved) {
    constexpr rlim_t kLimitBytes = 100;
    const ScratchDir dir;
    const std::string path = dir.file("image.png");
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
    rlimit small = original;
    small.rlim_cur = kLimitBytes;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = png_file::write(path, pattern(64, 64, png_file::kRgbChannels));
    setrlimit(RLIMIT_FSIZE, &original);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_FALSE(fs::exists(path));
}

// Files read() must refuse, each made from a good file's bytes or by
// libpng's simplified writer in another layout.
struct BadReadRow {
    const char* name;
    std::string (*bytes)(const std::string& good);  // null: no file at all
};
void PrintTo(const BadReadRow& row, std::ostream* out) { *out << row.name; }

std::string truncatedInThePixels(const std::string& good) { return good.substr(0, good.size() / 2); }
std::string withoutItsEnd(const std::string& good) { return good.substr(0, good.size() - 12); }
std::string withAPixelByteFlipped(const std::string& good) {
    std::string bytes = good;
    constexpr std::size_t kInsideFirstIdat = 8 + 25 + 8 + 4;  // signature, IHDR, IDAT's length and type, 4 in
    bytes[kInsideFirstIdat] ^= 0x10;
    return bytes;
}
std::string notAPng(const std::string&) { return "P6\n1 1\n255\n\xff\x00\x00"; }
std::string empty(const std::string&) { return ""; }

// An image of another layout, written by libpng's simplified writer.
std::string otherLayout(png_uint_32 format) {
    const ScratchDir dir;
    png_image writer{};
    writer.version = PNG_IMAGE_VERSION;
    writer.width = 3;
    writer.height = 2;
    writer.format = format;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(writer));
    if (!png_image_write_to_file(&writer, dir.file("other.png").c_str(), 0, pixels.data(), 0, nullptr)) return "";
    return readFile(dir.file("other.png"));
}
std::string grey(const std::string&) { return otherLayout(PNG_FORMAT_GRAY); }
std::string sixteenBitRgb(const std::string&) { return otherLayout(PNG_FORMAT_LINEAR_RGB); }

class PngBadRead : public testing::TestWithParam<BadReadRow> {};

TEST_P(PngBadRead, GivesNoImage) {
    const ScratchDir dir;
    const std::string good = dir.file("good.png");
    ASSERT_TRUE(png_file::write(good, pattern(16, 8, png_file::kRgbChannels)));
    const std::string path = dir.file("bad.png");
    if (GetParam().bytes) writeBytes(path, GetParam().bytes(readFile(good)));
    EXPECT_FALSE(png_file::read(path).has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, PngBadRead,
                         testing::Values(BadReadRow{"missing", nullptr}, BadReadRow{"empty", empty},
                                         BadReadRow{"not_a_png", notAPng},
                                         BadReadRow{"truncated_in_the_pixels", truncatedInThePixels},
                                         BadReadRow{"without_its_end", withoutItsEnd},
                                         BadReadRow{"pixel_byte_flipped", withAPixelByteFlipped},
                                         BadReadRow{"grey", grey}, BadReadRow{"sixteen_bit_rgb", sixteenBitRgb}),
                         rowName<BadReadRow>);

TEST(PngRead, ADirectoryGivesNoImage) {
    const ScratchDir dir;
    EXPECT_FALSE(png_file::read(dir.path().string()).has_value());
}

}  // namespace
