// Test helper: small importer scenes built by hand (nodes, meshes with bones,
// animations with keys), owned by the aiScene that frees them, so the
// animator and the mesh reader can be tested without any model file.
#pragma once

#include <assimp/scene.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace handscene {

// aiMatrix4x4::Translation fills m in place, starting from the identity that m is built as.
inline aiMatrix4x4 Translation(float x, float y, float z) {
  aiMatrix4x4 m;
  aiMatrix4x4::Translation(aiVector3D(x, y, z), m);
  return m;
}

// The node adopts its children through addChildren and points their parents at itself. Mesh
// entries index the scene's mMeshes, and the array is allocated with new[], matching how assimp
// frees it.
inline aiNode* Node(const std::string& name, const aiMatrix4x4& transform = aiMatrix4x4(),
                    std::vector<aiNode*> children = {}, std::vector<unsigned int> meshes = {}) {
  auto* node = new aiNode(name);
  node->mTransformation = transform;
  if (!children.empty()) node->addChildren(static_cast<unsigned int>(children.size()), children.data());
  if (!meshes.empty()) {
    node->mNumMeshes = static_cast<unsigned int>(meshes.size());
    node->mMeshes = new unsigned int[meshes.size()];
    for (size_t i = 0; i < meshes.size(); ++i) node->mMeshes[i] = meshes[i];
  }
  return node;
}

// Returns nullptr for no keys, matching a count of 0. Each key is built from a time in ticks and a
// value; the caller owns the array.
template <typename TKey, typename TValue>
TKey* Keys(const std::vector<std::pair<double, TValue>>& keys) {
  if (keys.empty()) return nullptr;
  auto* out = new TKey[keys.size()];
  for (size_t i = 0; i < keys.size(); ++i) out[i] = TKey(keys[i].first, keys[i].second);
  return out;
}

// node must match a node name in the scene for the channel to move anything; each list pairs a
// time in ticks with a value.
struct TChannel {
  std::string node;
  std::vector<std::pair<double, aiVector3D>> positions;
  std::vector<std::pair<double, aiQuaternion>> rotations;
  std::vector<std::pair<double, aiVector3D>> scalings;
};

// Each channel and its key arrays are allocated here and owned by the animation from then on;
// ownership passes to the scene that receives it.
inline aiAnimation* Animation(const std::string& name, double duration, double ticksPerSecond,
                              const std::vector<TChannel>& channels) {
  auto* animation = new aiAnimation();
  animation->mName = aiString(name);
  animation->mDuration = duration;
  animation->mTicksPerSecond = ticksPerSecond;
  animation->mNumChannels = static_cast<unsigned int>(channels.size());
  animation->mChannels = channels.empty() ? nullptr : new aiNodeAnim*[channels.size()];
  for (size_t c = 0; c < channels.size(); ++c) {
    auto* channel = new aiNodeAnim();
    channel->mNodeName = aiString(channels[c].node);
    channel->mNumPositionKeys = static_cast<unsigned int>(channels[c].positions.size());
    channel->mPositionKeys = Keys<aiVectorKey>(channels[c].positions);
    channel->mNumRotationKeys = static_cast<unsigned int>(channels[c].rotations.size());
    channel->mRotationKeys = Keys<aiQuatKey>(channels[c].rotations);
    channel->mNumScalingKeys = static_cast<unsigned int>(channels[c].scalings.size());
    channel->mScalingKeys = Keys<aiVectorKey>(channels[c].scalings);
    animation->mChannels[c] = channel;
  }
  return animation;
}

// offset defaults to the identity; each weight names a vertex index of the mesh and that bone's
// weight for it.
struct TBone {
  std::string name;
  aiMatrix4x4 offset;
  std::vector<std::pair<unsigned int, float>> weights;  // vertex, weight
};

// A mesh of the given vertex positions; faces are consecutive triples.
inline aiMesh* Mesh(const std::vector<aiVector3D>& positions, const std::vector<TBone>& bones = {},
                    bool withNormals = true, unsigned int material = 0) {
  // Every normal is +Z. Faces are consecutive triples, so 1 or 2 leftover vertices belong to no
  // face. Example: 3 positions give one face {0, 1, 2}.
  auto* mesh = new aiMesh();
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  mesh->mNumVertices = static_cast<unsigned int>(positions.size());
  mesh->mVertices = new aiVector3D[positions.size()];
  for (size_t i = 0; i < positions.size(); ++i) mesh->mVertices[i] = positions[i];
  if (withNormals) {
    mesh->mNormals = new aiVector3D[positions.size()];
    for (size_t i = 0; i < positions.size(); ++i) mesh->mNormals[i] = aiVector3D(0, 0, 1);
  }
  mesh->mNumFaces = static_cast<unsigned int>(positions.size() / 3);
  mesh->mFaces = new aiFace[mesh->mNumFaces];
  for (unsigned int f = 0; f < mesh->mNumFaces; ++f) {
    mesh->mFaces[f].mNumIndices = 3;
    mesh->mFaces[f].mIndices = new unsigned int[3]{f * 3, f * 3 + 1, f * 3 + 2};
  }
  mesh->mMaterialIndex = material;
  mesh->mNumBones = static_cast<unsigned int>(bones.size());
  mesh->mBones = bones.empty() ? nullptr : new aiBone*[bones.size()];
  // Each bone and its weight array belong to the mesh, and through it to the scene.
  for (size_t b = 0; b < bones.size(); ++b) {
    auto* bone = new aiBone();
    bone->mName = aiString(bones[b].name);
    bone->mOffsetMatrix = bones[b].offset;
    bone->mNumWeights = static_cast<unsigned int>(bones[b].weights.size());
    bone->mWeights = new aiVertexWeight[bones[b].weights.size()];
    for (size_t w = 0; w < bones[b].weights.size(); ++w)
      bone->mWeights[w] = aiVertexWeight(bones[b].weights[w].first, bones[b].weights[w].second);
    mesh->mBones[b] = bone;
  }
  return mesh;
}

// The aiScene owns everything passed in: root, meshes and animations are deleted with it, so
// callers must not free them. No materials are set; tests add them separately.
inline std::unique_ptr<aiScene> Scene(aiNode* root, std::vector<aiMesh*> meshes = {},
                                      std::vector<aiAnimation*> animations = {}) {
  auto scene = std::make_unique<aiScene>();
  scene->mRootNode = root;
  scene->mNumMeshes = static_cast<unsigned int>(meshes.size());
  scene->mMeshes = meshes.empty() ? nullptr : new aiMesh*[meshes.size()];
  for (size_t i = 0; i < meshes.size(); ++i) scene->mMeshes[i] = meshes[i];
  scene->mNumAnimations = static_cast<unsigned int>(animations.size());
  scene->mAnimations = animations.empty() ? nullptr : new aiAnimation*[animations.size()];
  for (size_t i = 0; i < animations.size(); ++i) scene->mAnimations[i] = animations[i];
  return scene;
}

}  // namespace handscene
