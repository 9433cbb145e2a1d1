// The Windows programs' icons (make_icons --windows): each .ico holds the
// sizes Windows shows, every one the same picture, pixel for pixel, as the
// Linux menu icon of that size, stored as Windows reads an icon bitmap
// (rows from the bottom, blue-green-red-alpha), its mask set exactly where
// the picture is transparent.
#include "png_file.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<std::uint8_t>;

// The order matters as well as the values: directory entry i of each .ico is compared with element
// i here.
constexpr int kSizesPx[] = {16, 24, 32, 48, 256};
constexpr const char* kPrograms[] = {"tumblebox", "spiralgrove"};
constexpr std::size_t kDirBytes = 6;
constexpr std::size_t kEntryBytes = 16;
constexpr std::size_t kBitmapHeaderBytes = 40;

// Reads `count` bytes, lowest first, by starting from the highest and shifting: 0x28 0 0 0 gives
// 40. A count above 4 would push the high bytes out of the result. at() throws past the end, so a
// truncated file fails the test.
std::uint32_t little(const Bytes& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes.at(at + i);
    return value;
}

// A file that cannot be opened gives an empty vector, which the test's first size check rejects.
Bytes readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The shell splits `arguments`, so callers quote their own paths. Only exit status 0 counts as
// success.
bool runMakeIcons(const std::string& arguments) {
    const std::string command = std::string("'") + MAKE_ICONS_PATH + "' " + arguments;
    return std::system(command.c_str()) == 0;
}

class WindowsIcon : public testing::Test {
protected:
    // A fatal assertion here keeps the test body from running. The two runs write to separate
    // subdirectories, so the .ico files and the menu icons they are compared with both come from
    // the same program.
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        ASSERT_TRUE(runMakeIcons("--windows '" + dir_.file("ico") + "'"));
        ASSERT_TRUE(runMakeIcons("'" + dir_.file("hicolor") + "'"));
    }
    // An icon that cannot be read comes back as a default Image; the caller compares the width
    // before touching any pixel.
    png_file::Image menuIcon(const std::string& program, int size) const {
        const std::string side = std::to_string(size);
        const auto image = png_file::read(dir_.file("hicolor/" + side + "x" + side + "/apps/" + program + ".png"));
        return image ? *image : png_file::Image{};
    }
    Bytes ico(const std::string& program) const { return readBytes(dir_.file("ico/" + program + ".ico")); }

private:
    ScratchDir dir_;
};

TEST_F(WindowsIcon, EachSizeIsTheMenuIconsPictureAsWindowsReadsIt) {
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        const Bytes file = ico(program);
        ASSERT_GE(file.size(), kDirBytes);
        EXPECT_EQ(little(file, 0, 2), 0u);
        EXPECT_EQ(little(file, 2, 2), 1u);  // an icon, not a cursor
        ASSERT_EQ(little(file, 4, 2), std::size(kSizesPx));
        for (std::size_t i = 0; i < std::size(kSizesPx); ++i) {
            const int size = kSizesPx[i];
            SCOPED_TRACE(size);
            // Entries follow the header back to back: the third starts at 6 + 2 * 16 = 38.
            const std::size_t entry = kDirBytes + i * kEntryBytes;
            const std::uint32_t side = size == 256 ? 0 : size;  // a byte: 0 stands for 256
            EXPECT_EQ(file.at(entry), side);
            EXPECT_EQ(file.at(entry + 1), side);
            EXPECT_EQ(little(file, entry + 6, 2), 32u);
            const std::size_t length = little(file, entry + 8, 4);
            const std::size_t at = little(file, entry + 12, 4);
            ASSERT_LE(at + length, file.size());

            ASSERT_GE(length, kBitmapHeaderBytes);
            EXPECT_EQ(little(file, at, 4), kBitmapHeaderBytes);
            EXPECT_EQ(little(file, at + 4, 4), static_cast<std::uint32_t>(size));
            EXPECT_EQ(little(file, at + 8, 4), static_cast<std::uint32_t>(2 * size));  // the colours and the mask
            EXPECT_EQ(little(file, at + 14, 2), 32u);
            // One bit per pixel, each row padded to a multiple of four bytes: 4 bytes for 16
            // pixels, 8 for 48, 32 for 256.
            const std::size_t maskRow = (size + 31) / 32 * 4;
            // For 16 pixels this is 40 + 1024 + 64 = 1128. Together with the check of at + length
            // it keeps the unchecked indexing below inside the file, so both must stay fatal.
            ASSERT_EQ(length, kBitmapHeaderBytes + static_cast<std::size_t>(size) * size * 4 + maskRow * size);

            const png_file::Image picture = menuIcon(program, size);
            ASSERT_EQ(picture.width, size);
            const std::size_t pixels = at + kBitmapHeaderBytes;
            const std::size_t mask = pixels + static_cast<std::size_t>(size) * size * 4;
            // Mismatches are counted and reported once per size, since the largest picture has
            // 65536 pixels.
            int wrong = 0;
            int wrongMask = 0;
            for (int row = 0; row < size; ++row) {
                const int stored = size - 1 - row;  // bottom row first
                for (int column = 0; column < size; ++column) {
                    const std::uint8_t* want = png_file::pixelAt(picture, column, row);
                    const std::size_t got = pixels + (static_cast<std::size_t>(stored) * size + column) * 4;
                    if (file[got] != want[2] || file[got + 1] != want[1] || file[got + 2] != want[0] ||
                        file[got + 3] != want[3]) {
                        ++wrong;
                    }
                    // The leftmost pixel is the highest bit of its byte: column 10 is in byte 1,
                    // shifted right by 5.
                    const bool transparent = (file[mask + stored * maskRow + column / 8] >> (7 - column % 8)) & 1;
                    // Only alpha 0 counts as transparent; a partly transparent pixel must leave
                    // its mask bit clear.
                    if (transparent != (want[3] == 0)) ++wrongMask;
                }
            }
            EXPECT_EQ(wrong, 0) << "pixels unlike the menu icon's";
            EXPECT_EQ(wrongMask, 0) << "mask bits unlike the picture's transparency";
        }
    }
}
}  // namespace
