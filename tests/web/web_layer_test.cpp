// The browser build's GL layer against the recording GL double: display
// lists kept and replayed, GLU's viewing matrix, and the texture calls as
// WebGL takes them.
#include "gl_display_lists.h"
#include "gl_look_at.h"
#include "gl_texture_upload.h"
#include "recorder.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {
// The recorder's texts for the calls compileTree makes, in the same order, so the two must change
// together. The 4 in glBegin(4) is GL_TRIANGLES.
std::vector<std::string> treeBody() {
    return {"glTranslatef(0, -1, 0)", "glBegin(4)", "glVertex3f(0, 1, 0)", "glEnd()", "glRotatef(30, 0, 1, 0)"};
}

// Leaves the list finished but neither called nor deleted; that is up to the test. A lone vertex
// completes no triangle, so drawingOf turns this body into a matrix and a draw count with no
// pieces.
void compileTree(GLuint list, GLenum mode) {
    webgl::newList(list, mode);
    webgl::translatef(0.0f, -1.0f, 0.0f);
    webgl::begin(GL_TRIANGLES);
    webgl::vertex3f(0.0f, 1.0f, 0.0f);
    webgl::end();
    webgl::rotatef(30.0f, 0.0f, 1.0f, 0.0f);
    webgl::endList();
}

// --- What a run of GL calls draws, worked out from the recorded calls ---
using Matrix = std::array<double, 16>;  // column-major
using Point = std::array<double, 3>;
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Tolerance for positions and matrix elements, which the two sides may reach by different
// arithmetic. Colours and texture coordinates are only passed along, so they are compared exactly.
constexpr double kNear = 1e-5;

// Applies a column-major matrix to a point.
Point apply(const Matrix& m, const Point& p) {
    // Takes the point's w as 1 and ignores the bottom row, which holds for moves and turns but not
    // for a projection. Elements 12 to 14 are the translation: with (0, -1, 0) there, the point
    // (0, 1, 0) lands on the origin.
    return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

// The product a * b, which applies b to a point first and then a. Both matrices must have 0, 0, 0,
// 1 as their bottom row.
Matrix times(const Matrix& a, const Matrix& b) {
    Matrix product{};
    for (int column = 0; column < 4; ++column) {
        const Point moved = apply(a, {b[column * 4], b[column * 4 + 1], b[column * 4 + 2]});
        const double w = b[column * 4 + 3];
        // apply adds a's translation to every column, which is right only where w is 1. An axis
        // column has w 0, so the translation comes off again: if a moves x by 2, the column (1, 0,
        // 0) comes back as 3 and is put right to 1.
        for (int row = 0; row < 3; ++row) product[column * 4 + row] = moved[row] - (1.0 - w) * a[12 + row];
        product[column * 4 + 3] = w;
    }
    return product;
}

// glRotatef's matrix, its columns the axes turned by Rodrigues' formula.
Matrix rotation(double degrees, Point axis) {
    // The formula needs an axis of length one, while glRotatef takes any length, such as (1, 2,
    // 3). The axis must not be all zeros, as its length is divided by.
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    for (double& a : axis) a /= length;
    const double angle = degrees * std::acos(-1.0) / 180.0, c = std::cos(angle), s = std::sin(angle);
    Matrix m = kIdentity;
    // Each column is where the unit vector v ends up; axis[column] is that vector's dot product
    // with the axis. For 90 degrees about z, column 0 has cross = (0, 1, 0), c = 0 and along = 0,
    // so x turns into y.
    for (int column = 0; column < 3; ++column) {
        Point v{};
        v[column] = 1.0;
        const Point cross = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                             axis[0] * v[1] - axis[1] * v[0]};
        const double along = axis[column] * (1.0 - c);
        for (int row = 0; row < 3; ++row) m[column * 4 + row] = v[row] * c + cross[row] * s + axis[row] * along;
    }
    return m;
}

struct Vertex {
    Point at;  // after the matrix
    std::array<double, 3> colour;
    std::array<double, 2> texCoord;
};
// One triangle, quad, line or point of a primitive of separate ones; or a
// whole strip, loop, fan or polygon.
struct Piece {
    // A double because the recorder keeps every argument as one; it compares equal to the GL
    // constants.
    double mode;
    std::vector<Vertex> vertices;
};
struct Drawing {
    std::vector<Piece> pieces;
    Matrix matrix = kIdentity;  // GL's modelview matrix after the calls
    int draws = 0;              // glBegin calls
};

// How many vertices make one independent piece. Only modes with a fixed size can share a draw
// without changing the picture; 0 marks those whose vertices depend on each other.
std::size_t pieceSize(double mode) {
    if (mode == GL_TRIANGLES) return 3;
    if (mode == GL_QUADS) return 4;
    if (mode == GL_LINES) return 2;
    if (mode == GL_POINTS) return 1;
    return 0;  // the whole primitive
}

// Plays the recorded calls through a small model of GL's state. Vertices are stored already moved,
// so a replay that moves them itself and one that leaves it to GL's matrix give the same Drawing.
// Joined draws are cut back into pieces, which leaves draws as the only trace of the joining.
Drawing drawingOf(const std::vector<doubles::Call>& calls) {
    Drawing drawing;
    // Colour and texture coordinate start at zero in every drawing, so vertices sent before either
    // is set still compare equal. As in GL, both carry over from one glBegin to the next.
    Vertex current{};
    double mode = 0;
    std::vector<Vertex> primitive;
    for (const doubles::Call& call : calls) {
        const std::vector<double>& a = call.args;
        if (call.name == "glTranslatef") {
            // The new matrix goes on the right, as GL does it, so the latest call acts on a vertex
            // first.
            drawing.matrix = times(drawing.matrix, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, a[0], a[1], a[2], 1});
        } else if (call.name == "glRotatef") {
            drawing.matrix = times(drawing.matrix, rotation(a[0], {a[1], a[2], a[3]}));
        } else if (call.name == "glMultMatrixf") {
            Matrix m;
            for (int i = 0; i < 16; ++i) m[i] = a[i];
            drawing.matrix = times(drawing.matrix, m);
        } else if (call.name == "glColor3f") {
            current.colour = {a[0], a[1], a[2]};
        } else if (call.name == "glTexCoord2f") {
            current.texCoord = {a[0], a[1]};
        } else if (call.name == "glBegin") {
            mode = a[0];
            primitive.clear();
            ++drawing.draws;
        } else if (call.name == "glVertex3f") {
            Vertex vertex = current;
            // Moved now, with the matrix of this moment, since later matrix calls must not shift
            // vertices already sent.
            vertex.at = apply(drawing.matrix, {a[0], a[1], a[2]});
            primitive.push_back(vertex);
        } else if (call.name == "glEnd") {
            // Six vertices of GL_TRIANGLES give pieces starting at 0 and 3, and four give just
            // one, the leftover being dropped as GL drops it. For a strip the size is the whole
            // count, so it stays one piece.
            const std::size_t size = pieceSize(mode) == 0 ? primitive.size() : pieceSize(mode);
            for (std::size_t first = 0; first + size <= primitive.size(); first += size) {
                drawing.pieces.push_back({mode, {primitive.begin() + first, primitive.begin() + first + size}});
            }
        } else {
            // An unknown call fails the test instead of being skipped, because it could change the
            // picture unseen. A replay that makes other GL calls needs a branch here first.
            ADD_FAILURE() << "a call the drawing does not follow: " << call.text();
        }
    }
    return drawing;
}

// Compares the pictures and the final matrix but not draws, which may rightly differ. The size
// checks are ASSERTs because the loops index both sides; they end this helper only, and the
// calling test goes on.
void expectSameDrawing(const Drawing& actual, const Drawing& expected, const std::string& what) {
    ASSERT_EQ(actual.pieces.size(), expected.pieces.size()) << what;
    for (std::size_t p = 0; p < expected.pieces.size(); ++p) {
        const Piece& a = actual.pieces[p];
        const Piece& e = expected.pieces[p];
        ASSERT_EQ(a.mode, e.mode) << what << ", piece " << p;
        ASSERT_EQ(a.vertices.size(), e.vertices.size()) << what << ", piece " << p;
        for (std::size_t v = 0; v < e.vertices.size(); ++v) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(a.vertices[v].at[i], e.vertices[v].at[i], kNear) << what << ", piece " << p << ", vertex " << v;
                EXPECT_EQ(a.vertices[v].colour[i], e.vertices[v].colour[i]) << what << ", piece " << p << ", vertex " << v;
            }
            EXPECT_EQ(a.vertices[v].texCoord, e.vertices[v].texCoord) << what << ", piece " << p << ", vertex " << v;
        }
    }
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.matrix[i], expected.matrix[i], kNear) << what << ", matrix element " << i;
}

// --- Lists of calls, made through the layer or straight to GL ---
enum class Op { kBegin, kEnd, kVertex, kColour, kTexCoord, kTranslate, kRotate, kCallInner };
// v holds the call's arguments from the front, with unused places zero. kBegin keeps its mode in
// v[0] as a float, which holds these small constants exactly; only kRotate fills all four.
struct Step {
    Op op;
    std::array<float, 4> v;
};
using Steps = std::vector<Step>;

// Straight to GL, as GL's own display list would make them; the inner list's
// steps in place of its call.
void sendToGl(const Steps& steps, const Steps& inner) {
    for (const Step& s : steps) {
        const auto& v = s.v;
        switch (s.op) {
        case Op::kBegin: glBegin(static_cast<GLenum>(v[0])); break;
        case Op::kEnd: glEnd(); break;
        case Op::kVertex: glVertex3f(v[0], v[1], v[2]); break;
        case Op::kColour: glColor3f(v[0], v[1], v[2]); break;
        case Op::kTexCoord: glTexCoord2f(v[0], v[1]); break;
        case Op::kTranslate: glTranslatef(v[0], v[1], v[2]); break;
        case Op::kRotate: glRotatef(v[0], v[1], v[2], v[3]); break;
        // The inner steps get an empty inner of their own, so calls nest one level deep here.
        case Op::kCallInner: sendToGl(inner, {}); break;
        }
    }
}

// The same steps through the layer, which keeps them while a list is open. inner is used by
// kCallInner alone, so callers whose steps have none pass 0.
void sendToLayer(const Steps& steps, GLuint inner) {
    for (const Step& s : steps) {
        const auto& v = s.v;
        switch (s.op) {
        case Op::kBegin: webgl::begin(static_cast<GLenum>(v[0])); break;
        case Op::kEnd: webgl::end(); break;
        case Op::kVertex: webgl::vertex3f(v[0], v[1], v[2]); break;
        case Op::kColour: webgl::color3f(v[0], v[1], v[2]); break;
        case Op::kTexCoord: webgl::texCoord2f(v[0], v[1]); break;
        case Op::kTranslate: webgl::translatef(v[0], v[1], v[2]); break;
        case Op::kRotate: webgl::rotatef(v[0], v[1], v[2], v[3]); break;
        case Op::kCallInner: webgl::callList(inner); break;
        }
    }
}

// Three vertices form one triangle in GL_TRIANGLES and in a strip alike, so only the mode decides
// whether two of these may be joined.
Steps triangle(GLenum mode = GL_TRIANGLES) {
    return {{Op::kBegin, {static_cast<float>(mode)}}, {Op::kVertex, {0, 1, 0}}, {Op::kVertex, {1, -1, 0}},
            {Op::kVertex, {-1, -1, 0}}, {Op::kEnd, {}}};
}

Steps operator+(Steps a, const Steps& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// spiralgrove's tree: seven triangles, each turned further about y.
Steps tree(float spin) {
    // Nothing undoes the moves, so they add up: triangle n, counted from 0, sits at y = 2n - 1,
    // turned by n times spin. The last is at y = 11, and the matrix is left at y = 13 after seven
    // turns.
    Steps steps = {{Op::kTranslate, {0, -1, 0}}};
    for (int stage = 0; stage < 7; ++stage) {
        steps = steps + triangle() +
                Steps{{Op::kTranslate, {0, 1, 0}}, {Op::kRotate, {spin, 0, 1, 0}}, {Op::kTranslate, {0, 1, 0}}};
    }
    return steps;
}

// The colour is set once, before glBegin, and must reach all four corners. Two quads with
// different red show whether a joined draw keeps each one's own colour.
Steps quad(float red) {
    return {{Op::kColour, {red, 0.5f, 0}},   {Op::kBegin, {GL_QUADS}},    {Op::kTexCoord, {0, 0}},
            {Op::kVertex, {-1, -1, 0}},      {Op::kTexCoord, {1, 0}},     {Op::kVertex, {1, -1, 0}},
            {Op::kTexCoord, {1, 1}},         {Op::kVertex, {1, 1, 0}},    {Op::kTexCoord, {0, 1}},
            {Op::kVertex, {-1, 1, 0}},       {Op::kEnd, {}}};
}

TEST(WebDisplayLists, KeptCallsReachGlOnlyWhenTheListIsCalledAndEachTime) {
    doubles::reset();
    // The second tree starts from the matrix the first one left, so the replays below must carry
    // the matrix on rather than start afresh.
    sendToGl(tree(17.0f) + tree(17.0f), {});
    const Drawing twice = drawingOf(doubles::calls());

    doubles::reset();
    const GLuint list = webgl::genLists(1);
    webgl::newList(list, GL_COMPILE);
    sendToLayer(tree(17.0f), 0);
    webgl::endList();
    // Checked before callList, since afterwards calls made while compiling could not be told from
    // replayed ones.
    EXPECT_TRUE(doubles::calls().empty()) << doubles::dump();

    webgl::callList(list);
    webgl::callList(list);
    expectSameDrawing(drawingOf(doubles::calls()), twice, "the list called twice");

    webgl::deleteLists(list, 1);
    doubles::reset();
    webgl::callList(list);
    EXPECT_TRUE(doubles::calls().empty()) << "a deleted list draws nothing";
}

TEST(WebDisplayLists, CompileAndExecuteMakesTheCallsAtOnceAndKeepsThem) {
    doubles::reset();
    const GLuint list = webgl::genLists(1);
    compileTree(list, GL_COMPILE_AND_EXECUTE);
    // While compiling, the calls must go out exactly as made. The replay further down may use
    // other calls, so it is held only to the same drawing.
    EXPECT_EQ(doubles::callTexts(), treeBody());
    const Drawing atOnce = drawingOf(doubles::calls());
    doubles::reset();
    webgl::callList(list);
    expectSameDrawing(drawingOf(doubles::calls()), atOnce, "the list called again");
    webgl::deleteLists(list, 1);
}

// Each list drawn through the layer must land where GL's own list would put
// every vertex, with its colour and texture coordinate, and leave the same
// matrix, in no more draws than its primitives of one mode in a row need.
TEST(WebDisplayLists, AReplayDrawsWhatTheCallsDrawInFewerDrawsAndLeavesTheirMatrix) {
    struct Case {
        const char* what;
        Steps body;
        Steps inner;  // a list the body calls
        int draws;
    };
    // Put between two primitives, this forces a joined draw to move the vertices itself. After it,
    // (0, 1, 0) goes to (2, 1, 0) by the move and then to (-1, 2, 0) by the turn.
    const Steps turn = {{Op::kRotate, {90, 0, 0, 1}}, {Op::kTranslate, {2, 0, 0}}};
    // The last number is the exact count of glBegin calls expected. Only neighbours of one mode
    // join, so triangle, quad, triangle needs three; joining two strips would add triangles
    // between them. A called list's triangles join with those around the call, and matrix calls
    // alone need no draw.
    const Case cases[] = {
        {"spiralgrove's tree", tree(23.5f), {}, 1},
        {"the tree, turned about a slanted axis", Steps{{Op::kRotate, {40, 1, 2, 3}}} + tree(-61.0f), {}, 1},
        {"quads of two colours, moved between", quad(0.25f) + turn + quad(0.75f), {}, 1},
        {"strips are never joined", triangle(GL_TRIANGLE_STRIP) + turn + triangle(GL_TRIANGLE_STRIP), {}, 2},
        {"a new mode, a new draw", triangle() + quad(1.0f) + triangle(), {}, 3},
        {"a list called between moves", triangle() + turn + Steps{{Op::kCallInner, {}}} + turn + triangle(),
         Steps{{Op::kTranslate, {0, 3, 0}}} + triangle() + Steps{{Op::kRotate, {30, 0, 1, 0}}}, 1},
        {"no matrix calls", triangle() + triangle(), {}, 1},
        {"only matrix calls", turn + turn, {}, 0},
    };
    for (const Case& c : cases) {
        doubles::reset();
        sendToGl(c.body, c.inner);
        const Drawing expected = drawingOf(doubles::calls());

        // Made for every case, empty where the body calls no list, and finished before the outer
        // list refers to it.
        const GLuint inner = webgl::genLists(1);
        webgl::newList(inner, GL_COMPILE);
        sendToLayer(c.inner, 0);
        webgl::endList();
        const GLuint list = webgl::genLists(1);
        webgl::newList(list, GL_COMPILE);
        sendToLayer(c.body, inner);
        webgl::endList();
        // Clears whatever compiling may have recorded, so that draws counts the replay alone.
        doubles::reset();
        webgl::callList(list);
        const Drawing actual = drawingOf(doubles::calls());
        expectSameDrawing(actual, expected, c.what);
        EXPECT_EQ(actual.draws, c.draws) << c.what << "\n" << doubles::dump();
        webgl::deleteLists(inner, 1);
        webgl::deleteLists(list, 1);
    }
}

TEST(WebDisplayLists, ListsMadeAndDeletedEveryFrameDoNotPileUp) {
    // Compared with the count at the start rather than zero, so lists held elsewhere in the
    // process do not matter.
    const int before = webgl::liveLists();
    for (int frame = 0; frame < 1000; ++frame) {
        const GLuint list = webgl::genLists(1);
        compileTree(list, GL_COMPILE);
        webgl::deleteLists(list, 1);
    }
    EXPECT_EQ(webgl::liveLists(), before);
}

TEST(WebDisplayLists, AListCallingItselfStopsAtGlsNestingLimit) {
    doubles::reset();
    const GLuint list = webgl::genLists(1);
    webgl::newList(list, GL_COMPILE);
    // Serves as a counter: each level of nesting sends one glEnd before it calls the list again.
    // The first callList is level one, so 64 levels leave 64 calls.
    webgl::end();
    webgl::callList(list);
    webgl::endList();
    webgl::callList(list);
    EXPECT_EQ(doubles::callsNamed("glEnd").size(), 64u);
    webgl::deleteLists(list, 1);
}

TEST(WebLookAt, TumbleboxsCameraPutsTheEyeAtTheOriginAndThePenCentreStraightAhead) {
    const std::array<double, 3> eye = {-17.0, 10.0, -17.0};
    const std::array<double, 16> m = webgl::lookAtMatrix(eye, {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0});
    const std::array<double, 3> seenEye = apply(m, eye);
    const std::array<double, 3> seenCentre = apply(m, {0.0, 0.0, 0.0});
    // The square root of 678, about 26.04. Eye space looks down negative z, so the centre must
    // come out at minus this distance.
    const double distance = std::sqrt(17.0 * 17.0 * 2 + 10.0 * 10.0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(seenEye[i], 0.0, 1e-12);
    EXPECT_NEAR(seenCentre[0], 0.0, 1e-12);
    EXPECT_NEAR(seenCentre[1], 0.0, 1e-12);
    EXPECT_NEAR(seenCentre[2], -distance, 1e-12);
    // A point above the centre stays above it on screen.
    EXPECT_GT(apply(m, {0.0, 1.0, 0.0})[1], 0.0);
}

TEST(WebLookAt, AnEyeOnTheZAxisLookingAtTheOriginOnlyMovesTheWorld) {
    const std::array<double, 16> m = webgl::lookAtMatrix({0.0, 0.0, 5.0}, {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0});
    // The camera's axes already match the world's, so only the translation differs from the
    // identity: element 14 brings the eye from z = 5 to 0.
    const std::array<double, 16> expected = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(m[i], expected[i]) << "element " << i;
}

TEST(WebLookAt, MultipliesTheMatrixOntoTheCurrentOne) {
    doubles::reset();
    webgl::lookAt(0.0, 0.0, 5.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    // One multiply and nothing else: loading a matrix instead would throw away the moves made
    // before it.
    ASSERT_EQ(doubles::callNames(), std::vector<std::string>{"glMultMatrixf"});
    const std::vector<double> expected = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    EXPECT_EQ(doubles::calls()[0].args, expected);  // -0 equals 0
}

TEST(WebTextureUpload, ClampBecomesClampToEdgeAndOtherParametersPassAsTheyAre) {
    struct Case {
        GLenum pname;
        GLint param;
        GLint sent;
    };
    // 0x812F is GL_CLAMP_TO_EDGE, which WebGL has in place of GL_CLAMP. The filter row shows that
    // parameters other than wrapping go through unchanged.
    const Case cases[] = {
        {GL_TEXTURE_WRAP_S, GL_CLAMP, 0x812F},
        {GL_TEXTURE_WRAP_T, GL_CLAMP, 0x812F},
        {GL_TEXTURE_WRAP_S, GL_REPEAT, GL_REPEAT},
        {GL_TEXTURE_MAG_FILTER, GL_LINEAR, GL_LINEAR},
    };
    for (const Case& c : cases) {
        doubles::reset();
        webgl::texParameteri(GL_TEXTURE_2D, c.pname, c.param);
        ASSERT_EQ(doubles::calls().size(), 1u);
        // Argument 2 is the parameter's value, after the target and the name.
        EXPECT_EQ(doubles::calls()[0].args[2], c.sent) << doubles::dump();
    }
}

TEST(WebTextureUpload, BgrRowsGoUpAsRgbWithTheirPaddingKept) {
    // Two rows of one pixel: three bytes and a byte of padding each.
    const unsigned char bgr[] = {10, 20, 30, 0, 40, 50, 60, 0};
    doubles::reset();
    // With GL's default unpack alignment of 4, rows start at bytes 0 and 4. Swapping in steps of
    // three without regard to rows would take the padding byte 0 for the second row's first
    // colour.
    webgl::texImage2D(GL_TEXTURE_2D, 0, GL_RGB16, 1, 2, 0, GL_BGR, GL_UNSIGNED_BYTE, bgr);
    ASSERT_EQ(doubles::calls().size(), 1u);
    const doubles::Call& upload = doubles::calls()[0];
    EXPECT_EQ(upload.args[2], GL_RGB) << "WebGL has no GL_RGB16";
    EXPECT_EQ(upload.args[6], GL_RGB) << "WebGL has no GL_BGR";
    // The first and third byte of each pixel trade places, 10, 20, 30 becoming 30, 20, 10, and the
    // padding stays at bytes 3 and 7, so the row length GL expects still holds.
    EXPECT_EQ(upload.bytes, (std::vector<unsigned char>{30, 20, 10, 0, 60, 50, 40, 0}));
}

}  // namespace
