// Value operations of every kind: construction and reset, comparison,
// assignment, memory estimate, text form, XML writing and attribute parsing.
#include "datastruct/data.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <memory>

#include "baselib/xmlStringWriter.h"
#include "datastruct/objecthandle.h"
#include "testnames.h"
#include "testproject.h"
#include "testsupport/log_capture.h"
#include "testsupport/numeric_locale.h"

using namespace testproject;

namespace {

// One slot of a kind, constructed and destroyed around a test.
class TSlot {
 public:
  // At least one byte is allocated because GetValueSize answers 0 for kinds without a value.
  // ConstructValue then builds the kind's default in place.
  explicit TSlot(int kind) : kind_(kind), storage_(new std::byte[std::max(GetValueSize(kind), 1)]) {
    ConstructValue(kind_, storage_.get());
  }
  // DestroyValue runs for the same kind, so string and list values free what they own before the
  // storage goes.
  ~TSlot() { DestroyValue(kind_, storage_.get(), nullptr); }
  void* Get() { return storage_.get(); }
  // T must be the type stored for the slot's kind; nothing checks this.
  template <class T>
  T& As() {
    return *static_cast<T*>(Get());
  }

 private:
  int kind_;
  std::unique_ptr<std::byte[]> storage_;
};

// The third argument false makes a link that is not a parent link (written parentLink="F"). The
// table defaults to 1 and the field to 122.
TLink LinkTo(int id, int table = 1, int field = 122) { return TLink(TObjectId(id, table), field, false); }

TEST(ValueTest, PointAndRectStartAtZeroAndResetToMinusOne) {
  TSlot point(eKindPoint), rect(eKindRect), number(eKindInt), speed(eKindFloat);
  EXPECT_EQ(point.As<TPoint>(), (TPoint{0, 0}));
  EXPECT_EQ(rect.As<TRect>(), (TRect{0, 0, 0, 0}));
  // Point and rect slots start zeroed, while int and float slots start at -1.
  EXPECT_EQ(number.As<int32_t>(), -1);
  EXPECT_EQ(speed.As<float>(), -1.0f);
  // ResetValue sets every coordinate to -1, unlike construction.
  ResetValue(eKindPoint, point.Get());
  ResetValue(eKindRect, rect.Get());
  EXPECT_EQ(point.As<TPoint>(), (TPoint{-1, -1}));
  EXPECT_EQ(rect.As<TRect>(), (TRect{-1, -1, -1, -1}));
}

TEST(ValueTest, SizesOfKindsWithoutValuesAreZero) {
  EXPECT_EQ(GetValueSize(eKindNone), 0);
  // Kinds out of range, here -1 and 19, answer 0 rather than failing. A bool takes 1 byte and a
  // link 8.
  EXPECT_EQ(GetValueSize(-1), 0);
  EXPECT_EQ(GetValueSize(19), 0);
  EXPECT_EQ(GetValueSize(eKindBool), 1);
  EXPECT_EQ(GetValueSize(eKindLink), 8);
}

struct LinksCase {
  const char* name;
  TLinks stored;
  TLinks given;
  bool equal;
};

TEST(ValueTest, LinkListsCompareAsTrueMultisets) {
  // none and noneOther both lack a target but differ in field and flag; any is the single-argument
  // TLink(true).
  TLink a = LinkTo(1), b = LinkTo(2), none(TObjectId(), 5, false), noneOther(TObjectId(), 9, true), any(true);
  // Counts matter, so {A,A} and {A,B} differ in both orders. All targetless links compare equal
  // whatever their field and flag, but a targeted link also compares its field id.
  const LinksCase cases[] = {
      {"same entries, other order", {a, b}, {b, a}, true},
      {"one extra entry", {a, b}, {a, b, a}, false},
      {"A,A against A,B", {a, a}, {a, b}, false},
      {"A,B against A,A", {a, b}, {a, a}, false},
      {"targetless links are one class", {none}, {noneOther}, true},
      {"any equals any", {any, a}, {a, TLink(true)}, true},
      {"any is not targetless", {any}, {none}, false},
      {"field id matters", {LinkTo(1, 1, 122)}, {LinkTo(1, 1, 123)}, false},
      {"both empty", {}, {}, true},
  };
  for (const LinksCase& c : cases) {
    SCOPED_TRACE(c.name);
    TSlot slot(eKindLinks);
    slot.As<TLinks>() = c.stored;
    // 0 means equal. CompareValue takes a slot and a plain value, while CompareStoredValues takes
    // two slots.
    EXPECT_EQ(CompareValue(eKindLinks, slot.Get(), &c.given) == 0, c.equal);
    TSlot other(eKindLinks);
    other.As<TLinks>() = c.given;
    EXPECT_EQ(CompareStoredValues(eKindLinks, other.Get(), slot.Get()) == 0, c.equal);  // both directions
  }
}

TEST(ValueTest, ComparisonRulesPerKind) {
  TSlot f(eKindFloat), text(eKindString), texts(eKindVText), ints(eKindVInt);
  f.As<float>() = 0.0f;
  float negativeZero = -0.0f, nan = NAN;
  // Floats compare with ==, so -0.0 equals 0.0, and NaN never equals itself, giving -1.
  EXPECT_EQ(CompareValue(eKindFloat, f.Get(), &negativeZero), 0);
  f.As<float>() = nan;
  EXPECT_EQ(CompareValue(eKindFloat, f.Get(), &nan), -1);
  TUtf8String empty1, empty2("");
  // A default string equals one built from "", so both empty forms are one value.
  EXPECT_EQ(CompareValue(eKindString, text.Get(), &empty2), 0);
  TVText sameTexts;
  EXPECT_EQ(CompareValue(eKindVText, texts.Get(), &sameTexts), -1);  // never equal
  ints.As<TVInt>() = {1, 2};
  TVInt other{1, 2};
  // Int lists compare element by element in order, so {1,2} against {2,1} is unequal.
  EXPECT_EQ(CompareValue(eKindVInt, ints.Get(), &other), 0);
  other = {2, 1};
  EXPECT_EQ(CompareValue(eKindVInt, ints.Get(), &other), -1);
  // A kind without a value answers -1 even for identical data.
  EXPECT_EQ(CompareValue(eKindNone, ints.Get(), &other), -1);
}

TEST(ValueTest, AssignmentNeverChangesLinkValues) {
  TSlot link(eKindLink), links(eKindLinks), sprites(eKindVSprite);
  TLink source = LinkTo(4);
  AssignValue(eKindLink, link.Get(), &source);
  // Assigning a link or link list leaves the slot at its constructed value: the link keeps no
  // target and the list stays empty.
  EXPECT_TRUE(link.As<TLink>().GetObjectId().IsNone());
  TLinks sourceList{source};
  AssignValue(eKindLinks, links.Get(), &sourceList);
  EXPECT_TRUE(links.As<TLinks>().empty());
  TVSprite spriteList(2);
  spriteList[1].GetName() = TUtf8String("walk");
  // Sprite lists, by contrast, are copied, including each element's name.
  AssignValue(eKindVSprite, sprites.Get(), &spriteList);
  ASSERT_EQ(sprites.As<TVSprite>().size(), 2u);
  EXPECT_STREQ(sprites.As<TVSprite>()[1].GetName().CStr(), "walk");
}

TEST(ValueTest, MemoryEstimateCountsHeapBytes) {
  TSlot text(eKindString), list(eKindVInt), texts(eKindVText), links(eKindLinks);
  // An empty string counts 0, and "abc" counts 4: three bytes plus its terminator.
  EXPECT_EQ(GetValueMemorySize(eKindString, text.Get()), 0u);
  text.As<TUtf8String>() = TUtf8String("abc");
  EXPECT_EQ(GetValueMemorySize(eKindString, text.Get()), 4u);
  list.As<TVInt>() = {1, 2, 3};
  // Int lists count 4 bytes per element, so three give 12; two links give 16 at 8 each.
  EXPECT_EQ(GetValueMemorySize(eKindVInt, list.Get()), 12u);
  texts.As<TVText>().push_back({TUtf8String("hi"), TUtf8String("a.ogg"), 1});
  // A text entry counts its own size plus each string with its terminator: "hi" 3 and "a.ogg" 6.
  EXPECT_EQ(GetValueMemorySize(eKindVText, texts.Get()), 3u + 6u + sizeof(TTextEntry));
  links.As<TLinks>() = {LinkTo(1), LinkTo(2)};
  EXPECT_EQ(GetValueMemorySize(eKindLinks, links.Get()), 16u);
}

TEST(ValueTest, MissingSlotLogsAndAnswersAFreshFallback) {
  TLogCapture log;
  EXPECT_FALSE(GetRefBool(nullptr));
  // A null slot logs a message naming the type and answers false. The record carries the calling
  // function's name and a file path containing "data".
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "value for bool is NULL"));
  auto records = log.Records();
  ASSERT_FALSE(records.empty());
  EXPECT_STREQ(records.back().function, "GetRefBool");
  EXPECT_NE(std::strstr(records.back().file, "data"), nullptr);
  GetRefInt(nullptr) = 42;  // a write through the fallback
  // The 42 is not seen: each null access answers a fresh zeroed fallback, so writes through it are
  // lost.
  EXPECT_EQ(GetRefInt(nullptr), 0);
  // Each getter logs its own text, so the TLink message appears only once GetRefLink has run.
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "value for TLink is NULL") == false);
  GetRefLink(nullptr);
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "value for TLink is NULL"));
  GetRefVText(nullptr).resize(3);
  // The list fallback is fresh too: the resize to three is gone on the next call.
  EXPECT_TRUE(GetRefVText(nullptr).empty());
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "value for list is NULL"));
}

struct TextCase {
  const char* name;
  int kind;
  std::function<void(void*)> fill;
  std::string expected;
};

TEST(ValueTest, TextFormsOfEveryKind) {
  // Floats show six decimals and float lists two, so 2.125 shows as 2.12. Rects show as
  // left,top-right,bottom with inclusive corners, and list rects in parentheses. A text list gives
  // no text, and links without a project show [any] or [empty].
  const TextCase cases[] = {
      {"bool", eKindBool, [](void* s) { *static_cast<bool*>(s) = true; }, "true"},
      {"int", eKindInt, [](void* s) { *static_cast<int32_t*>(s) = -12; }, "-12"},
      {"float", eKindFloat, [](void* s) { *static_cast<float*>(s) = 1.5f; }, "1.500000"},
      {"string", eKindString, [](void* s) { *static_cast<TUtf8String*>(s) = TUtf8String("K\xC3\xA4se"); }, "K\xC3\xA4se"},
      {"point", eKindPoint, [](void* s) { *static_cast<TPoint*>(s) = {3, -4}; }, "3,-4"},
      {"rect", eKindRect, [](void* s) { *static_cast<TRect*>(s) = {10, 20, 5, 4}; }, "10,20-14,23"},
      {"VRect", eKindVRect, [](void* s) { *static_cast<TVRect*>(s) = {{0, 0, 2, 2}, {1, 1, 1, 1}}; },
       "(0,0)-(1,1), (1,1)-(1,1)"},
      {"VPoint", eKindVPoint, [](void* s) { *static_cast<TVPoint*>(s) = {{1, 2}, {3, 4}}; }, "(1,2), (3,4)"},
      {"VInt", eKindVInt, [](void* s) { *static_cast<TVInt*>(s) = {1, -2}; }, "1, -2"},
      {"VFloat", eKindVFloat, [](void* s) { *static_cast<TVFloat*>(s) = {0.5f, 2.125f}; }, "0.50, 2.12"},
      {"VString", eKindVString, [](void* s) { static_cast<TVString*>(s)->emplace_back("a"); static_cast<TVString*>(s)->emplace_back("b"); }, "a, b"},
      {"any link", eKindLink, [](void* s) { *static_cast<TLink*>(s) = TLink(true); }, "[any]"},
      {"empty link", eKindLink, [](void*) {}, "[empty]"},
      {"VText", eKindVText, [](void* s) { static_cast<TVText*>(s)->resize(1); }, ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    TSlot slot(c.kind);
    c.fill(slot.Get());
    // No project is passed, so link targets cannot be named.
    EXPECT_EQ(ValueToText(c.kind, slot.Get(), nullptr), c.expected);
  }
}

TEST(ValueTest, LinksTextNamesTargetsOnSeparateLines) {
  TTestProject project;
  TObjectHandle scene = project.NewScene("S");
  TObjectHandle a = project.NewChild(scene, kSceneObjects, "A");
  TSlot links(eKindLinks);
  links.As<TLinks>() = {TLink(a.GetObjectId(), kSceneRefs, false), TLink(), LinkTo(999)};
  // Each named or empty link gives one line ending in a newline; the link to id 999 adds no line
  // at all.
  EXPECT_EQ(ValueToText(eKindLinks, links.Get(), &project), "A\n[empty]\n");
  TSlot link(eKindLink);
  link.As<TLink>() = LinkTo(999);
  // A single link whose target is not found gives empty text, not [empty].
  EXPECT_EQ(ValueToText(eKindLink, link.Get(), &project), "");
}

TEST(ValueTest, FloatTextIgnoresTheProcessLocale) {
  TScopedCommaLocale locale;
  if (!locale.Active()) GTEST_SKIP() << "no locale with a decimal comma available";
  TSlot speed(eKindFloat), list(eKindVFloat);
  speed.As<float>() = 0.1f;
  list.As<TVFloat>() = {2.5f};
  EXPECT_EQ(ValueToText(eKindFloat, speed.Get(), nullptr), "0.100000");
  EXPECT_EQ(ValueToText(eKindVFloat, list.Get(), nullptr), "2.50");
  float parsed = 0.0f;
  const char* attribute = "2.5";
  // Parsing reads only the given range, and like the text forms it expects a point whatever the
  // locale.
  ParseValueAttribute(attribute, attribute + 3, eKindFloat, &parsed);
  EXPECT_EQ(parsed, 2.5f);
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), locale.Name());  // left as it was
}

struct ParseCase {
  const char* name;
  int kind;
  const char* text;
  std::function<void(void*)> check;
};

TEST(ValueTest, AttributeParsingPerKind) {
  // Only T and t parse as true; True and empty text are false. Ints take digit by digit without
  // checks and wrap, so "12a" gives 12 * 10 + ('a' - '0') = 120 + 49 = 169. Paths turn backslashes
  // into slashes, while strings keep them.
  const ParseCase cases[] = {
      {"bool T", eKindBool, "T", [](void* s) { EXPECT_TRUE(*static_cast<bool*>(s)); }},
      {"bool t", eKindBool, "t", [](void* s) { EXPECT_TRUE(*static_cast<bool*>(s)); }},
      {"bool True", eKindBool, "True", [](void* s) { EXPECT_FALSE(*static_cast<bool*>(s)); }},
      {"bool empty", eKindBool, "", [](void* s) { EXPECT_FALSE(*static_cast<bool*>(s)); }},
      {"int", eKindInt, "-7", [](void* s) { EXPECT_EQ(*static_cast<int32_t*>(s), -7); }},
      {"int overflow wraps", eKindInt, "2147483648", [](void* s) { EXPECT_EQ(*static_cast<int32_t*>(s), INT32_MIN); }},
      {"int unchecked digits", eKindInt, "12a", [](void* s) { EXPECT_EQ(*static_cast<int32_t*>(s), 169); }},
      {"float", eKindFloat, "-2.000000", [](void* s) { EXPECT_EQ(*static_cast<float*>(s), -2.0f); }},
      {"string keeps backslashes", eKindString, "a\\b",
       [](void* s) { EXPECT_STREQ(static_cast<TUtf8String*>(s)->CStr(), "a\\b"); }},
      {"path turns backslashes", eKindPath, "gfx\\room\\a.png",
       [](void* s) { EXPECT_STREQ(static_cast<TUtf8String*>(s)->CStr(), "gfx/room/a.png"); }},
      {"empty string", eKindString, "", [](void* s) { EXPECT_FALSE(static_cast<TUtf8String*>(s)->HasText()); }},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    TSlot slot(c.kind);
    // The range sits inside a larger buffer: nothing past its end is read.
    std::string buffer = std::string(c.text) + "999";
    // The end pointer stops at the case's own text, so the trailing "999" would change the parsed
    // ints and strings if it were read.
    ParseValueAttribute(buffer.data(), buffer.data() + std::strlen(c.text), c.kind, slot.Get());
    c.check(slot.Get());
  }
}

std::string Written(TXMLStringWriter& writer) {
  const TMemoryBuffer& buffer = writer.GetBuffer();
  std::string text(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
  // Drops everything through the first newline, which ends the header line.
  return text.substr(text.find('\n') + 1);  // without the header line
}

TEST(ValueTest, XmlFormsOfValues) {
  // Registers the names the test project uses, so field id 120 is written as F120.
  EnsureTestXmlNames();
  struct Case {
    const char* name;
    int kind;
    std::function<void(void*)> fill;
    std::string expected;
  };
  const Case cases[] = {
      {"int attribute", eKindInt, [](void* s) { *static_cast<int32_t*>(s) = -3; }, " F120=\"-3\""},
      {"bool attribute", eKindBool, [](void* s) { *static_cast<bool*>(s) = true; }, " F120=\"T\""},
      {"float attribute", eKindFloat, [](void* s) { *static_cast<float*>(s) = 0.1f; }, " F120=\"0.100000\""},
      {"string attribute", eKindString, [](void* s) { *static_cast<TUtf8String*>(s) = TUtf8String("a<b & it's"); },
       " F120=\"a&lt;b &amp; it&apos;s\""},
      {"link element", eKindLink, [](void* s) { *static_cast<TLink*>(s) = TLink(TObjectId(5, 2), 120, true); },
       "<F120 parentLink=\"T\" id=\"5\" tableId=\"2\" LinkAny=\"F\"/>\r\n"},
      {"any link element", eKindLink, [](void* s) { *static_cast<TLink*>(s) = TLink(true); },
       "<F120 parentLink=\"F\" id=\"-1\" tableId=\"-1\" LinkAny=\"T\"/>\r\n"},
      {"empty links element", eKindLinks, [](void*) {}, "<F120>\r\n</F120>\r\n"},
      {"links element", eKindLinks,
       [](void* s) { static_cast<TLinks*>(s)->push_back(TLink(TObjectId(7, 1), 120, false)); },
       "<F120>\r\n\t<Link parentLink=\"F\" id=\"7\" tableId=\"1\" LinkAny=\"F\"/>\r\n</F120>\r\n"},
      {"VString element", eKindVString, [](void* s) { static_cast<TVString*>(s)->emplace_back("x\"y"); },
       "<F120>\r\n\t<string text=\"x&quot;y\"/>\r\n</F120>\r\n"},
      {"empty VText writes nothing", eKindVText, [](void*) {}, ""},
      {"empty VInt keeps its element", eKindVInt, [](void*) {}, "<F120>\r\n</F120>\r\n"},
      {"rect corners", eKindRect, [](void* s) { *static_cast<TRect*>(s) = {10, 20, 5, 4}; },
       "<F120 top=\"20\" left=\"10\" bottom=\"23\" right=\"14\"/>\r\n"},
      {"point", eKindPoint, [](void* s) { *static_cast<TPoint*>(s) = {-1, 2}; }, "<F120 x=\"-1\" y=\"2\"/>\r\n"},
  };
  // Link elements write parentLink from the link's third argument, and an any link writes id and
  // tableId as -1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSlot slot(c.kind);
    c.fill(slot.Get());
    TXMLStringWriter writer;
    // eKindFloat is the last attribute kind. Each branch makes both calls, so the expected text
    // also proves the other form wrote nothing.
    if (c.kind <= eKindFloat) {
      WriteValueAttribute(&writer, c.kind, 120, slot.Get());
      WriteValueElement(&writer, c.kind, 120, slot.Get());  // kinds 0 to 4: nothing
    } else {
      WriteValueAttribute(&writer, c.kind, 120, slot.Get());  // kinds 5 and up: nothing
      // WriteValueElement answers true for every element kind, even when it writes nothing, as for
      // an empty text list.
      EXPECT_TRUE(WriteValueElement(&writer, c.kind, 120, slot.Get()));
    }
    EXPECT_EQ(Written(writer), c.expected);
  }
}

}  // namespace
