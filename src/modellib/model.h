// One imported 3-D model with what it needs to be drawn: the imported scene,
// one set of client-side vertex arrays per mesh, the textures the project
// names for its materials, the multisampled render target and the 1024 x
// 1024 picture it resolves into (which the game draws like an animation
// frame), its programs, camera, light and skeletal animator. Loading (the
// file through the containers and the importer) and reading (vertex arrays,
// textures, targets, the main program) are two steps, so the texture list
// can be set in between. Before each frame the outfit's shading settings
// are taken over (Update: matrices, toon, outline, shadow, ambient
// occlusion, with the programs and targets those need); Draw renders the
// passes into the picture and leaves the game's OpenGL state as it found
// it. The model hands out one TModelAnimation per animation index of its
// scene and owns them. Main thread, inside the game's OpenGL context.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <assimp/matrix4x4.h>

#include "baselib/geometry.h"
#include "baselib/utf8string.h"
#include "datastruct/objecthandle.h"
#include "modellib/meshBuffers.h"
#include "modellib/modelPrograms.h"

class Shader;
enum class TFramebufferApi;
class TModelAnimation;
class TModelAnimator;
class TModelCamera;
class TModelImport;
class TModelLight;
class TPictureIO;
struct aiScene;

// One texture of the model, for the material of the same position; a file
// that did not load leaves no picture and the name -1.
struct ModelTexture {
  ModelTexture();
  ~ModelTexture();
  std::unique_ptr<TPictureIO> picture;  // owns the OpenGL texture
  int name = -1;
};

// A 1024 x 1024 texture of one of the effect passes, on a picture of its
// own so the renderer accounts for its memory.
struct TModelTarget {
  TModelTarget();
  ~TModelTarget();
  std::unique_ptr<TPictureIO> picture;
  int texture = -1;
  bool Exists() const { return texture >= 0; }
};

// The outfit's shading settings as the last update took them over.
struct TModelShading {
  enum TShadowMode { eNoShadow = 0, eBlobShadow = 1, eProjectedShadow = 2 };
  int shadowMode = eNoShadow;
  float shadowVisibility = 0.5f;
  bool toon = false;
  int toonNuances = 3;  // of the toon texture last built
  bool outline = false;
  glm::vec4 contourColour{0.0f, 0.0f, 0.0f, 1.0f};
  int dilationWidth = 5;
  float edgeThreshold = 1.035f;
  bool ambientOcclusion = false;
  float occlusionStrength = 0.0f;
};

// One mesh as a frame draws it: its arrays and its 60 bone matrices
// (row-major, as the animator gives them).
struct TMeshDraw {
  const MeshBuffers* buffers = nullptr;
  std::vector<aiMatrix4x4> bones;
};
enum class TMeshDrawKind { eMain, eNormal, eGeometry };

class Model {
 public:
  // The side of the model's picture and of its render targets.
  static constexpr int kPictureSide = 1024;
  // Samples of the multisampled target.
  static constexpr int kSamples = 4;

  // Imports with TModelImport's own time limit, or with the one given.
  Model();
  explicit Model(int importTimeLimitMs);
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // Whether the game's OpenGL renderer is there: without it no model loads
  // or reads, whatever its file holds.
  static bool HasRenderer();
  // Whether the driver offers framebuffer objects with blits and
  // multisampling; while not, every drawing, reading and texture operation
  // does nothing.
  bool CheckForExtensions();
  // Imports the file (a container entry or a plain file); false with a
  // warning when it cannot be loaded. A failure for now (LoadFailedForNow)
  // is warned about only when asked to: whoever tries again says it once.
  bool Load(const std::string& fileName, const TObjectHandle& outfit, bool warnIfFailedForNow = true);
  // Whether the last Load failed for a reason of the moment, not of the
  // file or of the driver (the importer ran out of time): another load of
  // the same file may succeed.
  bool LoadFailedForNow() const { return loadFailedForNow_; }
  // The project's texture files, in material order; set before Read.
  void SetTextureList(const std::vector<TUtf8String>& paths);
  // Builds vertex arrays, textures, targets and the main program once; true
  // at once when already read.
  bool Read();
  bool IsRead() const { return read_; }
  void GenerateTextures();
  bool SetupMainRenderingBuffer();
  // Takes the outfit's settings over: model matrix, shadow quad, camera and
  // light, toon, outline and ambient occlusion, making the programs and
  // targets the enabled passes need and releasing the others. The owner's
  // direction in degrees (-1: none).
  void Update(int direction);
  // Renders the frame at the time (ms, at the speed in ticks per second)
  // into the picture; frame, when given, gets the key frame the animator
  // reached (left alone for a model without animations).
  void Draw(int timeMs, double ticksPerSecond, int* frame);
  // Rebuilds the one-dimensional toon ramp for n levels (when n changed).
  void CreateToonTexture(int nuances);
  // The noise texture of the ambient occlusion, from the model's own
  // generator (the game's and the scripts' generators are not touched).
  void CreateRandomNormalTexture();
  // The picture rectangle (0..1) the bind pose covers.
  void ComputeProjectedBounds();

  // Animation objects (the cache hands them out): one per index, shared.
  TModelAnimation* CreateAnimationObject(int animationIndex);
  // Gives one use back; answers the model's remaining use count. An object
  // the model does not list changes nothing.
  int ReleaseAnimationObject(TModelAnimation* animation);
  bool ListsAnimationObject(const TModelAnimation* animation) const;
  // The objects still held when the model goes: cut loose from it (they do
  // nothing any more) and handed to the caller, who frees each on its last
  // release.
  std::vector<std::unique_ptr<TModelAnimation>> DetachAnimationObjects();
  // The animation drawn from now on; an index the scene lacks draws the
  // model's own pose.
  void SetAnimation(int animationIndex);
  bool IsCurrentAnimation(int animationIndex) const { return animationIndex == currentAnimation_; }
  int GetUseCount() const { return useCount_; }

  // Where the model's origin lies in the picture (column, row).
  TPoint GetScreenPosition() const;
  // The drawn rectangle narrowed to the model with a margin of 25 pixels.
  TRect GetScreenRect(const TRect& rect) const;
  // Whether the picture, drawn in rect, is transparent at the point.
  bool IsTransparentAt(const TPoint& point, const TRect& rect) const;

  bool HasExtensions() const { return extensionsPresent_; }
  const std::string& GetFileName() const { return fileName_; }
  const TObjectHandle& GetOutfit() const { return outfit_; }
  const aiScene* GetScene() const;
  TPictureIO* GetPicture() const { return picture_.get(); }
  int GetRenderTexture() const { return renderTexture_; }
  unsigned int GetMultisampleFramebuffer() const { return multisampleFramebuffer_; }
  unsigned int GetResolveFramebuffer() const { return resolveFramebuffer_; }
  const std::array<float, 4>& GetSavedClearColour() const { return savedClearColour_; }
  int GetMeshCount() const { return meshCount_; }
  // Null for meshes that are not drawn.
  const MeshBuffers* GetMeshBuffers(int index) const;
  const std::vector<std::unique_ptr<ModelTexture>>& GetTextures() const { return textures_; }
  const std::vector<TUtf8String>& GetTexturePaths() const { return texturePaths_; }
  const TModelBoundingBox& GetBoundingBox() const { return boundingBox_; }
  bool UsesMipmaps() const { return mipmaps_; }
  TModelAnimator* GetAnimator() const { return animator_.get(); }
  TModelCamera* GetCamera() const { return camera_.get(); }
  TModelLight* GetLight() const { return light_.get(); }
  Shader* GetProgram(TModelProgram program) const;
  float GetScale() const { return scale_; }
  float GetRotation() const { return rotation_; }
  const glm::mat4& GetModelMatrix() const { return modelMatrix_; }
  // Minimum x, maximum y, maximum x, minimum y in picture coordinates 0..1.
  const std::array<float, 4>& GetProjectedBounds() const { return projectedBounds_; }
  const std::array<float, 16>& GetShadowQuad() const { return shadowQuad_; }
  const TModelShading& GetShading() const { return shading_; }
  // False while a scale of 0 or a bounding box without extent leaves no
  // model matrix: the passes are skipped and the picture stays empty.
  bool HasExtent() const { return hasExtent_; }
  unsigned int GetAuxiliaryFramebuffer() const { return auxiliaryFramebuffer_; }
  const TModelTarget& GetAuxiliaryColour() const { return auxiliaryColour_; }
  const TModelTarget& GetAuxiliaryDepth() const { return auxiliaryDepth_; }
  const TModelTarget& GetNormalTarget() const { return normalTarget_; }
  const TModelTarget& GetSecondColour() const { return secondColour_; }
  const TModelTarget& GetRandomNormals() const { return randomNormals_; }
  unsigned int GetToonTexture() const { return toonTexture_; }

 private:
  // An out-of-range outfit value is warned about once until it changes.
  struct TRangeWarning {
    bool active = false;
    int value = 0;
  };

  // Deletes the render targets this model made (the context must be current).
  void DeleteTargets();
  // Effect targets and programs (modelEffectTargets.cpp).
  bool MakeTarget(TModelTarget& target);
  void ReleaseTarget(TModelTarget& target);
  bool MakeDepthTarget(TModelTarget& target);
  bool MakeAuxiliaryFramebuffer();
  void ReleaseAuxiliaryFramebuffer();
  void DeleteToonTexture();
  // Makes the program; false, with its warning, when it is not valid.
  bool MakeProgram(TModelProgram program);
  void ReleaseProgram(TModelProgram program);
  bool HasProgram(TModelProgram program) const { return programs_[program] != nullptr; }
  // The program when it exists and is valid, else null.
  Shader* UsableProgram(TModelProgram program) const;
  // Steps of Update (modelSettings.cpp); false ends the update.
  void UpdateMatrices();
  bool UpdateShadowPrograms();
  void UpdateCamera();
  void UpdateLight();
  bool UpdateEffects();
  void WarnOutOfRange(TRangeWarning& warning, int value, int low, int high, const char* message);
  // Passes of Draw (modelDraw.cpp).
  // The meshes of the scene's nodes, depth first, each with the bone
  // matrices of the current pose; a mesh whose bones the animator does not
  // match is left out of this frame.
  void CollectMeshDraws(std::vector<TMeshDraw>& draws) const;
  void DrawMeshes(const std::vector<TMeshDraw>& draws, TMeshDrawKind kind, Shader& program);
  void DrawMesh(const TMeshDraw& draw, TMeshDrawKind kind, Shader& program);
  void DrawQuad(Shader& program, int texture);
  void DrawShadow(const glm::mat4& mvp);
  void DrawAmbientOcclusion();
  void DrawOutline();
  // Binds the auxiliary framebuffer with the texture as its colour target.
  void AttachAuxiliary(const TModelTarget& target, bool clear);
  void BindMultisampleTarget();
  // Resolves the multisampled target into the picture (or clears the
  // picture) and renews its mipmaps.
  void ResolvePicture(bool clearOnly);
  bool AuxiliaryUsable() const { return auxiliaryFramebuffer_ != 0 && auxiliaryComplete_; }
  bool HasSceneAnimation(int animationIndex) const;

  const int importTimeLimitMs_;
  bool extensionsPresent_ = false;
  TFramebufferApi framebufferApi_{};
  bool loadFailedForNow_ = false;
  bool read_ = false;
  std::array<float, 4> savedClearColour_{0, 0, 0, 0};
  unsigned int colourRenderbuffer_ = 0;
  unsigned int depthRenderbuffer_ = 0;
  unsigned int resolveFramebuffer_ = 0;
  unsigned int multisampleFramebuffer_ = 0;
  std::unique_ptr<TPictureIO> picture_;
  int renderTexture_ = -1;
  std::vector<TUtf8String> texturePaths_;
  std::vector<std::unique_ptr<ModelTexture>> textures_;
  bool mipmaps_ = true;
  std::array<std::unique_ptr<Shader>, eModelProgramCount> programs_;
  std::unique_ptr<TModelLight> light_;
  std::unique_ptr<TModelCamera> camera_;
  std::unique_ptr<TModelAnimator> animator_;
  std::unique_ptr<TModelImport> import_;
  TModelBoundingBox boundingBox_;
  TObjectHandle outfit_;
  std::string fileName_;
  float scale_ = 1.0f;
  float rotation_ = 0.0f;
  glm::mat4 modelMatrix_{1.0f};
  bool hasExtent_ = false;
  // The model's reach from the origin along x, y and z.
  glm::vec3 extents_{0.0f};
  // Projection x view x model of the last bounds computation.
  glm::mat4 boundsMatrix_{0.0f};
  std::array<float, 4> projectedBounds_{1.0f, 0.0f, 0.0f, 1.0f};
  // Four corners (x, y, z, w) on the ground under the model, model space.
  std::array<float, 16> shadowQuad_{};
  int meshCount_ = 0;
  std::vector<std::unique_ptr<MeshBuffers>> meshBuffers_;

  // Effects: settings, targets and the out-of-range values warned about.
  TModelShading shading_;
  unsigned int auxiliaryFramebuffer_ = 0;
  bool auxiliaryComplete_ = false;
  TModelTarget auxiliaryColour_;
  TModelTarget auxiliaryDepth_;
  TModelTarget normalTarget_;
  TModelTarget secondColour_;
  TModelTarget randomNormals_;
  unsigned int toonTexture_ = 0;
  TRangeWarning angleWarning_;
  TRangeWarning heightWarning_;

  // Animation objects handed out, in creation order.
  int useCount_ = 0;
  int currentAnimation_ = -1;
  std::vector<std::unique_ptr<TModelAnimation>> animations_;
};
