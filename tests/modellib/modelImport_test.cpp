// The import of model bytes: meshes with more bones than the vertex program
// holds come back split, a model file cannot make the importer read another
// file of the machine, and files the importer rejects or crashes on fail
// with a reason while this process goes on; only an import out of time
// fails for now rather than for the file.
#include "modellib/modelImport.h"

#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <fstream>

#include "modelFiles.h"
#include "modellib/meshBuffers.h"
#include "modellib/modelPrograms.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {
bool Import(TModelImport& import, const std::string& text) {
  const auto bytes = modelfiles::Bytes(text);
  return import.Import(bytes.data(), bytes.size());
}
}  // namespace

TEST(ModelImport, MeshesWithMoreBonesThanTheProgramHoldsAreSplit) {
  constexpr int kJoints = 70;
  TModelImport import;
  ASSERT_TRUE(Import(import, modelfiles::ManyBonesGltf(kJoints))) << import.GetError();
  const aiScene& scene = *import.GetScene();
  ASSERT_GE(scene.mNumMeshes, 2u);
  unsigned int faces = 0, bones = 0;
  for (unsigned int m = 0; m < scene.mNumMeshes; ++m) {
    EXPECT_LE(scene.mMeshes[m]->mNumBones, static_cast<unsigned int>(kMaxBoneMatrices));
    faces += scene.mMeshes[m]->mNumFaces;
    bones += scene.mMeshes[m]->mNumBones;
  }
  EXPECT_EQ(faces, static_cast<unsigned int>(kJoints));
  EXPECT_EQ(bones, static_cast<unsigned int>(kJoints));

  // Every part is drawn, and every bone index stays inside the program's array.
  TLogCapture log;
  std::vector<std::unique_ptr<MeshBuffers>> buffers;
  ASSERT_TRUE(ReadMeshBuffers(scene, "many.gltf", buffers));
  for (const auto& mesh : buffers) {
    ASSERT_NE(mesh, nullptr);
    for (float index : mesh->boneIndices) EXPECT_LT(index, static_cast<float>(kMaxBoneMatrices));
  }
  EXPECT_EQ(log.Count(LOG_WARNING), 0u);
}

TEST(ModelImport, CompanionFilesAreNotOpened) {
  TScratchDir dir;
  const auto library = dir / "red.mtl";
  std::ofstream(library) << "newmtl red\nKd 1 0 0\n";
  const std::string obj = modelfiles::QuadObj(library.string());

  // The importer on its own would read the material library the file names.
  const aiScene* unguarded = aiImportFileFromMemory(obj.data(), static_cast<unsigned int>(obj.size()),
                                                    aiProcess_ValidateDataStructure, "obj");
  ASSERT_NE(unguarded, nullptr);
  aiColor4D colour;
  const unsigned int used = unguarded->mMeshes[0]->mMaterialIndex;
  ASSERT_EQ(aiGetMaterialColor(unguarded->mMaterials[used], AI_MATKEY_COLOR_DIFFUSE, &colour), aiReturn_SUCCESS);
  ASSERT_EQ(colour.r, 1.0f);
  ASSERT_EQ(colour.g, 0.0f);
  aiReleaseImport(unguarded);

  TModelImport import;
  ASSERT_TRUE(Import(import, obj));
  std::vector<std::unique_ptr<MeshBuffers>> buffers;
  ASSERT_TRUE(ReadMeshBuffers(*import.GetScene(), "square.obj", buffers));
  EXPECT_NE(buffers[0]->colours[1], 0.0f) << "not the red of the library";
}

TEST(ModelImport, FailuresCarryTheirReason) {
  struct Row {
    const char* what;
    std::string bytes;
    bool outOfTime;  // imported with no time at all
    std::string reason;
  };
  const std::vector<Row> rows = {
      {"nothing", "", false, "The model file is empty."},
      {"no model format", std::string(300, 'Z'), false, "No suitable reader"},
      {"a skin without inverse bind matrices", modelfiles::SkinnedGltf(false), false,
       "The importer crashed on the file"},
      {"a good file out of time", modelfiles::QuadObj(), true, "The importer took longer than"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TModelImport import(row.outOfTime ? 0 : TModelImport::kTimeLimitMs);
    EXPECT_FALSE(Import(import, row.bytes));
    EXPECT_EQ(import.GetScene(), nullptr);
    EXPECT_NE(import.GetError().find(row.reason), std::string::npos) << import.GetError();
    // Only running out of time says nothing about the file.
    EXPECT_EQ(import.FailedForNow(), row.outOfTime);
  }
  // A failure leaves the object ready for the next import.
  TModelImport import;
  EXPECT_FALSE(Import(import, "junk"));
  EXPECT_TRUE(Import(import, modelfiles::QuadObj()));
  EXPECT_TRUE(import.GetError().empty());
}
