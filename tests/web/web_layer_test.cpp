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
std::vector<std::string> treeBody() {
    return {"glTranslatef(0, -1, 0)", "glBegin(4)", "glVertex3f(0, 1, 0)", "glEnd()", "glRotatef(30, 0, 1, 0)"};
}

void compileTree(GLuint list, GLenum mode) {
    webgl::newList(list, mode);
    webgl::translatef(0.0f, -1.0f, 0.0f);
    webgl::begin(GL_TRIANGLES);
    webgl::vertex3f(0.0f, 1.0f, 0.0f);
    webgl::end();
    webgl::rotatef(30.0f, 0.0f, 1.0f, 0.0f);
    webgl::endList();
}

TEST(WebDisplayLists, KeptCallsReachGlOnlyWhenTheListIsCalledAndEachTime) {
    doubles::reset();
    const GLuint list = webgl::genLists(1);
    compileTree(list, GL_COMPILE);
    EXPECT_TRUE(doubles::calls().empty()) << doubles::dump();

    webgl::callList(list);
    webgl::callList(list);
    std::vector<std::string> twice = treeBody();
    for (const std::string& call : treeBody()) twice.push_back(call);
    EXPECT_EQ(doubles::callTexts(), twice);

    webgl::deleteLists(list, 1);
    doubles::reset();
    webgl::callList(list);
    EXPECT_TRUE(doubles::calls().empty()) << "a deleted list draws nothing";
}

TEST(WebDisplayLists, CompileAndExecuteDrawsAtOnceAndKeeps) {
    doubles::reset();
    const GLuint list = webgl::genLists(1);
    compileTree(list, GL_COMPILE_AND_EXECUTE);
    EXPECT_EQ(doubles::callTexts(), treeBody());
    doubles::reset();
    webgl::callList(list);
    EXPECT_EQ(doubles::callTexts(), treeBody());
    webgl::deleteLists(list, 1);
}

TEST(WebDisplayLists, ListsMadeAndDeletedEveryFrameDoNotPileUp) {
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
    webgl::end();
    webgl::callList(list);
    webgl::endList();
    webgl::callList(list);
    EXPECT_EQ(doubles::callsNamed("glEnd").size(), 64u);
    webgl::deleteLists(list, 1);
}

// Applies a column-major matrix to a point.
std::array<double, 3> apply(const std::array<double, 16>& m, const std::array<double, 3>& p) {
    return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

TEST(WebLookAt, TumbleboxsCameraPutsTheEyeAtTheOriginAndThePenCentreStraightAhead) {
    const std::array<double, 3> eye = {-17.0, 10.0, -17.0};
    const std::array<double, 16> m = webgl::lookAtMatrix(eye, {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0});
    const std::array<double, 3> seenEye = apply(m, eye);
    const std::array<double, 3> seenCentre = apply(m, {0.0, 0.0, 0.0});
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
    const std::array<double, 16> expected = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(m[i], expected[i]) << "element " << i;
}

TEST(WebLookAt, MultipliesTheMatrixOntoTheCurrentOne) {
    doubles::reset();
    webgl::lookAt(0.0, 0.0, 5.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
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
        EXPECT_EQ(doubles::calls()[0].args[2], c.sent) << doubles::dump();
    }
}

TEST(WebTextureUpload, BgrRowsGoUpAsRgbWithTheirPaddingKept) {
    // Two rows of one pixel: three bytes and a byte of padding each.
    const unsigned char bgr[] = {10, 20, 30, 0, 40, 50, 60, 0};
    doubles::reset();
    webgl::texImage2D(GL_TEXTURE_2D, 0, GL_RGB16, 1, 2, 0, GL_BGR, GL_UNSIGNED_BYTE, bgr);
    ASSERT_EQ(doubles::calls().size(), 1u);
    const doubles::Call& upload = doubles::calls()[0];
    EXPECT_EQ(upload.args[2], GL_RGB) << "WebGL has no GL_RGB16";
    EXPECT_EQ(upload.args[6], GL_RGB) << "WebGL has no GL_BGR";
    EXPECT_EQ(upload.bytes, (std::vector<unsigned char>{30, 20, 10, 0, 60, 50, 40, 0}));
}

}  // namespace
