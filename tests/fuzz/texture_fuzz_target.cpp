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
    std::unique_ptr<DecodedImage> image;
    if (decodeTexture(bytes, kNames[selector % kNameCount], decoderOf(selector), image) != kTextureDecoded) return 0;
    doubles::reset();
    unsigned name = 0;
    uploadTexture(std::move(image), name);
    return 0;
}
