// One tick of an emitter and its shapes. Random numbers are drawn in a fixed
// order per particle (cone angles, colour weight, speed, box position, size,
// tile, life), so a seeded generator gives the same effect every run.
#include "graphicslib/particleEmitter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "graphicslib/particleRandom.h"

namespace {
using namespace particleword;

constexpr int kStrideByType[4] = {5, 7, 8, 10};
constexpr float kRandomRange = 65536.0f;

float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// Channel values outside 0..255 (curve factors beyond 0..1) would spill
// into the neighbouring channel; NaN has no integer value at all.
int32_t ChannelOf(float value) {
  if (!(value > 0)) return 0;
  return value >= 255.0f ? 255 : static_cast<int32_t>(value);
}

int32_t MixColour(int32_t a, int32_t b, float f) {
  int32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const float ca = static_cast<float>((a >> shift) & 255), cb = static_cast<float>((b >> shift) & 255);
    out |= ChannelOf(ca * (1 - f) + cb * f) << shift;
  }
  return out;
}

// The base colour: w of the minimum colour and 1 - w of the maximum.
int32_t WeightedColour(int32_t minimum, int32_t maximum, float w) { return MixColour(maximum, minimum, w); }

void PutWord(float* record, int word, int32_t value) { record[word] = std::bit_cast<float>(value); }

// Tile blending at factor g of the tile range 0..lastTile: the current tile,
// the next one and how far the particle is between them.
void TileStep(float* record, float g, float lastTile, int32_t tilesX) {
  float position = g * lastTile;
  if (!(position > 0)) position = 0;
  if (position > lastTile) position = lastTile;
  const int32_t current = static_cast<int32_t>(position);
  const int32_t blend = static_cast<int32_t>((position - static_cast<float>(current)) * 255.0f) & 255;
  const int32_t next = lastTile > static_cast<float>(current) ? current + 1 : current;
  PutWord(record, kBlend, static_cast<int32_t>(static_cast<uint32_t>(blend) * 0x01010101u));
  record[kCurrentColumn] = static_cast<float>(current % tilesX);
  record[kCurrentRow] = static_cast<float>(current / tilesX);
  record[kNextColumn] = static_cast<float>(next % tilesX);
  record[kNextRow] = static_cast<float>(next / tilesX);
}

// The highest tile index drawn: the configured one unless it is negative or
// past the grid.
int64_t LastTileOf(const TParticleSettings& s) {
  const int64_t last = static_cast<int64_t>(s.tilesX) * s.tilesY - 1;
  return s.lastTile < 0 || s.lastTile > last ? last : s.lastTile;
}

void CleanCurve(TParticleCurve& curve, float fallback) {
  for (float& value : curve) value = Finite(value, fallback);
}
}  // namespace

TParticleEmitter::TParticleEmitter() = default;

TParticleEmitter::~TParticleEmitter() = default;

void TParticleEmitter::FreeArrays() {
  particles_.reset();
  states_.reset();
  capacity_ = 0;
  alive_ = 0;
}

void TParticleEmitter::SetMaxParticles(int capacity, int type) {
  FreeArrays();
  particleType_ = type >= eParticlePlain && type <= eParticleTileBlend ? type : eParticlePlain;
  particleStride_ = kStrideByType[particleType_];
  capacity = std::clamp(capacity, 0, kMaxCapacity);
  if (capacity > 0) {
    // Zeroed, so no slot ever holds undefined words, whatever a shape sets.
    particles_ = std::make_unique<float[]>(static_cast<size_t>(capacity) * particleStride_);
    states_ = std::make_unique<TParticleState[]>(static_cast<size_t>(capacity));
  }
  capacity_ = capacity;
  alive_ = 0;
  emissionCarry_ = 0;
  SeedRandom();
}

void TParticleEmitter::SetPointEmitter(const Vec3& position, const Vec3& direction, float spreadX, float spreadY) {
  pointPosition_ = position;
  spreadX_ = spreadX;
  spreadY_ = spreadY;
  SetDirection(direction);
  emitterShape_ = eEmitterPoint;
}

void TParticleEmitter::SetBoxEmitter(const Vec3& cornerA, const Vec3& cornerB, const Vec3& direction, float spreadX,
                                     float spreadY) {
  boxMinimum_ = {std::min(cornerA.x, cornerB.x), std::min(cornerA.y, cornerB.y), std::min(cornerA.z, cornerB.z)};
  boxMaximum_ = {std::max(cornerA.x, cornerB.x), std::max(cornerA.y, cornerB.y), std::max(cornerA.z, cornerB.z)};
  spreadX_ = spreadX;
  spreadY_ = spreadY;
  SetDirection(direction);
  emitterShape_ = eEmitterBox;
}

void TParticleEmitter::SetDirection(const Vec3& d) {
  // First a turn about y that brings d into the y-z plane, then one about x
  // that brings it onto +z; the transpose of both turns +z onto d.
  const float c = std::sqrt(d.z * d.z + d.x * d.x);
  Mat3 turnY = Mat3::Identity();
  float t = d.y, b = d.z;
  if (c > 0) {
    float theta = std::acos(std::clamp(d.z / c, -1.0f, 1.0f));
    if (d.x <= 0) theta = -theta;
    turnY = Mat3::RotationY(theta);
    b = turnY.Row(2).Dot(d);
    t = turnY.Row(1).Dot(d);
  }
  const float tb = std::sqrt(t * t + b * b);
  float phi = tb > 0 ? std::acos(std::clamp(b / tb, -1.0f, 1.0f)) : 0.0f;  // a zero vector leaves +z
  if (t > 0) phi = -phi;
  const float cp = std::cos(phi), sp = std::sin(phi);
  Mat3 turnX;
  turnX.Set(1, 0, 0, 0, cp, sp, 0, -sp, cp);
  directionMatrix_ = turnX * turnY;
  directionMatrix_.Transpose();
}

void TParticleEmitter::SetSettings(const TParticleSettings& in) {
  TParticleSettings s = in;
  // Rates beyond the largest capacity only spin the emission loop.
  s.emissionRate = std::isnan(s.emissionRate) ? 0.0f : std::clamp(s.emissionRate, 0.0f, static_cast<float>(kMaxCapacity));
  s.minSize = Finite(s.minSize, 0);
  s.maxSize = Finite(s.maxSize, 0);
  s.minSpeed = Finite(s.minSpeed, 0);
  s.maxSpeed = Finite(s.maxSpeed, 0);
  // A life of 0 would never end (and divide by zero on the curve index).
  s.minLife = std::max(s.minLife, 1);
  s.maxLife = std::max(s.maxLife, 1);
  s.minColour &= 0xFFFFFF;
  s.maxColour &= 0xFFFFFF;
  for (int32_t& colour : s.stageColours) colour &= 0xFFFFFF;
  s.colourStages = std::clamp(s.colourStages, 0, 4);
  for (TParticleCurve& curve : s.stageCurves) CleanCurve(curve, 0);
  CleanCurve(s.sizeCurve, 1);
  CleanCurve(s.tileCurve, 0);
  // Tile indices are taken modulo the columns.
  s.tilesX = std::clamp(s.tilesX, 1, kMaxTilesPerAxis);
  s.tilesY = std::clamp(s.tilesY, 1, kMaxTilesPerAxis);
  s.lastTile = std::max(s.lastTile, -1);
  s.forcePosition = {Finite(s.forcePosition.x, 0), Finite(s.forcePosition.y, 0), Finite(s.forcePosition.z, 0)};
  s.forceVector = {Finite(s.forceVector.x, 0), Finite(s.forceVector.y, 0), Finite(s.forceVector.z, 0)};
  s.forceStrength = Finite(s.forceStrength, 0);
  s.velocityBlend = Finite(s.velocityBlend, 1);
  settings_ = s;
}

int32_t TParticleEmitter::GetParticleWord(int index, int word) const {
  if (!particles_ || index < 0 || index >= capacity_ || word < 0 || word >= particleStride_) return 0;
  return std::bit_cast<int32_t>(particles_[static_cast<size_t>(index) * particleStride_ + word]);
}

int32_t TParticleEmitter::StagedColour(int32_t base, int k) const {
  int32_t colour = base;
  for (int stage = 0; stage < settings_.colourStages; ++stage)
    colour = MixColour(colour, settings_.stageColours[stage], settings_.stageCurves[stage][k]);
  return colour;
}

void TParticleEmitter::ApplyCurves(float* record, const TParticleState& state, int k, float lastTile) const {
  PutWord(record, kColour, StagedColour(state.baseColour, k));
  record[kSize] = settings_.sizeCurve[k] * state.baseSize;
  if (particleType_ == eParticleTileBlend) TileStep(record, settings_.tileCurve[k], lastTile, settings_.tilesX);
}

bool TParticleEmitter::Update() {
  const int64_t lastTile = LastTileOf(settings_);
  for (int i = 0; i < alive_;) {
    float* record = &particles_[static_cast<size_t>(i) * particleStride_];
    TParticleState& state = states_[i];
    UpdateParticle(i, lastTile);
    if (state.remainingLife > 0) {
      ++i;
      continue;
    }
    // The last particle takes the freed slot and is processed there now.
    --alive_;
    if (i >= alive_) break;
    std::memcpy(record, &particles_[static_cast<size_t>(alive_) * particleStride_], sizeof(float) * particleStride_);
    state = states_[alive_];
  }

  const float wanted = settings_.emissionRate + emissionCarry_;
  const int count = static_cast<int>(wanted);
  emissionCarry_ = wanted - static_cast<float>(count);
  for (int emitted = 0; emitted < count && alive_ < capacity_; ++emitted) EmitParticle(lastTile);

  if (settings_.materialMode == 0) SortByDepth();
  return true;
}

void TParticleEmitter::UpdateParticle(int index, int64_t lastTile) {
  float* p = &particles_[static_cast<size_t>(index) * particleStride_];
  TParticleState& s = states_[index];
  const float a = settings_.velocityBlend, h = 1 - a;
  if (particleType_ == eParticleTrail) {
    p[kPreviousX] = p[kX];
    p[kPreviousY] = p[kY];
    p[kPreviousZ] = p[kZ];
  }
  const Vec3 position = Vec3(p[kX], p[kY], p[kZ]) + s.velocity;
  p[kX] = position.x;
  p[kY] = position.y;
  p[kZ] = position.z;

  switch (settings_.forceKind) {
    case eForceConstant:
      s.velocity = s.velocity * a + settings_.forceVector * h;
      break;
    case eForceFalloff: {
      // Like the radial force, it stops growing close to its position.
      const float d = std::max((position - settings_.forcePosition).Length(), kMinForceDistance);
      s.velocity = s.velocity * a + settings_.forceVector / d * h;
      break;
    }
    case eForceRadial: {
      const Vec3 away = position - settings_.forcePosition;
      const float l = std::max(away.Length(), kMinForceDistance);
      s.velocity = s.velocity * a + (away / l * (settings_.forceStrength / l)) * h;
      break;
    }
    default:
      break;
  }

  s.remainingLife -= 1;
  const int64_t total = std::max(s.totalLife, 1);
  const int64_t lived = std::clamp<int64_t>(total - s.remainingLife, 0, total);
  const int k = static_cast<int>(lived * (kParticleCurveSamples - 1) / total);
  ApplyCurves(p, s, k, static_cast<float>(lastTile));
}

void TParticleEmitter::EmitParticle(int64_t lastTile) {
  float* p = &particles_[static_cast<size_t>(alive_) * particleStride_];
  TParticleState& s = states_[alive_];
  const TParticleSettings& set = settings_;

  const float angle1 = static_cast<float>(NextRandom()) * spreadX_ / kRandomRange - spreadX_ / 2;
  const float angle2 = static_cast<float>(NextRandom()) * spreadY_ / kRandomRange - spreadY_ / 2;
  const float w = static_cast<float>(NextRandom()) / kRandomRange;
  const float speed = set.minSpeed + (set.maxSpeed - set.minSpeed) * static_cast<float>(NextRandom()) / kRandomRange;
  const Vec3 local(-std::sin(angle2) * std::cos(angle1) * speed, std::sin(angle1) * speed,
                   std::cos(angle2) * std::cos(angle1) * speed);
  s.velocity = directionMatrix_ * local;

  if (emitterShape_ == eEmitterBox) {
    const Vec3 size = boxMaximum_ - boxMinimum_;
    p[kZ] = static_cast<float>(NextRandom()) * size.z / kRandomRange * scale_ + boxMinimum_.z * scale_;
    p[kY] = -(boxMinimum_.y * scale_) - static_cast<float>(NextRandom()) * size.y / kRandomRange * scale_;
    p[kX] = static_cast<float>(NextRandom()) * size.x / kRandomRange * scale_ + boxMinimum_.x * scale_;
  } else {
    // An emitter without a shape emits at its point, far off screen until
    // it is given one.
    p[kX] = pointPosition_.x * scale_;
    p[kY] = -pointPosition_.y * scale_;
    p[kZ] = pointPosition_.z * scale_;
  }

  s.baseSize = set.minSize + (set.maxSize - set.minSize) * static_cast<float>(NextRandom()) / kRandomRange;
  s.baseColour = WeightedColour(set.minColour, set.maxColour, w);
  ApplyCurves(p, s, 0, static_cast<float>(lastTile));

  if (particleType_ == eParticleRandomTile) {
    const int64_t tile = (static_cast<int64_t>(NextRandom()) * (lastTile + 1)) >> 16;
    p[kTileColumn] = static_cast<float>(tile % set.tilesX);
    p[kTileRow] = static_cast<float>(tile / set.tilesX);
  } else if (particleType_ == eParticleTrail) {
    p[kPreviousX] = p[kX];
    p[kPreviousY] = p[kY];
    p[kPreviousZ] = p[kZ];
  }

  const int64_t span = static_cast<int64_t>(set.maxLife) - set.minLife;
  const int64_t life = set.minLife + ((static_cast<int64_t>(NextRandom()) * span) >> 16);
  s.totalLife = s.remainingLife = static_cast<int32_t>(std::clamp<int64_t>(life, 1, std::numeric_limits<int32_t>::max()));
  ++alive_;
}

const int32_t* TParticleEmitter::SortByDepth() {
  if (alive_ <= 0 || !particles_) return nullptr;
  depthSorter_.Prepare(static_cast<uint32_t>(capacity_), static_cast<uint32_t>(alive_), particleStride_);
  // Sorting keys that kept their order costs one walk; the answer is then
  // right even when no tick sorted since the particles last moved.
  depthSorter_.Sort(&particles_[kZ], static_cast<uint32_t>(alive_));
  return depthSorter_.Ranks();
}
