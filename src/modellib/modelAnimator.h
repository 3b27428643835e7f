// The skeletal animator of one imported model scene: a tree of node records
// mirroring the scene's node graph, evaluated from one of the scene's
// animations at a given time (key search from the previous frame's keys,
// linear position, spherical rotation and stepped scaling), and the bone
// matrices with which the vertex program skins a mesh. It reads the scene
// and never changes it. All matrices are the importer's: row-major, with the
// translation in the fourth column; the renderer transposes them for GLSL.
#pragma once

#include <assimp/matrix4x4.h>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct aiAnimation;
struct aiBone;
struct aiNode;
struct aiScene;

// One record per scene node, owned by its parent record.
struct TModelAnimNode {
  std::string name;
  TModelAnimNode* parent = nullptr;
  std::vector<std::unique_ptr<TModelAnimNode>> children;
  aiMatrix4x4 localTransform;
  aiMatrix4x4 globalTransform;
  // The channel of the current animation that drives this node; -1 for none.
  int channelIndex = -1;
};

class TModelAnimator {
 public:
  // The scene must outlive the animator and have at least one animation.
  TModelAnimator(const aiScene* scene, int animationIndex);
  ~TModelAnimator();
  TModelAnimator(const TModelAnimator&) = delete;
  TModelAnimator& operator=(const TModelAnimator&) = delete;

  // Switches to another animation and rebuilds the node tree; nothing when
  // the index is the current one. An index outside the scene's animations
  // drives no node.
  void SetAnimIndex(int animationIndex);
  // Poses the nodes for the time; answers the position key reached in the
  // last channel that has position keys (0 when none or nothing to play).
  int Evaluate(int milliseconds, double ticksPerSecond);
  // One matrix per bone of the node's mesh in that slot; the previous
  // contents when the slot or mesh does not exist. Valid until the next
  // Evaluate or GetBoneMatrices.
  const std::vector<aiMatrix4x4>& GetBoneMatrices(const aiNode* node, unsigned int meshSlot);
  // The node's global transform; the identity for nodes without a record.
  const aiMatrix4x4& GetGlobalTransform(const aiNode* node) const;

  int GetAnimIndex() const { return currentIndex_; }

 private:
  // Key search start per channel: position, rotation and scaling key index.
  using TKeyPositions = std::array<unsigned int, 3>;

  std::unique_ptr<TModelAnimNode> CreateNodeTree(const aiNode* node, TModelAnimNode* parent);
  static void UpdateGlobalTransforms(TModelAnimNode& record);
  void UpdateTransforms(TModelAnimNode& record, const std::vector<aiMatrix4x4>& channelMatrices);
  bool HasValidIndex() const;

  std::unordered_map<const aiNode*, TModelAnimNode*> nodesByScene_;
  std::unordered_map<const aiBone*, const aiNode*> boneNodes_;
  double lastTime_ = 0.0;
  std::vector<TKeyPositions> lastKeyPositions_;
  std::vector<aiMatrix4x4> matrices_;
  aiMatrix4x4 identity_;
  const aiScene* scene_;
  std::unique_ptr<TModelAnimNode> root_;
  int currentIndex_ = -1;
  const aiAnimation* currentAnimation_ = nullptr;
};
