// Force-included into the demos' own sources in the browser build: points
// the few GL and GLU calls that Emscripten's GL emulation lacks or gets wrong
// at our layer (gl_display_lists.h, gl_look_at.h, gl_texture_upload.h). The
// layer's own files are compiled without it and call the real functions.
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
