// Schema of the Particles table: one emitter of a particle system with its
// shape, rates, ranges, colour stages, force and curves over a particle's
// life. A curve holds one sample per percent of the life; its control-point
// list marks which samples the editor placed.
#include "datastruct/datagrp.h"
#include "datastruct/objecthandle.h"
#include "datastruct/valuelists.h"
#include "kstables/schemas.h"

// A function-local static, built on first call and refilled by each schema build.
TTypeGroup& GetParticleTypeGroup() {
  static TTypeGroup group(xmlname::Particle, eParticles, eProject, 41, -1, -1, -1);
  return group;
}

namespace {

using namespace xmlname;

// Three float fields give way to int fields at a version: XPos and YPos end at 152, where PosX and
// PosY begin, and EmitterWidth, Height and Depth end at 157, where EmitterSizeX, Y and Z begin.
constexpr TFieldSpec kParticleFields[] = {
    Field(ParticleTexture, eKindPath, 41, -1),
    Field(ParticleMaterialMode, eKindInt, 41, -1),
    Field(ParticleTilesX, eKindInt, 41, -1),
    Field(ParticleTilesY, eKindInt, 41, -1),
    Field(ParticleType, eKindInt, 41, -1),
    Field(ParticleXPos, eKindFloat, 41, 152),
    Field(ParticleYPos, eKindFloat, 41, 152),
    Field(ParticleEmitterType, eKindInt, 41, -1),
    Field(ParticleEmitterWidth, eKindFloat, 41, 157),
    Field(ParticleEmitterHeight, eKindFloat, 41, 157),
    Field(ParticleEmitterDepth, eKindFloat, 41, 157),
    Field(ParticleMaxParticles, eKindInt, 41, -1),
    Field(ParticlePerTime, eKindFloat, 41, -1),
    Field(ParticlePhiX, eKindInt, 41, -1),
    Field(ParticlePhiY, eKindInt, 41, -1),
    Field(ParticleMinSize, eKindFloat, 41, -1),
    Field(ParticleMaxSize, eKindFloat, 41, -1),
    Field(ParticleMinVelocity, eKindFloat, 41, -1),
    Field(ParticleMaxVelocity, eKindFloat, 41, -1),
    Field(ParticleMinLife, eKindInt, 41, -1),
    Field(ParticleMaxLife, eKindInt, 41, -1),
    Field(ParticleMinColor, eKindInt, 41, -1),
    Field(ParticleMaxColor, eKindInt, 41, -1),
    Field(ParticleRotationX, eKindInt, 41, -1),
    Field(ParticleRotationZ, eKindInt, 41, -1),
    Field(ParticleActiveStages, eKindInt, 41, -1),
    Field(ParticleBlendColor0, eKindInt, 41, -1),
    Field(ParticleBlendColor1, eKindInt, 41, -1),
    Field(ParticleBlendColor2, eKindInt, 41, -1),
    Field(ParticleBlendColor3, eKindInt, 41, -1),
    Field(ParticleBlendColorCurve0, eKindVFloat, 41, -1),
    Field(ParticleBlendColorCurve1, eKindVFloat, 41, -1),
    Field(ParticleBlendColorCurve2, eKindVFloat, 41, -1),
    Field(ParticleBlendColorCurve3, eKindVFloat, 41, -1),
    Field(ParticleColorControlPoints0, eKindVInt, 41, -1),
    Field(ParticleColorControlPoints1, eKindVInt, 41, -1),
    Field(ParticleColorControlPoints2, eKindVInt, 41, -1),
    Field(ParticleColorControlPoints3, eKindVInt, 41, -1),
    Field(ParticleForceType, eKindInt, 41, -1),
    Field(ParticleForceStrength, eKindFloat, 41, -1),
    Field(ParticleForceRotationX, eKindInt, 41, -1),
    Field(ParticleForceRotationZ, eKindInt, 41, -1),
    Field(ParticleForceXPos, eKindFloat, 41, -1),
    Field(ParticleForceYPos, eKindFloat, 41, -1),
    Field(ParticleForceZPos, eKindFloat, 41, -1),
    Field(ParticleForceBlend, eKindFloat, 41, -1),
    Field(ParticleBlendSizeCurve, eKindVFloat, 41, -1),
    Field(ParticleSizeControlPoints, eKindVInt, 41, -1),
    Field(ParticleBlendMaxTile, eKindInt, 41, -1),
    Field(ParticleBlendTilesCurve, eKindVFloat, 41, -1),
    Field(ParticleBlendTilesControlPoints, eKindVInt, 41, -1),
    Field(ParticlePosX, eKindInt, 152, -1),
    Field(ParticlePosY, eKindInt, 152, -1),
    Field(ParticleEmitterSizeX, eKindInt, 157, -1),
    Field(ParticleEmitterSizeY, eKindInt, 157, -1),
    Field(ParticleEmitterSizeZ, eKindInt, 157, -1),
};

// Each curve and each control-point list is this long, one entry per percent of a particle's life,
// so index 0 is its birth and index 99 its end.
constexpr size_t kCurveSamples = 100;
constexpr int kGrey = 0x7F7F7F;
constexpr int kWhite = 0xFFFFFF;

void InitParticleDefaults(TKestrovaneObject* object) {
  const TVFloat zeroCurve(kCurveSamples, 0.0f);
  const TVFloat oneCurve(kCurveSamples, 1.0f);
  // Marks only the two ends as placed: endPoints reads 1, 0, 0, …, 0, 1, a hundred entries, and
  // this same list serves every control-point field below.
  TVInt endPoints(kCurveSamples, 0);
  endPoints.front() = 1;
  endPoints.back() = 1;

  TObjectHandle particle(object);
  const int mode = kWriteNotifyOnChange;
  // The texture starts as an empty path.
  particle.SetPath(ParticleTexture, {}, mode);
  particle.SetInt(ParticleMaterialMode, 2, mode);
  particle.SetInt(ParticleTilesX, 1, mode);
  particle.SetInt(ParticleTilesY, 1, mode);
  particle.SetInt(ParticleType, 1, mode);
  // Only the newer int fields, PosX/PosY and EmitterSize X/Y/Z, receive defaults; the retired
  // float fields XPos, YPos and EmitterWidth, Height and Depth are left as they are.
  particle.SetInt(ParticlePosX, 200, mode);
  particle.SetInt(ParticlePosY, 200, mode);
  particle.SetInt(ParticleEmitterType, 1, mode);
  particle.SetInt(ParticleEmitterSizeX, 200, mode);
  particle.SetInt(ParticleEmitterSizeY, 200, mode);
  particle.SetInt(ParticleEmitterSizeZ, 0, mode);
  particle.SetInt(ParticleMaxParticles, 250, mode);
  particle.SetFloat(ParticlePerTime, 1.0f, mode);
  particle.SetInt(ParticlePhiX, 22, mode);
  particle.SetInt(ParticlePhiY, 22, mode);
  particle.SetFloat(ParticleMinSize, 0.03f, mode);
  particle.SetFloat(ParticleMaxSize, 0.3f, mode);
  particle.SetFloat(ParticleMinVelocity, 0.01f, mode);
  particle.SetFloat(ParticleMaxVelocity, 0.02f, mode);
  // Equal minimum and maximum, so every new particle gets a life of 60.
  particle.SetInt(ParticleMinLife, 60, mode);
  particle.SetInt(ParticleMaxLife, 60, mode);
  // The colour range runs from kGrey at the low end to kWhite at the high end.
  particle.SetInt(ParticleMinColor, kGrey, mode);
  particle.SetInt(ParticleMaxColor, kWhite, mode);
  particle.SetInt(ParticleRotationX, 0, mode);
  particle.SetInt(ParticleRotationZ, 0, mode);
  // Only one stage is marked active, yet all four stages' colours, curves and control points get
  // defaults, so raising the count finds the later stages already filled.
  particle.SetInt(ParticleActiveStages, 1, mode);
  for (int field : {ParticleBlendColor0, ParticleBlendColor1, ParticleBlendColor2, ParticleBlendColor3})
    particle.SetInt(field, 0, mode);
  // Every colour curve starts as a hundred zeros, flat across the whole life.
  for (int field :
       {ParticleBlendColorCurve0, ParticleBlendColorCurve1, ParticleBlendColorCurve2, ParticleBlendColorCurve3})
    particle.SetVFloat(field, zeroCurve, mode);
  // Each of the four stages receives its own copy of the two-end marker list.
  for (int field : {ParticleColorControlPoints0, ParticleColorControlPoints1, ParticleColorControlPoints2,
                    ParticleColorControlPoints3})
    particle.SetVInt(field, endPoints, mode);
  // With force type 0 and a strength of 0.0 a new emitter starts with no force, though its
  // position, rotation and blend are still set.
  particle.SetInt(ParticleForceType, 0, mode);
  particle.SetFloat(ParticleForceStrength, 0.0f, mode);
  particle.SetInt(ParticleForceRotationX, 0, mode);
  particle.SetInt(ParticleForceRotationZ, 0, mode);
  for (int field : {ParticleForceXPos, ParticleForceYPos, ParticleForceZPos}) particle.SetFloat(field, 0.0f, mode);
  particle.SetFloat(ParticleForceBlend, 0.999f, mode);
  // The size curve is flat at 1.0, unlike the colour and tile curves, which are flat at 0.0.
  particle.SetVFloat(ParticleBlendSizeCurve, oneCurve, mode);
  particle.SetVInt(ParticleSizeControlPoints, endPoints, mode);
  particle.SetInt(ParticleBlendMaxTile, -1, mode);
  particle.SetVFloat(ParticleBlendTilesCurve, zeroCurve, mode);
  particle.SetVInt(ParticleBlendTilesControlPoints, endPoints, mode);
}

}  // namespace

// Only the object-default slot is filled for emitters.
void BuildParticleTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetParticleTypeGroup(), requestedVersion, currentVersion, kParticleFields,
                 {InitParticleDefaults, nullptr, nullptr});
}
