/*
 * Checks Matrix4x4 storage, transforms and projections against results worked by hand. Vectors are
 * columns multiplied from the right, so in a product the rightmost matrix acts first.
 * MultiplyPoint divides by w, MultiplyPoint3x4 does not, and MultiplyVector leaves out the
 * translation; the tests use these differences to tell the parts of a matrix apart.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "MathTestUtil.h"
#include "engine/math/Matrix4x4.h"

namespace engine {
namespace {

using testing::Near;
using testing::SameRotation;

TEST(Matrix4x4Test, StorageIsColumnMajorAndIndexedRowCol) {
  Matrix4x4 m;
  m(0, 3) = 7;
  m(2, 1) = 5;
  EXPECT_EQ(m.m03, 7.0f);
  EXPECT_EQ(m.m21, 5.0f);
  // The flat index is row + 4 * column: 0 + 4 * 3 = 12, and 2 + 4 * 1 = 6 below.
  EXPECT_EQ(m[12], 7.0f);  // column 3, row 0
  EXPECT_EQ(m[6], 5.0f);   // column 1, row 2
  // These hold the layout at compile time: going down a column moves one float, going to the next
  // column moves four, and there is no padding.
  static_assert(offsetof(Matrix4x4, m10) == sizeof(float));
  static_assert(offsetof(Matrix4x4, m01) == 4 * sizeof(float));
  static_assert(sizeof(Matrix4x4) == 16 * sizeof(float));

  m.SetRow(1, Vector4(1, 2, 3, 4));
  EXPECT_EQ(m.GetRow(1), Vector4(1, 2, 3, 4));
  EXPECT_EQ(m.m13, 4.0f);
  m.SetColumn(2, Vector4(9, 8, 7, 6));
  EXPECT_EQ(m.GetColumn(2), Vector4(9, 8, 7, 6));
  // The column was set after the row and replaces their shared element, so m12 is now 8 instead of
  // 3. The transpose then has it at row 2, column 1.
  EXPECT_EQ(m.m12, 8.0f);
  EXPECT_EQ(m.transpose()(2, 1), 8.0f);
  EXPECT_EQ(m.transpose().transpose(), m);
}

TEST(Matrix4x4Test, TrsPlacesScaleRotationThenTranslation) {
  const Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(0, 90, 0), Vector3(2, 2, 2));
  // Forward (0, 0, 1) is scaled to (0, 0, 2), turned about y to (2, 0, 0) and moved by (1, 2, 3)
  // to (3, 2, 3). As a vector it stops at (2, 0, 0).
  EXPECT_TRUE(Near(m.MultiplyPoint3x4(Vector3::forward()), Vector3(3, 2, 3)));
  EXPECT_TRUE(Near(m.MultiplyPoint(Vector3::forward()), Vector3(3, 2, 3)));
  EXPECT_TRUE(Near(m.MultiplyVector(Vector3::forward()), Vector3(2, 0, 0)));
  EXPECT_EQ(m.GetColumn(3), Vector4(1, 2, 3, 1));
  EXPECT_TRUE(Near(m.lossyScale(), Vector3(2, 2, 2)));
  EXPECT_TRUE(SameRotation(m.rotation(), Quaternion::Euler(0, 90, 0)));
  // The same as composing the three parts.
  const Matrix4x4 composed = Matrix4x4::Translate(Vector3(1, 2, 3)) * Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0)) *
                             Matrix4x4::Scale(Vector3(2, 2, 2));
  EXPECT_EQ(composed, m);
  EXPECT_TRUE(Matrix4x4::TRS(Vector3::zero(), Quaternion::identity(), Vector3::one()).isIdentity());
}

TEST(Matrix4x4Test, InverseUndoesTrs) {
  const Matrix4x4 m = Matrix4x4::TRS(Vector3(-4, 2, 9), Quaternion::Euler(30, -70, 15), Vector3(1, 3, 0.5f));
  const Matrix4x4 inv = m.inverse();
  EXPECT_EQ(inv * m, Matrix4x4::identity());
  EXPECT_EQ(m * inv, Matrix4x4::identity());
  const Vector3 p(1.5f, -2, 7);
  EXPECT_TRUE(Near(inv.MultiplyPoint(m.MultiplyPoint(p)), p));
  // Only the scale changes the volume: 1 * 3 * 0.5 = 1.5. Rotation and translation leave the
  // determinant alone.
  EXPECT_NEAR(m.determinant(), 1.5f, 1e-4f);
  EXPECT_NEAR(inv.determinant(), 1 / 1.5f, 1e-4f);
}

// A zero scale on x flattens space and cannot be undone. The determinant is 0, and inverse answers
// with the zero matrix, which callers can test for.
TEST(Matrix4x4Test, SingularInverseIsZero) {
  const Matrix4x4 flat = Matrix4x4::Scale(Vector3(0, 1, 1));
  EXPECT_EQ(flat.inverse(), Matrix4x4::zero());
  EXPECT_EQ(flat.determinant(), 0.0f);
}

TEST(Matrix4x4Test, PerspectiveMapsTheFrustumAndDividesByW) {
  // 90 degrees, square, near 1, far 10; the view looks down -z.
  const Matrix4x4 p = Matrix4x4::Perspective(90, 1, 1, 10);
  // Depth maps to -1 on the near plane and 1 on the far plane. At 90 degrees the half width equals
  // the distance, so (10, -10, -10) is a corner of the far plane.
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(0, 0, -1)), Vector3(0, 0, -1)));
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(0, 0, -10)), Vector3(0, 0, 1)));
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(10, -10, -10)), Vector3(1, -1, 1)));
  // Worked by hand: clip (1, 0.5, 2/9, 2), so w = 2 divides.
  EXPECT_TRUE(Near(p.MultiplyPoint(Vector3(1, 0.5f, -2)), Vector3(0.5f, 0.25f, 1.0f / 9)));
  // Without the divide the clip coordinates come back as they are, so this is right only for
  // matrices whose last row is (0, 0, 0, 1).
  EXPECT_TRUE(Near(p.MultiplyPoint3x4(Vector3(1, 0.5f, -2)), Vector3(1, 0.5f, 2.0f / 9)));
  EXPECT_EQ(p * Vector4(1, 0.5f, -2, 1), Vector4(1, 0.5f, 2.0f / 9, 2));
  // Aspect stretches x only.
  EXPECT_TRUE(Near(Matrix4x4::Perspective(90, 2, 1, 10).MultiplyPoint(Vector3(2, 1, -1)), Vector3(1, 1, -1)));
}

TEST(Matrix4x4Test, OrthoMapsTheBoxToTheUnitCube) {
  const Matrix4x4 o = Matrix4x4::Ortho(-2, 2, -1, 1, 0.1f, 100);
  EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(2, 1, -0.1f)), Vector3(1, 1, -1)));
  EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(-2, -1, -100)), Vector3(-1, -1, 1)));
  // Depth is linear here, unlike in the perspective case: the middle, (0.1 + 100) / 2 = 50.05,
  // maps to 0.
  EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(0, 0, -50.05f)), Vector3(0, 0, 0)));
}

TEST(Matrix4x4Test, LookAtPlacesAnObject) {
  const Matrix4x4 m = Matrix4x4::LookAt(Vector3(0, 0, 0), Vector3(5, 0, 0), Vector3::up());
  // The matrix takes local directions to world ones, so the object's forward axis ends up pointing
  // at the target on +x. A view matrix would go the other way.
  EXPECT_TRUE(Near(m.MultiplyVector(Vector3::forward()), Vector3::right()));
}

}  // namespace
}  // namespace engine
