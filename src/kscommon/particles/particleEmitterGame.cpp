// A Particles object as engine settings. Angles are whole degrees in the
// project; positions and emitter sizes are pixels; the force position is in
// world units already. Out-of-range kinds keep the engine's previous value.
#include "kscommon/particles/particleEmitterGame.h"

#include <algorithm>

#include "baselib/log.h"
#include "datastruct/objecthandle.h"
#include "kstables/gameXmlNames.h"

namespace {
using namespace xmlname;

constexpr float kPi = 3.1415927f;

// 90 degrees gives about 1.5708 radians.
float Radians(int degrees) { return static_cast<float>(degrees) * kPi / 180.0f; }

// (0, 1, 0) turned about x, then about z.
Vec3 Turned(Vec3 v, int degreesX, int degreesZ) {
  // Turning about x comes before turning about z; the order changes the result.
  v.RotateX(Radians(degreesX));
  v.RotateZ(Radians(degreesZ));
  return v;
}

// The list's samples when it has exactly one per percent of a life.
void ReadCurve(const TObjectHandle& particle, int field, float fallback, TParticleCurve& curve) {
  TVFloat values;
  particle.GetVFloat(field, values);
  if (values.size() == curve.size())
    std::copy(values.begin(), values.end(), curve.begin());
  else
    curve.fill(fallback);
}
}  // namespace

bool TGParticleEmitter::LoadFromObject(const TObjectHandle& p) {
  if (p.IsNull()) return false;
  // Starts from the emitter's current settings, so rejected kinds and fields not read keep their
  // previous values.
  TParticleSettings s = Settings();
  const int material = p.GetInt(ParticleMaterialMode);
  if (material >= 0 && material <= 2) s.materialMode = material;
  s.tilesX = p.GetInt(ParticleTilesX);
  s.tilesY = p.GetInt(ParticleTilesY);
  int type = GetParticleType();
  const int wantedType = p.GetInt(ParticleType);
  // The type takes effect only through SetMaxParticles below.
  if (wantedType >= eParticlePlain && wantedType <= eParticleTileBlend) type = wantedType;

  const Vec3 direction = Turned({0, 1, 0}, p.GetInt(ParticleRotationX), p.GetInt(ParticleRotationZ));
  const float spreadX = Radians(p.GetInt(ParticlePhiX)), spreadY = Radians(p.GetInt(ParticlePhiY));
  const auto x = static_cast<float>(p.GetInt(ParticlePosX)), y = static_cast<float>(p.GetInt(ParticlePosY));
  // Emitter kinds other than point and box leave the shape as it was.
  switch (p.GetInt(ParticleEmitterType)) {
    case eEmitterPoint:
      SetPointEmitter({x, y, 0}, direction, spreadX, spreadY);
      break;
    case eEmitterBox: {
      // The box is centred on (x, y, 0). A size of 100×40×10 at (200, 50) spans (150, 30, -5) to
      // (250, 70, 5).
      const Vec3 half(static_cast<float>(p.GetInt(ParticleEmitterSizeX)) / 2,
                      static_cast<float>(p.GetInt(ParticleEmitterSizeY)) / 2,
                      static_cast<float>(p.GetInt(ParticleEmitterSizeZ)) / 2);
      SetBoxEmitter({x - half.x, y - half.y, -half.z}, {x + half.x, y + half.y, half.z}, direction, spreadX, spreadY);
      break;
    }
    default:
      break;
  }

  const int capacity = p.GetInt(ParticleMaxParticles);
  // This only logs; the requested capacity is passed on unchanged.
  if (capacity > kMaxCapacity)
    LOG_WARN("Particle '%s' (id: %d) asks for %d particles; it gets %d", p.GetDisplayName().c_str(),
             p.GetObjectId().GetObjectId(), capacity, kMaxCapacity);
  SetMaxParticles(capacity, type);

  s.emissionRate = p.GetFloat(ParticlePerTime);
  s.minSize = p.GetFloat(ParticleMinSize);
  s.maxSize = p.GetFloat(ParticleMaxSize);
  s.minSpeed = p.GetFloat(ParticleMinVelocity);
  s.maxSpeed = p.GetFloat(ParticleMaxVelocity);
  s.minLife = p.GetInt(ParticleMinLife);
  s.maxLife = p.GetInt(ParticleMaxLife);
  s.minColour = p.GetInt(ParticleMinColor);
  s.maxColour = p.GetInt(ParticleMaxColor);
  s.colourStages = p.GetInt(ParticleActiveStages);
  const int stageColours[4] = {ParticleBlendColor0, ParticleBlendColor1, ParticleBlendColor2, ParticleBlendColor3};
  const int stageCurves[4] = {ParticleBlendColorCurve0, ParticleBlendColorCurve1, ParticleBlendColorCurve2,
                              ParticleBlendColorCurve3};
  for (int i = 0; i < 4; ++i) {
    s.stageColours[i] = p.GetInt(stageColours[i]);
    ReadCurve(p, stageCurves[i], 0.0f, s.stageCurves[i]);
  }
  ReadCurve(p, ParticleBlendSizeCurve, 1.0f, s.sizeCurve);
  ReadCurve(p, ParticleBlendTilesCurve, 1.0f, s.tileCurve);
  s.forcePosition = {p.GetFloat(ParticleForceXPos), p.GetFloat(ParticleForceYPos), p.GetFloat(ParticleForceZPos)};
  s.velocityBlend = p.GetFloat(ParticleForceBlend);
  s.lastTile = p.GetInt(ParticleBlendMaxTile);

  const int force = p.GetInt(ParticleForceType);
  if (force >= eForceConstant && force <= eForceRadial) s.forceKind = force;
  s.forceStrength = p.GetFloat(ParticleForceStrength);
  // The rotations are kept as degrees. The force vector below turns straight down, (0, -1, 0), by
  // the same angles and scales it by the strength.
  s.forceRotationX = static_cast<float>(p.GetInt(ParticleForceRotationX));
  s.forceRotationZ = static_cast<float>(p.GetInt(ParticleForceRotationZ));
  s.forceVector = Turned({0, -1, 0}, p.GetInt(ParticleForceRotationX), p.GetInt(ParticleForceRotationZ)) * s.forceStrength;
  // Settings must be applied before the ticks below so that they simulate with them.
  SetSettings(s);

  Update();
  // The lead time is read from the parent object and clamped to 0–600 s. A lead of 3 s gives 120
  // ticks after the first; 600 s gives 24000.
  const int leadSeconds = std::clamp(p.GetParent().GetInt(ParticleContainerLeadTime), 0, kMaxLeadSeconds);
  for (int tick = 0; tick < leadSeconds * kTicksPerSecond; ++tick) Update();
  return true;
}
