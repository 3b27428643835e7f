// Value codecs of the KBIN stream. List counts are checked against the bytes
// that remain before a list is sized by them.
#include "datastruct/kbinValues.h"

#include <cstddef>

#include "datastruct/data.h"
#include "datastruct/valuetypes.h"

namespace kbin {
namespace {

// Writes seven items in this order: path, pause, name, x, y, transparency kind and colour.
// ReadSprite and SkipSprite walk the same order, so all three change together.
void WriteSprite(TWriter& out, const TSprite& sprite) {
  out.String(sprite.GetPath());
  out.I32(sprite.GetPause());
  out.String(sprite.GetName());
  out.I32(sprite.GetPosition().x);
  out.I32(sprite.GetPosition().y);
  out.I32(sprite.GetTransparency());
  out.I32(sprite.GetTransparencyColor());
}

// Reset comes first so nothing of the sprite's earlier value survives into the one read.
void ReadSprite(TCursor& in, TSprite& sprite) {
  sprite.Reset();
  in.String(sprite.GetPath());
  sprite.SetPause(in.I32());
  in.String(sprite.GetName());
  TPoint position;
  position.x = in.I32();
  position.y = in.I32();
  // The second argument is passed exactly as SetPosition receives it elsewhere in this reader.
  sprite.SetPosition(position, -1.0f);
  const int kind = in.I32();
  const int color = in.I32();
  // The colour travels whatever the kind and reads back as it was written.
  sprite.SetTransparency(eTransparencyColorKey, color);
  sprite.SetTransparency(kind, color);
}

// Four I32 make 16 bytes; that figure is the element size of rect lists and the skip of a single
// rect.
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

// Writes two I32 and two U8, which is 10 bytes (kLinkSize). The link's field id is not written:
// ReadLink takes it from the field being read.
void WriteLink(TWriter& out, const TLink& link) {
  out.I32(link.GetObjectId().GetObjectId());
  out.I32(link.GetObjectId().GetTableId());
  out.U8(link.IsAny() ? 1 : 0);
  out.U8(link.IsParentLink() ? 1 : 0);
}

// Smallest encoded size of a list element, for the count check.
constexpr uint32_t kStringMin = 4;
// A sprite with empty path and name still has two 4-byte lengths, the pause and four I32: 4 + 4 +
// 4 + 16 = 28 bytes.
constexpr uint32_t kSpriteMin = 4 + 4 + 4 + 4 * 4;
// A text entry with empty text and path has two 4-byte lengths and the language: 12 bytes.
constexpr uint32_t kTextMin = 4 + 4 + 4;

// The list is sized only after Count has checked n against the bytes that remain. For example, a
// damaged count of a million ints with 40 bytes left cannot allocate a million elements. If an
// element read runs short, the cursor is no longer Ok and the list is emptied, so no half-read
// list stays in the slot.
template <class T, class ReadOne>
void ReadList(TCursor& in, std::vector<T>& list, uint32_t elementSize, ReadOne readOne) {
  list.clear();
  const uint32_t n = in.Count(elementSize);
  list.resize(n);
  for (T& element : list) readOne(element);
  if (!in.Ok()) list.clear();
}

}  // namespace

// Each list kind writes a U32 count followed by its elements, in the order ReadFieldValue and
// SkipFieldValue expect. A kind with no case writes nothing at all.
void WriteFieldValue(TWriter& out, void* slot, int kind) {
  switch (kind) {
    case eKindBool: out.U8(SlotAs<bool>(slot) ? 1 : 0); break;
    case eKindInt: out.I32(SlotAs<int32_t>(slot)); break;
    case eKindString: out.String(SlotAs<TUtf8String>(slot)); break;
    case eKindPath: {
      TUtf8String& path = SlotAs<TUtf8String>(slot);
      // The slashes are changed in the slot itself, so the object keeps them after the save, not
      // only the stream.
      UseForwardSlashes(path);
      out.String(path);
      break;
    }
    case eKindFloat: out.F32(SlotAs<float>(slot)); break;
    case eKindVRect:
      out.U32(static_cast<uint32_t>(SlotAs<TVRect>(slot).size()));
      for (const TRect& rect : SlotAs<TVRect>(slot)) WriteRect(out, rect);
      break;
    case eKindVSprite:
      out.U32(static_cast<uint32_t>(SlotAs<TVSprite>(slot).size()));
      for (const TSprite& sprite : SlotAs<TVSprite>(slot)) WriteSprite(out, sprite);
      break;
    case eKindVPoint:
      out.U32(static_cast<uint32_t>(SlotAs<TVPoint>(slot).size()));
      // The comma operator writes x, then y: 8 bytes per point, the element size the reader uses.
      for (const TPoint& point : SlotAs<TVPoint>(slot)) out.I32(point.x), out.I32(point.y);
      break;
    case eKindVString:
    case eKindVPath:
      // Lists of strings and lists of paths share TVString and one encoding; unlike a single path,
      // a path list is written with its backslashes unchanged.
      out.U32(static_cast<uint32_t>(SlotAs<TVString>(slot).size()));
      for (const TUtf8String& text : SlotAs<TVString>(slot)) out.String(text);
      break;
    case eKindVInt:
      out.U32(static_cast<uint32_t>(SlotAs<TVInt>(slot).size()));
      for (int32_t value : SlotAs<TVInt>(slot)) out.I32(value);
      break;
    case eKindVFloat:
      out.U32(static_cast<uint32_t>(SlotAs<TVFloat>(slot).size()));
      for (float value : SlotAs<TVFloat>(slot)) out.F32(value);
      break;
    case eKindPoint: out.I32(SlotAs<TPoint>(slot).x), out.I32(SlotAs<TPoint>(slot).y); break;
    case eKindRect: WriteRect(out, SlotAs<TRect>(slot)); break;
    case eKindSprite: WriteSprite(out, SlotAs<TSprite>(slot)); break;
    case eKindLink: WriteLink(out, SlotAs<TLink>(slot)); break;
    case eKindLinks:
      out.U32(static_cast<uint32_t>(SlotAs<TLinks>(slot).size()));
      for (const TLink& link : SlotAs<TLinks>(slot)) WriteLink(out, link);
      break;
    case eKindVText:
      out.U32(static_cast<uint32_t>(SlotAs<TVText>(slot).size()));
      for (const TTextEntry& entry : SlotAs<TVText>(slot)) {
        out.String(entry.text);
        out.String(entry.path);
        out.I32(entry.language);
      }
      break;
    default: break;
  }
}

// Reads in WriteLink's order: the any flag comes before the parent flag in the stream, but Set
// takes parent before any.
void ReadLink(TCursor& in, TLink& link, int fieldId) {
  const int32_t id = in.I32();
  const int32_t table = in.I32();
  const bool any = in.U8() != 0;
  const bool parent = in.U8() != 0;
  link.Set(id, table, fieldId, parent, any);
}

// String and Path share one encoding, and so do VString and VPath. A kind with no case reads
// nothing and answers false. A short payload still answers true, so the caller must check the
// cursor.
bool ReadFieldValue(TCursor& in, void* slot, int kind, int fieldId) {
  switch (kind) {
    case eKindBool: SlotAs<bool>(slot) = in.U8() != 0; break;
    case eKindInt: SlotAs<int32_t>(slot) = in.I32(); break;
    case eKindString:
    case eKindPath: in.String(SlotAs<TUtf8String>(slot)); break;
    case eKindFloat: SlotAs<float>(slot) = in.F32(); break;
    // 16 bytes is four I32 per rect, as WriteRect writes it.
    case eKindVRect: ReadList(in, SlotAs<TVRect>(slot), 16, [&](TRect& rect) { ReadRect(in, rect); }); break;
    case eKindVSprite: ReadList(in, SlotAs<TVSprite>(slot), kSpriteMin, [&](TSprite& s) { ReadSprite(in, s); }); break;
    case eKindVPoint:
      ReadList(in, SlotAs<TVPoint>(slot), 8, [&](TPoint& point) {
        point.x = in.I32();
        point.y = in.I32();
      });
      break;
    case eKindVString:
    case eKindVPath: ReadList(in, SlotAs<TVString>(slot), kStringMin, [&](TUtf8String& text) { in.String(text); }); break;
    case eKindVInt: ReadList(in, SlotAs<TVInt>(slot), 4, [&](int32_t& value) { value = in.I32(); }); break;
    case eKindVFloat: ReadList(in, SlotAs<TVFloat>(slot), 4, [&](float& value) { value = in.F32(); }); break;
    case eKindPoint:
      SlotAs<TPoint>(slot).x = in.I32();
      SlotAs<TPoint>(slot).y = in.I32();
      break;
    case eKindRect: ReadRect(in, SlotAs<TRect>(slot)); break;
    case eKindSprite: ReadSprite(in, SlotAs<TSprite>(slot)); break;
    case eKindLink: ReadLink(in, SlotAs<TLink>(slot), fieldId); break;
    case eKindLinks:
      // Each link in the list gets the same field id, that of the field being read.
      ReadList(in, SlotAs<TLinks>(slot), kLinkSize, [&](TLink& link) { ReadLink(in, link, fieldId); });
      break;
    case eKindVText:
      ReadList(in, SlotAs<TVText>(slot), kTextMin, [&](TTextEntry& entry) {
        in.String(entry.text);
        in.String(entry.path);
        entry.language = in.I32();
      });
      break;
    default: return false;
  }
  return true;
}

namespace {

// Reads the 4-byte length and skips that many bytes, so a string costs 4 plus its length.
void SkipString(TCursor& in) { in.Skip(in.U32()); }

// Mirrors ReadSprite: path, the pause's 4 bytes, name, then x, y, kind and colour as 16 bytes.
void SkipSprite(TCursor& in) {
  SkipString(in);
  in.Skip(4);
  SkipString(in);
  in.Skip(4 * 4);
}

// A list's elements, each of `size` bytes or read past by `skipOne`.
template <class SkipOne>
void SkipList(TCursor& in, uint32_t elementSize, SkipOne skipOne) {
  // The loop stops as soon as the cursor fails, so a count that passed the check but whose
  // elements run short ends at once instead of looping n times.
  const uint32_t n = in.Count(elementSize);
  for (uint32_t i = 0; i < n && in.Ok(); ++i) skipOne();
}

void SkipFixedList(TCursor& in, uint32_t elementSize) {
  // The count was checked against what remains, so the product fits.
  in.Skip(in.Count(elementSize) * elementSize);
}

}  // namespace

// Fixed-size kinds skip their bytes in one step, and fixed-size lists skip count times size. Only
// lists whose elements hold strings are walked element by element. The sizes match ReadFieldValue,
// for example point 8, rect 16 and link 10.
bool SkipFieldValue(TCursor& in, int kind) {
  switch (kind) {
    case eKindBool: in.Skip(1); break;
    case eKindInt:
    case eKindFloat: in.Skip(4); break;
    case eKindString:
    case eKindPath: SkipString(in); break;
    case eKindPoint: in.Skip(8); break;
    case eKindRect: in.Skip(16); break;
    case eKindSprite: SkipSprite(in); break;
    case eKindLink: in.Skip(kLinkSize); break;
    case eKindVRect: SkipFixedList(in, 16); break;
    case eKindVPoint: SkipFixedList(in, 8); break;
    case eKindVInt:
    case eKindVFloat: SkipFixedList(in, 4); break;
    case eKindLinks: SkipFixedList(in, kLinkSize); break;
    case eKindVString:
    case eKindVPath: SkipList(in, kStringMin, [&] { SkipString(in); }); break;
    case eKindVSprite: SkipList(in, kSpriteMin, [&] { SkipSprite(in); }); break;
    case eKindVText:
      SkipList(in, kTextMin, [&] {
        SkipString(in);
        SkipString(in);
        in.Skip(4);
      });
      break;
    default: return false;
  }
  return true;
}

}  // namespace kbin
