// Writing one field value to a project writer and setting one from XML
// attribute text.
#include <algorithm>

#include "baselib/projectFileWriter.h"
#include "baselib/xmlAttribute.h"
#include "baselib/xmlNames.h"
#include "datastruct/data.h"

namespace {

// One link element: the parent-link flag, the target, the any flag.
void WriteLinkElement(TProjectFileWriter* writer, int elementId, const TLink& link) {
  // The object id and table id are written as two separate attributes, so a reader needs both to
  // rebuild the target. The parent-link and any flags travel alongside them.
  writer->StartElement(elementId);
  writer->WriteAttrBool(XMLNAME_PARENT_LINK, link.IsParentLink());
  writer->WriteAttrInt(XMLNAME_ID, link.GetObjectId().GetObjectId());
  writer->WriteAttrInt(XMLNAME_TABLE_ID, link.GetObjectId().GetTableId());
  writer->WriteAttrBool(XMLNAME_LINK_ANY, link.IsAny());
  writer->CloseStartTag(false);
}

}  // namespace

void WriteValueAttribute(TProjectFileWriter* writer, int kind, int fieldId, const void* slot) {
  switch (kind) {
    // String and path share the UTF-8 writer. A path that came in through ParseValueAttribute
    // already holds forward slashes.
    case eKindBool: writer->WriteAttrBool(fieldId, SlotAs<bool>(slot)); break;
    case eKindInt: writer->WriteAttrInt(fieldId, SlotAs<int32_t>(slot)); break;
    case eKindFloat: writer->WriteAttrFloat(fieldId, SlotAs<float>(slot)); break;
    case eKindString:
    case eKindPath: writer->WriteAttrUtf8(fieldId, SlotAs<TUtf8String>(slot)); break;
    default: break;
  }
}

// The answer is true for every kind, including ones with no case, so it never tells whether
// anything was written.
bool WriteValueElement(TProjectFileWriter* writer, int kind, int fieldId, const void* slot) {
  switch (kind) {
    case eKindVRect: writer->WriteRectList(fieldId, SlotAs<TVRect>(slot)); break;
    case eKindVSprite: writer->WriteSpriteList(fieldId, SlotAs<TVSprite>(slot)); break;
    case eKindVPoint: writer->WritePointList(fieldId, SlotAs<TVPoint>(slot)); break;
    case eKindVString:
      // A string list has no list writer of its own. It becomes a parent element holding one
      // string element per entry, each with the text as an attribute. An empty list still writes
      // the open and close of the parent.
      writer->StartElementWithChildren(fieldId);
      for (const TUtf8String& text : SlotAs<TVString>(slot)) {
        writer->StartElement(XMLNAME_STRING);
        writer->WriteAttrUtf8(XMLNAME_TEXT_ITEM, text);
        writer->CloseStartTag(false);
      }
      writer->EndElement(fieldId);
      break;
    case eKindVPath: writer->WritePathList(fieldId, SlotAs<TVPath>(slot)); break;
    case eKindVInt: writer->WriteIntList(fieldId, SlotAs<TVInt>(slot)); break;
    case eKindVFloat: writer->WriteFloatList(fieldId, SlotAs<TVFloat>(slot)); break;
    case eKindVText: writer->WriteTextList(fieldId, SlotAs<TVText>(slot)); break;
    case eKindPoint: writer->WritePoint(fieldId, SlotAs<TPoint>(slot)); break;
    case eKindRect: writer->WriteRect(fieldId, SlotAs<TRect>(slot)); break;
    case eKindSprite: writer->WriteSprite(fieldId, SlotAs<TSprite>(slot)); break;
    case eKindLink: WriteLinkElement(writer, fieldId, SlotAs<TLink>(slot)); break;
    case eKindLinks:
      // Each entry is a full link element named XMLNAME_LINK, carrying the same four attributes as
      // a single link field.
      writer->StartElementWithChildren(fieldId);
      for (const TLink& link : SlotAs<TLinks>(slot)) WriteLinkElement(writer, XMLNAME_LINK, link);
      writer->EndElement(fieldId);
      break;
    default: break;
  }
  return true;
}

// The slot must already hold a constructed value of the kind. Text kinds replace the old content
// through AssignRange.
void ParseValueAttribute(const char* begin, const char* end, int kind, void* slot) {
  switch (kind) {
    case eKindBool: *static_cast<bool*>(slot) = ParseXMLBool(begin, end); break;
    // ParseXMLDecimal's result is stored straight into the 32-bit slot.
    case eKindInt: *static_cast<int32_t*>(slot) = ParseXMLDecimal(begin, end); break;
    case eKindFloat: *static_cast<float*>(slot) = ParseXMLFloat(begin, end); break;
    case eKindString: static_cast<TUtf8String*>(slot)->AssignRange(begin, end); break;
    case eKindPath: {
      TUtf8String& path = *static_cast<TUtf8String*>(slot);
      path.AssignRange(begin, end);
      // Example: attribute text "img\\a.png" is stored as "img/a.png".
      UseForwardSlashes(path);
      break;
    }
    default: break;
  }
}

void UseForwardSlashes(TUtf8String& path) {
  // An empty string may have no data pointer, so the replace is skipped. A backslash byte cannot
  // be part of a UTF-8 multibyte sequence, so replacing byte by byte leaves other characters
  // intact.
  if (char* text = path.Data()) std::replace(text, text + path.Size(), '\\', '/');
}
