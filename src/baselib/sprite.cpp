// TSprite copying, comparison and its table text form.
#include "baselib/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "baselib/clampToInt.h"
#include "baselib/tabletext.h"

namespace {

int IntFieldOr(const TTableTextValue& table, std::string_view key, int fallback) {
  const TTableTextValue* value = table.Find(key);
  // A missing field, or one holding anything but a number, gives the fallback. For example, x='3'
  // written as a string reads as the fallback.
  if (value && value->kind == TTableTextValue::kNumber) return ClampToInt(value->number);
  return fallback;
}

// A transparency written as a script-global name reads as its kind.
int TransparencyField(const TTableTextValue& table) {
  const TTableTextValue* value = table.Find("transparency");
  if (value && value->kind == TTableTextValue::kName) {
    // The name is matched against TransparencyName's spelling of each kind, so
    // "eTransparencyAlpha" reads as eTransparencyAlpha.
    for (int kind : {eTransparencyNone, eTransparencyColorKey, eTransparencyAlpha, eTransparencyUndefined})
      if (value->text == TransparencyName(kind)) return kind;
    return eTransparencyUndefined;  // an unknown global is nil
  }
  // A numeric transparency is taken as written; a missing one reads as undefined.
  return IntFieldOr(table, "transparency", eTransparencyUndefined);
}

// Strings as scripts convert them: numbers become their text, anything else
// that is not a string becomes empty.
std::string StringValue(const TTableTextValue& value) {
  if (value.kind == TTableTextValue::kString) return value.text;
  if (value.kind == TTableTextValue::kNumber) {
    char text[32];
    // %.14g drops trailing zeros: 3 gives "3", 2.5 gives "2.5" and 1e20 gives "1e+20".
    std::snprintf(text, sizeof text, "%.14g", value.number);
    return text;
  }
  return {};
}

}  // namespace

const char* TransparencyName(int kind) {
  switch (kind) {
    case eTransparencyAlpha:
      return "eTransparencyAlpha";
    case eTransparencyNone:
      return "eTransparencyNone";
    case eTransparencyColorKey:
      return "eTransparencyColorKey";
    // Every kind outside the three named ones, undefined included, is written with this one name,
    // which TransparencyField reads back as eTransparencyUndefined.
    default:
      return "eTransparencyUndefined";
  }
}

TSprite::TSprite(TSprite&& other) noexcept { *this = std::move(other); }

TSprite& TSprite::operator=(TSprite&& other) noexcept {
  if (this == &other) return *this;
  // The two strings are moved and everything else is copied, width and height included.
  name_.Move(other.name_);
  path_.Move(other.path_);
  CopyPlainFields(other);
  width_ = other.width_;
  height_ = other.height_;
  return *this;
}

// Unlike CopyFrom, Assign also copies width and height.
void TSprite::Assign(const TSprite& other) {
  if (this == &other) return;
  CopyFrom(other);
  width_ = other.width_;
  height_ = other.height_;
}

void TSprite::CopyFrom(const TSprite& other) {
  if (this == &other) return;
  CopyPlainFields(other);
  path_ = other.path_;
  name_ = other.name_;
}

void TSprite::CopyPlainFields(const TSprite& other) {
  x_ = other.x_;
  y_ = other.y_;
  scale_ = other.scale_;
  colorKey_ = other.colorKey_;
  transparency_ = other.transparency_;
  flags_ = other.flags_;
  pause_ = other.pause_;
}

void TSprite::Reset() {
  name_.Clear();
  path_.Clear();
  x_ = 0;
  y_ = 0;
  colorKey_ = 0;
  flags_ = 0;
  scale_ = kDefaultScale;
  transparency_ = eTransparencyUndefined;
  pause_ = -1;
}

bool TSprite::operator==(const TSprite& other) const {
  if (transparency_ != other.transparency_) return false;
  // The colour key counts only under colour-key transparency. Scale, width, height and every flag
  // but mirroring are left out of the comparison.
  if (transparency_ == eTransparencyColorKey && colorKey_ != other.colorKey_) return false;
  return pause_ == other.pause_ && path_ == other.path_ && x_ == other.x_ && y_ == other.y_ &&
         IsMirrored() == other.IsMirrored() && name_ == other.name_;
}

bool TSprite::DiffersInPicture(const TSprite& other) const {
  if (GetPathString() != other.GetPathString() || transparency_ != other.transparency_) return true;
  return transparency_ == eTransparencyColorKey && colorKey_ != other.colorKey_;
}

bool TSprite::MatchesTransparency(const TSprite& other) const {
  // The comparison is one-sided, with `other` as the pattern. An undefined pattern matches any
  // sprite, and a colour-key pattern checks only the key, not this sprite's kind.
  if (other.transparency_ == eTransparencyUndefined) return true;
  if (other.transparency_ == eTransparencyColorKey) return colorKey_ == other.colorKey_;
  return transparency_ == other.transparency_;
}

void TSprite::SetPosition(TPoint position, float scale) {
  x_ = position.x;
  y_ = position.y;
  // A scale of zero or less keeps the current one; FromText passes -1 for this reason.
  if (scale > 0) scale_ = scale;
}

void TSprite::SetTransparency(int kind, int color) {
  transparency_ = kind;
  // Other kinds leave the stored colour key untouched.
  if (kind == eTransparencyColorKey) colorKey_ = color;
}

std::string TSprite::ToString() const {
  std::string path = path_.CStr();
  // This is the inverse of the replacement in FromText, so the text form always uses "\".
  std::replace(path.begin(), path.end(), '/', '\\');
  const char* format = "{path='%s',position={x=%d,y=%d},transparency=%s,transpcolor=%d,pause=%d}";
  const char* kind = TransparencyName(transparency_);
  // The first call only measures. The string gets one more byte for snprintf's terminator, which
  // the resize then drops.
  const int length = std::snprintf(nullptr, 0, format, path.c_str(), x_, y_, kind, colorKey_, pause_);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, path.c_str(), x_, y_, kind, colorKey_, pause_);
  text.resize(static_cast<size_t>(length));
  return text;
}

bool TSprite::FromText(std::string_view text) {
  TTableTextValue table;
  if (!ParseTableText(text, &table)) return false;
  const TTableTextValue* path = table.Find("path");
  // Without a path the text is refused before any field changes, so the sprite stays as it was.
  if (!path || path->kind == TTableTextValue::kNil) return false;

  // The text form writes paths with "\"; inside the program they use "/".
  std::string pathText = StringValue(*path);
  std::replace(pathText.begin(), pathText.end(), '\\', '/');
  path_.AssignWx(pathText);

  TPoint position;
  const TTableTextValue* point = table.Find("position");
  if (point && point->kind == TTableTextValue::kTable) {
    // A point without y keeps the x already read, as scripts read points.
    position.x = IntFieldOr(*point, "x", 0);
    // Example: {y=7} reads as (0,0), because y is read only when x is present.
    if (point->Find("x")) position.y = IntFieldOr(*point, "y", 0);
  }
  SetPosition(position, -1.0f);
  // A missing transpcolor gives -1, but it is stored only for colour-key transparency.
  SetTransparency(TransparencyField(table), IntFieldOr(table, "transpcolor", -1));
  SetPause(IntFieldOr(table, "pause", -1));
  return true;
}
