// Display lists kept as lists of calls, replayed through the real GL.
#include "gl_display_lists.h"

#include <map>
#include <vector>

namespace webgl {
namespace {
enum class Kind { kBegin, kEnd, kVertex, kColor, kTexCoord, kTranslate, kRotate, kCallList };

struct Command {
    Kind kind;
    GLenum mode;  // glBegin's primitive; the list of a nested glCallList
    GLfloat v[4];
};

std::map<GLuint, std::vector<Command>> lists;
GLuint nextName = 1;
GLuint recording = 0;  // 0: no list is open
bool executeWhileRecording = false;

void replay(GLuint list);

// Whether a call is to be made now, and not only kept.
bool keep(const Command& command) {
    if (recording == 0) return true;
    lists[recording].push_back(command);
    return executeWhileRecording;
}

void make(const Command& command) {
    const GLfloat* v = command.v;
    switch (command.kind) {
    case Kind::kBegin:
        glBegin(command.mode);
        break;
    case Kind::kEnd:
        glEnd();
        break;
    case Kind::kVertex:
        glVertex3f(v[0], v[1], v[2]);
        break;
    case Kind::kColor:
        glColor3f(v[0], v[1], v[2]);
        break;
    case Kind::kTexCoord:
        glTexCoord2f(v[0], v[1]);
        break;
    case Kind::kTranslate:
        glTranslatef(v[0], v[1], v[2]);
        break;
    case Kind::kRotate:
        glRotatef(v[0], v[1], v[2], v[3]);
        break;
    case Kind::kCallList:
        replay(command.mode);
        break;
    }
}

void submit(const Command& command) {
    if (keep(command)) make(command);
}

// GL's own limit on lists calling lists, which also ends a list that calls itself.
constexpr int kMostNesting = 64;
int nesting = 0;

void replay(GLuint list) {
    const auto found = lists.find(list);
    if (found == lists.end() || nesting >= kMostNesting) return;
    // A copy: a list it calls may be replaced while it runs.
    const std::vector<Command> commands = found->second;
    ++nesting;
    for (const Command& command : commands) make(command);
    --nesting;
}
}  // namespace

GLuint genLists(GLsizei range) {
    if (range <= 0) return 0;
    const GLuint first = nextName;
    for (GLsizei i = 0; i < range; ++i) lists[nextName++];
    return first;
}

void newList(GLuint list, GLenum mode) {
    if (list == 0 || recording != 0) return;  // GL's GL_INVALID_VALUE and GL_INVALID_OPERATION
    recording = list;
    executeWhileRecording = mode == GL_COMPILE_AND_EXECUTE;
    lists[list].clear();
}

void endList() { recording = 0; }

void callList(GLuint list) { submit({Kind::kCallList, list, {}}); }

void deleteLists(GLuint list, GLsizei range) {
    for (GLsizei i = 0; i < range; ++i) lists.erase(list + static_cast<GLuint>(i));
}

int liveLists() { return static_cast<int>(lists.size()); }

void begin(GLenum mode) { submit({Kind::kBegin, mode, {}}); }
void end() { submit({Kind::kEnd, 0, {}}); }
void vertex3f(GLfloat x, GLfloat y, GLfloat z) { submit({Kind::kVertex, 0, {x, y, z, 0.0f}}); }
void color3f(GLfloat red, GLfloat green, GLfloat blue) { submit({Kind::kColor, 0, {red, green, blue, 0.0f}}); }
void texCoord2f(GLfloat s, GLfloat t) { submit({Kind::kTexCoord, 0, {s, t, 0.0f, 0.0f}}); }
void translatef(GLfloat x, GLfloat y, GLfloat z) { submit({Kind::kTranslate, 0, {x, y, z, 0.0f}}); }
void rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) { submit({Kind::kRotate, 0, {angle, x, y, z}}); }

}  // namespace webgl
