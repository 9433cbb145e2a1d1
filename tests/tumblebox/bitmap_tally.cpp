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

FIBITMAP* DLL_CALLCONV FreeImage_LoadFromMemory(FREE_IMAGE_FORMAT fif, FIMEMORY* stream, int flags) {
    static auto* load = libraryFunction<FIBITMAP*(FREE_IMAGE_FORMAT, FIMEMORY*, int)>("FreeImage_LoadFromMemory");
    return keep(load(fif, stream, flags));
}

FIBITMAP* DLL_CALLCONV FreeImage_ConvertTo24Bits(FIBITMAP* dib) {
    static auto* convert = libraryFunction<FIBITMAP*(FIBITMAP*)>("FreeImage_ConvertTo24Bits");
    return keep(convert(dib));
}

FIBITMAP* DLL_CALLCONV FreeImage_ConvertTo8Bits(FIBITMAP* dib) {
    static auto* convert = libraryFunction<FIBITMAP*(FIBITMAP*)>("FreeImage_ConvertTo8Bits");
    return keep(convert(dib));
}

FIBITMAP* DLL_CALLCONV FreeImage_ConvertToStandardType(FIBITMAP* src, BOOL scale_linear) {
    static auto* convert = libraryFunction<FIBITMAP*(FIBITMAP*, BOOL)>("FreeImage_ConvertToStandardType");
    return keep(convert(src, scale_linear));
}

FIBITMAP* DLL_CALLCONV FreeImage_ToneMapping(FIBITMAP* dib, FREE_IMAGE_TMO tmo, double first_param,
                                             double second_param) {
    static auto* map = libraryFunction<FIBITMAP*(FIBITMAP*, FREE_IMAGE_TMO, double, double)>("FreeImage_ToneMapping");
    return keep(map(dib, tmo, first_param, second_param));
}

void DLL_CALLCONV FreeImage_Unload(FIBITMAP* dib) {
    static auto* unload = libraryFunction<void(FIBITMAP*)>("FreeImage_Unload");
    madeBitmaps().erase(dib);
    unload(dib);
}

}  // extern "C"
