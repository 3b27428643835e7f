// The small float math kit of the particle engine and of particle drawing:
// 3-component vectors and row-major 3 x 3 and 4 x 4 matrices. A 4 x 4 matrix
// keeps a translation in its last row (vectors are rows multiplied from the
// left), so its 16 floats can be handed to OpenGL's column-major loaders as
// they lie.
#pragma once

#include <array>

struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  void Set(float x_, float y_, float z_) { x = x_, y = y_, z = z_; }

  bool operator==(const Vec3& other) const = default;

  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
  Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
  Vec3& operator*=(float s) { return *this = *this * s; }
  Vec3& operator/=(float s) { return *this = *this / s; }

  float Dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
  Vec3 Cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  float Length() const;
  // Leaves a zero vector as it is.
  void Normalize();
  // The part of w along this vector: this x (this . w) / |this|^2.
  Vec3 Project(const Vec3& w) const;

  // In place by an angle in radians, as seen looking down the axis.
  void RotateX(float angle);
  void RotateY(float angle);
  void RotateZ(float angle);
};

inline Vec3 operator*(float s, const Vec3& v) { return v * s; }

struct Mat3 {
  std::array<float, 9> m{};  // m[3 * row + column]

  void Set(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8) {
    m = {a0, a1, a2, a3, a4, a5, a6, a7, a8};
  }
  float& At(int row, int column) { return m[3 * row + column]; }
  float At(int row, int column) const { return m[3 * row + column]; }
  Vec3 Row(int row) const { return {m[3 * row], m[3 * row + 1], m[3 * row + 2]}; }

  static Mat3 Identity();
  // Rows (1, 0, 0), (0, cos, sin), (0, -sin, cos).
  static Mat3 RotationX(float angle);
  // Rows (cos, 0, -sin), (0, 1, 0), (sin, 0, cos).
  static Mat3 RotationY(float angle);
  // Rows (cos, sin, 0), (-sin, cos, 0), (0, 0, 1).
  static Mat3 RotationZ(float angle);

  bool operator==(const Mat3& other) const = default;
  Mat3 operator+(const Mat3& o) const;
  Mat3 operator-(const Mat3& o) const;
  Mat3 operator*(float s) const;
  Mat3 operator*(const Mat3& o) const;
  Mat3& operator+=(const Mat3& o) { return *this = *this + o; }
  Mat3& operator-=(const Mat3& o) { return *this = *this - o; }
  Mat3& operator*=(float s) { return *this = *this * s; }
  Mat3& operator*=(const Mat3& o) { return *this = *this * o; }
  void Transpose();
};

// M v: the vector as a column.
Vec3 operator*(const Mat3& m, const Vec3& v);
// v M: the vector as a row.
Vec3 operator*(const Vec3& v, const Mat3& m);

struct Mat4 {
  std::array<float, 16> m{};  // m[4 * row + column]

  void Set(const std::array<float, 16>& values) { m = values; }
  float& At(int row, int column) { return m[4 * row + column]; }
  float At(int row, int column) const { return m[4 * row + column]; }
  const float* Data() const { return m.data(); }

  static Mat4 Identity();
  static Mat4 RotationX(float angle);
  static Mat4 RotationY(float angle);
  static Mat4 RotationZ(float angle);
  // The basis of a forward vector f and an up vector u: u loses its part
  // along f and is normalised, s = u' x f; rows (s.x, u'.x, f.x, 0),
  // (s.y, u'.y, f.y, 0), (s.z, u'.z, f.z, 0), (0, 0, 0, 1).
  static Mat4 Basis(const Vec3& forward, const Vec3& up);
  // The same with f = (cos a sin b, sin a sin b, cos b).
  static Mat4 Basis(float a, float b, const Vec3& up);
  // Perspective from near n, far d and the half extent e at the near plane:
  // rows (n/e, 0, 0, 0), (0, n/e, 0, 0), (0, 0, d/(d-n), 1), (0, 0, -nd/(d-n), 0).
  static Mat4 Perspective(float n, float d, float e);
  // The same with 2n/w and 2n/h on the diagonal.
  static Mat4 Perspective(float n, float d, float w, float h);

  bool operator==(const Mat4& other) const = default;
  Mat4 operator+(const Mat4& o) const;
  Mat4 operator-(const Mat4& o) const;
  Mat4 operator*(float s) const;
  Mat4 operator*(const Mat4& o) const;
  Mat4& operator*=(const Mat4& o) { return *this = *this * o; }
  void Transpose();
};
