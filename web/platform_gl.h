// The GL and GLU the programs draw with, in a page: what the desktop's
// header of this name (shell/desktop/platform_gl.h) gives, with the few calls
// that Emscripten's GL emulation lacks or gets wrong pointed at our layer
// (gl_display_lists.h, gl_look_at.h, gl_texture_upload.h). The browser build
// puts this folder on the programs' include path in place of the desktop's.
// The layer's own files include <GL/gl.h> and call the real functions.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include "gl_display_lists.h"
#include "gl_look_at.h"
#include "gl_texture_upload.h"

// Display lists: recorded by our layer, replayed through the emulation.
#define glGenLists webgl::genLists
#define glNewList webgl::newList
#define glEndList webgl::endList
#define glCallList webgl::callList
#define glDeleteLists webgl::deleteLists
// The calls a list may hold; outside a list they go straight through.
#define glBegin webgl::begin
#define glEnd webgl::end
#define glVertex3f webgl::vertex3f
#define glColor3f webgl::color3f
#define glTexCoord2f webgl::texCoord2f
#define glTranslatef webgl::translatef
#define glRotatef webgl::rotatef
// The emulation's gluLookAt leaves the matrix as it was.
#define gluLookAt webgl::lookAt
// WebGL takes neither GL_CLAMP nor a GL_RGB16 texture of GL_BGR rows.
#define glTexParameteri webgl::texParameteri
#define glTexImage2D webgl::texImage2D
