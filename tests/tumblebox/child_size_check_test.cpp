// A picture in a format only FreeImage reads, just over the pixel limit yet
// small enough for the child's memory limit, so that nothing but the child's
// size check stands between it and a decode: refused with status 3, the
// child's answer its size alone, before any row is sent. Only where the
// build has FreeImage: without it no format goes to a child.
#include "texture_loader.h"

#include "image_decoder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <memory>
#include <string>

namespace {
#ifdef DEMOS_HAVE_FREEIMAGE
// A portable map's header alone: no pixel follows.
FileBytes portableMapHeader(const std::string& magic, unsigned width, unsigned height) {
    const std::string header = magic + "\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    return FileBytes(header.begin(), header.end());
}
#endif

TEST(FreeImageChildSizeCheck, JustOverThePixelLimitIsRefusedFromTheHeaderBeforeAnyRow) {
#ifndef DEMOS_HAVE_FREEIMAGE
    GTEST_SKIP() << "built without FreeImage: no format is decoded in a child";
#else
    // 9000 x 9000 at 3 bytes a pixel is 243 MB, well within the child's
    // memory (8 bytes for each of the 8192 x 8192 pixels the limit allows,
    // and 64 MB more), so the child could decode it whole.
    struct Case {
        const char* what;
        FileBytes bytes;
        unsigned width, height;
    };
    const Case cases[] = {
        // FreeImage fails the whole load of a text map without its pixels:
        // only a refusal from the header, before the decode, answers 3.
        {"text pixmap, 9000 x 9000", portableMapHeader("P3", 9000, 9000), 9000, 9000},
        {"text graymap, 9000 x 9000", portableMapHeader("P2", 9000, 9000), 9000, 9000},
        // FreeImage loads these whole, the missing pixels as they come: only
        // the size check keeps their rows from the pipe.
        {"binary pixmap, 9000 x 9000", portableMapHeader("P6", 9000, 9000), 9000, 9000},
        {"binary pixmap, one column over", portableMapHeader("P6", 8193, 8192), 8193, 8192},
        {"text pixmap, one row over", portableMapHeader("P3", 8192, 8193), 8192, 8193},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<DecodedImage> image;
        EXPECT_EQ(decodeTexture(c.bytes, "huge.ppm", freeImageDecoder(), image), kExitTextureNoPixels);
        // The loader's own header check knows no FreeImage-only format, so
        // the picture is the child's answer: the size, and the pipe's end
        // right after it (rows after an over-limit size fail the load, 2).
        EXPECT_NE(image, nullptr) << "no answer from the child";
        if (image == nullptr) continue;
        EXPECT_EQ(image->width(), c.width);
        EXPECT_EQ(image->height(), c.height);
        EXPECT_EQ(image->pixels(), nullptr) << "the program holds rows of a picture over the limit";
        EXPECT_TRUE(waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD) << "a child left behind";
    }
#endif
}
}  // namespace
