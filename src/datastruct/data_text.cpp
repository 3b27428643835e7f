// The text form of one field value, for reports that set two objects of a
// table side by side. Numbers never depend on the process locale.
#include <string>

#include "baselib/xmlTextForm.h"
#include "datastruct/data.h"
#include "datastruct/kestrovane.h"

namespace {

// The value goes through long long, so every int32_t field value and coordinate is formatted
// without narrowing.
std::string Number(long long value) { return std::string(FormatXMLInt(value).View()); }
// The number of decimals comes from the caller: 6 for a single float field, 2 for each element of
// a float list.
std::string Float(float value, int decimals) { return std::string(FormatXMLFloat(value, decimals).View()); }

// Gives "(3,4)" for x=3, y=4. A single point field is written without the parentheses, as "3,4",
// by the point case of ValueToText.
std::string PointText(const TPoint& p) { return "(" + Number(p.x) + "," + Number(p.y) + ")"; }

// A link with no target gives "[empty]". A target the project cannot find, or a missing project,
// gives an empty string, so a dangling link reads differently from an unset one.
std::string LinkTargetName(const TLink& link, TKestrovane* project) {
  if (link.GetObjectId().IsNone()) return "[empty]";
  TKestrovaneObject* target = project ? project->GetObjectByRef(link.GetObjectId()) : nullptr;
  return target ? target->GetName().ToWx() : std::string();
}

// Joins the element texts of a list with separator.
template <class List, class Text>
std::string Join(const List& list, const char* separator, Text text) {
  // An empty list gives an empty string.
  std::string result;
  bool first = true;
  for (const auto& element : list) {
    // The separator goes only between elements, so {1,2,3} gives "1, 2, 3" with nothing after the
    // last.
    if (!first) result += separator;
    first = false;
    result += text(element);
  }
  return result;
}

}  // namespace

// Kinds without a case below, such as text lists and bool lists, give an empty string.
std::string ValueToText(int kind, const void* slot, TKestrovane* project) {
  switch (kind) {
    case eKindBool: return SlotAs<bool>(slot) ? "true" : "false";
    case eKindInt: return Number(SlotAs<int32_t>(slot));
    case eKindFloat: return Float(SlotAs<float>(slot), 6);
    case eKindString:
    case eKindPath: return SlotAs<TUtf8String>(slot).ToWx();
    case eKindPoint: {
      const TPoint& p = SlotAs<TPoint>(slot);
      return Number(p.x) + "," + Number(p.y);
    }
    case eKindRect: {
      const TRect& r = SlotAs<TRect>(slot);
      // A rect at x=2, y=3 whose Right() is 12 and Bottom() is 8 gives "2,3-12,8": the opposite
      // corner, not the size.
      return Number(r.x) + "," + Number(r.y) + "-" + Number(r.Right()) + "," + Number(r.Bottom());
    }
    case eKindSprite: return SlotAs<TSprite>(slot).ToString();
    case eKindVRect:
      // In a list each corner gets its own parentheses, so the same rect reads "(2,3)-(12,8)".
      return Join(SlotAs<TVRect>(slot), ", ", [](const TRect& r) {
        return PointText({r.x, r.y}) + "-" + PointText({r.Right(), r.Bottom()});
      });
    case eKindVPoint: return Join(SlotAs<TVPoint>(slot), ", ", PointText);
    case eKindVInt: return Join(SlotAs<TVInt>(slot), ", ", [](int32_t v) { return Number(v); });
    case eKindVFloat: return Join(SlotAs<TVFloat>(slot), ", ", [](float v) { return Float(v, 2); });
    case eKindVString: return Join(SlotAs<TVString>(slot), ", ", [](const TUtf8String& t) { return t.ToWx(); });
    // List paths take the raw bytes from CStr(), while a single path field goes through ToWx().
    case eKindVPath: return Join(SlotAs<TVPath>(slot), ", ", [](const TUtf8String& t) { return std::string(t.CStr()); });
    case eKindVSprite: return Join(SlotAs<TVSprite>(slot), ", ", [](const TSprite& s) { return s.ToString(); });
    case eKindLink: {
      const TLink& link = SlotAs<TLink>(slot);
      // The any flag is checked before any target lookup, so an any link never reaches the
      // project.
      return link.IsAny() ? "[any]" : LinkTargetName(link, project);
    }
    case eKindLinks:
      // One target per line. Empty links in the list show as "[empty]".
      return Join(SlotAs<TLinks>(slot), "\n", [&](const TLink& link) { return LinkTargetName(link, project); });
    default: return std::string();
  }
}
