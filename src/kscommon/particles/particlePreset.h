// Particle preset files: one emitter's settings as a flat dump of
// little-endian 32-bit words (integers and IEEE floats) behind a version
// word, the texture path in UTF-16. Older versions end earlier; each later
// version appends a part. This unit turns bytes into a preset record and
// back; the file import and export on top of it fill a Particle object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One curve over a particle's life with the samples the editor placed.
struct TPresetCurve {
  static constexpr int kSamples = 100;
  std::array<float, kSamples> values{};
  std::array<int32_t, kSamples> controlPoints{};
  // A constant curve whose control points are the two ends.
  static TPresetCurve Flat(float value);
  bool operator==(const TPresetCurve&) const = default;
};

struct TParticlePreset {
  // The version this program writes; older files are still read.
  static constexpr int32_t kWrittenVersion = 6;
  // No preset comes near this size; a bigger file is not one.
  static constexpr size_t kMaxFileBytes = 1024 * 1024;

  int32_t version = kWrittenVersion;
  int32_t materialMode = 0, tilesX = 1, tilesY = 1, type = 0;
  int32_t posX = 0, posY = 0, rotationX = 0, rotationZ = 0;
  int32_t emitterType = 0, phiX = 0, phiY = 0;
  int32_t sizeX = 0, sizeY = 0, sizeZ = 0, maxParticles = 0;
  float perTime = 0, minSize = 0, maxSize = 0, minVelocity = 0, maxVelocity = 0;
  int32_t minLife = 0, maxLife = 0, minColour = 0, maxColour = 0;
  std::array<int32_t, 4> blendColours{};
  std::array<TPresetCurve, 4> colourCurves{};
  int32_t forceType = 0;
  float forceStrength = 0, forceRotationX = 0, forceRotationZ = 0;
  float forceX = 0, forceY = 0, forceZ = 0, forceBlend = 0;
  TPresetCurve sizeCurve;
  std::string texture;  // UTF-8; empty before version 2
  int32_t activeStages = 1;  // 1 before version 3
  TPresetCurve tileCurve = TPresetCurve::Flat(0);  // flat 0 before version 4
  int32_t maxTile = -1;  // only from version 5 on

  bool HasSettings() const { return version >= 1; }
  bool HasMaxTile() const { return version >= 5; }
  bool operator==(const TParticlePreset&) const = default;
};

// Reads a whole preset file's bytes into preset. False, with preset left as
// it was, when the bytes are shorter than their version needs, the version
// is negative, the texture path has no end or is not valid UTF-16, or the
// file is larger than a preset can be; `problem` then says which.
bool ParseParticlePreset(const uint8_t* bytes, size_t size, TParticlePreset& preset, std::string& problem);
// The bytes of the preset in the written version (its own version word is
// not used). False when the texture path does not fit a preset.
bool FormatParticlePreset(const TParticlePreset& preset, std::vector<uint8_t>& bytes);
