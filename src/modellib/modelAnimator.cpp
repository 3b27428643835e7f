// Key-frame evaluation and node transforms of the skeletal animator.
#include "modellib/modelAnimator.h"

#include <assimp/scene.h>

#include <cmath>
#include <algorithm>
#include <string_view>

namespace {
// Plays animations whose caller gives no rate at this many ticks per second.
constexpr double kDefaultTicksPerSecond = 15.0;

// Slots in each channel's TKeyPositions, one per key track.
enum TKeyKind { ePositionKey = 0, eRotationKey = 1, eScalingKey = 2 };

std::string_view NameOf(const aiString& name) {
  // The view never runs past MAXLEN - 1 characters, whatever the stored length says.
  return {name.data, std::min<size_t>(name.length, MAXLEN - 1)};
}

// The last key at or before the time, searched onwards from start.
template <typename TKey>
unsigned int FindKey(const TKey* keys, unsigned int count, double time, unsigned int start) {
  // A start past the keys falls back to 0. The walk only moves forward, so a caller whose time
  // went back must pass 0; with keys at 0, 10 and 20 and time 15, k ends at 1, and a time before
  // key 1 leaves k at the start.
  unsigned int k = start < count ? start : 0;
  while (k + 1 < count && time >= keys[k + 1].mTime) ++k;
  return k;
}

// The key after k (the first one after the last) and how far the time has
// moved from k towards it; false when the two keys are at the same time.
template <typename TKey>
bool BlendFactor(const TKey* keys, unsigned int count, unsigned int k, double time, double duration,
                 unsigned int& next, float& factor) {
  // The last key's next is key 0: with duration 100, keys at 0 and 90, k = 1 and time 95, span is
  // -90 + 100 = 10 and factor 0.5. A single key, keys at equal times or a NaN span give false.
  next = (k + 1) % count;
  double span = keys[next].mTime - keys[k].mTime;
  if (span < 0) span += duration;  // from the last key round to the first
  if (!(span > 0)) return false;
  factor = static_cast<float>((time - keys[k].mTime) / span);
  return true;
}

// Depth first, parents before children, the first node of a name kept: the
// node the importer's search by name from the root would find.
void IndexNodesByName(const aiNode* node, std::unordered_map<std::string_view, const aiNode*>& byName) {
  if (!node) return;
  // emplace keeps the first entry of a name, so a later node of the same name never replaces it;
  // the views point into the scene's own name buffers.
  byName.emplace(std::string_view(node->mName.data), node);
  for (unsigned int i = 0; i < node->mNumChildren; ++i) IndexNodesByName(node->mChildren[i], byName);
}
}  // namespace

// Each bone of each mesh is tied once to its node by name; a bone with no node of its name maps to
// null, whose global transform is the identity.
TModelAnimator::TModelAnimator(const aiScene* scene, int animationIndex) : scene_(scene) {
  std::unordered_map<std::string_view, const aiNode*> byName;
  if (scene_) IndexNodesByName(scene_->mRootNode, byName);
  for (unsigned int m = 0; scene_ && m < scene_->mNumMeshes; ++m) {
    const aiMesh* mesh = scene_->mMeshes[m];
    for (unsigned int b = 0; mesh && b < mesh->mNumBones; ++b) {
      const aiBone* bone = mesh->mBones[b];
      if (!bone) continue;
      const auto found = byName.find(std::string_view(bone->mName.data));
      boneNodes_[bone] = found != byName.end() ? found->second : nullptr;
    }
  }
  SetAnimIndex(animationIndex);
}

TModelAnimator::~TModelAnimator() = default;

bool TModelAnimator::HasValidIndex() const {
  return scene_ && currentIndex_ >= 0 && static_cast<unsigned int>(currentIndex_) < scene_->mNumAnimations;
}

void TModelAnimator::SetAnimIndex(int animationIndex) {
  // Selecting the current index again keeps the pose and the key positions as they are.
  if (animationIndex == currentIndex_) return;
  root_.reset();
  nodesByScene_.clear();
  lastKeyPositions_.clear();

  currentIndex_ = animationIndex;
  currentAnimation_ = nullptr;
  // An index outside the scene still takes animation 0 as currentAnimation_, but CreateNodeTree
  // then binds no channel, so no node is driven by it.
  if (scene_ && scene_->mNumAnimations > 0)
    currentAnimation_ = scene_->mAnimations[HasValidIndex() ? currentIndex_ : 0];
  // lastTime_ at 0 makes the first evaluation count as forward.
  lastTime_ = 0.0;
  if (scene_ && scene_->mRootNode) root_ = CreateNodeTree(scene_->mRootNode, nullptr);
  // One triple of key positions per channel, all starting at key 0.
  lastKeyPositions_.assign(currentAnimation_ ? currentAnimation_->mNumChannels : 0, TKeyPositions{0, 0, 0});
}

std::unique_ptr<TModelAnimNode> TModelAnimator::CreateNodeTree(const aiNode* node, TModelAnimNode* parent) {
  auto record = std::make_unique<TModelAnimNode>();
  record->name = std::string(NameOf(node->mName));
  record->parent = parent;
  nodesByScene_[node] = record.get();
  record->localTransform = node->mTransformation;
  // The parent's record is complete before its children are made, so the global transform can be
  // computed here.
  UpdateGlobalTransforms(*record);

  if (HasValidIndex() && currentAnimation_) {
    for (unsigned int c = 0; c < currentAnimation_->mNumChannels; ++c) {
      const aiNodeAnim* channel = currentAnimation_->mChannels[c];
      // The first channel whose node name equals the record's name drives it.
      if (channel && NameOf(channel->mNodeName) == record->name) {
        record->channelIndex = static_cast<int>(c);
        break;
      }
    }
  }
  for (unsigned int i = 0; i < node->mNumChildren; ++i)
    if (node->mChildren[i]) record->children.push_back(CreateNodeTree(node->mChildren[i], record.get()));
  return record;
}

// The product of the ancestors' local transforms and the record's own. The
// tree is always updated parents first, so the parent's global transform
// already is that product for the ancestors: one multiplication instead of
// a walk to the root.
void TModelAnimator::UpdateGlobalTransforms(TModelAnimNode& record) {
  record.globalTransform = record.parent ? record.parent->globalTransform * record.localTransform
                                         : record.localTransform;
}

int TModelAnimator::Evaluate(int milliseconds, double ticksPerSecond) {
  // Nothing is evaluated without an animation, with a duration not above 0 (NaN included) or with
  // a negative index; the pose stays and 0 is answered.
  if (!currentAnimation_ || !(currentAnimation_->mDuration > 0) || currentIndex_ < 0) return 0;
  const double duration = currentAnimation_->mDuration;
  const double rate = ticksPerSecond != 0.0 ? ticksPerSecond : kDefaultTicksPerSecond;
  // Time wraps at the duration: 2500 ms at 20 ticks per second is 50 ticks, and with duration 40
  // that is 10.
  const double time = std::fmod(milliseconds / 1000.0 * rate, duration);
  // When time went back, each key search starts again at 0 instead of the stored key.
  const bool forward = time >= lastTime_;

  const unsigned int channelCount = currentAnimation_->mNumChannels;
  // matrices_ holds the channel matrices only until UpdateTransforms below has read them;
  // GetBoneMatrices reuses the same vector for bone matrices.
  matrices_.resize(channelCount);
  int answer = 0;
  for (unsigned int c = 0; c < channelCount; ++c) {
    const aiNodeAnim* channel = currentAnimation_->mChannels[c];
    TKeyPositions& start = lastKeyPositions_[c];
    if (!channel) {
      matrices_[c] = aiMatrix4x4();
      continue;
    }

    aiVector3D position(0, 0, 0);
    if (channel->mNumPositionKeys > 0 && channel->mPositionKeys) {
      const aiVectorKey* keys = channel->mPositionKeys;
      const unsigned int k = FindKey(keys, channel->mNumPositionKeys, time, forward ? start[ePositionKey] : 0);
      start[ePositionKey] = k;
      // The answer is the position key of the last channel that has position keys.
      answer = static_cast<int>(k);
      unsigned int n = 0;
      float factor = 0;
      position = keys[k].mValue;
      if (BlendFactor(keys, channel->mNumPositionKeys, k, time, duration, n, factor))
        position += (keys[n].mValue - keys[k].mValue) * factor;
    }

    aiQuaternion rotation(1, 0, 0, 0);
    if (channel->mNumRotationKeys > 0 && channel->mRotationKeys) {
      const aiQuatKey* keys = channel->mRotationKeys;
      const unsigned int k = FindKey(keys, channel->mNumRotationKeys, time, forward ? start[eRotationKey] : 0);
      start[eRotationKey] = k;
      unsigned int n = 0;
      float factor = 0;
      rotation = keys[k].mValue;
      // On a true blend factor, Interpolate writes the spherical blend of the two keys into
      // rotation.
      if (BlendFactor(keys, channel->mNumRotationKeys, k, time, duration, n, factor))
        aiQuaternion::Interpolate(rotation, keys[k].mValue, keys[n].mValue, factor);
    }

    // Scaling steps from key to key.
    aiVector3D scaling(1, 1, 1);
    if (channel->mNumScalingKeys > 0 && channel->mScalingKeys) {
      const aiVectorKey* keys = channel->mScalingKeys;
      const unsigned int k = FindKey(keys, channel->mNumScalingKeys, time, forward ? start[eScalingKey] : 0);
      start[eScalingKey] = k;
      scaling = keys[k].mValue;
    }

    // Row-major translation x rotation x scaling: each rotation column is scaled by its axis and
    // the position fills the fourth column.
    aiMatrix4x4 matrix(rotation.GetMatrix());
    matrix.a1 *= scaling.x, matrix.b1 *= scaling.x, matrix.c1 *= scaling.x;
    matrix.a2 *= scaling.y, matrix.b2 *= scaling.y, matrix.c2 *= scaling.y;
    matrix.a3 *= scaling.z, matrix.b3 *= scaling.z, matrix.c3 *= scaling.z;
    matrix.a4 = position.x, matrix.b4 = position.y, matrix.c4 = position.z;
    matrices_[c] = matrix;
  }
  lastTime_ = time;
  if (root_) UpdateTransforms(*root_, matrices_);
  return answer;
}

void TModelAnimator::UpdateTransforms(TModelAnimNode& record, const std::vector<aiMatrix4x4>& channelMatrices) {
  // A node without a channel keeps its local transform, which at first is the scene node's own.
  if (record.channelIndex >= 0) {
    // A channel this evaluation did not compute: the subtree keeps its pose.
    if (static_cast<size_t>(record.channelIndex) >= channelMatrices.size()) return;
    record.localTransform = channelMatrices[static_cast<size_t>(record.channelIndex)];
  }
  UpdateGlobalTransforms(record);
  for (auto& child : record.children) UpdateTransforms(*child, channelMatrices);
}

// Per bone the matrix is inverse(mesh node global) x bone node global x offset; a null bone gives
// just the inverse. Invalid arguments return matrices_ as it was, and each call overwrites the
// vector the last one returned.
const std::vector<aiMatrix4x4>& TModelAnimator::GetBoneMatrices(const aiNode* node, unsigned int meshSlot) {
  if (!scene_ || !node || meshSlot >= node->mNumMeshes) return matrices_;
  const unsigned int meshIndex = node->mMeshes[meshSlot];
  if (meshIndex >= scene_->mNumMeshes || !scene_->mMeshes[meshIndex]) return matrices_;
  const aiMesh* mesh = scene_->mMeshes[meshIndex];

  matrices_.resize(mesh->mNumBones);
  aiMatrix4x4 meshInverse = GetGlobalTransform(node);
  meshInverse.Inverse();
  for (unsigned int b = 0; b < mesh->mNumBones; ++b) {
    const aiBone* bone = mesh->mBones[b];
    if (!bone) {
      matrices_[b] = meshInverse;
      continue;
    }
    const auto found = boneNodes_.find(bone);
    const aiNode* boneNode = found != boneNodes_.end() ? found->second : nullptr;
    matrices_[b] = meshInverse * GetGlobalTransform(boneNode) * bone->mOffsetMatrix;
  }
  return matrices_;
}

const aiMatrix4x4& TModelAnimator::GetGlobalTransform(const aiNode* node) const {
  const auto found = nodesByScene_.find(node);
  // A node the tree lacks, null included, gets identity_.
  return found != nodesByScene_.end() ? found->second->globalTransform : identity_;
}
