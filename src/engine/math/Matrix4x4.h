#pragma once

#include <string>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

// 4x4 float matrix, stored column by column (m00, m10, m20, m30, m01, ...).
// Points are column vectors: translation lives in column 3.
struct Matrix4x4 {
  float m00 = 0, m10 = 0, m20 = 0, m30 = 0;
  float m01 = 0, m11 = 0, m21 = 0, m31 = 0;
  float m02 = 0, m12 = 0, m22 = 0, m32 = 0;
  float m03 = 0, m13 = 0, m23 = 0, m33 = 0;

  constexpr Matrix4x4() = default;
  // From four columns.
  constexpr Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3)
      : m00(c0.x), m10(c0.y), m20(c0.z), m30(c0.w),
        m01(c1.x), m11(c1.y), m21(c1.z), m31(c1.w),
        m02(c2.x), m12(c2.y), m22(c2.z), m32(c2.w),
        m03(c3.x), m13(c3.y), m23(c3.z), m33(c3.w) {}

  static constexpr Matrix4x4 zero() { return {}; }
  static constexpr Matrix4x4 identity() {
    return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  }

  // Row and column 0..3; out-of-range indices are clamped into range.
  float operator()(int row, int col) const;
  float& operator()(int row, int col);
  // Column-major index 0..15.
  float operator[](int index) const;
  float& operator[](int index);

  Vector4 GetColumn(int index) const;
  Vector4 GetRow(int index) const;
  void SetColumn(int index, Vector4 column);
  void SetRow(int index, Vector4 row);

  // The zero matrix when singular.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  float determinant() const;
  bool isIdentity() const;
  Vector3 lossyScale() const;
  Quaternion rotation() const;

  // Full product with the divide by w.
  Vector3 MultiplyPoint(Vector3 p) const;
  // Affine transform: ignores the bottom row.
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  // Direction: ignores translation.
  Vector3 MultiplyVector(Vector3 v) const;

  static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s);
  void SetTRS(Vector3 pos, Quaternion q, Vector3 s) { *this = TRS(pos, q, s); }
  static Matrix4x4 Translate(Vector3 v);
  static Matrix4x4 Rotate(Quaternion q);
  static Matrix4x4 Scale(Vector3 v);
  static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
  static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }
  // Right-handed view-to-clip projection with z in [-1, 1]; fov in degrees, vertical.
  static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  static Matrix4x4 Frustum(float left, float right, float bottom, float top, float zNear, float zFar);
  // Object-to-world placing an object at `from` looking at `to`.
  static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up);

  // Rows, tab-separated, five decimals each.
  std::string ToString() const;
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& m, Vector4 v);
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

}  // namespace engine
