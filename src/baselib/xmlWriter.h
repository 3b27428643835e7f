// The XML form of a project writer: an indented UTF-8 document built in one
// growing memory buffer from ready-made pieces (registry names in UTF-8,
// numbers formatted without printf). Lines end in "\r\n" and are indented by
// one tab per enclosing element that has children. Where the finished
// document goes is the business of the two concrete writers.
#pragma once

#include "baselib/membuf.h"
#include "baselib/projectFileWriter.h"

#include <string_view>

class TXMLWriter : public TProjectFileWriter {
 public:
  // The first line of every document.
  static constexpr std::string_view kHeader =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  // Room reserved up front; a project document rarely needs more.
  static constexpr uint32_t kInitialCapacity = 4 * 1024 * 1024;

  TXMLWriter();
  ~TXMLWriter() override = default;

  bool Finish() override = 0;

  void StartElement(int elementId) override;
  void StartElementWithChildren(int elementId) override;
  void WriteAttrString(int attributeId, const TXMLAttributeValue& value) override;
  void WriteAttrBool(int attributeId, bool value) override;
  void WriteAttrFloat(int attributeId, float value) override;
  void WriteAttrInt(int attributeId, int value) override;
  void WriteAttrUtf8(int attributeId, const TUtf8String& value) override;
  void CloseStartTag(bool hasChildren) override;
  void EndElement(int elementId) override;

  void WriteTextList(int elementId, const std::vector<TTextEntry>& texts) override;
  void WriteFloatList(int elementId, const std::vector<float>& values) override;
  void WriteIntList(int elementId, const std::vector<int32_t>& values) override;
  void WritePointList(int elementId, const std::vector<TPoint>& points) override;
  void WritePathList(int elementId, const std::vector<TUtf8String>& paths) override;
  void WriteSpriteList(int elementId, const std::vector<TSprite>& sprites) override;
  void WriteRectList(int elementId, const std::vector<TRect>& rects) override;
  void WriteSprite(int elementId, const TSprite& sprite) override;
  void WriteRect(int elementId, const TRect& rect) override;
  void WritePoint(int elementId, const TPoint& point) override;
  void WriteAttrPath(int attributeId, const std::filesystem::path& path) override;

  // The indent of the current depth, "<" and the name.
  virtual void StartTag(const char* utf8Name);

  int GetDepth() const { return depth_; }

 protected:
  TMemoryBuffer& Output() { return buffer_; }
  const TMemoryBuffer& Output() const { return buffer_; }

 private:
  void Put(std::string_view bytes);
  // " name=\"" value "\"" with value already in its attribute form.
  void PutAttribute(int attributeId, std::string_view value);
  void PutEscapedAttribute(int attributeId, std::string_view rawValue);
  void PutIndent();
  template <class Value, class WriteAttr>
  void WriteNumberList(int elementId, int itemId, const std::vector<Value>& values, WriteAttr writeAttr);

  TMemoryBuffer buffer_;
  int depth_ = 0;
};
