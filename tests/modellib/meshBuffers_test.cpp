// Reading hand-built scenes into vertex arrays: meshes refused with their
// warning while the others keep their index, the bone-weight limit that
// fails the whole read, bones beyond the vertex program's array, colours
// from vertex colours, the material or grey, and the bounding box over the
// meshes the nodes list.
#include "modellib/meshBuffers.h"

#include <gtest/gtest.h>

#include <assimp/material.h>

#include "handScene.h"
#include "modellib/modelPrograms.h"
#include "testsupport/log_capture.h"

using namespace handscene;

namespace {
// Three vertices forming one face.
const std::vector<aiVector3D> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

aiMaterial* Diffuse(float r, float g, float b) {
  auto* material = new aiMaterial();
  // The alpha is 0.5 so a test can show that the material's alpha is not carried into vertex
  // colours.
  const aiColor4D colour(r, g, b, 0.5f);
  material->AddProperty(&colour, 1, AI_MATKEY_COLOR_DIFFUSE);
  return material;
}

// The scene takes ownership of the materials and frees them with itself.
void AddMaterials(aiScene& scene, std::vector<aiMaterial*> materials) {
  scene.mNumMaterials = static_cast<unsigned int>(materials.size());
  scene.mMaterials = new aiMaterial*[materials.size()];
  for (size_t i = 0; i < materials.size(); ++i) scene.mMaterials[i] = materials[i];
}

// Positions and colours hold four floats per vertex, so Slice(values, 4·v, 4) picks out vertex v.
std::vector<float> Slice(const std::vector<float>& values, size_t from, size_t count) {
  return {values.begin() + static_cast<long>(from), values.begin() + static_cast<long>(from + count)};
}
}  // namespace

// Each row spoils mesh 0 in one way. Mesh 1 must still land in slot 1, with its first vertex (5,
// 5, 5) and w = 1, while slot 0 is null, and exactly one warning appears unless the row expects
// silence.
TEST(MeshBuffers, RefusedMeshesKeepTheOthersInPlace) {
  struct Row {
    const char* what;
    std::function<void(aiMesh&)> spoil;
    const char* warning;  // empty: refused silently
  };
  const std::vector<Row> rows = {
      {"no normals", [](aiMesh& m) { delete[] m.mNormals, m.mNormals = nullptr; },
       "Mesh 0 of model \"hero.gltf\" has no normals and is not loaded."},
      {"no vertex positions", [](aiMesh& m) { delete[] m.mVertices, m.mVertices = nullptr; },
       "Mesh 0 of model \"hero.gltf\" has no vertices and is not loaded."},
      {"no face array", [](aiMesh& m) { delete[] m.mFaces, m.mFaces = nullptr; },
       "Mesh 0 of model \"hero.gltf\" has no polygon faces and is not loaded."},
      {"no faces", [](aiMesh& m) { m.mNumFaces = 0; }, ""},
      {"a face index past the vertices", [](aiMesh& m) { m.mFaces[0].mIndices[2] = 3; },
       "Mesh 0 of model \"hero.gltf\" has invalid faces and is not loaded."},
      {"a point among the triangles", [](aiMesh& m) { m.mFaces[0].mNumIndices = 1; },
       "Mesh 0 of model \"hero.gltf\" has invalid faces and is not loaded."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    aiMesh* spoilt = Mesh(kTriangle);
    row.spoil(*spoilt);
    auto scene = Scene(Node("root", aiMatrix4x4(), {}, {0, 1}), {spoilt, Mesh({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}})});
    TLogCapture log;
    std::vector<std::unique_ptr<MeshBuffers>> buffers;
    ASSERT_TRUE(ReadMeshBuffers(*scene, "hero.gltf", buffers));
    ASSERT_EQ(buffers.size(), 2u);
    EXPECT_EQ(buffers[0], nullptr);
    ASSERT_NE(buffers[1], nullptr);
    EXPECT_EQ(Slice(buffers[1]->positions, 0, 4), (std::vector<float>{5, 5, 5, 1}));
    if (*row.warning) {
      EXPECT_TRUE(log.Has(LOG_WARNING, row.warning));
    }
    EXPECT_EQ(log.Count(LOG_WARNING), *row.warning ? 1u : 0u);
  }
}

// Each vertex gets four index and weight slots, with bones indexed in the mesh's order (a = 0 … d
// = 3). Unused slots are zero, and vertex 2, which has no bones, is all zero.
TEST(MeshBuffers, BonesFillFourSlotsPerVertex) {
  // Vertex 0: two bones; vertex 1: four; vertex 2: none.
  auto scene = Scene(Node("root", aiMatrix4x4(), {}, {0}),
                     {Mesh(kTriangle, {{"a", {}, {{0, 0.25f}, {1, 0.1f}}},
                                       {"b", {}, {{0, 0.75f}, {1, 0.2f}}},
                                       {"c", {}, {{1, 0.3f}}},
                                       {"d", {}, {{1, 0.4f}}}})});
  std::vector<std::unique_ptr<MeshBuffers>> buffers;
  ASSERT_TRUE(ReadMeshBuffers(*scene, "hero.gltf", buffers));
  const MeshBuffers& mesh = *buffers[0];
  EXPECT_EQ(mesh.boneCount, 4);
  EXPECT_EQ(Slice(mesh.boneIndices, 0, 4), (std::vector<float>{0, 1, 0, 0}));
  EXPECT_EQ(Slice(mesh.boneWeights, 0, 4), (std::vector<float>{0.25f, 0.75f, 0, 0}));
  EXPECT_EQ(Slice(mesh.boneIndices, 4, 4), (std::vector<float>{0, 1, 2, 3}));
  EXPECT_EQ(Slice(mesh.boneWeights, 4, 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(Slice(mesh.boneWeights, 8, 4), (std::vector<float>{0, 0, 0, 0}));
}

// The first two rows fail the whole read. In the third, every bone weights vertex 0, far beyond
// four weights, yet the read succeeds: the row expects the bone-count refusal of mesh 0 to take
// precedence.
TEST(MeshBuffers, BoneLimits) {
  struct Row {
    const char* what;
    std::vector<TBone> bones;
    bool read;
    const char* warning;
  };
  std::vector<TBone> fiveOnOneVertex, tooMany;
  for (int b = 0; b < 5; ++b) fiveOnOneVertex.push_back({"b" + std::to_string(b), {}, {{2, 0.2f}}});
  for (int b = 0; b <= kMaxBoneMatrices; ++b) tooMany.push_back({"b" + std::to_string(b), {}, {{0, 1.0f}}});
  const std::vector<Row> rows = {
      {"a fifth weight on a vertex", fiveOnOneVertex, false,
       "Model \"hero.gltf\" has invalid bone weights and is not loaded."},
      {"a weight for a vertex the mesh lacks", {{"a", {}, {{3, 1.0f}}}}, false,
       "Model \"hero.gltf\" has invalid bone weights and is not loaded."},
      {"more bones than the program holds", tooMany, true,
       "Mesh 0 of model \"hero.gltf\" has more than 60 bones and is not loaded."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto scene = Scene(Node("root", aiMatrix4x4(), {}, {0}), {Mesh(kTriangle, row.bones)});
    TLogCapture log;
    std::vector<std::unique_ptr<MeshBuffers>> buffers;
    EXPECT_EQ(ReadMeshBuffers(*scene, "hero.gltf", buffers), row.read);
    EXPECT_TRUE(log.Has(LOG_WARNING, row.warning));
    // Only a successful read is expected to leave the refused mesh's slot null; after a failed
    // read buffers is not checked.
    if (row.read) {
      EXPECT_EQ(buffers.at(0), nullptr);
    }
  }
}

// Mesh 0 takes its vertex colours, keeping their alpha; mesh 1 takes material 0 with alpha forced
// to 1; mesh 2 names material 7, which is absent, and falls back to grey but keeps its index.
TEST(MeshBuffers, ColoursFromVerticesMaterialOrGrey) {
  aiMesh* coloured = Mesh(kTriangle, {}, true, 0);
  coloured->mColors[0] = new aiColor4D[3]{{1, 0, 0, 0.5f}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  auto scene = Scene(Node("root", aiMatrix4x4(), {}, {0, 1, 2}),
                     {coloured, Mesh(kTriangle, {}, true, 0), Mesh(kTriangle, {}, true, 7)});
  AddMaterials(*scene, {Diffuse(0.2f, 0.4f, 0.6f)});
  std::vector<std::unique_ptr<MeshBuffers>> buffers;
  ASSERT_TRUE(ReadMeshBuffers(*scene, "hero.gltf", buffers));
  EXPECT_EQ(Slice(buffers[0]->colours, 0, 4), (std::vector<float>{1, 0, 0, 0.5f}));
  // Offset 8 is vertex 2, the blue one.
  EXPECT_EQ(Slice(buffers[0]->colours, 8, 4), (std::vector<float>{0, 0, 1, 1}));
  EXPECT_EQ(Slice(buffers[1]->colours, 4, 4), (std::vector<float>{0.2f, 0.4f, 0.6f, 1})) << "alpha is always 1";
  EXPECT_EQ(Slice(buffers[2]->colours, 0, 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 1})) << "no such material";
  EXPECT_EQ(buffers[2]->materialIndex, 7);
  // A mesh with no texture coordinates still gets two zeros per vertex, six for the triangle.
  EXPECT_EQ(Slice(buffers[1]->textureCoordinates, 0, 6), (std::vector<float>(6, 0.0f))) << "no coordinates";
  EXPECT_EQ(buffers[1]->triangleIndices, (std::vector<uint32_t>{0, 1, 2}));
}

// Expected min and max come from meshes 0 and 1 alone. x: −1 (mesh 0) to 5 (mesh 1); y: −4 (mesh
// 1) to 3 (mesh 0); z: 0 (mesh 1) to 2 (mesh 0). The root's translation of 100 and mesh 2 at 50
// leave no trace.
TEST(MeshBuffers, BoundingBoxCoversTheMeshesNodesList) {
  // Mesh 2 is listed by no node; node transformations are not applied.
  auto scene = Scene(Node("root", Translation(100, 100, 100), {Node("child", aiMatrix4x4(), {}, {1})}, {0}),
                     {Mesh({{-1, 0, 2}, {1, 3, 2}, {0, 0, 2}}), Mesh({{0, -4, 0}, {5, 0, 1}, {0, 0, 0}}),
                      Mesh({{50, 50, 50}, {51, 50, 50}, {50, 51, 50}})});
  const TModelBoundingBox box = ComputeBoundingBox(*scene);
  EXPECT_EQ(std::vector<float>(box.min, box.min + 3), (std::vector<float>{-1, -4, 0}));
  EXPECT_EQ(std::vector<float>(box.max, box.max + 3), (std::vector<float>{5, 3, 2}));
}
