// A model file's road through the loader without OpenGL: the import with
// the renderer's settings, the bounding box, the vertex arrays, and the
// skeletal animator over every animation, posed at a few times, with the
// bone matrices of every mesh of every node.
#include <assimp/scene.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/meshBuffers.h"
#include "modellib/modelAnimator.h"
#include "modellib/modelImport.h"
#include "quiet_log.h"

// The importer's own leaks on broken files are its business, not this
// program's; leaks of our code still fail the run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }

namespace {
void PoseEveryMesh(TModelAnimator& animator, const aiNode* node) {
  if (!node) return;
  for (unsigned int slot = 0; slot <= node->mNumMeshes; ++slot) animator.GetBoneMatrices(node, slot);
  for (unsigned int i = 0; i < node->mNumChildren; ++i) PoseEveryMesh(animator, node->mChildren[i]);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  TModelImport import;
  if (!import.Import(data, size)) return 0;
  const aiScene& scene = *import.GetScene();
  ComputeBoundingBox(scene);
  std::vector<std::unique_ptr<MeshBuffers>> buffers;
  if (!ReadMeshBuffers(scene, "fuzz", buffers) || scene.mNumAnimations == 0) return 0;
  TModelAnimator animator(&scene, 0);
  for (int index = -1; index <= static_cast<int>(scene.mNumAnimations); ++index) {
    animator.SetAnimIndex(index);
    for (int ms : {0, 40, 1000, 999999}) animator.Evaluate(ms, index == 0 ? 0.0 : 24.0);
    PoseEveryMesh(animator, scene.mRootNode);
  }
  return 0;
}
