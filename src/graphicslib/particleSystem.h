// TParticleSystem: a particle effect made of emitters, each with the picture
// its particles are drawn from, seen by one camera. Its owner sets the screen
// size (which fixes how many world units a pixel is), advances it in fixed
// ticks and has the renderer draw it at the view offset of the moment.
#pragma once

#include <memory>
#include <vector>

#include "graphicslib/particleMath.h"

class TParticleEmitter;
class TPictureIO;

class TParticleSystem {
 public:
  // The camera every system starts with: 3 world units in front of the
  // particle plane, seeing 4 world units of screen height there.
  static constexpr float kDefaultCameraZ = -3.0f;
  static constexpr float kDefaultZoom = 2.0f / 3.0f;

  TParticleSystem();
  virtual ~TParticleSystem();
  TParticleSystem(const TParticleSystem&) = delete;
  TParticleSystem& operator=(const TParticleSystem&) = delete;

  // Deletes every emitter and picture.
  void Clear();
  // Appends an emitter with its picture (none: drawn untextured).
  void AddEmitter(std::unique_ptr<TParticleEmitter> emitter, std::unique_ptr<TPictureIO> picture);
  void AddEmitter(std::unique_ptr<TParticleEmitter> emitter);
  // One tick of every emitter in order; true.
  bool Update();

  // Screen size in pixels; every emitter's scale follows from the height
  // and the camera.
  void SetScreenSize(int width, int height);
  void GetScreenSize(Vec3& size) const { size = screenSize_; }
  // World units per pixel for the screen size and camera (0 before a size
  // is known); emitters added later take it too.
  float GetScale() const;
  void SetDrawZoom(float zoom);
  float GetDrawZoom() const { return drawZoom_; }

  // x and y: the view offset in pixels passed to the renderer; z: the
  // camera's z in world units (negative: in front of the particles).
  const Vec3& GetCameraPosition() const { return cameraPosition_; }
  void SetViewOffset(float x, float y) { cameraPosition_.x = x, cameraPosition_.y = y; }
  // Values that would put the camera on or behind the particles, or give no
  // view at all, fall back to the defaults.
  void SetCamera(float cameraZ, float zoom);
  float GetZoom() const { return zoom_; }

  size_t GetEmitterCount() const { return emitters_.size(); }
  TParticleEmitter* GetEmitter(size_t index) const;
  // The emitter's picture; null when it has none.
  TPictureIO* GetPicture(size_t index) const;

 private:
  std::vector<std::unique_ptr<TParticleEmitter>> emitters_;
  std::vector<std::unique_ptr<TPictureIO>> pictures_;
  Vec3 cameraPosition_{0, 0, kDefaultCameraZ};
  float zoom_ = kDefaultZoom;
  Vec3 screenSize_;
  float drawZoom_ = 1.0f;
};
