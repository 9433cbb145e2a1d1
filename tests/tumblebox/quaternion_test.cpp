// Tests of glQuaternion: axis-angle rounding, the matrix layout, the Hamilton
// product and the class's shape.
#include "quaternion.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>
#include <type_traits>

namespace {

static_assert(std::has_virtual_destructor_v<glQuaternion>);
static_assert(std::is_copy_constructible_v<glQuaternion>);
static_assert(std::is_copy_assignable_v<glQuaternion>);

struct Components {
    float w, x, y, z;
};

glQuaternion makeQuaternion(Components c) {
    glQuaternion q;
    q.w = c.w;
    q.x = c.x;
    q.y = c.y;
    q.z = c.z;
    return q;
}

void expectComponents(const glQuaternion& q, Components expected) {
    EXPECT_EQ(q.w, expected.w);
    EXPECT_EQ(q.x, expected.x);
    EXPECT_EQ(q.y, expected.y);
    EXPECT_EQ(q.z, expected.z);
}

double norm(const glQuaternion& q) {
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    return std::sqrt(w * w + x * x + y * y + z * z);
}

// Two fixed rotations, written as literals so that the product and matrix
// tests do not depend on setAxisAngle: 100 degrees about y, and 123 degrees
// about (0.48, 0.6, 0.64).
constexpr Components kAboutY100 = {0x1.491b76p-1f, 0.0f, 0x1.8836fap-1f, 0.0f};
constexpr Components kTilted123 = {0x1.e89c4ep-2f, 0x1.aff4c8p-2f, 0x1.0df8fep-1f,
                                   0x1.1ff886p-1f};

// --- Construction and layout ----------------------------------------------

TEST(QuaternionShape, DefaultIsIdentity) {
    expectComponents(glQuaternion(), {1.0f, 0.0f, 0.0f, 0.0f});
}

TEST(QuaternionShape, FieldsLieInOrderWZYXAfterTheVtablePointer) {
    const glQuaternion q;
    const char* base = reinterpret_cast<const char*>(&q);
    const auto offsetOf = [base](const float& field) {
        return reinterpret_cast<const char*>(&field) - base;
    };
    const std::ptrdiff_t first = sizeof(void*);
    EXPECT_EQ(offsetOf(q.w), first);
    EXPECT_EQ(offsetOf(q.z), first + 1 * std::ptrdiff_t{sizeof(float)});
    EXPECT_EQ(offsetOf(q.y), first + 2 * std::ptrdiff_t{sizeof(float)});
    EXPECT_EQ(offsetOf(q.x), first + 3 * std::ptrdiff_t{sizeof(float)});
    EXPECT_EQ(sizeof(glQuaternion), sizeof(void*) + 4 * sizeof(float));
}

// --- setAxisAngle -----------------------------------------------------------

struct AxisAngleCase {
    const char* name;
    float ax, ay, az, degrees;
    Components expected;
};

// Expected values follow the rounding steps: radians = float(degrees / 180 *
// pi) in double, half = radians * 0.5f, s and c the double sine and cosine
// of half rounded to float, then w = c and the vector part s * axis.
const AxisAngleCase kAxisAngleCases[] = {
    // sin 0 = 0 and cos 0 = 1 exactly, whatever the axis.
    {"ZeroAngleIsIdentity", 1.0f, 1.0f, 1.0f, 0.0f, {1.0f, 0.0f, 0.0f, 0.0f}},
    // Half of float(pi) is just above pi/2, so w is a tiny negative, not 0.
    {"HalfTurnKeepsTinyW", 0.0f, 1.0f, 0.0f, 180.0f, {-0x1.777a5cp-25f, 0.0f, 1.0f, 0.0f}},
    // The axis is not normalised: x = 2 * sin 45 = 2 * w.
    {"LongAxisIsNotNormalised", 2.0f, 0.0f, 0.0f, 90.0f,
     {0x1.6a09e6p-1f, 0x1.6a09e6p+0f, 0.0f, 0.0f}},
    // The radians are formed in double: in float they round differently.
    {"RadiansFormedInDouble", 0.0f, 0.0f, 1.0f, 300.0f, {-0x1.bb67aep-1f, 0.0f, 0.0f, 0x1.000002p-1f}},
    {"GeneralAxis", 0x1.333334p-1f, 0.0f, -0x1.99999ap-1f, 37.5f,
     {0x1.e4d406p-1f, 0x1.8afc1cp-3f, 0.0f, -0x1.0752bep-2f}},
};

class SetAxisAngle : public testing::TestWithParam<AxisAngleCase> {};

TEST_P(SetAxisAngle, OverwritesAllFieldsWithRoundedRotation) {
    const AxisAngleCase& c = GetParam();
    glQuaternion q = makeQuaternion({5.0f, 6.0f, 7.0f, 8.0f});
    q.setAxisAngle(c.ax, c.ay, c.az, c.degrees);
    expectComponents(q, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Quaternion, SetAxisAngle, testing::ValuesIn(kAxisAngleCases),
                         rowName<AxisAngleCase>);

// --- writeMatrix ------------------------------------------------------------

TEST(QuaternionMatrix, IdentityGivesIdentityMatrixExactly) {
    float m[16];
    std::fill(std::begin(m), std::end(m), 42.0f);
    glQuaternion().writeMatrix(m);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(m[column * 4 + row], column == row ? 1.0f : 0.0f)
                << "column " << column << " row " << row;
        }
    }
}

TEST(QuaternionMatrix, NullPointerWritesNothing) {
    glQuaternion().writeMatrix(nullptr);
}

// Each element is evaluated in double and rounded once; a float evaluation
// differs in seven of the nine rotation elements of this quaternion.
TEST(QuaternionMatrix, ElementsAreColumnMajorAndRoundedOnce) {
    const float expected[16] = {
        -0x1.829196p-3f, 0x1.f694f6p-1f,  -0x1.d60b6cp-6f, 0.0f,
        -0x1.7864ecp-4f, 0x1.76925ap-7f,  0x1.fdccd2p-1f,  0.0f,
        0x1.f4971ep-1f,  0x1.864e94p-3f,  0x1.68a1fap-4f,  0.0f,
        0.0f,            0.0f,            0.0f,            1.0f,
    };
    float m[16];
    makeQuaternion(kTilted123).writeMatrix(m);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m[i], expected[i]) << "element " << i;
    }
}

struct Vector {
    float x, y, z;
};

// The matrix as OpenGL applies it to a column vector.
Vector applyMatrix(const float* m, Vector v) {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z,
            m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

struct QuarterTurnCase {
    Vector axis;
    Vector from;
    Vector to;
};

// Counter-clockwise seen from the tip of the axis: x to y about z, and so
// on cyclically.
TEST(QuaternionMatrix, QuarterTurnsAreRightHanded) {
    const QuarterTurnCase cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
    };
    constexpr float kTolerance = 1e-6f;
    for (const QuarterTurnCase& c : cases) {
        glQuaternion q;
        q.setAxisAngle(c.axis.x, c.axis.y, c.axis.z, 90.0f);
        float m[16];
        q.writeMatrix(m);
        const Vector turned = applyMatrix(m, c.from);
        EXPECT_NEAR(turned.x, c.to.x, kTolerance);
        EXPECT_NEAR(turned.y, c.to.y, kTolerance);
        EXPECT_NEAR(turned.z, c.to.z, kTolerance);
    }
}

// --- multiply ---------------------------------------------------------------

TEST(QuaternionProduct, IdentityOnEitherSideLeavesTheOtherOperand) {
    const glQuaternion q = makeQuaternion(kTilted123);
    expectComponents(glQuaternion().multiply(q), kTilted123);
    expectComponents(q.multiply(glQuaternion()), kTilted123);
}

struct BasisProductCase {
    const char* name;
    Components a, b, product;
};

constexpr Components kOne = {1, 0, 0, 0};
constexpr Components kI = {0, 1, 0, 0};
constexpr Components kJ = {0, 0, 1, 0};
constexpr Components kK = {0, 0, 0, 1};
constexpr Components kMinusOne = {-1, 0, 0, 0};
constexpr Components kMinusK = {0, 0, 0, -1};

// Hamilton's rules: i j = k, j k = i, k i = j, j i = -k, i i = -1.
TEST(QuaternionProduct, FollowsHamiltonsRules) {
    const BasisProductCase cases[] = {
        {"ij", kI, kJ, kK},         {"jk", kJ, kK, kI},       {"ki", kK, kI, kJ},
        {"ji", kJ, kI, kMinusK},    {"ii", kI, kI, kMinusOne}, {"1k", kOne, kK, kK},
    };
    for (const BasisProductCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectComponents(makeQuaternion(c.a).multiply(makeQuaternion(c.b)), c.product);
    }
}

TEST(QuaternionProduct, OrderOfQuarterTurnsMatters) {
    glQuaternion aboutX;
    aboutX.setAxisAngle(1.0f, 0.0f, 0.0f, 90.0f);
    glQuaternion aboutY;
    aboutY.setAxisAngle(0.0f, 1.0f, 0.0f, 90.0f);

    const glQuaternion xy = aboutX.multiply(aboutY);
    const glQuaternion yx = aboutY.multiply(aboutX);
    // The z parts are x.x * y.y and its negative; the rest agree.
    EXPECT_GT(xy.z, 0.4f);
    EXPECT_EQ(yx.z, -xy.z);
    EXPECT_EQ(xy.w, yx.w);
    EXPECT_EQ(xy.x, yx.x);
    EXPECT_EQ(xy.y, yx.y);
}

// Each component's sum of products is formed in double and rounded once;
// summing in float would give other w, x and z.
TEST(QuaternionProduct, EachComponentIsRoundedOnce) {
    const glQuaternion a = makeQuaternion(kAboutY100);
    const glQuaternion b = makeQuaternion(kTilted123);
    expectComponents(a.multiply(b),
                     {-0x1.8e3268p-4f, 0x1.676d2ep-1f, 0x1.68af0cp-1f, 0x1.3a7beap-5f});
    expectComponents(b.multiply(a),
                     {-0x1.8e3268p-4f, -0x1.4714dep-3f, 0x1.68af0cp-1f, 0x1.5e8d8ap-1f});
}

// A roll of 6 degrees, as the physics applies tens of thousands of times:
// the rounding of the products is never corrected, so the length drifts.
TEST(QuaternionProduct, NormDriftsOverManyProducts) {
    glQuaternion roll;
    roll.setAxisAngle(0.0f, 0.0f, -1.0f, 6.0f);
    glQuaternion q;
    constexpr int kProducts = 10000;
    for (int i = 0; i < kProducts; ++i) {
        q = roll.multiply(q);
    }
    EXPECT_GT(std::fabs(norm(q) - 1.0), 1e-5);
}

}  // namespace
