// The XML writer's output, byte for byte: header, tags and indentation,
// attribute forms and escaping, the composite values, and what the memory
// writer's Finish does with the entry flags.
#include "baselib/xmlWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "baselib/sprite.h"
#include "baselib/utf8string.h"
#include "baselib/xmlAttributeValue.h"
#include "baselib/xmlNames.h"
#include "baselib/xmlStringWriter.h"
#include "testsupport/log_capture.h"
#include "testsupport/numeric_locale.h"

namespace {

// Bits for SetFlags. When both are set, Finish compresses first and then scrambles.
constexpr uint32_t kCompressFlag = 0x01;
constexpr uint32_t kScrambleFlag = 0x02;

std::string Text(const TMemoryBuffer& buffer) {
  // Copies exactly GetSize() bytes, so the text needs no terminating NUL and may hold any byte.
  return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// What the writer added after the header line.
std::string Body(const TXMLStringWriter& writer) {
  const std::string all = Text(writer.GetBuffer());
  // The header prefix is checked before it is cut off, so a wrong header fails here instead of
  // silently shifting the body.
  EXPECT_EQ(all.substr(0, TXMLWriter::kHeader.size()), TXMLWriter::kHeader);
  return all.substr(TXMLWriter::kHeader.size());
}

class XMLWriterTest : public ::testing::Test {
 protected:
  // Element and attribute names come from the registry, which must be filled before any writer
  // uses an id.
  void SetUp() override { TXMLNames::RegisterNames(); }
  // One element carrying the attributes that write() adds.
  template <class Write>
  std::string Attributes(Write write) {
    TXMLStringWriter writer;
    writer.StartElement(XMLNAME_FIELD);
    write(writer);
    // CloseStartTag(false) closes the element in place as "<field .../>", so the result is that
    // one line with the attributes in call order.
    writer.CloseStartTag(false);
    return Body(writer);
  }
};

}  // namespace

TEST_F(XMLWriterTest, NewWriterHoldsExactlyTheHeaderLine) {
  TXMLStringWriter writer;
  // The header ends in CRLF, like every line the writer produces.
  EXPECT_EQ(Text(writer.GetBuffer()), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
  // The check uses >= because the buffer may reserve more than kInitialCapacity.
  EXPECT_GE(writer.GetBuffer().GetCapacity(), TXMLWriter::kInitialCapacity);
  EXPECT_EQ(writer.GetDepth(), 0);
}

TEST_F(XMLWriterTest, NestingIndentsOneTabPerOpenElement) {
  TXMLStringWriter writer;
  // StartElementWithChildren and CloseStartTag(true) both leave an element open and add one tab of
  // indent; each EndElement removes one again.
  writer.StartElementWithChildren(XMLNAME_SAVEGAME);
  writer.StartElement(XMLNAME_LINKS);
  writer.CloseStartTag(true);
  writer.StartElement(XMLNAME_LINK);
  writer.WriteAttrInt(XMLNAME_ID, 3);
  // A self-closed element adds no depth and needs no EndElement.
  writer.CloseStartTag(false);
  writer.EndElement(XMLNAME_LINKS);
  writer.EndElement(XMLNAME_SAVEGAME);
  EXPECT_EQ(Body(writer),
            "<SaveGame>\r\n"
            "\t<Links>\r\n"
            "\t\t<Link id=\"3\"/>\r\n"
            "\t</Links>\r\n"
            "</SaveGame>\r\n");
  EXPECT_EQ(writer.GetDepth(), 0);
}

TEST_F(XMLWriterTest, DeepNestingKeepsItsIndent) {
  TXMLStringWriter writer;
  for (int depth = 0; depth < 20; ++depth) writer.StartElementWithChildren(XMLNAME_FIELD);
  writer.StartElement(XMLNAME_POINT);
  writer.CloseStartTag(false);
  // The search starts at a newline, so exactly 20 tabs must precede <point/>, one for each open
  // field.
  EXPECT_NE(Body(writer).find("\n" + std::string(20, '\t') + "<point/>\r\n"), std::string::npos);
}

TEST_F(XMLWriterTest, UnbalancedEndIsLoggedAndStaysAtTheLeftMargin) {
  TLogCapture log;
  TXMLStringWriter writer;
  // An end tag with nothing open is still written, unindented. The depth is held at zero rather
  // than going negative.
  writer.EndElement(XMLNAME_FIELD);
  EXPECT_EQ(Body(writer), "</field>\r\n");
  EXPECT_EQ(writer.GetDepth(), 0);
  EXPECT_TRUE(log.HasError("without an open element"));
}

// Ints print in full decimal including INT32_MIN, bools as T or F, and floats with six decimals.
// UTF-8 and path values escape &, <, >, the double quote and the single quote, and pass every
// other byte through unchanged; an empty value gives "".
TEST_F(XMLWriterTest, AttributeForms) {
  const struct {
    const char* what;
    std::function<void(TXMLWriter&)> write;
    const char* expected;
  } rows[] = {
      {"int 0", [](TXMLWriter& w) { w.WriteAttrInt(XMLNAME_ID, 0); }, " id=\"0\""},
      {"int 7", [](TXMLWriter& w) { w.WriteAttrInt(XMLNAME_ID, 7); }, " id=\"7\""},
      {"int -7", [](TXMLWriter& w) { w.WriteAttrInt(XMLNAME_ID, -7); }, " id=\"-7\""},
      {"int min", [](TXMLWriter& w) { w.WriteAttrInt(XMLNAME_ID, INT32_MIN); }, " id=\"-2147483648\""},
      {"bool true", [](TXMLWriter& w) { w.WriteAttrBool(XMLNAME_PARENT_LINK, true); }, " parentLink=\"T\""},
      {"bool false", [](TXMLWriter& w) { w.WriteAttrBool(XMLNAME_LINK_ANY, false); }, " LinkAny=\"F\""},
      {"float 0.1", [](TXMLWriter& w) { w.WriteAttrFloat(XMLNAME_FLOAT, 0.1f); }, " float=\"0.100000\""},
      {"float -2", [](TXMLWriter& w) { w.WriteAttrFloat(XMLNAME_FLOAT, -2.0f); }, " float=\"-2.000000\""},
      {"utf8 escaped", [](TXMLWriter& w) { w.WriteAttrUtf8(XMLNAME_NAME, TUtf8String("a<b & it's")); },
       " name=\"a&lt;b &amp; it&apos;s\""},
      {"utf8 quotes", [](TXMLWriter& w) { w.WriteAttrUtf8(XMLNAME_NAME, TUtf8String("\"x\">")); },
       " name=\"&quot;x&quot;&gt;\""},
      {"utf8 non-ascii", [](TXMLWriter& w) { w.WriteAttrUtf8(XMLNAME_NAME, TUtf8String("K\xC3\xB6nig")); },
       " name=\"K\xC3\xB6nig\""},
      {"utf8 empty", [](TXMLWriter& w) { w.WriteAttrUtf8(XMLNAME_NAME, TUtf8String()); }, " name=\"\""},
      {"path", [](TXMLWriter& w) { w.WriteAttrPath(XMLNAME_PATH, "music/R&B's <best>.ogg"); },
       " path=\"music/R&amp;B&apos;s &lt;best&gt;.ogg\""},
      {"path empty", [](TXMLWriter& w) { w.WriteAttrPath(XMLNAME_PATH, std::filesystem::path()); }, " path=\"\""},
      {"string value", [](TXMLWriter& w) { w.WriteAttrString(XMLNAME_VALUE, TXMLAttributeValue(5)); },
       " value=\"5\""},
  };
  for (const auto& row : rows) {
    // The whole element is compared, so the leading space and the self-closing tail are checked
    // too.
    EXPECT_EQ(Attributes(row.write), std::string("<field") + row.expected + "/>\r\n") << row.what;
  }
}

TEST_F(XMLWriterTest, FloatsKeepThePointUnderACommaLocale) {
  TScopedCommaLocale locale;
  // Skipped where no decimal-comma locale can be set; otherwise 1.5 must still be written with a
  // point.
  if (!locale.Active()) GTEST_SKIP() << "no locale with a decimal comma available";
  EXPECT_EQ(Attributes([](TXMLWriter& w) { w.WriteAttrFloat(XMLNAME_FLOAT, 1.5f); }), "<field float=\"1.500000\"/>\r\n");
}

TEST_F(XMLWriterTest, RectAndPoint) {
  TXMLStringWriter writer;
  // As the expected text shows, the four values act as left, top, width and height, with bottom =
  // top + height - 1 and right = left + width - 1. So {10, 20, 5, 4} gives bottom 23 and right 14.
  writer.WriteRect(XMLNAME_RECT, TRect{10, 20, 5, 4});
  writer.WritePoint(XMLNAME_POINT, TPoint{-3, 8});
  // Here right = INT32_MAX + 2 - 1 comes out as INT32_MIN, and bottom = 0 + 0 - 1 is -1.
  writer.WriteRect(XMLNAME_RECT, TRect{INT32_MAX, 0, 2, 0});  // far edge wraps, no overflow
  EXPECT_EQ(Body(writer),
            "<rect top=\"20\" left=\"10\" bottom=\"23\" right=\"14\"/>\r\n"
            "<point x=\"-3\" y=\"8\"/>\r\n"
            "<rect top=\"0\" left=\"2147483647\" bottom=\"-1\" right=\"-2147483648\"/>\r\n");
}

TEST_F(XMLWriterTest, SpriteWritesTheColourKeyOnlyForColourKeyedSprites) {
  TSprite keyed;
  keyed.SetName(TUtf8String("walk&run"));
  keyed.SetPath(TUtf8String("gfx/walk.png"));
  keyed.SetPause(120);
  // TranspColor carries this value in decimal, 16711935.
  keyed.SetTransparency(eTransparencyColorKey, 0xFF00FF);
  keyed.SetPosition(TPoint{4, 5}, 100.0f);
  TSprite alpha = keyed;
  // The copy differs only in transparency mode, so the missing TranspColor in the second element
  // comes from that mode alone.
  alpha.SetTransparency(eTransparencyAlpha, 0xFF00FF);

  TXMLStringWriter writer;
  writer.WriteSprite(XMLNAME_SPRITE, keyed);
  writer.WriteSprite(XMLNAME_SPRITE, alpha);
  // Each sprite is an element with children. Its name is escaped like any UTF-8 attribute, the
  // mode is written as a number, and the position follows as a point one tab in.
  EXPECT_EQ(Body(writer),
            "<sprite name=\"walk&amp;run\" pause=\"120\" path=\"gfx/walk.png\" Transparency=\"1\" "
            "TranspColor=\"16711935\">\r\n"
            "\t<position x=\"4\" y=\"5\"/>\r\n"
            "</sprite>\r\n"
            "<sprite name=\"walk&amp;run\" pause=\"120\" path=\"gfx/walk.png\" Transparency=\"2\">\r\n"
            "\t<position x=\"4\" y=\"5\"/>\r\n"
            "</sprite>\r\n");
}

TEST_F(XMLWriterTest, Lists) {
  TTextEntry entry;
  entry.text = TUtf8String("Hello <you>");
  entry.path = TUtf8String("speech/1.ogg");
  entry.language = 2;

  // An empty text list writes no element at all, while empty int and float lists still write an
  // open and close pair. A 1 by 1 rect has equal corners, and a default TSprite writes pause and
  // Transparency as -1 with its position at 0,0.
  const struct {
    const char* what;
    std::function<void(TXMLWriter&)> write;
    std::string expected;
  } rows[] = {
      {"empty text list writes nothing", [](TXMLWriter& w) { w.WriteTextList(XMLNAME_FIELD, {}); }, ""},
      {"text list", [&](TXMLWriter& w) { w.WriteTextList(XMLNAME_FIELD, {entry}); },
       "<field>\r\n\t<text Text=\"Hello &lt;you&gt;\" path=\"speech/1.ogg\" int=\"2\"/>\r\n</field>\r\n"},
      {"empty int list keeps its element", [](TXMLWriter& w) { w.WriteIntList(XMLNAME_FIELD, {}); },
       "<field>\r\n</field>\r\n"},
      {"int list", [](TXMLWriter& w) { w.WriteIntList(XMLNAME_FIELD, {1, -1}); },
       "<field>\r\n\t<int int=\"1\"/>\r\n\t<int int=\"-1\"/>\r\n</field>\r\n"},
      {"empty float list keeps its element", [](TXMLWriter& w) { w.WriteFloatList(XMLNAME_FIELD, {}); },
       "<field>\r\n</field>\r\n"},
      {"float list", [](TXMLWriter& w) { w.WriteFloatList(XMLNAME_FIELD, {0.5f}); },
       "<field>\r\n\t<float float=\"0.500000\"/>\r\n</field>\r\n"},
      {"point list", [](TXMLWriter& w) { w.WritePointList(XMLNAME_FIELD, {TPoint{1, 2}}); },
       "<field>\r\n\t<point x=\"1\" y=\"2\"/>\r\n</field>\r\n"},
      {"rect list", [](TXMLWriter& w) { w.WriteRectList(XMLNAME_FIELD, {TRect{0, 0, 1, 1}}); },
       "<field>\r\n\t<rect top=\"0\" left=\"0\" bottom=\"0\" right=\"0\"/>\r\n</field>\r\n"},
      {"path list", [](TXMLWriter& w) { w.WritePathList(XMLNAME_FIELD, {TUtf8String("a/b&c.png")}); },
       "<field>\r\n\t<path path=\"a/b&amp;c.png\"/>\r\n</field>\r\n"},
      {"path list keeps bytes that are not UTF-8",
       [](TXMLWriter& w) { w.WritePathList(XMLNAME_FIELD, {TUtf8String("a\xFF.png")}); },
       "<field>\r\n\t<path path=\"a\xFF.png\"/>\r\n</field>\r\n"},
      {"sprite list", [](TXMLWriter& w) { w.WriteSpriteList(XMLNAME_FIELD, {TSprite()}); },
       "<field>\r\n\t<sprite name=\"\" pause=\"-1\" path=\"\" Transparency=\"-1\">\r\n"
       "\t\t<position x=\"0\" y=\"0\"/>\r\n\t</sprite>\r\n</field>\r\n"},
  };
  for (const auto& row : rows) {
    TXMLStringWriter writer;
    row.write(writer);
    // A fresh writer per row keeps each expectation free of the other rows' output.
    EXPECT_EQ(Body(writer), row.expected) << row.what;
    // Every list form must close all it opens.
    EXPECT_EQ(writer.GetDepth(), 0) << row.what;
  }
}

// Composite operations go through the basic ones, so an override changes them.
TEST_F(XMLWriterTest, CompositesCallTheBasicOperationsVirtually) {
  struct TCountingWriter : TXMLStringWriter {
    int points = 0;
    void WritePoint(int elementId, const TPoint& point) override {
      ++points;
      // The override counts and then delegates, so the output is unchanged and only the number of
      // calls is observed.
      TXMLStringWriter::WritePoint(elementId, point);
    }
  } writer;
  writer.WritePointList(XMLNAME_FIELD, {TPoint{}, TPoint{}});
  writer.WriteSprite(XMLNAME_SPRITE, TSprite());
  // Two calls come from the point list and one from the sprite, so WriteSprite also writes its
  // position through WritePoint.
  EXPECT_EQ(writer.points, 3);
}

TEST_F(XMLWriterTest, StringWriterFinishLeavesPlainTextWithoutFlags) {
  TXMLStringWriter writer;
  // The file name is only stored. Finish without flags keeps both it and the buffer as they were.
  writer.SetFileName("kst_savedata3.xml");
  writer.StartElementWithChildren(XMLNAME_SAVEGAME);
  writer.EndElement(XMLNAME_SAVEGAME);
  const std::string before = Text(writer.GetBuffer());
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(Text(writer.GetBuffer()), before);
  EXPECT_EQ(writer.GetFileName(), "kst_savedata3.xml");
}

TEST_F(XMLWriterTest, StringWriterFinishCompressesThenScrambles) {
  TXMLStringWriter writer;
  // Two hundred near-identical lines make the text repetitive, so compression must shrink it.
  for (int i = 0; i < 200; ++i) writer.WritePoint(XMLNAME_POINT, TPoint{i, i});
  const std::string plain = Text(writer.GetBuffer());
  writer.SetFlags(kCompressFlag | kScrambleFlag);
  writer.SetPassword("secret");
  ASSERT_TRUE(writer.Finish());
  TMemoryBuffer& output = writer.GetBuffer();
  EXPECT_LT(output.GetSize(), plain.size());
  output.Scramble("secret");  // undoing: scrambling is its own inverse
  // Undoing runs in reverse order of Finish: the scramble is removed first, then Uncompress is
  // given the original length.
  ASSERT_TRUE(output.Uncompress(static_cast<uint32_t>(plain.size())));
  EXPECT_EQ(Text(output), plain);
}

TEST_F(XMLWriterTest, StringWriterScramblesFromKeyPositionZero) {
  TXMLStringWriter writer;
  // Only the header is written, so plain holds exactly the bytes Finish will scramble.
  const std::string plain = Text(writer.GetBuffer());
  writer.SetFlags(kScrambleFlag);
  writer.SetPassword("pw");
  ASSERT_TRUE(writer.Finish());
  TMemoryBuffer expected;
  expected.Append(plain.data(), static_cast<uint32_t>(plain.size()));
  // A fresh buffer scrambled with the same password starts the key at its first byte; equal output
  // shows Finish starts there as well.
  expected.Scramble("pw");
  EXPECT_EQ(Text(writer.GetBuffer()), Text(expected));
}
