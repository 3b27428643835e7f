// Preset files on disk and the Particle fields they hold.
#include "kscommon/particles/particlePresetFile.h"

#include <cmath>
#include <limits>
#include <vector>

#include "baselib/file.h"
#include "baselib/log.h"
#include "datastruct/datagrp.h"
#include "datastruct/objecthandle.h"
#include "datastruct/projectFileReplace.h"
#include "kstables/gameXmlNames.h"

namespace {
using namespace xmlname;

// Every Set call in this file passes this one write mode, so how an import notifies about changed
// fields is decided here alone.
constexpr int kMode = kWriteNotifyOnChange;

// A curve lives in two object fields, named by their field ids: the sampled values as a float list
// and the editor's control points as an int list.
struct TCurveFields {
  int curve;
  int points;
};
// Entry i here, entry i of kBlendColours and preset.colourCurves[i] all describe colour stage i,
// so the three must keep the same order.
constexpr TCurveFields kColourCurves[4] = {{ParticleBlendColorCurve0, ParticleColorControlPoints0},
                                           {ParticleBlendColorCurve1, ParticleColorControlPoints1},
                                           {ParticleBlendColorCurve2, ParticleColorControlPoints2},
                                           {ParticleBlendColorCurve3, ParticleColorControlPoints3}};
constexpr TCurveFields kSizeCurve{ParticleBlendSizeCurve, ParticleSizeControlPoints};
constexpr TCurveFields kTileCurve{ParticleBlendTilesCurve, ParticleBlendTilesControlPoints};
constexpr int kBlendColours[4] = {ParticleBlendColor0, ParticleBlendColor1, ParticleBlendColor2, ParticleBlendColor3};

// A curve list of any other length than a curve's samples is written as a
// flat curve of the fallback value.
TPresetCurve CurveOf(const TObjectHandle& particle, TCurveFields fields, float fallback) {
  // Only the length of the value list decides between the stored curve and the fallback; the
  // control point list is never checked for length.
  TVFloat values;
  particle.GetVFloat(fields.curve, values);
  if (values.size() != TPresetCurve::kSamples) return TPresetCurve::Flat(fallback);
  TVInt points;
  particle.GetVInt(fields.points, points);
  TPresetCurve curve;
  for (size_t i = 0; i < TPresetCurve::kSamples; ++i) {
    curve.values[i] = values[i];
    // A points list shorter than 100 is padded with zeros and a longer one is cut: 60 stored
    // points give 40 trailing zeros, and 120 give the first 100.
    curve.controlPoints[i] = i < points.size() ? points[i] : 0;
  }
  return curve;
}

// Writes all 100 samples and all 100 control points, so a curve that CurveOf reads back from these
// fields compares equal to the one written here.
void SetCurve(TObjectHandle& particle, TCurveFields fields, const TPresetCurve& curve) {
  particle.SetVFloat(fields.curve, TVFloat(curve.values.begin(), curve.values.end()), kMode);
  particle.SetVInt(fields.points, TVInt(curve.controlPoints.begin(), curve.controlPoints.end()), kMode);
}

// The force rotations are whole degrees stored as floats in a preset.
int32_t WholeDegrees(float value) {
  // NaN and the infinities become 0. Other values are clamped to plus or minus kLimit before the
  // cast, because casting a float outside the int32 range is undefined. The cast then truncates
  // toward zero: 45.9 gives 45, -45.9 gives -45 and 3e9 gives 2147483520.
  if (!std::isfinite(value)) return 0;
  constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
  return static_cast<int32_t>(std::fmax(-kLimit, std::fmin(kLimit, value)));
}

// Checks the length before reading anything, so an oversized file is never loaded. A negative
// length counts as damage. Each failure logs a warning and returns false.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  TFile file;
  if (!file.OpenRead(path)) {
    LOG_WARN("Cannot open the particle preset \"%s\"", path.c_str());
    return false;
  }
  const int64_t length = file.GetLength();
  if (length < 0 || length > static_cast<int64_t>(TParticlePreset::kMaxFileBytes)) {
    LOG_WARN("The particle preset \"%s\" is damaged: the file is too large for a preset", path.c_str());
    return false;
  }
  bytes.resize(static_cast<size_t>(length));
  // A short read is a failure too: every byte of the reported length must arrive.
  if (file.Read(bytes.data(), length) != length) {
    LOG_WARN("Cannot read the particle preset \"%s\"", path.c_str());
    return false;
  }
  return true;
}
}  // namespace

// Starts from a default record, so the version is the written one whatever the particle holds.
// Then it copies field by field. The force rotations are int fields widened to float. The size and
// tile curves fall back to a flat 1, and the colour curves to a flat 0, when their value lists do
// not have 100 entries.
TParticlePreset PresetFromParticle(const TObjectHandle& p) {
  TParticlePreset preset;
  preset.materialMode = p.GetInt(ParticleMaterialMode);
  preset.tilesX = p.GetInt(ParticleTilesX);
  preset.tilesY = p.GetInt(ParticleTilesY);
  preset.type = p.GetInt(ParticleType);
  preset.posX = p.GetInt(ParticlePosX);
  preset.posY = p.GetInt(ParticlePosY);
  preset.rotationX = p.GetInt(ParticleRotationX);
  preset.rotationZ = p.GetInt(ParticleRotationZ);
  preset.emitterType = p.GetInt(ParticleEmitterType);
  preset.phiX = p.GetInt(ParticlePhiX);
  preset.phiY = p.GetInt(ParticlePhiY);
  preset.sizeX = p.GetInt(ParticleEmitterSizeX);
  preset.sizeY = p.GetInt(ParticleEmitterSizeY);
  preset.sizeZ = p.GetInt(ParticleEmitterSizeZ);
  preset.maxParticles = p.GetInt(ParticleMaxParticles);
  preset.perTime = p.GetFloat(ParticlePerTime);
  preset.minSize = p.GetFloat(ParticleMinSize);
  preset.maxSize = p.GetFloat(ParticleMaxSize);
  preset.minVelocity = p.GetFloat(ParticleMinVelocity);
  preset.maxVelocity = p.GetFloat(ParticleMaxVelocity);
  preset.minLife = p.GetInt(ParticleMinLife);
  preset.maxLife = p.GetInt(ParticleMaxLife);
  preset.minColour = p.GetInt(ParticleMinColor);
  preset.maxColour = p.GetInt(ParticleMaxColor);
  for (int i = 0; i < 4; ++i) {
    preset.blendColours[i] = p.GetInt(kBlendColours[i]);
    preset.colourCurves[i] = CurveOf(p, kColourCurves[i], 0.0f);
  }
  preset.forceType = p.GetInt(ParticleForceType);
  preset.forceStrength = p.GetFloat(ParticleForceStrength);
  preset.forceRotationX = static_cast<float>(p.GetInt(ParticleForceRotationX));
  preset.forceRotationZ = static_cast<float>(p.GetInt(ParticleForceRotationZ));
  preset.forceX = p.GetFloat(ParticleForceXPos);
  preset.forceY = p.GetFloat(ParticleForceYPos);
  preset.forceZ = p.GetFloat(ParticleForceZPos);
  preset.forceBlend = p.GetFloat(ParticleForceBlend);
  preset.sizeCurve = CurveOf(p, kSizeCurve, 1.0f);
  preset.texture = p.GetStringRef(ParticleTexture).CStr();
  preset.activeStages = p.GetInt(ParticleActiveStages);
  preset.tileCurve = CurveOf(p, kTileCurve, 1.0f);
  preset.maxTile = p.GetInt(ParticleBlendMaxTile);
  return preset;
}

// A record of version 0 changes nothing. Otherwise every field is written whatever the version, so
// a record from an older file sets the particle to the record's defaults for the parts it lacks:
// an empty texture, one active stage and a flat 0 tile curve. The max tile is the one field
// written only from version 5 on.
void ApplyPresetToParticle(const TParticlePreset& preset, const TObjectHandle& particle) {
  if (!preset.HasSettings()) return;
  // The setters are called on a non-const copy because the parameter is a const handle.
  TObjectHandle p = particle;
  p.SetInt(ParticleMaterialMode, preset.materialMode, kMode);
  p.SetInt(ParticleTilesX, preset.tilesX, kMode);
  p.SetInt(ParticleTilesY, preset.tilesY, kMode);
  p.SetInt(ParticleType, preset.type, kMode);
  p.SetInt(ParticlePosX, preset.posX, kMode);
  p.SetInt(ParticlePosY, preset.posY, kMode);
  p.SetInt(ParticleRotationX, preset.rotationX, kMode);
  p.SetInt(ParticleRotationZ, preset.rotationZ, kMode);
  p.SetInt(ParticleEmitterType, preset.emitterType, kMode);
  p.SetInt(ParticlePhiX, preset.phiX, kMode);
  p.SetInt(ParticlePhiY, preset.phiY, kMode);
  p.SetInt(ParticleEmitterSizeX, preset.sizeX, kMode);
  p.SetInt(ParticleEmitterSizeY, preset.sizeY, kMode);
  p.SetInt(ParticleEmitterSizeZ, preset.sizeZ, kMode);
  p.SetInt(ParticleMaxParticles, preset.maxParticles, kMode);
  p.SetFloat(ParticlePerTime, preset.perTime, kMode);
  p.SetFloat(ParticleMinSize, preset.minSize, kMode);
  p.SetFloat(ParticleMaxSize, preset.maxSize, kMode);
  p.SetFloat(ParticleMinVelocity, preset.minVelocity, kMode);
  p.SetFloat(ParticleMaxVelocity, preset.maxVelocity, kMode);
  p.SetInt(ParticleMinLife, preset.minLife, kMode);
  p.SetInt(ParticleMaxLife, preset.maxLife, kMode);
  p.SetInt(ParticleMinColor, preset.minColour, kMode);
  p.SetInt(ParticleMaxColor, preset.maxColour, kMode);
  for (int i = 0; i < 4; ++i) {
    p.SetInt(kBlendColours[i], preset.blendColours[i], kMode);
    SetCurve(p, kColourCurves[i], preset.colourCurves[i]);
  }
  p.SetInt(ParticleForceType, preset.forceType, kMode);
  p.SetFloat(ParticleForceStrength, preset.forceStrength, kMode);
  // The object holds the force rotations as ints, so the preset's floats go through WholeDegrees,
  // which keeps NaN and huge values from reaching the cast.
  p.SetInt(ParticleForceRotationX, WholeDegrees(preset.forceRotationX), kMode);
  p.SetInt(ParticleForceRotationZ, WholeDegrees(preset.forceRotationZ), kMode);
  p.SetFloat(ParticleForceXPos, preset.forceX, kMode);
  p.SetFloat(ParticleForceYPos, preset.forceY, kMode);
  p.SetFloat(ParticleForceZPos, preset.forceZ, kMode);
  p.SetFloat(ParticleForceBlend, preset.forceBlend, kMode);
  SetCurve(p, kSizeCurve, preset.sizeCurve);
  // The UTF-8 texture text is written through a filesystem path, not as a plain string field.
  p.SetPath(ParticleTexture, std::filesystem::path(preset.texture), kMode);
  p.SetInt(ParticleActiveStages, preset.activeStages, kMode);
  SetCurve(p, kTileCurve, preset.tileCurve);
  if (preset.HasMaxTile()) p.SetInt(ParticleBlendMaxTile, preset.maxTile, kMode);
}

bool ImportParticlePreset(const std::string& path, const TObjectHandle& particle) {
  // A null handle fails before the file is opened, and nothing is logged.
  if (particle.IsNull()) return false;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  TParticlePreset preset;
  std::string problem;
  if (!ParseParticlePreset(bytes.data(), bytes.size(), preset, problem)) {
    LOG_WARN("The particle preset \"%s\" is damaged: %s", path.c_str(), problem.c_str());
    return false;
  }
  ApplyPresetToParticle(preset, particle);
  return true;
}

// The record is built and formatted before anything touches the disk, so a texture path that does
// not fit leaves the target file as it was.
bool ExportParticlePreset(const std::string& path, const TObjectHandle& particle) {
  if (particle.IsNull()) return false;
  std::vector<uint8_t> bytes;
  if (!FormatParticlePreset(PresetFromParticle(particle), bytes)) {
    LOG_ERR("Cannot write the particle preset \"%s\": the texture path does not fit", path.c_str());
    return false;
  }
  return WriteFileReplacing(path, bytes.data(), bytes.size(), false);
}
