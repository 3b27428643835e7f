// TSprite: the value that names a picture and says how it is drawn (path,
// position, transparency, scale, animation pause, mirror flag, name) plus the
// picture's pixel size once a picture has been read. The data store keeps it
// as a field value, scripts see it as a table, and drawable pictures derive
// from it. The picture size belongs to the loaded picture, so copies made by
// the copy constructor and CopyFrom leave it at 0; only assignment copies it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "baselib/geometry.h"
#include "baselib/utf8string.h"

// Transparency kinds; the names are also script globals and the text form.
enum TTransparency : int {
  eTransparencyUndefined = -1,
  eTransparencyNone = 0,
  eTransparencyColorKey = 1,
  eTransparencyAlpha = 2,
};

class TSprite {
 public:
  static constexpr uint8_t kFlagAlpha = 0x01;
  static constexpr uint8_t kFlagMirrored = 0x02;
  static constexpr float kDefaultScale = 100.0f;

  TSprite() = default;
  explicit TSprite(const std::filesystem::path& file) { path_.AssignPath(file); }
  TSprite(const TSprite& other) { CopyFrom(other); }
  // Relocation (e.g. inside a growing list) keeps the whole value.
  TSprite(TSprite&& other) noexcept;
  TSprite& operator=(const TSprite& other) {
    Assign(other);
    return *this;
  }
  TSprite& operator=(TSprite&& other) noexcept;
  virtual ~TSprite() = default;

  // Every field, the picture size included.
  void Assign(const TSprite& other);
  // Every field but the picture size; pictures override it to reload.
  virtual void CopyFrom(const TSprite& other);
  // Every field but the picture size back to its default.
  void Reset();

  // Compares what a stored value means: kind (and colour key for kind 1),
  // pause, path, position, mirror bit and name; not scale, size or alpha.
  bool operator==(const TSprite& other) const;
  bool operator!=(const TSprite& other) const { return !(*this == other); }
  // True when the other value needs another picture or another transparency.
  bool DiffersInPicture(const TSprite& other) const;
  bool MatchesTransparency(const TSprite& other) const;

  TUtf8String& GetName() { return name_; }
  const TUtf8String& GetName() const { return name_; }
  std::string GetNameString() const { return name_.ToWx(); }
  void SetName(const TUtf8String& name) { name_ = name; }
  TUtf8String& GetPath() { return path_; }
  const TUtf8String& GetPath() const { return path_; }
  void SetPath(const TUtf8String& path) { path_ = path; }
  std::filesystem::path GetPathString() const { return Utf8ToFileName(path_); }
  bool IsPathEmpty() const { return !path_.HasText(); }

  TPoint GetPosition() const { return {x_, y_}; }
  // The scale changes only when the given one is above 0 (callers pass -1).
  void SetPosition(TPoint position, float scale);
  float GetScale() const { return scale_; }

  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  void SetSize(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
  }
  float GetScaledWidth() const { return static_cast<float>(width_) * scale_ / 100.0f; }
  float GetScaledHeight() const { return static_cast<float>(height_) * scale_ / 100.0f; }

  int GetTransparency() const { return transparency_; }
  int GetTransparencyColor() const { return colorKey_; }
  // The colour is kept only for the colour-key kind.
  void SetTransparency(int kind, int color);
  void SetColorKey(int color) { SetTransparency(eTransparencyColorKey, color); }

  bool HasAlpha() const { return (flags_ & kFlagAlpha) != 0; }
  void SetAlpha() { flags_ |= kFlagAlpha; }
  bool IsMirrored() const { return (flags_ & kFlagMirrored) != 0; }
  // Sets the mirror bit; the argument is ignored and the bit never cleared,
  // which the project upgrade relies on.
  void SetMirrored(bool = true) { flags_ |= kFlagMirrored; }
  uint8_t GetFlags() const { return flags_; }

  int GetPause() const { return pause_; }
  // Kept as 16 bits.
  void SetPause(int pause) { pause_ = static_cast<int16_t>(pause); }

  // "{path='..',position={x=..,y=..},transparency=..,transpcolor=..,pause=..}"
  // with the path's "/" written as "\".
  std::string ToString() const;
  // Reads a text in the form ToString writes. Answers false, leaving the value
  // unchanged, when the text is no such table or names no path.
  bool FromText(std::string_view text);

 private:
  // Every scalar field but the picture size.
  void CopyPlainFields(const TSprite& other);

  TUtf8String name_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t colorKey_ = 0;
  TUtf8String path_;
  uint8_t flags_ = 0;
  int32_t transparency_ = eTransparencyUndefined;
  float scale_ = kDefaultScale;
  int16_t pause_ = -1;
};

// The script-global name of a transparency kind; "eTransparencyUndefined"
// for every unknown kind.
const char* TransparencyName(int kind);
