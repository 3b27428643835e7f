// The preset word layout, read through a cursor that refuses to pass the end
// of the bytes, into a temporary record that replaces the caller's only once
// the whole file has been read.
#include "kscommon/particles/particlePreset.h"

#include <bit>
#include <cstring>

#include "baselib/utf8decode.h"

namespace {

// High surrogates run from 0xD800 to 0xDBFF and low ones from 0xDC00 to 0xDFFF; kSurrogateEnd is
// exclusive.
constexpr int32_t kSurrogateFirst = 0xD800, kLowSurrogateFirst = 0xDC00, kSurrogateEnd = 0xE000;

// All samples are 0, and only the first and last control points are set to 1.
TPresetCurve ZeroCurveWithEnds() { return TPresetCurve::Flat(0); }

// Reads little-endian 32-bit words. The position advances only when a read succeeds, and it never
// exceeds size_.
class TWordReader {
 public:
  TWordReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  bool Int(int32_t& out) {
    // Written as size_ - position_ so that the check cannot overflow.
    if (size_ - position_ < 4) return false;
    const uint8_t* p = bytes_ + position_;
    // The bytes 01 00 00 00 give 1.
    out = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
    position_ += 4;
    return true;
  }
  bool Float(float& out) {
    int32_t word = 0;
    if (!Int(word)) return false;
    // The word's bits are reinterpreted as a float, not converted from an integer.
    out = std::bit_cast<float>(word);
    return true;
  }
  bool Curve(TPresetCurve& curve) {
    // The samples are interleaved: each value is followed by its control point.
    for (int i = 0; i < TPresetCurve::kSamples; ++i)
      if (!Float(curve.values[i]) || !Int(curve.controlPoints[i])) return false;
    return true;
  }
  // UTF-16 units up to a 0 unit, then filler up to the next whole word.
  bool Path(std::string& utf8, std::string& problem) {
    const size_t start = position_;
    size_t units = 0;
    for (;; ++units) {
      // Checks that the unit at index units lies within the bytes before reading it. A missing 0
      // unit fails here rather than reading past the end.
      if (size_ - start < 2 * units + 2) {
        problem = "the texture path has no end";
        return false;
      }
      if (Unit(start, units) == 0) break;
    }
    // The units and the 0 unit take 2 * units + 2 bytes, rounded up to whole words. Three units
    // give 8 bytes (two words); one unit gives 4 bytes (one word).
    const size_t words = (2 * units + 5) / 4;
    // The 0 unit can be present while the filler is not. Two units need 8 bytes, but the 0 unit
    // ends at byte 6.
    if (size_ - start < 4 * words) {
      problem = "the texture path is cut short";
      return false;
    }
    utf8.clear();
    for (size_t i = 0; i < units; ++i) {
      long codePoint = Unit(start, i);
      if (codePoint >= kSurrogateFirst && codePoint < kSurrogateEnd) {
        const long low = i + 1 < units ? Unit(start, i + 1) : 0;
        // A lone low surrogate, or a high one not followed by a low one, rejects the path.
        if (codePoint >= kLowSurrogateFirst || low < kLowSurrogateFirst || low >= kSurrogateEnd) {
          problem = "the texture path is not valid UTF-16";
          return false;
        }
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        codePoint = 0x10000 + ((codePoint - kSurrogateFirst) << 10) + (low - kLowSurrogateFirst);
        ++i;
      }
      AppendUtf8(utf8, codePoint);
    }
    // Skips the 0 unit and the filler together.
    position_ = start + 4 * words;
    return true;
  }

 private:
  long Unit(size_t start, size_t index) const {
    const uint8_t* p = bytes_ + start + 2 * index;
    return static_cast<long>(p[0] | p[1] << 8);
  }

  const uint8_t* bytes_;
  size_t size_;
  size_t position_ = 0;
};

class TWordWriter {
 public:
  // The output vector is emptied first, so earlier contents are replaced.
  explicit TWordWriter(std::vector<uint8_t>& bytes) : bytes_(bytes) { bytes_.clear(); }
  void Int(int32_t value) {
    const auto word = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(word >> shift));
  }
  void Float(float value) { Int(std::bit_cast<int32_t>(value)); }
  void Curve(const TPresetCurve& curve) {
    for (int i = 0; i < TPresetCurve::kSamples; ++i) {
      Float(curve.values[i]);
      Int(curve.controlPoints[i]);
    }
  }
  void Unit(uint32_t unit) {
    bytes_.push_back(static_cast<uint8_t>(unit));
    bytes_.push_back(static_cast<uint8_t>(unit >> 8));
  }
  // UTF-16 with a 0 unit, zero-filled to a whole word; false for text that
  // is not UTF-8.
  bool Path(const std::string& utf8) {
    const size_t start = bytes_.size();
    const char* cursor = utf8.data();
    const char* end = cursor + utf8.size();
    size_t units = 0;
    while (cursor < end) {
      const auto lead = static_cast<unsigned char>(*cursor++);
      long codePoint = lead;
      if (lead >= 0x80) codePoint = DecodeUtf8Sequence(lead, &cursor, end);
      // A negative result from DecodeUtf8Sequence, a surrogate code point or a value above
      // 0x10FFFF makes the path fail.
      if (codePoint < 0 || (codePoint >= kSurrogateFirst && codePoint < kSurrogateEnd) || codePoint > 0x10FFFF)
        return false;
      if (codePoint >= 0x10000) {
        // 0x1F600 - 0x10000 = 0xF600, which gives high D83D (0xF600 >> 10 = 0x3D) and low DE00
        // (0xF600 & 0x3FF = 0x200).
        Unit(static_cast<uint32_t>(kSurrogateFirst + ((codePoint - 0x10000) >> 10)));
        Unit(static_cast<uint32_t>(kLowSurrogateFirst + ((codePoint - 0x10000) & 0x3FF)));
        units += 2;
      } else {
        Unit(static_cast<uint32_t>(codePoint));
        ++units;
      }
    }
    // The zero padding also writes the 0 unit. One unit (2 bytes) grows to 4 bytes; two units (4
    // bytes) grow to 8.
    bytes_.resize(start + 4 * ((2 * units + 5) / 4), 0);  // the 0 unit and the filler
    return true;
  }

 private:
  std::vector<uint8_t>& bytes_;
};

// Words 1 to 1036: everything of version 1.
bool ReadSettings(TWordReader& in, TParticlePreset& p) {
  // The && chain stops at the first short read, leaving the later fields as they were.
  bool ok = in.Int(p.materialMode) && in.Int(p.tilesX) && in.Int(p.tilesY) && in.Int(p.type) && in.Int(p.posX) &&
            in.Int(p.posY) && in.Int(p.rotationX) && in.Int(p.rotationZ) && in.Int(p.emitterType) && in.Int(p.phiX) &&
            in.Int(p.phiY) && in.Int(p.sizeX) && in.Int(p.sizeY) && in.Int(p.sizeZ) && in.Int(p.maxParticles) &&
            in.Float(p.perTime) && in.Float(p.minSize) && in.Float(p.maxSize) && in.Float(p.minVelocity) &&
            in.Float(p.maxVelocity) && in.Int(p.minLife) && in.Int(p.maxLife) && in.Int(p.minColour) &&
            in.Int(p.maxColour);
  for (int32_t& colour : p.blendColours) ok = ok && in.Int(colour);
  for (TPresetCurve& curve : p.colourCurves) ok = ok && in.Curve(curve);
  return ok && in.Int(p.forceType) && in.Float(p.forceStrength) && in.Float(p.forceRotationX) &&
         in.Float(p.forceRotationZ) && in.Float(p.forceX) && in.Float(p.forceY) && in.Float(p.forceZ) &&
         in.Float(p.forceBlend) && in.Curve(p.sizeCurve);
}

void WriteSettings(TWordWriter& out, const TParticlePreset& p) {
  // The order must match ReadSettings field for field, since the format has no names or tags.
  for (int32_t value : {p.materialMode, p.tilesX, p.tilesY, p.type, p.posX, p.posY, p.rotationX, p.rotationZ,
                        p.emitterType, p.phiX, p.phiY, p.sizeX, p.sizeY, p.sizeZ, p.maxParticles})
    out.Int(value);
  for (float value : {p.perTime, p.minSize, p.maxSize, p.minVelocity, p.maxVelocity}) out.Float(value);
  for (int32_t value : {p.minLife, p.maxLife, p.minColour, p.maxColour}) out.Int(value);
  for (int32_t colour : p.blendColours) out.Int(colour);
  for (const TPresetCurve& curve : p.colourCurves) out.Curve(curve);
  out.Int(p.forceType);
  for (float value : {p.forceStrength, p.forceRotationX, p.forceRotationZ, p.forceX, p.forceY, p.forceZ, p.forceBlend})
    out.Float(value);
  out.Curve(p.sizeCurve);
}

}  // namespace

TPresetCurve TPresetCurve::Flat(float value) {
  TPresetCurve curve;
  curve.values.fill(value);
  // Only the first and last control points are set to 1; all others stay as TPresetCurve
  // initialises them.
  curve.controlPoints.front() = curve.controlPoints.back() = 1;
  return curve;
}

bool ParseParticlePreset(const uint8_t* bytes, size_t size, TParticlePreset& preset, std::string& problem) {
  // The size is checked before anything is read.
  if (size > TParticlePreset::kMaxFileBytes) {
    problem = "the file is too large for a preset";
    return false;
  }
  TWordReader in(bytes, size);
  // Reading goes into a local record, so the caller's preset is untouched on any failure.
  TParticlePreset read;
  if (!in.Int(read.version)) {
    problem = "the file has no version";
    return false;
  }
  if (read.version < 0) {
    problem = "the version is negative";
    return false;
  }
  // Version 0 holds only the version word; every other field keeps its default.
  if (read.version >= 1 && !ReadSettings(in, read)) {
    problem = "the settings are cut short";
    return false;
  }
  // Path sets its own problem text.
  if (read.version >= 2 && !in.Path(read.texture, problem)) return false;
  if (read.version >= 3 && !in.Int(read.activeStages)) {
    problem = "the colour stage count is missing";
    return false;
  }
  if (read.version >= 4 && !in.Curve(read.tileCurve)) {
    problem = "the tile curve is cut short";
    return false;
  }
  // Files older than version 4 have no tile curve and get a zero curve with set ends.
  if (read.version < 4) read.tileCurve = ZeroCurveWithEnds();
  if (read.version >= 5 && !in.Int(read.maxTile)) {
    problem = "the last tile is missing";
    return false;
  }
  // Version 6 readers may find two more floats meant for the camera of a
  // whole system; an emitter has no use for them.
  preset = read;
  return true;
}

bool FormatParticlePreset(const TParticlePreset& preset, std::vector<uint8_t>& bytes) {
  TWordWriter out(bytes);
  // Always writes the current version with every section, whatever version the preset was read
  // from.
  out.Int(TParticlePreset::kWrittenVersion);
  WriteSettings(out, preset);
  // Fails for a texture path that is not valid UTF-8.
  if (!out.Path(preset.texture)) return false;
  out.Int(preset.activeStages);
  out.Curve(preset.tileCurve);
  out.Int(preset.maxTile);
  // Also fails when the written file exceeds the size that ParseParticlePreset accepts.
  return bytes.size() <= TParticlePreset::kMaxFileBytes;
}
