// GIF through giflib, from memory: the first image of the file, at its own
// size, as FreeImage loads a GIF by default, its indices looked up in the
// image's colour table or else the file's; an index past the table is black.
#include "format_readers.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// Interlaced rows come in four passes: every 8th from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
constexpr int kPassStart[] = {0, 4, 2, 1};
constexpr int kPassStep[] = {8, 8, 4, 2};

struct MemoryReader {
    const FileBytes* bytes;
    std::size_t offset;
};

int readFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t left = reader->bytes->size() - reader->offset;
    const std::size_t count = std::min(left, static_cast<std::size_t>(length < 0 ? 0 : length));
    if (count == 0) return 0;  // an empty file has no data to copy from
    std::memcpy(out, reader->bytes->data() + reader->offset, count);
    reader->offset += count;
    return static_cast<int>(count);
}

// One giflib read, closed when it goes.
class GifRead {
public:
    explicit GifRead(const FileBytes& bytes) : reader_{&bytes, 0} {
        int error = 0;
        gif_ = DGifOpen(&reader_, readFromMemory, &error);
    }
    ~GifRead() {
        int error = 0;
        if (gif_ != nullptr) DGifCloseFile(gif_, &error);
    }
    GifRead(const GifRead&) = delete;
    GifRead& operator=(const GifRead&) = delete;

    GifFileType* gif() const { return gif_; }

    // Reads on to the first image's descriptor, skipping extensions.
    bool toFirstImage() {
        if (gif_ == nullptr) return false;
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        while (DGifGetRecordType(gif_, &record) == GIF_OK) {
            if (record == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif_) == GIF_OK;
            if (record == TERMINATE_RECORD_TYPE) return false;
            if (record == EXTENSION_RECORD_TYPE && !skipExtension()) return false;
        }
        return false;
    }

private:
    bool skipExtension() {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_, &code, &block) != GIF_OK) return false;
        while (block != nullptr) {
            if (DGifGetExtensionNext(gif_, &block) != GIF_OK) return false;
        }
        return true;
    }

    MemoryReader reader_;
    GifFileType* gif_ = nullptr;
};

bool gifHeaderSize(const FileBytes& bytes, ImageSize& size) {
    GifRead read(bytes);
    if (!read.toFirstImage()) return false;
    const GifImageDesc& image = read.gif()->Image;
    if (image.Width < 0 || image.Height < 0) return false;
    size = {static_cast<unsigned>(image.Width), static_cast<unsigned>(image.Height)};
    return true;
}

// The rows of the image in the order the file stores them, top first.
std::vector<int> storedRowOrder(int height, bool interlaced) {
    std::vector<int> order;
    if (!interlaced) {
        for (int y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kPassStart[pass]; y < height; y += kPassStep[pass]) order.push_back(y);
    }
    return order;
}

void indicesToBgr(const std::vector<GifPixelType>& indices, const ColorMapObject* colours, unsigned char* bgr) {
    for (std::size_t x = 0; x < indices.size(); ++x) {
        if (colours == nullptr || indices[x] >= colours->ColorCount) continue;  // stays black
        const GifColorType& colour = colours->Colors[indices[x]];
        bgr[3 * x + 0] = colour.Blue;
        bgr[3 * x + 1] = colour.Green;
        bgr[3 * x + 2] = colour.Red;
    }
}

std::unique_ptr<BgrImage> decodeGif(const FileBytes& bytes) {
    GifRead read(bytes);
    if (!read.toFirstImage()) return nullptr;
    const GifImageDesc& desc = read.gif()->Image;
    if (desc.Width <= 0 || desc.Height <= 0) return nullptr;
    std::unique_ptr<BgrImage> image =
        BgrImage::allocate(static_cast<unsigned>(desc.Width), static_cast<unsigned>(desc.Height));
    if (image == nullptr) return nullptr;
    const ColorMapObject* colours = desc.ColorMap != nullptr ? desc.ColorMap : read.gif()->SColorMap;
    std::vector<GifPixelType> indices(static_cast<std::size_t>(desc.Width));
    for (int y : storedRowOrder(desc.Height, desc.Interlace)) {
        if (DGifGetLine(read.gif(), indices.data(), desc.Width) != GIF_OK) return nullptr;
        indicesToBgr(indices, colours, image->rowFromTop(static_cast<unsigned>(y)));
    }
    return image;
}
}  // namespace

const FormatReader kGifReader = {gifHeaderSize, decodeGif};
