// Vector and matrix operations of the particle math kit.
#include "graphicslib/particleMath.h"

#include <cmath>
#include <utility>

namespace {
// What the 3 x 3 and 4 x 4 matrices share, element by element.
template <class M>
M Sum(const M& a, const M& b, float sign) {
  // Adds b times sign element by element, so sign -1 gives a - b and both operators share one
  // loop; a.m.size() is 9 or 16, so one template serves Mat3 and Mat4.
  M r;
  for (size_t i = 0; i < a.m.size(); ++i) r.m[i] = a.m[i] + sign * b.m[i];
  return r;
}

template <class M>
M Scaled(const M& a, float s) {
  M r;
  for (size_t i = 0; i < a.m.size(); ++i) r.m[i] = a.m[i] * s;
  return r;
}

// N must match the matrix's side; element (row, column) is the dot product of a's row with b's
// column, and each element of r is written once.
template <int N, class M>
M Product(const M& a, const M& b) {
  M r;
  for (int row = 0; row < N; ++row)
    for (int column = 0; column < N; ++column) {
      float sum = 0;
      for (int k = 0; k < N; ++k) sum += a.At(row, k) * b.At(k, column);
      r.At(row, column) = sum;
    }
  return r;
}

// Only elements above the diagonal are visited, so each pair is swapped once; looping over the
// whole square would swap every pair back.
template <int N, class M>
void TransposeInPlace(M& a) {
  for (int row = 0; row < N; ++row)
    for (int column = row + 1; column < N; ++column) std::swap(a.At(row, column), a.At(column, row));
}
}  // namespace

float Vec3::Length() const { return std::sqrt(Dot(*this)); }

// A zero vector is left as it is instead of being divided by zero, which would fill it with NaN.
void Vec3::Normalize() {
  const float length = Length();
  if (length > 0) *this /= length;
}

// Example: this = (2, 0, 0), w = (3, 4, 0) gives a dot product of 6 and a squared length of 4, so
// the result is this times 1.5 = (3, 0, 0); a zero vector projects to zero.
Vec3 Vec3::Project(const Vec3& w) const {
  const float lengthSquared = Dot(*this);
  return lengthSquared > 0 ? *this * (Dot(w) / lengthSquared) : Vec3();
}

void Vec3::RotateX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  // The old y is saved because the new z still needs it after y has been overwritten; the same
  // holds for x in RotateY and RotateZ.
  const float y0 = y;
  y = y0 * c + z * s;
  z = z * c - y0 * s;
}

void Vec3::RotateY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  const float x0 = x;
  x = x0 * c - z * s;
  z = x0 * s + z * c;
}

// Example: angle pi/2 gives c = 0 and s = 1, so (1, 0, 0) becomes (0, 1, 0).
void Vec3::RotateZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  const float x0 = x;
  x = x0 * c - y * s;
  y = x0 * s + y * c;
}

// ---- Mat3 -----------------------------------------------------------------

Mat3 Mat3::Identity() {
  Mat3 r;
  r.Set(1, 0, 0, 0, 1, 0, 0, 0, 1);
  return r;
}

Mat3 Mat3::RotationX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Mat3 r;
  r.Set(1, 0, 0, 0, c, s, 0, -s, c);
  return r;
}

Mat3 Mat3::RotationY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Mat3 r;
  r.Set(c, 0, -s, 0, 1, 0, s, 0, c);
  return r;
}

Mat3 Mat3::RotationZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Mat3 r;
  r.Set(c, s, 0, -s, c, 0, 0, 0, 1);
  return r;
}

Mat3 Mat3::operator+(const Mat3& o) const { return Sum(*this, o, 1); }

Mat3 Mat3::operator-(const Mat3& o) const { return Sum(*this, o, -1); }

Mat3 Mat3::operator*(float s) const { return Scaled(*this, s); }

Mat3 Mat3::operator*(const Mat3& o) const { return Product<3>(*this, o); }

void Mat3::Transpose() { TransposeInPlace<3>(*this); }

Vec3 operator*(const Mat3& m, const Vec3& v) { return {m.Row(0).Dot(v), m.Row(1).Dot(v), m.Row(2).Dot(v)}; }

// Each output component pairs v with one column of m, where the other operator pairs m's rows with
// v.
Vec3 operator*(const Vec3& v, const Mat3& m) {
  return {v.x * m.At(0, 0) + v.y * m.At(1, 0) + v.z * m.At(2, 0), v.x * m.At(0, 1) + v.y * m.At(1, 1) + v.z * m.At(2, 1),
          v.x * m.At(0, 2) + v.y * m.At(1, 2) + v.z * m.At(2, 2)};
}

// ---- Mat4 -----------------------------------------------------------------

namespace {
// A 3 x 3 matrix placed in the upper left of an identity.
Mat4 Widened(const Mat3& small) {
  // Starting from the identity keeps the fourth row and column at (0, 0, 0, 1), so the result has
  // no translation.
  Mat4 r = Mat4::Identity();
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) r.At(row, column) = small.At(row, column);
  return r;
}
}  // namespace

Mat4 Mat4::Identity() {
  Mat4 r;
  r.m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  return r;
}

Mat4 Mat4::RotationX(float angle) { return Widened(Mat3::RotationX(angle)); }
Mat4 Mat4::RotationY(float angle) { return Widened(Mat3::RotationY(angle)); }
Mat4 Mat4::RotationZ(float angle) { return Widened(Mat3::RotationZ(angle)); }

Mat4 Mat4::Basis(const Vec3& forward, const Vec3& up) {
  // Subtracting up's part along forward leaves u perpendicular to forward. If up is parallel to
  // forward, u becomes zero, and then Normalize and s are zero too. Forward itself is used
  // unnormalised.
  Vec3 u = up - forward.Project(up);
  u.Normalize();
  const Vec3 s = u.Cross(forward);
  Mat4 r;
  r.m = {s.x, u.x, forward.x, 0, s.y, u.y, forward.y, 0, s.z, u.z, forward.z, 0, 0, 0, 0, 1};
  return r;
}

Mat4 Mat4::Basis(float a, float b, const Vec3& up) {
  // b is the angle from +z and a the turn around z; b = 0 gives (0, 0, 1) whatever a is.
  return Basis({std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), std::cos(b)}, up);
}

Mat4 Mat4::Perspective(float n, float d, float e) {
  Mat4 r;
  // For a row vector (x, y, z, 1), w' = z and z' = (z d - n d) / (d - n). Example: n = 1, d = 3
  // gives z' = 1.5 z - 1.5, so z = 1 maps to 0 and z = 3 maps to 3 / 3 = 1 after the divide.
  r.m = {n / e, 0, 0, 0, 0, n / e, 0, 0, 0, 0, d / (d - n), 1, 0, 0, -n * d / (d - n), 0};
  return r;
}

Mat4 Mat4::Perspective(float n, float d, float w, float h) {
  // Only the two diagonal scale terms depend on e, so they are overwritten and the depth terms are
  // kept.
  Mat4 r = Perspective(n, d, 1.0f);
  r.At(0, 0) = 2 * n / w;
  r.At(1, 1) = 2 * n / h;
  return r;
}

Mat4 Mat4::operator+(const Mat4& o) const { return Sum(*this, o, 1); }

Mat4 Mat4::operator-(const Mat4& o) const { return Sum(*this, o, -1); }

Mat4 Mat4::operator*(float s) const { return Scaled(*this, s); }

Mat4 Mat4::operator*(const Mat4& o) const { return Product<4>(*this, o); }

void Mat4::Transpose() { TransposeInPlace<4>(*this); }
