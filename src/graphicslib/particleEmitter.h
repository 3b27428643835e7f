// TParticleEmitter: one emitter of a particle effect. It spawns particles
// from a point or a box into a cone around its direction, moves them one
// fixed tick at a time under a force, ages them, changes colour, size and
// texture tile along 100-sample curves over their life, removes them when
// their life is over and keeps them sorted by depth for drawing.
//
// The particles are flat float records (words below) that the renderer reads
// as vertex data; removal moves the last particle into the freed slot. The
// engine knows nothing of the game's data: the game particle classes fill in
// the settings, which are clamped here so that no project value can make a
// tick divide by zero, index past a curve or overflow.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "graphicslib/particleMath.h"
#include "graphicslib/radixSorter.h"

constexpr int kParticleCurveSamples = 100;
using TParticleCurve = std::array<float, kParticleCurveSamples>;

enum TParticleType : int32_t {
  eParticlePlain = 0,
  eParticleRandomTile = 1,
  eParticleTrail = 2,       // keeps its previous position: drawn as a line
  eParticleTileBlend = 3,   // blends from one tile to the next over its life
};

enum TParticleEmitterShape : int32_t { eEmitterNone = 0, eEmitterPoint = 1, eEmitterBox = 2 };

enum TParticleForceKind : int32_t {
  eForceConstant = 0,  // the force vector, everywhere
  eForceFalloff = 1,   // the force vector, weakening with the distance from the force position
  eForceRadial = 2,    // away from the force position (toward it for a negative strength)
};

// Words of a particle record.
namespace particleword {
constexpr int kX = 0, kY = 1, kZ = 2;
constexpr int kSize = 3;    // half extent of the drawn quad
constexpr int kColour = 4;  // int32 0xBBGGRR in the float's bits
constexpr int kTileColumn = 5, kTileRow = 6;                            // random tiles
constexpr int kPreviousX = 5, kPreviousY = 6, kPreviousZ = 7;           // trails
constexpr int kBlend = 5;                                               // tile blend: one byte four times
constexpr int kCurrentColumn = 6, kCurrentRow = 7, kNextColumn = 8, kNextRow = 9;
}  // namespace particleword

// Everything about an emitter that does not change while it runs.
struct TParticleSettings {
  float emissionRate = 10;  // particles per tick
  float minSize = 0.03f, maxSize = 0.3f;
  float minSpeed = 1, maxSpeed = 1;  // world units per tick
  int32_t minLife = 10000, maxLife = 10000;  // ticks
  int32_t minColour = 0xFFFFFF, maxColour = 0xFFFFFF;
  int32_t colourStages = 1;  // 0..4
  std::array<int32_t, 4> stageColours{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  std::array<TParticleCurve, 4> stageCurves{};  // blend factors 0..1 over the life
  TParticleCurve sizeCurve = FilledCurve(1.0f);
  TParticleCurve tileCurve{};  // tile position 0..1 over the life (tile blending)
  int32_t tilesX = 1, tilesY = 1;
  int32_t lastTile = -1;  // highest tile used; negative: the last tile of the grid
  // 0: particles kept sorted by depth; other values: not sorted. The
  // renderer picks its blending by it.
  int32_t materialMode = 2;
  int32_t forceKind = eForceConstant;
  Vec3 forcePosition;
  Vec3 forceVector{0, -1, 0};
  float forceRotationX = 0, forceRotationZ = 0;
  float forceStrength = 0;
  float velocityBlend = 0.999f;  // weight of the old velocity per tick

  static TParticleCurve FilledCurve(float value) {
    TParticleCurve curve;
    curve.fill(value);
    return curve;
  }
};

// The simulation side of one particle.
struct TParticleState {
  Vec3 velocity;
  int32_t remainingLife = 0;
  int32_t totalLife = 0;
  int32_t baseColour = 0;
  float baseSize = 0;
};

class TParticleEmitter {
 public:
  // Bounds a project cannot pass: particles per emitter and tiles per axis.
  static constexpr int kMaxCapacity = 65536;
  static constexpr int kMaxTilesPerAxis = 1024;
  // The distance below which point forces stop growing.
  static constexpr float kMinForceDistance = 0.1f;

  TParticleEmitter();
  virtual ~TParticleEmitter();
  TParticleEmitter(const TParticleEmitter&) = delete;
  TParticleEmitter& operator=(const TParticleEmitter&) = delete;

  // New arrays for capacity particles (0..kMaxCapacity) of a type (0..3;
  // others become plain); no particle alive; reseeds the generator.
  void SetMaxParticles(int capacity, int type);
  void FreeArrays();
  // Positions in pixels, spreads (full cone angles) in radians.
  void SetPointEmitter(const Vec3& position, const Vec3& direction, float spreadX, float spreadY);
  void SetBoxEmitter(const Vec3& cornerA, const Vec3& cornerB, const Vec3& direction, float spreadX, float spreadY);
  // Builds the rotation taking +z onto the direction.
  void SetDirection(const Vec3& direction);
  // Stores the settings with every value brought into its safe range.
  void SetSettings(const TParticleSettings& settings);
  const TParticleSettings& Settings() const { return settings_; }

  // One tick: move, age and remove the live particles, then emit. True.
  bool Update();
  // The live particles in ascending z, as offsets (index x stride) into the
  // particle array; null when there are none.
  const int32_t* SortByDepth();

  int GetAlive() const { return alive_; }
  int GetCapacity() const { return capacity_; }
  int GetParticleType() const { return particleType_; }
  int GetParticleStride() const { return particleStride_; }
  const float* GetParticles() const { return particles_.get(); }
  const TParticleState* GetStates() const { return states_.get(); }
  // A word of a particle's record read as the integer it holds (colours).
  int32_t GetParticleWord(int index, int word) const;
  int GetEmitterShape() const { return emitterShape_; }
  float GetEmissionCarry() const { return emissionCarry_; }
  const Mat3& GetDirectionMatrix() const { return directionMatrix_; }
  const Vec3& GetPointPosition() const { return pointPosition_; }
  const Vec3& GetBoxMinimum() const { return boxMinimum_; }
  const Vec3& GetBoxMaximum() const { return boxMaximum_; }

  // World units per pixel, set by the system from the screen height.
  float GetScale() const { return scale_; }
  void SetScale(float scale) { scale_ = scale; }
  float GetDrawZoom() const { return drawZoom_; }
  void SetDrawZoom(float zoom) { drawZoom_ = zoom; }
  // Width over height of one tile as drawn; written by the renderer.
  float GetTileAspect() const { return tileAspect_; }
  void SetTileAspect(float aspect) { tileAspect_ = aspect; }

 private:
  void UpdateParticle(int index, int64_t lastTile);
  void EmitParticle(int64_t lastTile);
  // Colour and size (and tile, for tile blending) at curve sample k.
  void ApplyCurves(float* record, const TParticleState& state, int k, float lastTile) const;
  int32_t StagedColour(int32_t base, int k) const;

  float emissionCarry_ = 0;
  Vec3 pointPosition_{99999.9f, 0, 0};
  Vec3 boxMinimum_;
  Vec3 boxMaximum_;
  float spreadX_ = 0;
  float spreadY_ = 0;
  Mat3 directionMatrix_;
  TRadixSorter depthSorter_;
  int32_t emitterShape_ = eEmitterNone;
  int32_t particleType_ = eParticlePlain;
  std::unique_ptr<float[]> particles_;
  int32_t particleStride_ = 5;
  std::unique_ptr<TParticleState[]> states_;
  int32_t capacity_ = 0;
  int32_t alive_ = 0;
  TParticleSettings settings_;
  float tileAspect_ = 1.0f;
  float scale_ = 0;
  float drawZoom_ = 1.0f;
};
