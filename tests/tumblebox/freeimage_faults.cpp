// The files of freeimage_faults.h, byte by byte.
#include "freeimage_faults.h"

#include <cstdint>

namespace freeimage_faults {
namespace {
void put16(Bytes& bytes, std::size_t at, unsigned value) {
    bytes[at] = static_cast<unsigned char>(value);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}
void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (unsigned i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}
}  // namespace

Bytes fromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

Bytes doubleFreePng() {
    return fromHex(
        "89504e470d0a1a0a0000000d4948445200000005000000030100000000734df8550000000e4944415408996350602860e80000027e01"
        "1989878f5e0000000049450e44ae426082");
}

Bytes heapCorruptingIcon() {
    constexpr std::size_t kFileBytes = 100, kDirectoryBytes = 6 + 16, kInfoBytes = 40;
    Bytes bytes(kFileBytes, 0);
    put16(bytes, 2, 1);  // an icon
    put16(bytes, 4, 1);  // one image
    bytes[6] = 4;        // 4 x 4
    bytes[7] = 4;
    put16(bytes, 10, 1);  // planes
    put16(bytes, 12, 8);  // bits a pixel, as the directory says
    put32(bytes, 14, kFileBytes - kDirectoryBytes);
    put32(bytes, 18, kDirectoryBytes);
    put32(bytes, 22, kInfoBytes);
    put32(bytes, 26, 4);
    put32(bytes, 30, 8);  // twice the height: the image and its mask
    put16(bytes, 34, 1);
    put16(bytes, 36, 255);  // bits a pixel, as the bitmap header says
    return bytes;
}

Bytes crashingSunRaster() {
    return fromHex("59a66a9500000004ff000004000000180000003000000001000000000000000000000000000000000000000000");
}

Bytes slowSunRaster() { return fromHex("59a66a950000000400ff00040000001800000030000000010000"); }

}  // namespace freeimage_faults
