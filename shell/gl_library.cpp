// Keeps SDL's EGL library, and the GL driver behind it, loaded for good.
#include "gl_library.h"

#ifdef _WIN32
// Windows' opengl32 stays loaded as long as the process: nothing to keep.
void keepGlLibraryLoaded() {}
#else
#include <dlfcn.h>

namespace {
// glvnd's EGL, which loads Mesa's and keeps it until it is unloaded itself.
const char* const kEglLibraryName = "libEGL.so.1";
}  // namespace

void keepGlLibraryLoaded() {
    // RTLD_NOLOAD: only the library SDL already opened, never a new one;
    // RTLD_NODELETE: no dlclose unloads it, SDL's included. The handle is
    // not closed: it is one more reference, and the flag outlives it.
    dlopen(kEglLibraryName, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif
