// The model camera's fixed projection, its eye on the circle round the point
// it looks at, the limits of its angle and its change flags; the model
// light's mirrored y.
#include "modellib/modelCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/vec4.hpp>

#include "modellib/modelLight.h"

namespace {
constexpr float kTolerance = 1e-4f;
}

TEST(ModelCamera, ProjectionIsTheFixedPerspective) {
  const glm::mat4 p = TModelCamera(0.0f, 0.0f).GetProjectionMatrix();
  // GLM indexes [column][row].
  EXPECT_NEAR(p[0][0], 2.4142135f, kTolerance);
  EXPECT_NEAR(p[1][1], 2.4142135f, kTolerance);
  EXPECT_NEAR(p[2][2], -2.0f, kTolerance);
  EXPECT_NEAR(p[3][2], -3.0f, kTolerance);
  EXPECT_NEAR(p[2][3], -1.0f, kTolerance);
  EXPECT_NEAR(p[3][3], 0.0f, kTolerance);
  EXPECT_NEAR(p[0][1] + p[1][0] + p[2][0] + p[2][1] + p[3][0] + p[3][1], 0.0f, kTolerance);
}

TEST(ModelCamera, EyeCirclesThePointLookedAt) {
  struct Row {
    float angle, height;
    float eyeY, eyeZ;
  };
  const float s89 = std::sin(89.0f * 3.1415927f / 180.0f) * 2, c89 = std::cos(89.0f * 3.1415927f / 180.0f) * 2;
  const float s895 = std::sin(89.5f * 3.1415927f / 180.0f) * 2, c895 = std::cos(89.5f * 3.1415927f / 180.0f) * 2;
  const std::vector<Row> rows = {
      {0, 0, 0, 2},
      {0, 0.25f, 0.25f, 2},
      {30, 0, -1, 1.7320508f},  // a positive angle looks up from below
      {-30, 0.5f, 1.5f, 1.7320508f},
      {90, 0, -s89, c89},      // used as 89
      {135, 0, -s89, c89},
      {-90, 0, s89, c89},      // used as -89
      {89.5f, 0, -s895, c895},  // kept
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.angle);
    TModelCamera camera(row.height, row.angle);
    EXPECT_EQ(camera.GetViewMatrix(), glm::mat4(1.0f)) << "identity until the first update";
    camera.UpdateView();
    EXPECT_NEAR(camera.GetEye().x, 0, kTolerance);
    EXPECT_NEAR(camera.GetEye().y, row.eyeY, kTolerance);
    EXPECT_NEAR(camera.GetEye().z, row.eyeZ, kTolerance);
    // The eye goes to the origin of the view and the point looked at lies
    // straight ahead at distance 2.
    const glm::vec4 eye = camera.GetViewMatrix() * glm::vec4(camera.GetEye(), 1.0f);
    const glm::vec4 centre = camera.GetViewMatrix() * glm::vec4(0.0f, row.height, 0.0f, 1.0f);
    EXPECT_NEAR(glm::length(glm::vec3(eye)), 0.0f, kTolerance);
    EXPECT_NEAR(centre.x, 0.0f, kTolerance);
    EXPECT_NEAR(centre.y, 0.0f, kTolerance);
    EXPECT_NEAR(centre.z, -2.0f, kTolerance);
  }
}

TEST(ModelCamera, ReportsChangesOnce) {
  TModelCamera camera(0.5f, 10.0f);
  EXPECT_TRUE(camera.TakeChanged()) << "a new camera reports a change once";
  EXPECT_FALSE(camera.TakeChanged());
  camera.SetAngle(10.0f);
  camera.SetHeight(0.5f);
  EXPECT_FALSE(camera.TakeChanged()) << "the same values are no change";
  camera.SetAngle(20.0f);
  EXPECT_TRUE(camera.TakeChanged());
  camera.SetHeight(-0.5f);
  EXPECT_TRUE(camera.TakeChanged());
  EXPECT_FALSE(camera.TakeChanged());
  EXPECT_EQ(camera.GetHeight(), -0.5f);
}

TEST(ModelLight, StoresThePositionWithYNegated) {
  TModelLight light(1, 1, 1, {0.5f, 0.5f, 0.4f, 1}, {0.6f, 0.6f, 0.55f, 1});
  EXPECT_EQ(light.GetPosition(), glm::vec3(1, -1, 1));
  EXPECT_EQ(light.GetAmbientColor(), glm::vec4(0.5f, 0.5f, 0.4f, 1));
  light.SetPosition(2, -3, 4);
  light.SetDiffuseColor(0.1f, 0.2f, 0.3f, 0.4f);
  light.SetAmbientColor(1, 0, 0, 1);
  EXPECT_EQ(light.GetPosition(), glm::vec3(2, 3, 4));
  EXPECT_EQ(light.GetDiffuseColor(), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(light.GetAmbientColor(), glm::vec4(1, 0, 0, 1));
}
