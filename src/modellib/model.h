// One imported 3-D model with what it needs to be drawn: the imported scene,
// one set of client-side vertex arrays per mesh, the textures the project
// names for its materials, the multisampled render target and the 1024 x
// 1024 picture it resolves into (which the game draws like an animation
// frame), its programs, camera, light and skeletal animator. Loading (the
// file through the containers and the importer) and reading (vertex arrays,
// textures, targets, the main program) are two steps, so the texture list
// can be set in between. Main thread, inside the game's OpenGL context.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "baselib/utf8string.h"
#include "datastruct/objecthandle.h"
#include "modellib/meshBuffers.h"
#include "modellib/modelPrograms.h"

class Shader;
enum class TFramebufferApi;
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

class Model {
 public:
  // The side of the model's picture and of its render targets.
  static constexpr int kPictureSide = 1024;
  // Samples of the multisampled target.
  static constexpr int kSamples = 4;

  Model();
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // Whether the driver offers framebuffer objects with blits and
  // multisampling; while not, every drawing, reading and texture operation
  // does nothing.
  bool CheckForExtensions();
  // Imports the file (a container entry or a plain file); false with a
  // warning when it cannot be loaded.
  bool Load(const std::string& fileName, const TObjectHandle& outfit);
  // The project's texture files, in material order; set before Read.
  void SetTextureList(const std::vector<TUtf8String>& paths);
  // Builds vertex arrays, textures, targets and the main program once; true
  // at once when already read.
  bool Read();
  bool IsRead() const { return read_; }
  void GenerateTextures();
  bool SetupMainRenderingBuffer();
  // Brings the camera and the light up to date with the outfit; the owner's
  // direction in degrees (-1: none).
  void Update(int direction);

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

 private:
  // Deletes the render targets this model made (the context must be current).
  void DeleteTargets();

  bool extensionsPresent_ = false;
  TFramebufferApi framebufferApi_{};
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
  int meshCount_ = 0;
  std::vector<std::unique_ptr<MeshBuffers>> meshBuffers_;
};
