// The GL and GLU the programs draw with, on the desktop (Linux and Windows):
// the system's own, as they are. A page has its own header of this name
// (web/platform_gl.h), found first on its include path.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

// Windows' gl.h stops at OpenGL 1.1, which had BGR as an extension of the same value.
#ifndef GL_BGR
#define GL_BGR GL_BGR_EXT
#endif
