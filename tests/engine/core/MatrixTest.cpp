/*
 * Checks Matrix4 and Matrix3 arithmetic on small cases worked by hand, with one helper that
 * compares two 4x4 matrices element by element within a tolerance.
 */
#include <gtest/gtest.h>

#include "engine/core/Matrix3.h"
#include "engine/core/Matrix4.h"

using namespace greyfern;

namespace {
void expectNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}
}  // namespace

TEST(Matrix4Test, TranslationSitsInTheLastColumn) {
    Matrix4 t = Matrix4::translation({1, 2, 3});
    EXPECT_EQ(t.m[3], 1);
    EXPECT_EQ(t.m[7], 2);
    EXPECT_EQ(t.m[11], 3);
    Vector3 p = t.transformPoint({1, 1, 1});
    EXPECT_EQ(p, Vector3(2, 3, 4));
}

TEST(Matrix4Test, ProductComposesRightToLeft) {
    // The right factor acts first: (1, 0, 0) turns a quarter to (0, 1, 0), then moves to (5, 1,
    // 0). The other order would give (0, 6, 0).
    Matrix4 m = Matrix4::translation({5, 0, 0}) * Matrix4::rotationZ(1.5707963f);
    Vector3 p = m.transformPoint({1, 0, 0});
    EXPECT_NEAR(p.x, 5.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
}

TEST(Matrix4Test, InverseUndoesARigidTransformWithScale) {
    Matrix4 m = Matrix4::translation({3, -2, 7}) * Matrix4::rotationY(0.7f) * Matrix4::rotationX(-0.3f) *
                Matrix4::scaling({2, 2, 0.5f});
    expectNear(m * m.inverse(), Matrix4::identity());
}

TEST(Matrix4Test, DeterminantAtOrBelowThresholdGivesAllZeros) {
    // Determinant 1e-8: far below the threshold.
    Matrix4 tiny = Matrix4::scaling({1e-4f, 1e-4f, 1.0f});
    tiny.m[0] = 1e-8f;
    tiny.m[5] = 1.0f;
    EXPECT_EQ(tiny.inverse(), Matrix4::zero());
    // Determinant 1e-6: just above it, still inverted.
    Matrix4 small = Matrix4::scaling({1e-6f, 1.0f, 1.0f});
    EXPECT_NEAR(small.inverse().m[0], 1e6f, 1.0f);
}

TEST(Matrix3Test, SingularMatrixGivesTheUnscaledAdjugate) {
    Matrix3 singular;
    singular.m[0] = 1e-8f;
    // The adjugate comes back undivided here, while Matrix4 returns all zeros in the like case, so
    // callers of the two classes need different checks for a failed inverse.
    Matrix3 inverse = singular.inverse();
    EXPECT_EQ(inverse, singular.adjugate());
    Matrix3 regular;
    regular.m[0] = 2.0f;
    regular.m[4] = 4.0f;
    EXPECT_FLOAT_EQ(regular.inverse().m[0], 0.5f);
    EXPECT_FLOAT_EQ(regular.inverse().m[4], 0.25f);
}
