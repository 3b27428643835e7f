// Value codecs of the KBIN stream. List counts are checked against the bytes
// that remain before a list is sized by them.
#include "datastruct/kbinValues.h"

#include <cstddef>

#include "datastruct/data.h"
#include "datastruct/valuetypes.h"

namespace kbin {
namespace {

template <class T>
T& As(void* slot) {
  return *static_cast<T*>(slot);
}

void WriteSprite(TWriter& out, const TSprite& sprite) {
  out.String(sprite.GetPath());
  out.I32(sprite.GetPause());
  out.String(sprite.GetName());
  out.I32(sprite.GetPosition().x);
  out.I32(sprite.GetPosition().y);
  out.I32(sprite.GetTransparency());
  out.I32(sprite.GetTransparencyColor());
}

void ReadSprite(TCursor& in, TSprite& sprite) {
  sprite.Reset();
  in.String(sprite.GetPath());
  sprite.SetPause(in.I32());
  in.String(sprite.GetName());
  TPoint position;
  position.x = in.I32();
  position.y = in.I32();
  sprite.SetPosition(position, -1.0f);
  const int kind = in.I32();
  const int color = in.I32();
  // The colour travels whatever the kind and reads back as it was written.
  sprite.SetTransparency(eTransparencyColorKey, color);
  sprite.SetTransparency(kind, color);
}

void WriteRect(TWriter& out, const TRect& rect) {
  out.I32(rect.x);
  out.I32(rect.y);
  out.I32(rect.width);
  out.I32(rect.height);
}

void ReadRect(TCursor& in, TRect& rect) {
  rect.x = in.I32();
  rect.y = in.I32();
  rect.width = in.I32();
  rect.height = in.I32();
}

void WriteLink(TWriter& out, const TLink& link) {
  out.I32(link.GetObjectId().GetObjectId());
  out.I32(link.GetObjectId().GetTableId());
  out.U8(link.IsAny() ? 1 : 0);
  out.U8(link.IsParentLink() ? 1 : 0);
}

// Smallest encoded size of a list element, for the count check.
constexpr uint32_t kStringMin = 4;
constexpr uint32_t kSpriteMin = 4 + 4 + 4 + 4 * 4;
constexpr uint32_t kLinkSize = 10;
constexpr uint32_t kTextMin = 4 + 4 + 4;

template <class T, class ReadOne>
void ReadList(TCursor& in, std::vector<T>& list, uint32_t elementSize, ReadOne readOne) {
  list.clear();
  const uint32_t n = in.Count(elementSize);
  list.resize(n);
  for (T& element : list) readOne(element);
  if (!in.Ok()) list.clear();
}

}  // namespace

void WriteFieldValue(TWriter& out, void* slot, int kind) {
  switch (kind) {
    case eKindBool: out.U8(As<bool>(slot) ? 1 : 0); break;
    case eKindInt: out.I32(As<int32_t>(slot)); break;
    case eKindString: out.String(As<TUtf8String>(slot)); break;
    case eKindPath: {
      TUtf8String& path = As<TUtf8String>(slot);
      UseForwardSlashes(path);
      out.String(path);
      break;
    }
    case eKindFloat: out.F32(As<float>(slot)); break;
    case eKindVRect:
      out.U32(static_cast<uint32_t>(As<TVRect>(slot).size()));
      for (const TRect& rect : As<TVRect>(slot)) WriteRect(out, rect);
      break;
    case eKindVSprite:
      out.U32(static_cast<uint32_t>(As<TVSprite>(slot).size()));
      for (const TSprite& sprite : As<TVSprite>(slot)) WriteSprite(out, sprite);
      break;
    case eKindVPoint:
      out.U32(static_cast<uint32_t>(As<TVPoint>(slot).size()));
      for (const TPoint& point : As<TVPoint>(slot)) out.I32(point.x), out.I32(point.y);
      break;
    case eKindVString:
    case eKindVPath:
      out.U32(static_cast<uint32_t>(As<TVString>(slot).size()));
      for (const TUtf8String& text : As<TVString>(slot)) out.String(text);
      break;
    case eKindVInt:
      out.U32(static_cast<uint32_t>(As<TVInt>(slot).size()));
      for (int32_t value : As<TVInt>(slot)) out.I32(value);
      break;
    case eKindVFloat:
      out.U32(static_cast<uint32_t>(As<TVFloat>(slot).size()));
      for (float value : As<TVFloat>(slot)) out.F32(value);
      break;
    case eKindPoint: out.I32(As<TPoint>(slot).x), out.I32(As<TPoint>(slot).y); break;
    case eKindRect: WriteRect(out, As<TRect>(slot)); break;
    case eKindSprite: WriteSprite(out, As<TSprite>(slot)); break;
    case eKindLink: WriteLink(out, As<TLink>(slot)); break;
    case eKindLinks:
      out.U32(static_cast<uint32_t>(As<TLinks>(slot).size()));
      for (const TLink& link : As<TLinks>(slot)) WriteLink(out, link);
      break;
    case eKindVText:
      out.U32(static_cast<uint32_t>(As<TVText>(slot).size()));
      for (const TTextEntry& entry : As<TVText>(slot)) {
        out.String(entry.text);
        out.String(entry.path);
        out.I32(entry.language);
      }
      break;
    default: break;
  }
}

void ReadLink(TCursor& in, TLink& link, int fieldId) {
  const int32_t id = in.I32();
  const int32_t table = in.I32();
  const bool any = in.U8() != 0;
  const bool parent = in.U8() != 0;
  link.Set(id, table, fieldId, parent, any);
}

bool ReadFieldValue(TCursor& in, void* slot, int kind, int fieldId) {
  switch (kind) {
    case eKindBool: As<bool>(slot) = in.U8() != 0; break;
    case eKindInt: As<int32_t>(slot) = in.I32(); break;
    case eKindString:
    case eKindPath: in.String(As<TUtf8String>(slot)); break;
    case eKindFloat: As<float>(slot) = in.F32(); break;
    case eKindVRect: ReadList(in, As<TVRect>(slot), 16, [&](TRect& rect) { ReadRect(in, rect); }); break;
    case eKindVSprite: ReadList(in, As<TVSprite>(slot), kSpriteMin, [&](TSprite& s) { ReadSprite(in, s); }); break;
    case eKindVPoint:
      ReadList(in, As<TVPoint>(slot), 8, [&](TPoint& point) {
        point.x = in.I32();
        point.y = in.I32();
      });
      break;
    case eKindVString:
    case eKindVPath: ReadList(in, As<TVString>(slot), kStringMin, [&](TUtf8String& text) { in.String(text); }); break;
    case eKindVInt: ReadList(in, As<TVInt>(slot), 4, [&](int32_t& value) { value = in.I32(); }); break;
    case eKindVFloat: ReadList(in, As<TVFloat>(slot), 4, [&](float& value) { value = in.F32(); }); break;
    case eKindPoint:
      As<TPoint>(slot).x = in.I32();
      As<TPoint>(slot).y = in.I32();
      break;
    case eKindRect: ReadRect(in, As<TRect>(slot)); break;
    case eKindSprite: ReadSprite(in, As<TSprite>(slot)); break;
    case eKindLink: ReadLink(in, As<TLink>(slot), fieldId); break;
    case eKindLinks:
      ReadList(in, As<TLinks>(slot), kLinkSize, [&](TLink& link) { ReadLink(in, link, fieldId); });
      break;
    case eKindVText:
      ReadList(in, As<TVText>(slot), kTextMin, [&](TTextEntry& entry) {
        in.String(entry.text);
        in.String(entry.path);
        entry.language = in.I32();
      });
      break;
    default: return false;
  }
  return true;
}

bool SkipFieldValue(TCursor& in, int kind) {
  if (!IsValueKind(kind)) return false;
  // Room for the largest in-memory value of any kind.
  alignas(std::max_align_t) std::byte scratch[128];
  static_assert(sizeof(TSprite) <= sizeof(scratch) && sizeof(TVText) <= sizeof(scratch));
  ConstructValue(kind, scratch);
  const bool known = ReadFieldValue(in, scratch, kind, -1);
  DestroyValue(kind, scratch, nullptr);
  return known;
}

}  // namespace kbin
