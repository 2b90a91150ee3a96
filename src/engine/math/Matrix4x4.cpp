/*
 * Builds, combines, inverts and applies 4x4 transforms for column vectors, with translation in the
 * last column. Cells are reached through a table of member pointers in column order, which the
 * indexing operators share and the row, column and loop-based code goes through. Translate,
 * Rotate, Scale and LookAt all come down to TRS, while the three projection builders fill their
 * cells directly.
 */
#include "engine/math/Matrix4x4.h"

#include <algorithm>
#include <cmath>

#include "engine/math/FloatFormat.h"

namespace engine {

namespace {

// Members in storage order, so cells can be reached by index without
// aliasing tricks.
constexpr float Matrix4x4::*kCells[16] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30,
    &Matrix4x4::m01, &Matrix4x4::m11, &Matrix4x4::m21, &Matrix4x4::m31,
    &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33,
};

// Column-major: row 1, column 2 gives 2 * 4 + 1 = 9, which is m12. Out-of-range numbers are
// clamped to the nearest row or column, so no access leaves the table.
int CellIndex(int row, int col) { return std::clamp(col, 0, 3) * 4 + std::clamp(row, 0, 3); }

}  // namespace

float Matrix4x4::operator()(int row, int col) const { return this->*kCells[CellIndex(row, col)]; }
float& Matrix4x4::operator()(int row, int col) { return this->*kCells[CellIndex(row, col)]; }
float Matrix4x4::operator[](int index) const { return this->*kCells[std::clamp(index, 0, 15)]; }
float& Matrix4x4::operator[](int index) { return this->*kCells[std::clamp(index, 0, 15)]; }

Vector4 Matrix4x4::GetColumn(int i) const { return {(*this)(0, i), (*this)(1, i), (*this)(2, i), (*this)(3, i)}; }
Vector4 Matrix4x4::GetRow(int i) const { return {(*this)(i, 0), (*this)(i, 1), (*this)(i, 2), (*this)(i, 3)}; }

// An out-of-range i is clamped by the cell operator, so 5 writes column 3.
void Matrix4x4::SetColumn(int i, Vector4 c) {
  (*this)(0, i) = c.x; (*this)(1, i) = c.y; (*this)(2, i) = c.z; (*this)(3, i) = c.w;
}

void Matrix4x4::SetRow(int i, Vector4 r) {
  (*this)(i, 0) = r.x; (*this)(i, 1) = r.y; (*this)(i, 2) = r.z; (*this)(i, 3) = r.w;
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t(r, c) = (*this)(c, r);
  return t;
}

// Expands along row 0: each cell times the determinant of the 3x3 block left without its row and
// column, with alternating signs. Sums are kept in double and narrowed once at the end.
float Matrix4x4::determinant() const {
  const Matrix4x4& m = *this;
  double det = 0;
  for (int c = 0; c < 4; ++c) {
    // Minor of row 0, column c.
    double sub[3][3];
    for (int r = 1; r < 4; ++r) {
      int k = 0;
      // k advances for kept columns alone, which packs the remaining three side by side.
      for (int cc = 0; cc < 4; ++cc)
        if (cc != c) sub[r - 1][k++] = m(r, cc);
    }
    const double minor = sub[0][0] * (sub[1][1] * sub[2][2] - sub[1][2] * sub[2][1]) -
                         sub[0][1] * (sub[1][0] * sub[2][2] - sub[1][2] * sub[2][0]) +
                         sub[0][2] * (sub[1][0] * sub[2][1] - sub[1][1] * sub[2][0]);
    det += ((c % 2) ? -1.0 : 1.0) * m(0, c) * minor;
  }
  return static_cast<float>(det);
}

// Returns the zero matrix when there is no usable inverse, so callers that may hold a singular
// matrix should compare against that.
Matrix4x4 Matrix4x4::inverse() const {
  // Gauss-Jordan with partial pivoting, in double.
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      a[r][c] = (*this)(r, c);
      // The right half starts as identity; every row operation is applied to both halves.
      a[r][c + 4] = r == c ? 1.0 : 0.0;
    }
  for (int col = 0; col < 4; ++col) {
    // Taking the largest entry in the column avoids dividing by a zero or tiny one while a better
    // row exists.
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    // Even the best pivot is practically zero, infinite or NaN.
    if (std::fabs(a[pivot][col]) < 1e-30 || !std::isfinite(a[pivot][col])) return zero();
    if (pivot != col)
      for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
    const double inv = 1.0 / a[col][col];
    for (int c = 0; c < 8; ++c) a[col][c] *= inv;
    // Clears the column above and below the pivot, so no back substitution is needed afterwards.
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      const double f = a[r][col];
      if (f == 0) continue;
      for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
    }
  }
  // The left half is now identity and the right half holds the inverse.
  Matrix4x4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out(r, c) = static_cast<float>(a[r][c + 4]);
  return out;
}

bool Matrix4x4::isIdentity() const { return *this == identity(); }

// Lengths of the first three columns. A length has no sign, so a mirroring scale of -2 reads as 2.
Vector3 Matrix4x4::lossyScale() const {
  return {Vector3(m00, m10, m20).magnitude(), Vector3(m01, m11, m21).magnitude(),
          Vector3(m02, m12, m22).magnitude()};
}

// Uses the z column as forward and the y column as up. The x column is not read, so mirroring
// along x does not show in the result.
Quaternion Matrix4x4::rotation() const {
  const Vector3 f(m02, m12, m22);
  const Vector3 u(m01, m11, m21);
  return Quaternion::LookRotation(f, u);
}

// Divides by the resulting w, as projection matrices need. With a bottom row of 0, 0, 0, 1 the
// divisor is 1 and the result equals MultiplyPoint3x4.
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  const float x = m00 * p.x + m01 * p.y + m02 * p.z + m03;
  const float y = m10 * p.x + m11 * p.y + m12 * p.z + m13;
  const float z = m20 * p.x + m21 * p.y + m22 * p.z + m23;
  const float w = 1.0f / (m30 * p.x + m31 * p.y + m32 * p.z + m33);
  return {x * w, y * w, z * w};
}

// Skips the bottom row and the divide, so it suits matrices such as TRS builds, not perspective
// ones.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
          m20 * p.x + m21 * p.y + m22 * p.z + m23};
}

// For directions: the translation column is left out.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z, m20 * v.x + m21 * v.y + m22 * v.z};
}

// Applied to a point, the scale acts first, then the rotation, then the translation. The formula
// expects a unit quaternion; another length would distort the axes.
Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion q, Vector3 s) {
  // The rotation's columns straight from the quaternion (what q * axis gives), each scaled.
  const float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
  // The doubled factors already carry the 2 of the usual formula. For 90 degrees about z, zz and
  // wz are both 1, so the x column becomes (0, 1, 0).
  const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  // The four groups are columns, not rows.
  return {{(1 - (yy + zz)) * s.x, (xy + wz) * s.x, (xz - wy) * s.x, 0},
          {(xy - wz) * s.y, (1 - (xx + zz)) * s.y, (yz + wx) * s.y, 0},
          {(xz + wy) * s.z, (yz - wx) * s.z, (1 - (xx + yy)) * s.z, 0},
          {pos.x, pos.y, pos.z, 1}};
}

Matrix4x4 Matrix4x4::Translate(Vector3 v) { return TRS(v, Quaternion::identity(), Vector3::one()); }
Matrix4x4 Matrix4x4::Rotate(Quaternion q) { return TRS(Vector3::zero(), q, Vector3::one()); }
Matrix4x4 Matrix4x4::Scale(Vector3 v) { return TRS(Vector3::zero(), Quaternion::identity(), v); }

// fov is the full vertical angle in degrees and aspect is width over height. The view looks along
// -z and depth runs from -1 at zNear to 1 at zFar. With planes at 1 and 3, m22 is -2 and m23 is
// -3: z = -1 gives -1 / 1 and z = -3 gives 3 / 3.
Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
  const float f = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
  const float depth = zNear - zFar;
  Matrix4x4 m;
  m.m00 = f / aspect;
  m.m11 = f;
  m.m22 = (zFar + zNear) / depth;
  m.m23 = 2.0f * zFar * zNear / depth;
  // Copies -z into w, which the later divide uses to shrink distant points.
  m.m32 = -1.0f;
  return m;
}

// Maps the box linearly to -1..1 on each axis, again looking along -z. With left 0 and right 10,
// m00 is 0.2 and m03 is -1, so x = 10 gives 1. Opposite planes must differ, or the divisions fail.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 m = identity();
  m.m00 = 2.0f / (right - left);
  m.m11 = 2.0f / (top - bottom);
  m.m22 = -2.0f / (zFar - zNear);
  m.m03 = -(right + left) / (right - left);
  m.m13 = -(top + bottom) / (top - bottom);
  m.m23 = -(zFar + zNear) / (zFar - zNear);
  return m;
}

// The four side limits are measured on the near plane. m02 and m12 skew an off-centre view and are
// 0 for a symmetric one.
Matrix4x4 Matrix4x4::Frustum(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 m;
  m.m00 = 2.0f * zNear / (right - left);
  m.m02 = (right + left) / (right - left);
  m.m11 = 2.0f * zNear / (top - bottom);
  m.m12 = (top + bottom) / (top - bottom);
  m.m22 = -(zFar + zNear) / (zFar - zNear);
  m.m23 = -2.0f * zFar * zNear / (zFar - zNear);
  m.m32 = -1.0f;
  return m;
}

// Places an object at from with its forward axis towards to. This is a pose, not a view matrix; a
// view matrix would need the inverse.
Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
  return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
}

std::string Matrix4x4::ToString() const {
  std::string out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      out += FormatFixed((*this)(r, c), 5);
      // Tabs within a row and a newline after every row, including the last.
      out += c < 3 ? '\t' : '\n';
    }
  }
  return out;
}

// The product applies b first, then a. It is built in a separate matrix, so m = m * n reads
// unchanged operands.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      out(r, c) = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c) + a(r, 3) * b(3, c);
  return out;
}

// Keeps the full w, leaving any perspective divide to the caller.
Vector4 operator*(const Matrix4x4& m, Vector4 v) {
  return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w, m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
          m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w, m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}

// Compares whole columns with the vectors' own tolerant equality, so small differences still count
// as equal; isIdentity inherits this.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  return a.GetColumn(0) == b.GetColumn(0) && a.GetColumn(1) == b.GetColumn(1) && a.GetColumn(2) == b.GetColumn(2) &&
         a.GetColumn(3) == b.GetColumn(3);
}

}  // namespace engine
