// Display lists kept as lists of calls, replayed through the real GL.
//
// A replay applies the list's own glTranslatef and glRotatef on the CPU and
// sends its vertices already moved, so that a run of separate triangles (or
// quads, lines, points) with only those calls between them reaches GL as one
// glBegin/glEnd: the emulation makes a draw of every glEnd, and a draw costs
// far more than the arithmetic (spiralgrove's tree list: 7 draws become 1).
// The list's net transform is then multiplied onto GL's matrix, as the
// calls themselves would have left it.
#include "gl_display_lists.h"

#include <array>
#include <cmath>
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

// A column-major affine matrix, as glMultMatrixf takes it.
using Matrix = std::array<double, 16>;
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr double kPi = 3.14159265358979323846;

Matrix times(const Matrix& a, const Matrix& b) {
    Matrix product{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[column * 4 + k];
            product[column * 4 + row] = sum;
        }
    }
    return product;
}

// The matrix glTranslatef or glRotatef multiplies on, as GL defines it.
Matrix matrixOf(const Command& command) {
    const GLfloat* v = command.v;
    if (command.kind == Kind::kTranslate) return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, v[0], v[1], v[2], 1};
    double x = v[1], y = v[2], z = v[3];
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0) return kIdentity;
    x /= length, y /= length, z /= length;
    const double c = std::cos(v[0] * kPi / 180.0), s = std::sin(v[0] * kPi / 180.0), t = 1.0 - c;
    return {x * x * t + c,     y * x * t + z * s, x * z * t - y * s, 0,
            x * y * t - z * s, y * y * t + c,     y * z * t + x * s, 0,
            x * z * t + y * s, y * z * t - x * s, z * z * t + c,     0,
            0,                 0,                 0,                 1};
}

// Primitives whose vertices stand alone, so that two in a row make one.
bool joinable(GLenum mode) {
    return mode == GL_TRIANGLES || mode == GL_QUADS || mode == GL_LINES || mode == GL_POINTS;
}

// One glCallList's replay, the lists it calls included: the matrix their
// calls have built so far, not yet sent to GL, and the glBegin left open for
// the next primitive to join.
class Replay {
public:
    void play(GLuint list) {
        const auto found = lists.find(list);
        if (found == lists.end() || nesting >= kMostNesting) return;
        // A copy: a list it calls may be replaced while it runs.
        const std::vector<Command> commands = found->second;
        ++nesting;
        for (const Command& command : commands) step(command);
        --nesting;
    }

    // Ends the open primitive and hands GL the matrix built so far.
    void settle() {
        close();
        if (!isMoved_) return;
        GLfloat single[16];
        for (int i = 0; i < 16; ++i) single[i] = static_cast<GLfloat>(moved_[i]);
        glMultMatrixf(single);
        moved_ = kIdentity;
        isMoved_ = false;
    }

private:
    void step(const Command& command) {
        switch (command.kind) {
        case Kind::kBegin:
            if (!open_ || !joinable(command.mode) || command.mode != openMode_) {
                close();
                glBegin(command.mode);
                open_ = true;
                openMode_ = command.mode;
            }
            inPrimitive_ = true;
            break;
        case Kind::kEnd:
            inPrimitive_ = false;
            // Left open for a primitive of the same mode; a stray glEnd goes to GL as it is.
            if (!open_ || !joinable(openMode_)) {
                open_ = false;
                glEnd();
            }
            break;
        case Kind::kVertex:
            vertex(command.v);
            break;
        case Kind::kTranslate:
        case Kind::kRotate:
            if (inPrimitive_) {
                make(command);  // refused by GL between glBegin and glEnd, as it would be
            } else {
                moved_ = times(moved_, matrixOf(command));
                isMoved_ = true;
            }
            break;
        case Kind::kCallList:
            play(command.mode);  // on with this matrix and this open primitive
            break;
        case Kind::kColor:
        case Kind::kTexCoord:
            make(command);  // current state, which the list's matrix does not touch
            break;
        }
    }

    void vertex(const GLfloat* v) {
        const Matrix& m = moved_;
        glVertex3f(static_cast<GLfloat>(m[0] * v[0] + m[4] * v[1] + m[8] * v[2] + m[12]),
                   static_cast<GLfloat>(m[1] * v[0] + m[5] * v[1] + m[9] * v[2] + m[13]),
                   static_cast<GLfloat>(m[2] * v[0] + m[6] * v[1] + m[10] * v[2] + m[14]));
    }

    void close() {
        if (open_) glEnd();
        open_ = false;
    }

    Matrix moved_ = kIdentity;
    bool isMoved_ = false;
    bool open_ = false;  // a glBegin sent and its glEnd not yet
    GLenum openMode_ = 0;
    bool inPrimitive_ = false;  // between the list's own glBegin and glEnd
};

void replay(GLuint list) {
    Replay replay;
    replay.play(list);
    replay.settle();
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
