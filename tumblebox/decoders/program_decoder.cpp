// The image decoder the program links: FreeImage's in a build with
// DEMOS_PROGRAM_USES_FREEIMAGE, ours otherwise. Compiled once for each.
#include "image_decoder.h"

const ImageDecoder& programDecoder() {
#ifdef DEMOS_PROGRAM_USES_FREEIMAGE
    return freeImageDecoder();
#else
    return libraryDecoder();
#endif
}
