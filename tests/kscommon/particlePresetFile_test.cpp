// Particle presets: an exported preset holds the documented word layout;
// presets of every version read back into a Particle object with the
// defaults of what their version lacks; short or damaged files are refused
// without touching the object.
#include "kscommon/particles/particlePresetFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "particleProject.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {
using namespace xmlname;

constexpr size_t kSettingsWords = 1037;  // the version and words 1 to 1036
// Each curve is 100 samples stored as value and control-point pairs, 200 words. The colour curves
// start at word 29, and the size curve starts at word 837 and ends at word 1036.
constexpr size_t kCurveWords = 200;

int32_t WordAt(const std::vector<uint8_t>& bytes, size_t word) {
  int32_t value;
  // Taking the address through at() of the word's last byte makes a word reaching past the end
  // throw; stepping back 3 gives its first byte. The copy keeps host byte order.
  std::memcpy(&value, &bytes.at(word * 4 + 3) - 3, 4);
  return value;
}
float FloatAt(const std::vector<uint8_t>& bytes, size_t word) {
  const int32_t value = WordAt(bytes, word);
  float f;
  // Copies the stored bits into a float without conversion, so FloatAt returns the exported value
  // bit for bit.
  std::memcpy(&f, &value, 4);
  return f;
}
void PutWord(std::vector<uint8_t>& bytes, size_t word, int32_t value) { std::memcpy(&bytes.at(word * 4), &value, 4); }

// A curve with a different value and control point at every sample.
void SetDistinctCurve(TObjectHandle& particle, int curveField, int pointsField, float base) {
  TVFloat values;
  TVInt points;
  // Sample i holds base + i/100, so curve 0 reads 0.1, 0.11 and so on. Control points are 1 at
  // every seventh sample (0, 7, ..., 98) and 0 elsewhere.
  for (int i = 0; i < 100; ++i) {
    values.push_back(base + static_cast<float>(i) / 100.0f);
    points.push_back(i % 7 == 0 ? 1 : 0);
  }
  particle.SetVFloat(curveField, values, kWriteOnChange);
  particle.SetVInt(pointsField, points, kWriteOnChange);
}

class ParticlePresets : public ::testing::Test, public TParticleProject {
 protected:
  // Every field away from its default; the texture path needs a surrogate
  // pair in UTF-16.
  TObjectHandle RichParticle() {
    TObjectHandle p = NewParticle(NewContainer());
    // Integers get 33, 44, 55 and so on, one step of 11 per field, so no two fields share a value
    // and a field read from the wrong word shows up.
    int next = 3;
    for (int field : {ParticleMaterialMode, ParticleTilesX, ParticleTilesY, ParticleType, ParticlePosX, ParticlePosY,
                      ParticleRotationX, ParticleRotationZ, ParticleEmitterType, ParticlePhiX, ParticlePhiY,
                      ParticleEmitterSizeX, ParticleEmitterSizeY, ParticleEmitterSizeZ, ParticleMaxParticles,
                      ParticleMinLife, ParticleMaxLife, ParticleMinColor, ParticleMaxColor, ParticleBlendColor0,
                      ParticleBlendColor1, ParticleBlendColor2, ParticleBlendColor3, ParticleForceType,
                      ParticleForceRotationX, ParticleForceRotationZ, ParticleActiveStages, ParticleBlendMaxTile})
      p.SetInt(field, next++ * 11, kWriteOnChange);
    // Floats start at 1.625 and rise by 1.5. Each is a sum of binary fractions held exactly, which
    // lets the export checks compare them with EXPECT_EQ.
    float value = 0.125f;
    for (int field : {ParticlePerTime, ParticleMinSize, ParticleMaxSize, ParticleMinVelocity, ParticleMaxVelocity,
                      ParticleForceStrength, ParticleForceXPos, ParticleForceYPos, ParticleForceZPos,
                      ParticleForceBlend})
      p.SetFloat(field, value += 1.5f, kWriteOnChange);
    SetDistinctCurve(p, ParticleBlendColorCurve0, ParticleColorControlPoints0, 0.1f);
    SetDistinctCurve(p, ParticleBlendColorCurve1, ParticleColorControlPoints1, 0.2f);
    SetDistinctCurve(p, ParticleBlendColorCurve2, ParticleColorControlPoints2, 0.3f);
    SetDistinctCurve(p, ParticleBlendColorCurve3, ParticleColorControlPoints3, 0.4f);
    SetDistinctCurve(p, ParticleBlendSizeCurve, ParticleSizeControlPoints, 0.5f);
    SetDistinctCurve(p, ParticleBlendTilesCurve, ParticleBlendTilesControlPoints, 0.6f);
    p.SetPath(ParticleTexture, "textures/Fl\xC3\xA4mme \xF0\x9F\x94\xA5.png", kWriteOnChange);
    return p;
  }
  // A particle whose later-version parts differ from both the rich one and
  // the defaults, so that what a short version sets shows.
  TObjectHandle Target() {
    TObjectHandle p = NewParticle(NewContainer());
    // Texture, stage count, tile curve and last tile are what versions 2 to 5 add. Each is set to
    // a value that neither the rich particle nor the defaults have.
    p.SetPath(ParticleTexture, "old/texture.png", kWriteOnChange);
    p.SetInt(ParticleActiveStages, 3, kWriteOnChange);
    p.SetVFloat(ParticleBlendTilesCurve, TVFloat(100, 0.9f), kWriteOnChange);
    p.SetInt(ParticleBlendMaxTile, 7, kWriteOnChange);
    return p;
  }
  // The export result is only checked with EXPECT, so a failed export still goes on to read
  // whatever file is at the path.
  std::vector<uint8_t> Exported(const TObjectHandle& particle) {
    const auto path = dir_ / "exported.kpp";
    EXPECT_TRUE(ExportParticlePreset(path.string(), particle));
    return ReadBytes(path);
  }
  // Writes the bytes under the scratch directory and returns the full path for
  // ImportParticlePreset.
  std::string Write(const std::vector<uint8_t>& bytes, const std::string& name = "preset.kpp") {
    WriteBytes(dir_ / name, bytes);
    return (dir_ / name).string();
  }

  TScratchDir dir_;
};

// The length of a preset of each version, from the documented layout.
size_t BytesOfVersion(int version, size_t pathWords) {
  // For version 6 with 12 path words this gives 1037 + 12 + 1 + 200 + 1 = 1251 words, or 5004
  // bytes. Version 0 and any negative version are just the 4-byte version word, and version 6 adds
  // nothing over 5.
  size_t words = 1;
  if (version >= 1) words = kSettingsWords;
  if (version >= 2) words += pathWords;
  if (version >= 3) words += 1;
  if (version >= 4) words += kCurveWords;
  if (version >= 5) words += 1;
  return words * 4;
}
}  // namespace

TEST_F(ParticlePresets, ExportWritesTheDocumentedWords) {
  TObjectHandle particle = RichParticle();
  const std::vector<uint8_t> bytes = Exported(particle);
  // "textures/Flämme 🔥.png" in UTF-16: 22 units with the surrogate pair.
  const size_t units = 22;
  // 22 units are 44 bytes, plus 2 for the 0 unit makes 46. Rounded up to whole words, 49 / 4 = 12
  // words, or 48 bytes.
  const size_t pathWords = (2 * units + 5) / 4;
  ASSERT_EQ(bytes.size(), BytesOfVersion(6, pathWords));
  EXPECT_EQ(WordAt(bytes, 0), 6);
  EXPECT_EQ(WordAt(bytes, 1), particle.GetInt(ParticleMaterialMode));
  EXPECT_EQ(WordAt(bytes, 15), particle.GetInt(ParticleMaxParticles));
  EXPECT_EQ(FloatAt(bytes, 16), particle.GetFloat(ParticlePerTime));
  EXPECT_EQ(WordAt(bytes, 28), particle.GetInt(ParticleBlendColor3));
  // Curve 0 interleaves value i at word 29 + 2i with control point i at word 30 + 2i.
  EXPECT_FLOAT_EQ(FloatAt(bytes, 29), 0.1f);  // curve 0, value 0
  EXPECT_EQ(WordAt(bytes, 30), 1);            // its control point 0
  EXPECT_FLOAT_EQ(FloatAt(bytes, 31), 0.11f);
  // The four colour curves fill words 29 to 828, so the force fields begin at word 829. The force
  // rotation is stored as a float.
  EXPECT_EQ(WordAt(bytes, 829), particle.GetInt(ParticleForceType));
  EXPECT_EQ(FloatAt(bytes, 831), static_cast<float>(particle.GetInt(ParticleForceRotationX)));
  EXPECT_EQ(FloatAt(bytes, 836), particle.GetFloat(ParticleForceBlend));
  EXPECT_FLOAT_EQ(FloatAt(bytes, 837), 0.5f);  // the size curve
  // The path: 't' first, the pair for U+1F525, the 0 unit and the filler.
  EXPECT_EQ(bytes[kSettingsWords * 4], 't');
  EXPECT_EQ(bytes[kSettingsWords * 4 + 1], 0);
  // UTF-16 units are stored low byte first. The pair begins at unit 16, after "textures/Fl", the ä
  // and "mme ".
  const size_t pair = kSettingsWords * 4 + 2 * 16;
  EXPECT_EQ(bytes[pair] | bytes[pair + 1] << 8, 0xD83D);
  EXPECT_EQ(bytes[pair + 2] | bytes[pair + 3] << 8, 0xDD25);
  // Bytes 44 to 47 of the path hold the two-byte 0 unit and two bytes of filler.
  for (size_t i = kSettingsWords * 4 + 2 * units; i < (kSettingsWords + pathWords) * 4; ++i) EXPECT_EQ(bytes[i], 0);
  // The version 3 stage count sits right after the path, and the version 5 last tile is the final
  // word.
  EXPECT_EQ(WordAt(bytes, kSettingsWords + pathWords), particle.GetInt(ParticleActiveStages));
  EXPECT_EQ(WordAt(bytes, bytes.size() / 4 - 1), particle.GetInt(ParticleBlendMaxTile));

  // Curve lists of another length go out flat, with the two end points;
  // a short control-point list is filled with 0.
  particle.SetVFloat(ParticleBlendColorCurve0, TVFloat(99, 0.7f), kWriteOnChange);
  particle.SetVFloat(ParticleBlendSizeCurve, TVFloat(3, 0.7f), kWriteOnChange);
  particle.SetVInt(ParticleColorControlPoints1, TVInt(2, 5), kWriteOnChange);
  const std::vector<uint8_t> fallback = Exported(particle);
  // i = 0, 50 and 99 cover both ends and the middle of each 100-sample curve.
  for (size_t i : {0u, 50u, 99u}) {
    EXPECT_EQ(FloatAt(fallback, 29 + 2 * i), 0.0f) << i;
    EXPECT_EQ(WordAt(fallback, 30 + 2 * i), i == 0 || i == 99 ? 1 : 0) << i;
    EXPECT_EQ(FloatAt(fallback, 837 + 2 * i), 1.0f) << i;
    // Curve 1 starts at word 229, so its control point i is at word 229 + 2i + 1. Only the two
    // given points keep their 5.
    EXPECT_EQ(WordAt(fallback, 229 + 2 * i + 1), i < 2 ? 5 : 0) << i;
  }
}

TEST_F(ParticlePresets, EveryVersionReadsBack) {
  TObjectHandle source = RichParticle();
  const std::vector<uint8_t> written = Exported(source);
  const TParticlePreset full = PresetFromParticle(source);
  const size_t pathWords = (2 * 22 + 5) / 4;
  for (int version = 0; version <= 7; ++version) {
    std::vector<uint8_t> bytes = written;
    // Version 7 is cut to the version 6 length and must still load and match the source, so it is
    // read with the version 6 layout.
    bytes.resize(BytesOfVersion(std::min(version, 6), pathWords));
    // The version word is rewritten after the cut, so each file claims exactly the version whose
    // length it has.
    PutWord(bytes, 0, version);
    TObjectHandle target = Target();
    const TParticlePreset before = PresetFromParticle(target);
    ASSERT_TRUE(ImportParticlePreset(Write(bytes), target)) << version;
    const TParticlePreset after = PresetFromParticle(target);
    // Version 0 is accepted but leaves the target as it was.
    if (version == 0) {
      EXPECT_TRUE(after == before) << "version 0 holds nothing but its version";
      continue;
    }
    // What every version has.
    TParticlePreset expected = full;
    // What older versions lack becomes the documented default, except the
    // last tile, which stays.
    if (version < 2) expected.texture.clear();
    if (version < 3) expected.activeStages = 1;
    if (version < 4) expected.tileCurve = TPresetCurve::Flat(0);
    if (version < 5) expected.maxTile = before.maxTile;
    EXPECT_TRUE(after == expected) << version;
    // Comparing the texture on its own prints both paths when they differ, which the == check
    // above does not.
    EXPECT_EQ(after.texture, expected.texture) << version;
  }
  // A version 6 file may carry the two camera floats of a whole system.
  std::vector<uint8_t> withCamera = written;
  // Eight extra bytes of 0x40 after a full version 6 preset are skipped, and the result still
  // equals the source.
  withCamera.resize(written.size() + 8, 0x40);
  TObjectHandle target = Target();
  EXPECT_TRUE(ImportParticlePreset(Write(withCamera), target));
  EXPECT_TRUE(PresetFromParticle(target) == full);
}

TEST_F(ParticlePresets, ShortOrDamagedPresetsChangeNothing) {
  const std::vector<uint8_t> written = Exported(RichParticle());
  const size_t pathWords = (2 * 22 + 5) / 4;
  // Cuts `cut` bytes off the length of the given version and writes that version into word 0.
  const auto versioned = [&](int version, size_t cut) {
    std::vector<uint8_t> bytes = written;
    bytes.resize(BytesOfVersion(version, pathWords) - cut);
    PutWord(bytes, 0, version);
    return bytes;
  };
  struct Row {
    const char* what;
    std::function<std::vector<uint8_t>()> bytes;
  };
  // Each row breaks one rule. "path without end" keeps 20 path bytes, ten units with no 0 among
  // them. "filler missing" keeps the 0 unit but not the whole last word. Version -2 is a lone
  // negative version word.
  const std::vector<Row> rows = {
      {"empty", [] { return std::vector<uint8_t>(); }},
      {"part of a version", [] { return std::vector<uint8_t>{6, 0, 0}; }},
      {"negative version", [&] { return versioned(-2, 0); }},
      {"version 1 a byte short", [&] { return versioned(1, 1); }},
      {"version 1 a curve short", [&] { return versioned(1, 200 * 4); }},
      {"version 2 path without end", [&] { return versioned(2, pathWords * 4 - 20); }},
      {"version 2 filler missing", [&] { return versioned(2, 2); }},
      {"version 3 without the stage count", [&] { return versioned(3, 4); }},
      {"version 4 tile curve cut", [&] { return versioned(4, 10); }},
      {"version 5 without the last tile", [&] { return versioned(5, 4); }},
      {"path with a lone surrogate", [&] {
         std::vector<uint8_t> bytes = written;
         // The unit 0xDC00, read low byte first, is a low surrogate with no high one before it.
         bytes[kSettingsWords * 4] = 0x00;
         bytes[kSettingsWords * 4 + 1] = 0xDC;
         return bytes;
       }},
      {"larger than a preset can be", [&] {
         std::vector<uint8_t> bytes = written;
         // Four bytes over kMaxFileBytes must be refused even though the start is a valid preset.
         bytes.resize(TParticlePreset::kMaxFileBytes + 4, 0);
         return bytes;
       }},
  };
  // Each failure must leave the target's preset unchanged and log a warning.
  for (const Row& row : rows) {
    TObjectHandle target = Target();
    const TParticlePreset before = PresetFromParticle(target);
    TLogCapture log;
    EXPECT_FALSE(ImportParticlePreset(Write(row.bytes()), target)) << row.what;
    EXPECT_TRUE(PresetFromParticle(target) == before) << row.what;
    EXPECT_TRUE(log.HasWarning("is damaged")) << row.what;
  }
  TObjectHandle target = Target();
  TLogCapture log;
  // A file that does not exist fails with its own warning. An empty handle and an export into a
  // missing directory fail too.
  EXPECT_FALSE(ImportParticlePreset((dir_ / "absent.kpp").string(), target));
  EXPECT_TRUE(log.HasWarning("Cannot open the particle preset"));
  EXPECT_FALSE(ImportParticlePreset(Write(written), TObjectHandle()));
  EXPECT_FALSE(ExportParticlePreset((dir_ / "no-such-dir" / "out.kpp").string(), target));
}
