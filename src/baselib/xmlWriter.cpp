// Mechanics of the XML project writer: tags, attributes in their text forms,
// and the composite values (lists, sprites, rectangles, points) in the
// element forms of the project document. Composite operations call the basic
// ones virtually, so a writer that overrides one changes them all.
#include "baselib/xmlWriter.h"

#include <cstring>

#include "baselib/log.h"
#include "baselib/sprite.h"
#include "baselib/utf8string.h"
#include "baselib/xmlAttributeValue.h"
#include "baselib/xmlNames.h"
#include "baselib/xmlTextForm.h"

namespace {

// Every line the writer produces ends with a carriage return and line feed, as CloseStartTag and
// EndElement put them.
constexpr std::string_view kLineEnd = "\r\n";
// Sixteen tabs; PutIndent cuts pieces from this view, so indenting needs no allocation.
constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";

// CStr is never null, so an empty TUtf8String gives an empty view; the view stops at the first
// NUL, so the terminating NUL counted in Size is never written.
std::string_view Utf8View(const TUtf8String& text) { return std::string_view(text.CStr()); }

}  // namespace

// The header goes into the buffer first, so it precedes every element of the document.
TXMLWriter::TXMLWriter() {
  buffer_.Reserve(kInitialCapacity);
  Put(kHeader);
}

// Empty views are skipped, so Append is never called with zero bytes.
void TXMLWriter::Put(std::string_view bytes) {
  if (!bytes.empty()) buffer_.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// For depth 20 this puts 16 tabs and then 4; at depth 0 it puts nothing.
void TXMLWriter::PutIndent() {
  // The documents stay far below the 16 tabs of one piece; deeper nesting
  // still gets its full indent.
  for (int left = depth_; left > 0; left -= static_cast<int>(kTabs.size()))
    Put(kTabs.substr(0, static_cast<size_t>(std::min<int>(left, static_cast<int>(kTabs.size())))));
}

// The start tag stays open so attributes can follow; CloseStartTag must end it before any child or
// end tag.
void TXMLWriter::StartTag(const char* utf8Name) {
  PutIndent();
  Put("<");
  Put(utf8Name);
}

// The value is written exactly as given, so callers pass text that is already escaped or can hold
// no markup characters, such as the number and bool forms.
void TXMLWriter::PutAttribute(int attributeId, std::string_view value) {
  Put(" ");
  Put(TXMLNames::GetXMLNameUtf8(attributeId));
  Put("=\"");
  Put(value);
  Put("\"");
}

// For raw text: the five markup characters become entities, and the runs go straight into the
// buffer without a temporary string.
void TXMLWriter::PutEscapedAttribute(int attributeId, std::string_view rawValue) {
  Put(" ");
  Put(TXMLNames::GetXMLNameUtf8(attributeId));
  Put("=\"");
  EscapeXMLText(rawValue, [this](const char* data, size_t size) { Put(std::string_view(data, size)); });
  Put("\"");
}

void TXMLWriter::StartElement(int elementId) { StartTag(TXMLNames::GetXMLNameUtf8(elementId)); }

// Closing the tag with children raises depth_ by one; the matching EndElement lowers it again.
void TXMLWriter::StartElementWithChildren(int elementId) {
  StartElement(elementId);
  CloseStartTag(true);
}

// ToEscapedString already escapes the text and path kinds, so PutAttribute is used here to avoid
// escaping them twice.
void TXMLWriter::WriteAttrString(int attributeId, const TXMLAttributeValue& value) {
  PutAttribute(attributeId, value.ToEscapedString());
}

void TXMLWriter::WriteAttrBool(int attributeId, bool value) { PutAttribute(attributeId, FormatXMLBool(value)); }

void TXMLWriter::WriteAttrFloat(int attributeId, float value) {
  PutAttribute(attributeId, FormatXMLFloat(value).View());
}

void TXMLWriter::WriteAttrInt(int attributeId, int value) { PutAttribute(attributeId, FormatXMLInt(value).View()); }

void TXMLWriter::WriteAttrUtf8(int attributeId, const TUtf8String& value) {
  PutEscapedAttribute(attributeId, Utf8View(value));
}

// A childless element ends with "/>" and leaves depth_ unchanged; with children, depth_ grows so
// they indent one tab deeper.
void TXMLWriter::CloseStartTag(bool hasChildren) {
  if (!hasChildren) {
    Put("/>");
    Put(kLineEnd);
    return;
  }
  Put(">");
  Put(kLineEnd);
  ++depth_;
}

// depth_ is lowered before indenting so the end tag lines up with its start tag; at depth 0 the
// error is logged and the end tag is still written, without indent.
void TXMLWriter::EndElement(int elementId) {
  if (depth_ > 0) {
    --depth_;
  } else {
    LOG_ERR("End of element %s without an open element", TXMLNames::GetXMLNameUtf8(elementId));
  }
  PutIndent();
  Put("</");
  Put(TXMLNames::GetXMLNameUtf8(elementId));
  Put(">");
  Put(kLineEnd);
}

// An empty list writes nothing, not even an empty element; each entry becomes one childless "text"
// item with its text, path and language.
void TXMLWriter::WriteTextList(int elementId, const std::vector<TTextEntry>& texts) {
  if (texts.empty()) return;
  StartElementWithChildren(elementId);
  for (const TTextEntry& entry : texts) {
    StartElement(XMLNAME_TEXT_ITEM);
    WriteAttrUtf8(XMLNAME_TEXT, entry.text);
    WriteAttrUtf8(XMLNAME_PATH, entry.path);
    WriteAttrInt(XMLNAME_INT, entry.language);
    CloseStartTag(false);
  }
  EndElement(elementId);
}

// A list of plain numbers: one childless item per value, named like the
// attribute that carries it.
template <class Value, class WriteAttr>
void TXMLWriter::WriteNumberList(int elementId, int itemId, const std::vector<Value>& values, WriteAttr writeAttr) {
  // Unlike the text list, an empty vector still writes the start and end tags of the element.
  StartElementWithChildren(elementId);
  for (Value value : values) {
    StartElement(itemId);
    (this->*writeAttr)(itemId, value);
    CloseStartTag(false);
  }
  EndElement(elementId);
}

void TXMLWriter::WriteFloatList(int elementId, const std::vector<float>& values) {
  WriteNumberList(elementId, XMLNAME_FLOAT, values, &TXMLWriter::WriteAttrFloat);
}

void TXMLWriter::WriteIntList(int elementId, const std::vector<int32_t>& values) {
  WriteNumberList(elementId, XMLNAME_INT, values, &TXMLWriter::WriteAttrInt);
}

void TXMLWriter::WritePointList(int elementId, const std::vector<TPoint>& points) {
  StartElementWithChildren(elementId);
  for (const TPoint& point : points) WritePoint(XMLNAME_POINT, point);
  EndElement(elementId);
}

void TXMLWriter::WritePathList(int elementId, const std::vector<TUtf8String>& paths) {
  StartElementWithChildren(elementId);
  for (const TUtf8String& path : paths) {
    StartElement(XMLNAME_PATH);
    // An empty name while the string holds text means the conversion failed; an empty string
    // instead reaches WriteAttrPath and writes path="".
    const std::filesystem::path name = Utf8ToFileName(path);
    if (name.empty() && path.HasText()) {
      WriteAttrUtf8(XMLNAME_PATH, path);  // not valid UTF-8: keep the stored bytes rather than lose the path
    } else {
      WriteAttrPath(XMLNAME_PATH, name);
    }
    CloseStartTag(false);
  }
  EndElement(elementId);
}

void TXMLWriter::WriteSpriteList(int elementId, const std::vector<TSprite>& sprites) {
  StartElementWithChildren(elementId);
  for (const TSprite& sprite : sprites) WriteSprite(XMLNAME_SPRITE, sprite);
  EndElement(elementId);
}

void TXMLWriter::WriteRectList(int elementId, const std::vector<TRect>& rects) {
  StartElementWithChildren(elementId);
  for (const TRect& rect : rects) WriteRect(XMLNAME_RECT, rect);
  EndElement(elementId);
}

void TXMLWriter::WriteSprite(int elementId, const TSprite& sprite) {
  StartElement(elementId);
  WriteAttrUtf8(XMLNAME_NAME, sprite.GetName());
  WriteAttrInt(XMLNAME_PAUSE, sprite.GetPause());
  WriteAttrUtf8(XMLNAME_PATH, sprite.GetPath());
  WriteAttrInt(XMLNAME_TRANSPARENCY, sprite.GetTransparency());
  // The transparency colour is written only for the colour-key mode.
  if (sprite.GetTransparency() == eTransparencyColorKey)
    WriteAttrInt(XMLNAME_TRANSP_COLOR, sprite.GetTransparencyColor());
  CloseStartTag(true);
  WritePoint(XMLNAME_POSITION, sprite.GetPosition());
  EndElement(elementId);
}

// The top is rect.y and the left rect.x; bottom and right are whatever TRect's Bottom and Right
// give.
void TXMLWriter::WriteRect(int elementId, const TRect& rect) {
  StartElement(elementId);
  WriteAttrInt(XMLNAME_TOP, rect.y);
  WriteAttrInt(XMLNAME_LEFT, rect.x);
  WriteAttrInt(XMLNAME_BOTTOM, rect.Bottom());
  WriteAttrInt(XMLNAME_RIGHT, rect.Right());
  CloseStartTag(false);
}

void TXMLWriter::WritePoint(int elementId, const TPoint& point) {
  StartElement(elementId);
  WriteAttrInt(XMLNAME_X, point.x);
  WriteAttrInt(XMLNAME_Y, point.y);
  CloseStartTag(false);
}

// Paths go through WriteAttrString, so a writer that overrides it changes path attributes too; the
// path's native text is escaped there.
void TXMLWriter::WriteAttrPath(int attributeId, const std::filesystem::path& path) {
  WriteAttrString(attributeId, TXMLAttributeValue(path));
}
