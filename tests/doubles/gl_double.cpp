// Recording double of the OpenGL 1.1 and GLU functions the demos call.
#include "recorder_internal.h"

#include <GL/gl.h>
#include <GL/glu.h>

using doubles::record;
using doubles::script;

namespace {
// Stands in for the GL and GLU entry points: a call is logged by name and arguments through the
// shared recorder, and nothing is drawn. The few functions that must answer the program take their
// answer from a constant or from the shared script state, which holds the next texture and list
// names and the set of live lists. Because that state lives in the recorder, its reset also
// restarts the names handed out here.
double num(double value) { return value; }

// Bytes that glTexImage2D reads for a BGR or RGB image of unsigned bytes
// with GL's default unpack alignment of 4.
std::size_t uploadSize(GLsizei width, GLsizei height) {
    constexpr std::size_t kBytesPerPixel = 3;
    constexpr std::size_t kRowAlignment = 4;
    // Rounds the row up to a multiple of 4 by integer division: width 3 gives 9 bytes, (9 + 3) / 4
    // * 4 = 12, so a 3x2 image takes 24.
    const std::size_t row = (static_cast<std::size_t>(width) * kBytesPerPixel + kRowAlignment - 1) / kRowAlignment *
                            kRowAlignment;
    return row * static_cast<std::size_t>(height);
}
}  // namespace

extern "C" {

// Integer arguments pass through num because a braced list of doubles rejects a non-constant
// integer as narrowing; floats widen without it.
void glClear(GLbitfield mask) { record("glClear", {num(mask)}); }
void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) { record("glClearColor", {r, g, b, a}); }
void glClearDepth(GLclampd depth) { record("glClearDepth", {depth}); }
void glEnable(GLenum cap) { record("glEnable", {num(cap)}); }
void glDisable(GLenum cap) { record("glDisable", {num(cap)}); }
void glDepthFunc(GLenum func) { record("glDepthFunc", {num(func)}); }
void glMatrixMode(GLenum mode) { record("glMatrixMode", {num(mode)}); }
void glLoadIdentity(void) { record("glLoadIdentity", {}); }
void glPushMatrix(void) { record("glPushMatrix", {}); }
void glPopMatrix(void) { record("glPopMatrix", {}); }
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) { record("glTranslatef", {x, y, z}); }
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) { record("glRotatef", {angle, x, y, z}); }

void glMultMatrixf(const GLfloat* m) {
    // Keeps the matrix in memory order, so for GL's column-major layout the translation is at args
    // 12 to 14.
    record("glMultMatrixf", {m[0], m[1], m[2],  m[3],  m[4],  m[5],  m[6],  m[7],
                             m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]});
}

void glBegin(GLenum mode) { record("glBegin", {num(mode)}); }
void glEnd(void) { record("glEnd", {}); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { record("glVertex3f", {x, y, z}); }
void glTexCoord2f(GLfloat s, GLfloat t) { record("glTexCoord2f", {s, t}); }
void glColor3f(GLfloat r, GLfloat g, GLfloat b) { record("glColor3f", {r, g, b}); }
void glFlush(void) { record("glFlush", {}); }

GLenum glGetError(void) {
    record("glGetError", {});
    return GL_NO_ERROR;
}

void glGetIntegerv(GLenum pname, GLint* params) {
    record("glGetIntegerv", {num(pname)});
    // Any other query leaves *params as the caller had it.
    if (pname == GL_MAX_TEXTURE_SIZE) *params = 8192;
}

void glGenTextures(GLsizei n, GLuint* textures) {
    record("glGenTextures", {num(n)});
    // Names count up from 1 after a reset, so 0, GL's default texture, is not handed out.
    for (GLsizei i = 0; i < n; ++i) textures[i] = script().nextTextureName++;
}

void glBindTexture(GLenum target, GLuint texture) { record("glBindTexture", {num(target), num(texture)}); }
void glTexParameteri(GLenum target, GLenum pname, GLint param) {
    record("glTexParameteri", {num(target), num(pname), num(param)});
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const GLvoid* pixels) {
    std::vector<unsigned char> bytes;
    // Null pixels are legal in GL and are logged with no bytes; a negative size would turn into a
    // huge count in uploadSize.
    if (pixels != nullptr && width > 0 && height > 0) {
        const auto* first = static_cast<const unsigned char*>(pixels);
        // Copied now, since the caller may free its buffer once the call returns.
        bytes.assign(first, first + uploadSize(width, height));
    }
    doubles::recordBytes("glTexImage2D", {num(target), num(level), num(internalFormat), num(width), num(height),
                                          num(border), num(format), num(type)},
                         std::move(bytes));
}

GLuint glGenLists(GLsizei range) {
    record("glGenLists", {num(range)});
    // Read before the loop advances the counter: on a fresh script, a range of 3 returns 1, makes
    // 1 to 3 live and leaves 4 next.
    const GLuint first = script().nextListName;
    for (GLsizei i = 0; i < range; ++i) script().liveLists.insert(script().nextListName++);
    return first;
}

void glNewList(GLuint list, GLenum mode) { record("glNewList", {num(list), num(mode)}); }
void glEndList(void) { record("glEndList", {}); }
// Logs the call alone; the commands compiled into the list are not replayed.
void glCallList(GLuint list) { record("glCallList", {num(list)}); }

void glDeleteLists(GLuint list, GLsizei range) {
    record("glDeleteLists", {num(list), num(range)});
    // Erasing a name that is not live changes nothing, so a repeated delete cannot upset the live
    // count.
    for (GLsizei i = 0; i < range; ++i) script().liveLists.erase(list + static_cast<GLuint>(i));
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    record("gluPerspective", {fovy, aspect, zNear, zFar});
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ,
               GLdouble upX, GLdouble upY, GLdouble upZ) {
    record("gluLookAt", {eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ});
}

}  // extern "C"
