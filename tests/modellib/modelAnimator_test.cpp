// The skeletal animator on small hand-built scenes: key search forwards and
// after a restart, wrap-around from the last key to the first, spherical
// rotation on the shorter arc, stepped scaling, the rate of 15 ticks per
// second when none is given, the bone matrix formula, bones without a node,
// and what stays untouched for invalid indices and slots.
#include "modellib/modelAnimator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "handScene.h"

using namespace handscene;

namespace {
constexpr float kTolerance = 1e-4f;

aiVector3D TranslationOf(const aiMatrix4x4& m) { return {m.a4, m.b4, m.c4}; }

// Rotation of angle degrees about z as a quaternion (w, x, y, z).
aiQuaternion AboutZ(double degrees) {
  const double half = degrees * M_PI / 360.0;
  return aiQuaternion(static_cast<float>(std::cos(half)), 0, 0, static_cast<float>(std::sin(half)));
}

// The angle about z of a rotation matrix, in degrees.
double AngleAboutZ(const aiMatrix4x4& m) { return std::atan2(m.b1, m.a1) * 180.0 / M_PI; }

// One animated node "bone" below the root; ticks per second 1000 makes one
// millisecond one tick.
std::unique_ptr<aiScene> OneChannelScene(double duration, TChannel channel) {
  channel.node = "bone";
  return Scene(Node("root", aiMatrix4x4(), {Node("bone", Translation(7, 7, 7))}), {},
               {Animation("walk", duration, 25, {channel})});
}

const aiNode* Find(const aiScene& scene, const char* name) { return scene.mRootNode->FindNode(name); }
}  // namespace

TEST(ModelAnimator, PositionKeysInterpolateWrapAndRestartTheSearch) {
  // Keys at 0, 10 and 20 in an animation of 30 ticks; the rows run in order
  // on one animator, so later rows start their search where earlier stopped.
  auto scene = OneChannelScene(30, {"", {{0, {0, 0, 0}}, {10, {10, 0, 0}}, {20, {40, 0, 0}}}, {}, {}});
  TModelAnimator animator(scene.get(), 0);
  const aiNode* bone = Find(*scene, "bone");
  struct Row {
    int ms;
    float x;
    int key;
  };
  const std::vector<Row> rows = {
      {0, 0, 0},    {5, 5, 0},     {10, 10, 1},  {15, 25, 1},
      {25, 20, 2},  // from the last key back to the first: 40 -> 0 over 10 ticks
      {30, 0, 0},   // the end of the animation is its start
      {45, 25, 1},  // the next loop
      {12, 16, 1},  // earlier than before: the search starts at key 0 again
      {2, 2, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ms);
    EXPECT_EQ(animator.Evaluate(row.ms, 1000.0), row.key);
    EXPECT_NEAR(TranslationOf(animator.GetGlobalTransform(bone)).x, row.x, kTolerance);
  }
}

TEST(ModelAnimator, SingleKeysHoldAtEveryTime) {
  auto scene = OneChannelScene(10, {"", {{3, {1, 2, 3}}}, {{3, AboutZ(90)}}, {{3, {2, 2, 2}}}});
  TModelAnimator animator(scene.get(), 0);
  for (int ms : {0, 3, 7, 9}) {
    SCOPED_TRACE(ms);
    EXPECT_EQ(animator.Evaluate(ms, 1000.0), 0);
    const aiMatrix4x4& m = animator.GetGlobalTransform(Find(*scene, "bone"));
    EXPECT_NEAR(m.a4, 1, kTolerance);
    EXPECT_NEAR(m.b4, 2, kTolerance);
    EXPECT_NEAR(m.c4, 3, kTolerance);
    EXPECT_NEAR(AngleAboutZ(m), 90, 1e-3);
    EXPECT_NEAR(m.b1, 2, kTolerance);  // rotated x axis, scaled by 2
  }
}

TEST(ModelAnimator, RotationsBlendOnTheShorterArc) {
  struct Row {
    const char* what;
    aiQuaternion end;
    int ms;
    double degrees;
  };
  const std::vector<Row> rows = {
      {"halfway", AboutZ(90), 5, 45},
      {"a quarter", AboutZ(90), 2, 18},
      {"end given as the negated quaternion", aiQuaternion(-AboutZ(90).w, 0, 0, -AboutZ(90).z), 5, 45},
      {"from the last key round to the first", AboutZ(90), 15, 45},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto scene = OneChannelScene(20, {"", {}, {{0, AboutZ(0)}, {10, row.end}}, {}});
    TModelAnimator animator(scene.get(), 0);
    animator.Evaluate(row.ms, 1000.0);
    const aiMatrix4x4& m = animator.GetGlobalTransform(Find(*scene, "bone"));
    EXPECT_NEAR(AngleAboutZ(m), row.degrees, 1e-2);
    EXPECT_NEAR(m.a1 * m.a1 + m.b1 * m.b1, 1.0, 1e-4) << "no scaling crept in";
    EXPECT_NEAR(m.a4, 0, kTolerance) << "no position keys: the node sits at the origin";
  }
}

TEST(ModelAnimator, ScalingStepsWhilePositionBlends) {
  auto scene = OneChannelScene(20, {"", {{0, {0, 0, 0}}, {10, {10, 0, 0}}}, {}, {{0, {1, 1, 1}}, {10, {3, 4, 5}}}});
  TModelAnimator animator(scene.get(), 0);
  const aiNode* bone = Find(*scene, "bone");
  struct Row {
    int ms;
    float x, sx, sy, sz;
  };
  for (const Row& row : std::vector<Row>{{5, 5, 1, 1, 1}, {9, 9, 1, 1, 1}, {10, 10, 3, 4, 5}, {19, 1, 3, 4, 5}}) {
    SCOPED_TRACE(row.ms);
    animator.Evaluate(row.ms, 1000.0);
    const aiMatrix4x4& m = animator.GetGlobalTransform(bone);
    EXPECT_NEAR(m.a4, row.x, kTolerance);
    EXPECT_NEAR(m.a1, row.sx, kTolerance);
    EXPECT_NEAR(m.b2, row.sy, kTolerance);
    EXPECT_NEAR(m.c3, row.sz, kTolerance);
  }
}

TEST(ModelAnimator, RateComesFromTheCallerWith15WhenNone) {
  // x equals the time in ticks over the whole animation.
  auto scene = OneChannelScene(1000, {"", {{0, {0, 0, 0}}, {1000, {1000, 0, 0}}}, {}, {}});
  const aiNode* bone = Find(*scene, "bone");
  struct Row {
    int ms;
    double rate;
    float ticks;
  };
  // The animation's own 25 ticks per second are never used.
  for (const Row& row : std::vector<Row>{{1000, 0, 15}, {2000, 0, 30}, {1000, 30, 30}, {500, 10, 5}}) {
    SCOPED_TRACE(row.ms);
    TModelAnimator animator(scene.get(), 0);
    animator.Evaluate(row.ms, row.rate);
    EXPECT_NEAR(animator.GetGlobalTransform(bone).a4, row.ticks, 1e-3);
  }
}

TEST(ModelAnimator, BoneMatricesFollowTheFormula) {
  // mesh node scaled by 2; bone "arm" below "body"; offset moves by -5 in x.
  aiMatrix4x4 scaleTwo;
  aiMatrix4x4::Scaling(aiVector3D(2, 2, 2), scaleTwo);
  auto scene = Scene(Node("root", aiMatrix4x4(),
                          {Node("meshNode", scaleTwo, {}, {0}),
                           Node("body", Translation(0, 0, 3), {Node("arm", Translation(0, 2, 0))})}),
                     {Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                           {{"arm", Translation(-5, 0, 0), {{0, 1.0f}}},
                            {"ghost", Translation(-5, 0, 0), {{1, 1.0f}}}})},
                     {Animation("lift", 10, 0, {{"arm", {{0, {0, 4, 0}}}, {}, {}}})});
  const aiNode* meshNode = Find(*scene, "meshNode");
  TModelAnimator animator(scene.get(), 0);

  // Bind pose: inverse(mesh global) x arm global x offset = S(0.5) x T(-5, 2, 3).
  auto matrices = animator.GetBoneMatrices(meshNode, 0);
  ASSERT_EQ(matrices.size(), 2u);
  EXPECT_NEAR(matrices[0].a1, 0.5f, kTolerance);
  EXPECT_NEAR(matrices[0].a4, -2.5f, kTolerance);
  EXPECT_NEAR(matrices[0].b4, 1.0f, kTolerance);
  EXPECT_NEAR(matrices[0].c4, 1.5f, kTolerance);
  // A bone whose name matches no node: inverse(mesh global) x offset.
  EXPECT_NEAR(matrices[1].a4, -2.5f, kTolerance);
  EXPECT_NEAR(matrices[1].b4, 0.0f, kTolerance);
  EXPECT_NEAR(matrices[1].c4, 0.0f, kTolerance);

  // The channel moves the arm to (0, 4, 0) below the body.
  animator.Evaluate(0, 0);
  matrices = animator.GetBoneMatrices(meshNode, 0);
  EXPECT_NEAR(matrices[0].b4, 2.0f, kTolerance);
  EXPECT_NEAR(matrices[0].c4, 1.5f, kTolerance);

  // Slots and meshes that do not exist answer the previous contents.
  EXPECT_EQ(animator.GetBoneMatrices(meshNode, 1).size(), 2u);
  EXPECT_EQ(animator.GetBoneMatrices(Find(*scene, "body"), 0).size(), 2u);
  EXPECT_EQ(animator.GetBoneMatrices(nullptr, 0).size(), 2u);
}

TEST(ModelAnimator, IndicesAndDurationsThatDriveNothing) {
  auto makeScene = [](double duration) {
    return Scene(Node("root", aiMatrix4x4(), {Node("bone", Translation(7, 0, 0))}), {},
                 {Animation("a", duration, 0, {{"bone", {{0, {1, 0, 0}}, {10, {2, 0, 0}}}, {}, {}}}),
                  Animation("b", duration, 0, {{"bone", {{0, {3, 0, 0}}}, {}, {}}})});
  };
  struct Row {
    const char* what;
    double duration;
    int index;
    int answer;
    float x;
  };
  const std::vector<Row> rows = {
      {"a valid index", 20, 0, 1, 2},
      {"an index past the animations runs the first one's keys but drives no node", 20, 5, 1, 7},
      {"a negative index", 20, -1, 0, 7},
      {"a duration of 0", 0, 0, 0, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto scene = makeScene(row.duration);
    TModelAnimator animator(scene.get(), 0);
    animator.SetAnimIndex(row.index);
    EXPECT_EQ(animator.Evaluate(10, 1000.0), row.answer);
    EXPECT_NEAR(animator.GetGlobalTransform(Find(*scene, "bone")).a4, row.x, kTolerance);
  }
}

TEST(ModelAnimator, SwitchingAnimationsRebuildsOnlyOnChange) {
  auto scene = Scene(Node("root", aiMatrix4x4(), {Node("bone", Translation(7, 0, 0))}), {},
                     {Animation("a", 20, 0, {{"bone", {{0, {0, 0, 0}}, {10, {10, 0, 0}}}, {}, {}}}),
                      Animation("b", 20, 0, {{"bone", {{0, {3, 0, 0}}}, {}, {}}})});
  const aiNode* bone = Find(*scene, "bone");
  TModelAnimator animator(scene.get(), 0);
  animator.Evaluate(5, 1000.0);
  animator.SetAnimIndex(0);  // the same index: the pose stays
  EXPECT_NEAR(animator.GetGlobalTransform(bone).a4, 5, kTolerance);
  animator.SetAnimIndex(1);  // a switch starts from the file's pose
  EXPECT_EQ(animator.GetAnimIndex(), 1);
  EXPECT_NEAR(animator.GetGlobalTransform(bone).a4, 7, kTolerance);
  animator.Evaluate(5, 1000.0);
  EXPECT_NEAR(animator.GetGlobalTransform(bone).a4, 3, kTolerance);
  EXPECT_EQ(&animator.GetGlobalTransform(nullptr), &animator.GetGlobalTransform(nullptr));
  EXPECT_TRUE(animator.GetGlobalTransform(nullptr).IsIdentity());
}
