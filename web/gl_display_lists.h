// Display lists for a GL that has none (Emscripten's GL emulation): the calls
// made between newList and endList are kept, and callList draws what they
// draw, in as few draws as it can. Only the calls below can be kept; they go
// straight to GL outside a list.
#pragma once

#include <GL/gl.h>

namespace webgl {

GLuint genLists(GLsizei range);
// GL_COMPILE keeps the calls; GL_COMPILE_AND_EXECUTE also makes them.
void newList(GLuint list, GLenum mode);
void endList();
// Draws what the list's calls draw, in their order, with its matrix calls
// applied to the vertices and its separate primitives of one mode joined
// into one glBegin/glEnd; GL's matrix is then left as the calls would leave
// it. An unknown or empty list does nothing.
void callList(GLuint list);
void deleteLists(GLuint list, GLsizei range);
// Lists generated and not deleted, for tests.
int liveLists();

void begin(GLenum mode);
void end();
void vertex3f(GLfloat x, GLfloat y, GLfloat z);
void color3f(GLfloat red, GLfloat green, GLfloat blue);
void texCoord2f(GLfloat s, GLfloat t);
void translatef(GLfloat x, GLfloat y, GLfloat z);
void rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);

}  // namespace webgl
