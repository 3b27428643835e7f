// The particle math kit: vector products and rotations, the rotation
// matrices and their transposes, products, and the perspective and basis
// matrices the camera is built from.
#include "graphicslib/particleMath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
constexpr float kQuarter = std::numbers::pi_v<float> / 2;
constexpr float kTolerance = 1e-5f;

void ExpectNear(const Vec3& actual, const Vec3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

template <class M>
void ExpectNear(const M& actual, const M& expected, const char* what) {
  for (size_t i = 0; i < actual.m.size(); ++i) EXPECT_NEAR(actual.m[i], expected.m[i], kTolerance) << what << " [" << i << "]";
}
}  // namespace

TEST(ParticleMath, VectorOperations) {
  const Vec3 a(1, 2, 3), b(4, -5, 6);
  EXPECT_EQ(a + b, Vec3(5, -3, 9));
  EXPECT_EQ(a - b, Vec3(-3, 7, -3));
  EXPECT_EQ(2 * a, Vec3(2, 4, 6));
  EXPECT_EQ(a * 2, Vec3(2, 4, 6));
  EXPECT_EQ(b / 2, Vec3(2, -2.5f, 3));
  EXPECT_FLOAT_EQ(a.Dot(b), 12);
  EXPECT_EQ(a.Cross(b), Vec3(27, 6, -13));
  EXPECT_FLOAT_EQ(Vec3(3, 4, 12).Length(), 13);
  Vec3 c = b;
  c += a;
  c -= Vec3(1, 1, 1);
  c *= 2;
  c /= 4;
  EXPECT_EQ(c, Vec3(2, -2, 4));
  Vec3 n(0, 3, 4);
  n.Normalize();
  ExpectNear(n, {0, 0.6f, 0.8f}, "normalised");
  Vec3 zero;
  zero.Normalize();
  EXPECT_EQ(zero, Vec3());
  // The part of w along v.
  ExpectNear(Vec3(2, 0, 0).Project({3, 4, 5}), {3, 0, 0}, "projection");
  ExpectNear(Vec3(1, 1, 0).Project({2, 0, 7}), {1, 1, 0}, "projection on a diagonal");
}

TEST(ParticleMath, VectorRotations) {
  struct Row {
    const char* what;
    Vec3 start;
    char axis;
    float angle;
    Vec3 expected;
  };
  const std::vector<Row> rows = {
      // Up turned a quarter about x points into the screen's -z.
      {"x: up", {0, 1, 0}, 'x', kQuarter, {0, 0, -1}},
      {"x: z", {0, 0, 1}, 'x', kQuarter, {0, 1, 0}},
      {"y: x", {1, 0, 0}, 'y', kQuarter, {0, 0, 1}},
      {"z: x", {1, 0, 0}, 'z', kQuarter, {0, 1, 0}},
      {"z: half turn", {1, 2, 3}, 'z', 2 * kQuarter, {-1, -2, 3}},
  };
  for (const Row& row : rows) {
    Vec3 v = row.start;
    if (row.axis == 'x') v.RotateX(row.angle);
    if (row.axis == 'y') v.RotateY(row.angle);
    if (row.axis == 'z') v.RotateZ(row.angle);
    ExpectNear(v, row.expected, row.what);
  }
}

TEST(ParticleMath, RotationMatricesAreOrthonormal) {
  for (float theta : {0.0f, 0.3f, kQuarter, 2.0f, -1.1f}) {
    for (const Mat3& r : {Mat3::RotationX(theta), Mat3::RotationY(theta), Mat3::RotationZ(theta)}) {
      Mat3 t = r;
      t.Transpose();
      ExpectNear(r * t, Mat3::Identity(), "R x transpose");
    }
    Mat4 r4 = Mat4::RotationY(theta);
    Mat4 t4 = r4;
    t4.Transpose();
    ExpectNear(r4 * t4, Mat4::Identity(), "4 x 4 R x transpose");
  }
  // The documented rows.
  const Mat3 y = Mat3::RotationY(kQuarter);
  ExpectNear(y.Row(0), {0, 0, -1}, "y row 0");
  ExpectNear(y.Row(2), {1, 0, 0}, "y row 2");
  const Mat3 x = Mat3::RotationX(kQuarter);
  ExpectNear(x.Row(1), {0, 0, 1}, "x row 1");
}

TEST(ParticleMath, ProductsAndVectorSides) {
  Mat3 a, b;
  a.Set(1, 2, 3, 4, 5, 6, 7, 8, 9);
  b.Set(9, 8, 7, 6, 5, 4, 3, 2, 1);
  Mat3 expected;
  expected.Set(30, 24, 18, 84, 69, 54, 138, 114, 90);
  EXPECT_EQ(a * b, expected);
  Mat3 inPlace = a;
  inPlace *= b;
  EXPECT_EQ(inPlace, expected);
  EXPECT_EQ(a * Mat3::Identity(), a);
  EXPECT_EQ((a + b) - b, a);
  EXPECT_EQ(a * 2.0f, a + a);
  // M v takes the vector as a column, v M as a row: v M = transpose(M) v.
  const Vec3 v(1, -1, 2);
  EXPECT_EQ(a * v, Vec3(5, 11, 17));
  Mat3 t = a;
  t.Transpose();
  EXPECT_EQ(v * a, t * v);

  Mat4 m = Mat4::Identity();
  m.At(3, 0) = 5;  // a translation sits in the last row
  Mat4 n = Mat4::Identity();
  n.At(0, 0) = 2;
  const Mat4 mn = m * n;
  EXPECT_FLOAT_EQ(mn.At(3, 0), 10);  // translated first, then scaled
  EXPECT_FLOAT_EQ(mn.At(0, 0), 2);
  EXPECT_EQ(Mat4::Identity() * 3.0f - Mat4::Identity(), Mat4::Identity() + Mat4::Identity());
}

TEST(ParticleMath, PerspectiveAndBasis) {
  const Mat4 p = Mat4::Perspective(1, 1000, 2.0f / 3.0f);
  Mat4 expected;
  expected.Set({1.5f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 1000.0f / 999.0f, 1, 0, 0, -1000.0f / 999.0f, 0});
  ExpectNear(p, expected, "perspective from the half extent");
  const Mat4 q = Mat4::Perspective(2, 10, 4, 8);
  EXPECT_FLOAT_EQ(q.At(0, 0), 1);
  EXPECT_FLOAT_EQ(q.At(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(q.At(3, 2), -20.0f / 8.0f);

  // The up vector loses its part along the forward one; the columns are an
  // orthonormal, right-handed basis.
  const Mat4 basis = Mat4::Basis(Vec3(0, 0, 1), Vec3(0, 1, 1));
  ExpectNear({basis.At(0, 2), basis.At(1, 2), basis.At(2, 2)}, {0, 0, 1}, "forward column");
  ExpectNear({basis.At(0, 1), basis.At(1, 1), basis.At(2, 1)}, {0, 1, 0}, "up column");
  ExpectNear({basis.At(0, 0), basis.At(1, 0), basis.At(2, 0)}, {1, 0, 0}, "side column");
  EXPECT_FLOAT_EQ(basis.At(3, 3), 1);
  // From angles: a = 0, b = a quarter turn looks along +x.
  const Mat4 angled = Mat4::Basis(0, kQuarter, Vec3(0, 1, 0));
  ExpectNear({angled.At(0, 2), angled.At(1, 2), angled.At(2, 2)}, {1, 0, 0}, "forward from angles");
}
