// The interface through which a project is written: the data groups, tables
// and the project's saving road call these operations with XML name ids, and
// a writer turns them into its own format. Every writer is also a project
// file, carrying the savegame flag and the version pair that the schemas
// consult while writing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "baselib/geometry.h"
#include "baselib/kpffile.h"
// The text entry record is the data store's, header-only, so this include
// adds no link dependency on the layer above.
#include "baselib/textentry.h"

class TMemoryBuffer;
class TSprite;
class TUtf8String;
class TXMLAttributeValue;

class TProjectFileWriter : public TKpfFile {
 public:
  ~TProjectFileWriter() override = default;

  // Completes the output; false when it could not be completed.
  virtual bool Finish() = 0;

  virtual void StartElement(int elementId) = 0;
  virtual void StartElementWithChildren(int elementId) = 0;
  virtual void WriteAttrString(int attributeId, const TXMLAttributeValue& value) = 0;
  virtual void WriteAttrBool(int attributeId, bool value) = 0;
  virtual void WriteAttrFloat(int attributeId, float value) = 0;
  virtual void WriteAttrInt(int attributeId, int value) = 0;
  virtual void WriteAttrUtf8(int attributeId, const TUtf8String& value) = 0;
  virtual void CloseStartTag(bool hasChildren) = 0;
  virtual void EndElement(int elementId) = 0;

  virtual void WriteTextList(int elementId, const std::vector<TTextEntry>& texts) = 0;
  virtual void WriteFloatList(int elementId, const std::vector<float>& values) = 0;
  virtual void WriteIntList(int elementId, const std::vector<int32_t>& values) = 0;
  virtual void WritePointList(int elementId, const std::vector<TPoint>& points) = 0;
  virtual void WritePathList(int elementId, const std::vector<TUtf8String>& paths) = 0;
  virtual void WriteSpriteList(int elementId, const std::vector<TSprite>& sprites) = 0;
  virtual void WriteRectList(int elementId, const std::vector<TRect>& rects) = 0;
  virtual void WriteSprite(int elementId, const TSprite& sprite) = 0;
  virtual void WriteRect(int elementId, const TRect& rect) = 0;
  virtual void WritePoint(int elementId, const TPoint& point) = 0;
  virtual void WriteAttrPath(int attributeId, const std::filesystem::path& path) = 0;
};

// The side of a writer that keeps its output in memory, through which the
// binary project stream reaches a memory writer's buffer.
class TBufferedProjectFileWriter {
 public:
  virtual ~TBufferedProjectFileWriter() = default;
  virtual TMemoryBuffer& GetBuffer() = 0;
  virtual const TMemoryBuffer& GetBuffer() const = 0;
  virtual const std::filesystem::path& GetFileName() const = 0;
};
