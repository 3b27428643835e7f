// The text form of one field value, for reports that set two objects of a
// table side by side. Numbers never depend on the process locale.
#include <string>

#include "baselib/xmlTextForm.h"
#include "datastruct/data.h"
#include "datastruct/kestrovane.h"

namespace {

template <class T>
const T& As(const void* slot) {
  return *static_cast<const T*>(slot);
}

std::string Number(long long value) { return std::string(FormatXMLInt(value).View()); }
std::string Float(float value, int decimals) { return std::string(FormatXMLFloat(value, decimals).View()); }

std::string PointText(const TPoint& p) { return "(" + Number(p.x) + "," + Number(p.y) + ")"; }

std::string LinkTargetName(const TLink& link, TKestrovane* project) {
  if (link.GetObjectId().IsNone()) return "[empty]";
  TKestrovaneObject* target = project ? project->GetObjectByRef(link.GetObjectId()) : nullptr;
  return target ? target->GetName().ToWx() : std::string();
}

// Joins the element texts of a list with separator.
template <class List, class Text>
std::string Join(const List& list, const char* separator, Text text) {
  std::string result;
  bool first = true;
  for (const auto& element : list) {
    if (!first) result += separator;
    first = false;
    result += text(element);
  }
  return result;
}

}  // namespace

std::string ValueToText(int kind, const void* slot, TKestrovane* project) {
  switch (kind) {
    case eKindBool: return As<bool>(slot) ? "true" : "false";
    case eKindInt: return Number(As<int32_t>(slot));
    case eKindFloat: return Float(As<float>(slot), 6);
    case eKindString:
    case eKindPath: return As<TUtf8String>(slot).ToWx();
    case eKindPoint: {
      const TPoint& p = As<TPoint>(slot);
      return Number(p.x) + "," + Number(p.y);
    }
    case eKindRect: {
      const TRect& r = As<TRect>(slot);
      return Number(r.x) + "," + Number(r.y) + "-" + Number(r.Right()) + "," + Number(r.Bottom());
    }
    case eKindSprite: return As<TSprite>(slot).ToString();
    case eKindVRect:
      return Join(As<TVRect>(slot), ", ", [](const TRect& r) {
        return PointText({r.x, r.y}) + "-" + PointText({r.Right(), r.Bottom()});
      });
    case eKindVPoint: return Join(As<TVPoint>(slot), ", ", PointText);
    case eKindVInt: return Join(As<TVInt>(slot), ", ", [](int32_t v) { return Number(v); });
    case eKindVFloat: return Join(As<TVFloat>(slot), ", ", [](float v) { return Float(v, 2); });
    case eKindVString: return Join(As<TVString>(slot), ", ", [](const TUtf8String& t) { return t.ToWx(); });
    case eKindVPath: return Join(As<TVPath>(slot), ", ", [](const TUtf8String& t) { return std::string(t.CStr()); });
    case eKindVSprite: return Join(As<TVSprite>(slot), ", ", [](const TSprite& s) { return s.ToString(); });
    case eKindLink: {
      const TLink& link = As<TLink>(slot);
      return link.IsAny() ? "[any]" : LinkTargetName(link, project);
    }
    case eKindLinks:
      return Join(As<TLinks>(slot), "\n", [&](const TLink& link) { return LinkTargetName(link, project); });
    default: return std::string();
  }
}
