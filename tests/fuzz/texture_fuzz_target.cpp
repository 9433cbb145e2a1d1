// The fuzz target of tumblebox's texture path: a texture file's bytes
// decoded as the loader decodes them, and uploaded to the GL double. The
// first byte picks the file name the content falls back on, and, in a build
// with FreeImage, which decoder reads it: the program's (FreeImage's, with
// our readers for the formats we read and FreeImage's child process for the
// rest) or tumblebox-own-decoder's; the rest is the file.
#include "image_decoder.h"
#include "recorder.h"
#include "texture_loader.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
// The name decides only when the content shows no format; TGA, whose
// header carries no signature, needs it most.
constexpr const char* kNames[] = {"pinchos.png", "pinchos.tga", "pinchos.bmp", "pinchos.jpg", "pinchos.gif"};
constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];

// Images up to the pixel limit are legitimate, but one near it, which a few
// bytes can declare (a GIF whose codes end early is drawn black), takes
// seconds to decode and scale under the fuzzer's instrumentation, and
// libFuzzer would take that for a hang. Past this many pixels the header's
// size is still read and checked against the limit, but nothing is decoded.
constexpr unsigned long long kMostFuzzedPixels = 1ull << 22;  // 2048 x 2048

// Whether the header gives a size within the pixel limit but too large to
// decode here, found as the loader finds it: by content, else by name.
bool tooLargeToFuzz(const ImageDecoder& decoder, const FileBytes& bytes, const char* name) {
    ImageFormat format = decoder.formatFromContent(bytes);
    if (format == kUnknownImageFormat) format = decoder.formatFromName(name);
    ImageSize size;
    if (format == kUnknownImageFormat || !decoder.canRead(format) || !decoder.headerSize(format, bytes, size)) {
        return false;
    }
    const unsigned long long pixels = static_cast<unsigned long long>(size.width) * size.height;
    return pixels > kMostFuzzedPixels && pixels <= kMostTexturePixels;
}

const ImageDecoder& decoderOf(std::uint8_t selector) {
#ifdef DEMOS_HAVE_FREEIMAGE
    if (selector / kNameCount % 2 == 0) return libraryDecoder();
#else
    (void)selector;
#endif
    return programDecoder();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t selector = data[0];
    const FileBytes bytes(data + 1, data + size);
    const char* fileName = kNames[selector % kNameCount];
    const ImageDecoder& decoder = decoderOf(selector);
    if (tooLargeToFuzz(decoder, bytes, fileName)) return 0;
    std::unique_ptr<DecodedImage> image;
    if (decodeTexture(bytes, fileName, decoder, image) != kTextureDecoded) return 0;
    doubles::reset();
    unsigned name = 0;
    uploadTexture(std::move(image), name);
    return 0;
}
