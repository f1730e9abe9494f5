/*
 * Checks the 4x4 matrix and vector code against small cases whose answers can be worked out by
 * hand. Matrices are built from factory calls or from sixteen literals, multiplied or inverted,
 * and compared element by element through two tolerance helpers. The cases fix the conventions
 * other code depends on: row-major storage, column vectors, counter-clockwise rotation and
 * division by w. The tests share no state, so they can run in any order.
 */
#include "engine/math/vecmath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tolerance is absolute, not relative, so it suits elements of about unit size; passing 0
// demands equal values.
void ExpectMatrixNear(const Matrix4& a, const Matrix4& b, float tol = 1e-5f) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) EXPECT_NEAR(a(i, j), b(i, j), tol) << "element " << i << "," << j;
}

void ExpectVecNear(const Vector3& a, const Vector3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Binding to an array of exactly 16 floats makes a longer list a compile error, while a shorter
// one would be filled up with zeros.
Matrix4 Rows(const float (&e)[16]) {
    return Matrix4(Vector4(e[0], e[1], e[2], e[3]), Vector4(e[4], e[5], e[6], e[7]),
                   Vector4(e[8], e[9], e[10], e[11]), Vector4(e[12], e[13], e[14], e[15]));
}

TEST(Matrix4, RowMajorLayoutWithTranslationInColumnThree) {
    Matrix4 t = Matrix4::Translation(Vector3(2, 3, 4));
    // Reads the matrix as flat floats, where element (row, column) sits at row * 4 + column.
    // Indices 3, 7 and 11 are therefore column 3 of the first three rows.
    const float* f = &t.rows[0].x;
    EXPECT_EQ(f[3], 2);
    EXPECT_EQ(f[7], 3);
    EXPECT_EQ(f[11], 4);
    EXPECT_EQ(f[15], 1);
    ExpectVecNear(t * Vector3(0, 0, 0), Vector3(2, 3, 4));

    Matrix4 s = Matrix4::Scale(Vector3(2, 3, 4));
    ExpectVecNear(s * Vector3(1, 1, 1), Vector3(2, 3, 4));
    EXPECT_EQ(s(3, 0), 0);
    EXPECT_EQ(s(3, 1), 0);
    EXPECT_EQ(s(3, 2), 0);
    EXPECT_EQ(s(3, 3), 1);
}

TEST(Matrix4, ProductAppliesRightOperandFirst) {
    // Translate then scale: (1,0,0) -> (2,0,0) -> (4,0,0); the other order gives (3,0,0).
    Matrix4 ts = Matrix4::Scale(Vector3(2, 2, 2)) * Matrix4::Translation(Vector3(1, 0, 0));
    ExpectVecNear(ts * Vector3(1, 0, 0), Vector3(4, 0, 0));
    Matrix4 st = Matrix4::Translation(Vector3(1, 0, 0)) * Matrix4::Scale(Vector3(2, 2, 2));
    ExpectVecNear(st * Vector3(1, 0, 0), Vector3(3, 0, 0));

    // A general product against a hand-computed element.
    Matrix4 a = Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    Matrix4 b = Rows({16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
    Matrix4 c = a * b;
    // The sums are 16 + 24 + 24 + 16 = 80 here and 135 + 110 + 77 + 36 = 358 below; swapped
    // operands or a transposed result would give other numbers.
    EXPECT_FLOAT_EQ(c(0, 0), 1 * 16 + 2 * 12 + 3 * 8 + 4 * 4);
    EXPECT_FLOAT_EQ(c(2, 1), 9 * 15 + 10 * 11 + 11 * 7 + 12 * 3);
}

TEST(Matrix4, PointProductDividesByW) {
    Matrix4 m = Matrix4::Identity();
    m(3, 2) = 1;  // w = z + 1
    m(3, 3) = 1;
    ExpectVecNear(m * Vector3(2, 4, 1), Vector3(1, 2, 0.5f));
    // The four-component product keeps w undivided, here 1 + 1 = 2; it is the conversion to
    // Vector3 that divides, giving (2, 4, 1) / 2.
    Vector4 q = m * Vector4(2, 4, 1, 1);
    EXPECT_FLOAT_EQ(q.w, 2);
    ExpectVecNear(Vector3(q), Vector3(1, 2, 0.5f));
}

TEST(Matrix4, RotationIsCounterClockwiseAndNormalisesTheAxis) {
    // Rotation normalises its argument in place, which is why each axis in this test is a named
    // variable and not a temporary.
    Vector3 axis(0, 0, 2);
    Matrix4 r = Matrix4::Rotation(axis, static_cast<float>(M_PI / 2));
    ExpectVecNear(axis, Vector3(0, 0, 1));
    ExpectVecNear(r * Vector3(1, 0, 0), Vector3(0, 1, 0));

    Vector3 ax(1, 0, 0);
    ExpectVecNear(Matrix4::Rotation(ax, static_cast<float>(M_PI / 2)) * Vector3(0, 1, 0), Vector3(0, 0, 1));
    Vector3 ay(0, 3, 0);
    ExpectVecNear(Matrix4::Rotation(ay, static_cast<float>(M_PI / 2)) * Vector3(0, 0, 1), Vector3(1, 0, 0));

    // An oblique axis: rotation keeps lengths and the axis itself.
    Vector3 ob(1, 1, 1);
    Matrix4 ro = Matrix4::Rotation(ob, 0.7f);
    // By now ob has unit length, so this compares the normalised axis with its own image.
    ExpectVecNear(ro * ob, ob);
    EXPECT_NEAR((ro * Vector3(3, -1, 2)).Length(), Vector3(3, -1, 2).Length(), 1e-5f);
}

TEST(Matrix4, InverseOfGeneralAffinePermutationAndTies) {
    Vector3 axis(1, 2, 3);
    Matrix4 m = Matrix4::Translation(Vector3(5, -2, 7)) * Matrix4::Rotation(axis, 1.1f) *
                Matrix4::Scale(Vector3(2, 0.5f, 3));
    ExpectMatrixNear(Matrix4::Inverse(m) * m, Matrix4::Identity());
    ExpectMatrixNear(m * Matrix4::Inverse(m), Matrix4::Identity());

    // (0,0) is zero: only a row swap makes this invertible.
    Matrix4 perm = Rows({0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1});
    // perm sends (x, y, z) to (y, z, x), so its inverse must send (x, y, z) to (z, x, y).
    Matrix4 pinv = Matrix4::Inverse(perm);
    ExpectMatrixNear(pinv, Rows({0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}));

    // Equal pivot candidates (rows 0 and 1 of column 0 are both 2 in size).
    Matrix4 tie = Rows({2, 1, 0, 0, -2, 3, 0, 0, 0, 0, 1, 0, 1, 0, 0, 4});
    ExpectMatrixNear(Matrix4::Inverse(tie) * tie, Matrix4::Identity());

    // A projective (non-affine) matrix.
    Matrix4 proj = Rows({1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.1f, -0.5f, 0, 0, 1, 0});
    ExpectMatrixNear(Matrix4::Inverse(proj) * proj, Matrix4::Identity());
}

TEST(Matrix4, OperandsAreNotChanged) {
    Matrix4 a = Rows({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    Matrix4 copy(a);
    (void)Matrix4::Inverse(a);
    (void)(a * a);
    ExpectMatrixNear(a, copy, 0);
}

TEST(Vector3, LengthNormaliseAndCross) {
    Vector3 v(3, 4, 12);
    EXPECT_FLOAT_EQ(v.LengthSquared(), 169);
    EXPECT_FLOAT_EQ(v.Length(), 13);
    Vector3& same = v.Normalise();
    EXPECT_EQ(&same, &v);
    EXPECT_NEAR(v.Length(), 1, 1e-6f);
    EXPECT_FLOAT_EQ(v[1], 4.0f / 13);
    v[2] = 9;
    EXPECT_EQ(v.z, 9);

    ExpectVecNear(Vector3(1, 0, 0).Cross(Vector3(0, 1, 0)), Vector3(0, 0, 1));
    ExpectVecNear(Vector3(0, 1, 0).Cross(Vector3(1, 0, 0)), Vector3(0, 0, -1));
    // By components: 3*7 - 4*6 = -3, 4*5 - 2*7 = 6, 2*6 - 3*5 = -3.
    ExpectVecNear(Vector3(2, 3, 4).Cross(Vector3(5, 6, 7)), Vector3(-3, 6, -3));
}

}  // namespace
