// Stands in for FreeImage's bitmap-making functions and its unload: each is
// looked up in the library with dlsym and called on, and every bitmap they
// return is kept in a set until it is unloaded.
#include "bitmap_tally.h"

#include <FreeImage.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {
// Bitmaps the library frees itself, or that a test made another way, are
// not in the set; unloading them leaves it as it is.
std::set<FIBITMAP*>& madeBitmaps() {
    static std::set<FIBITMAP*> made;
    return made;
}

FIBITMAP* keep(FIBITMAP* bitmap) {
    if (bitmap != nullptr) madeBitmaps().insert(bitmap);
    return bitmap;
}

// The library's own definition of `name`, the one our definition hides.
template <typename Function>
Function* libraryFunction(const char* name) {
    void* found = dlsym(RTLD_NEXT, name);
    if (found == nullptr) {
        std::fprintf(stderr, "bitmap tally: FreeImage has no %s\n", name);
        std::abort();
    }
    return reinterpret_cast<Function*>(found);
}
}  // namespace

namespace bitmap_tally {
void reset() { madeBitmaps().clear(); }
std::size_t live() { return madeBitmaps().size(); }
}  // namespace bitmap_tally

extern "C" {

FIBITMAP* DLL_CALLCONV FreeImage_Load(FREE_IMAGE_FORMAT fif, const char* filename, int flags) {
    static auto* load = libraryFunction<FIBITMAP*(FREE_IMAGE_FORMAT, const char*, int)>("FreeImage_Load");
    return keep(load(fif, filename, flags));
}

FIBITMAP* DLL_CALLCONV FreeImage_ConvertTo24Bits(FIBITMAP* dib) {
    static auto* convert = libraryFunction<FIBITMAP*(FIBITMAP*)>("FreeImage_ConvertTo24Bits");
    return keep(convert(dib));
}

FIBITMAP* DLL_CALLCONV FreeImage_Rescale(FIBITMAP* dib, int dst_width, int dst_height, FREE_IMAGE_FILTER filter) {
    static auto* rescale = libraryFunction<FIBITMAP*(FIBITMAP*, int, int, FREE_IMAGE_FILTER)>("FreeImage_Rescale");
    return keep(rescale(dib, dst_width, dst_height, filter));
}

void DLL_CALLCONV FreeImage_Unload(FIBITMAP* dib) {
    static auto* unload = libraryFunction<void(FIBITMAP*)>("FreeImage_Unload");
    madeBitmaps().erase(dib);
    unload(dib);
}

}  // extern "C"
