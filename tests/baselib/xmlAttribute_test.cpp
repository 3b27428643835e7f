// Attribute text forms both ways: parsing of booleans, the reader's integer
// form with its wrapping, the C-style integer, floats (also under a locale
// with a decimal comma), and the written forms with their escaping.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "baselib/xmlAttribute.h"
#include "baselib/xmlAttributeValue.h"
#include "baselib/xmlTextForm.h"
#include "testsupport/numeric_locale.h"

namespace {

// Ranges end at the last byte, so the NUL that c_str adds lies outside them.
const char* End(const std::string& text) { return text.data() + text.size(); }

}  // namespace

TEST(XMLAttributeParse, Bool) {
  const struct {
    std::string text;
    bool expected;
  } rows[] = {
      {"T", true}, {"t", true}, {"F", false}, {"f", false}, {"", false}, {"T ", false},
      {" T", false}, {"True", false}, {"true", false}, {"1", false}, {"TT", false},
  };
  // Only a lone T or t is true; any other length, spacing or spelling is false.
  for (const auto& row : rows) EXPECT_EQ(ParseXMLBool(row.text.data(), End(row.text)), row.expected) << row.text;
  // Only the range counts: the byte after it is never looked at.
  const char buffer[] = "TT";
  // The range ends after the first T, so this is true where "TT" as a whole is false.
  EXPECT_TRUE(ParseXMLBool(buffer, buffer + 1));
  EXPECT_FALSE(ParseXMLBool(nullptr, nullptr));
}

TEST(XMLAttributeParse, DecimalOfTheReader) {
  const struct {
    std::string text;
    int expected;
  } rows[] = {
      {"42", 42},
      {"-7", -7},
      {"0", 0},
      {"-0", 0},
      {"", 0},
      {"-", 0},
      {"12a", 169},  // characters are not checked: 'a' counts as 49
      {"2147483647", INT_MAX},
      {"2147483648", INT_MIN},  // wraps, defined
      {"-2147483648", INT_MIN},
      {"4294967296", 0},
      {"99999999999999999999", 1661992959},  // the value modulo 2^32
      {"\xC3\xA9", -1225},  // bytes above 0x7F count as negative: (-61 - 48) * 10 + (-87 - 48)
  };
  // The NUL-ended and ranged forms must agree on each row. Each byte adds (byte - '0') to value *
  // 10 with 32-bit wrapping, and a leading '-' negates at the end: "12a" gives 1, 12, then 120 +
  // 49 = 169.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ParseXMLDecimal(row.text.c_str()), row.expected);
    EXPECT_EQ(ParseXMLDecimal(row.text.data(), End(row.text)), row.expected);
  }
  const char buffer[] = "123456";
  EXPECT_EQ(ParseXMLDecimal(buffer, buffer + 3), 123);
  const char withNul[] = "12\0" "34";
  // The range runs past the NUL, yet the digits after it are not read.
  EXPECT_EQ(ParseXMLDecimal(withNul, withNul + 5), 12) << "the text ends at its NUL";
  EXPECT_EQ(ParseXMLDecimal(nullptr), 0);
}

TEST(XMLAttributeParse, IntOfTheCLibrary) {
  const struct {
    std::string text;
    int expected;
  } rows[] = {
      {"42", 42},           {"  -17xyz", -17},   {"+5", 5},      {"\t\n 8", 8},
      {"", 0},              {"abc", 0},          {"-", 0},       {"- 3", 0},
      {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN}, {"99999999999999999999999", INT_MAX}, {"007", 7},
  };
  // This form follows the C library: it skips leading white space and '+', stops at the first
  // non-digit, and clamps values outside int to INT_MAX or INT_MIN instead of wrapping.
  for (const auto& row : rows) EXPECT_EQ(ParseXMLInt(row.text.data(), End(row.text)), row.expected) << row.text;
  const char buffer[] = "12345";
  // Only "12" is in the range, though the buffer continues with digits.
  EXPECT_EQ(ParseXMLInt(buffer, buffer + 2), 12);
}

TEST(XMLAttributeParse, Float) {
  const struct {
    std::string text;
    float expected;
  } rows[] = {
      {"0.100000", 0.1f}, {"-2.000000", -2.0f}, {"1.5", 1.5f}, {"  3.25abc", 3.25f},
      {"", 0.0f},         {"abc", 0.0f},        {"1e3", 1000.0f}, {"-0.5", -0.5f},
      {"1,5", 1.0f},  // a comma is never a decimal separator here
  };
  // Parsing stops at the comma, so "1,5" is 1.
  for (const auto& row : rows) EXPECT_EQ(ParseXMLFloat(row.text.data(), End(row.text)), row.expected) << row.text;
  const std::string huge = "1e300";
  // 1e300 is beyond float and gives infinity, not the largest float.
  EXPECT_TRUE(std::isinf(ParseXMLFloat(huge.data(), End(huge))));
  const std::string longText = "1." + std::string(300, '5');
  // A long text still parses, rounded to float precision.
  EXPECT_FLOAT_EQ(ParseXMLFloat(longText.data(), End(longText)), 1.5555556f);
  const char buffer[] = "2.59";
  // The range excludes the 9, giving 2.5.
  EXPECT_EQ(ParseXMLFloat(buffer, buffer + 3), 2.5f);
}

TEST(XMLAttributeParse, StringAndPath) {
  const std::string text = "a\\b\\c.png";
  EXPECT_EQ(ParseXMLString(text.data(), End(text)), "a\\b\\c.png");
  // The path form turns backslashes into slashes, while the string form keeps them.
  EXPECT_EQ(ParseXMLPath(text.data(), End(text)), std::filesystem::path("a/b/c.png"));
  EXPECT_EQ(ParseXMLString(nullptr, nullptr), "");
  EXPECT_TRUE(ParseXMLPath(nullptr, nullptr).empty());
}

TEST(XMLTextForm, Numbers) {
  const struct {
    long long value;
    const char* expected;
  } ints[] = {{0, "0"}, {7, "7"}, {-7, "-7"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const auto& row : ints) EXPECT_EQ(FormatXMLInt(row.value).View(), row.expected);

  const struct {
    float value;
    const char* expected;
  } floats[] = {
      {0.1f, "0.100000"},   {-2.0f, "-2.000000"}, {1.5f, "1.500000"}, {0.0f, "0.000000"},
      {-0.0f, "-0.000000"}, {1e-7f, "0.000000"},  {123456.5f, "123456.500000"},
      {INFINITY, "inf"},    {-INFINITY, "-inf"},
      {3.40282347e38f, "340282346638528859811704183484516925440.000000"},
  };
  for (const auto& row : floats) {
    // Every float form must equal %f from the C library: six decimals, "inf" for infinity, all
    // integer digits of the largest float, and 1e-7 rounding to zero.
    EXPECT_EQ(FormatXMLFloat(row.value).View(), row.expected);
    char printed[64];
    std::snprintf(printed, sizeof(printed), "%f", row.value);
    EXPECT_EQ(FormatXMLFloat(row.value).View(), printed) << "differs from the C library's %f";
  }
  // The second argument sets the decimals; with 0 the point is dropped too.
  EXPECT_EQ(FormatXMLFloat(0.125f, 2).View(), "0.12");
  EXPECT_EQ(FormatXMLFloat(2.0f, 0).View(), "2");
  EXPECT_EQ(FormatXMLBool(true), std::string("T"));
  EXPECT_EQ(FormatXMLBool(false), std::string("F"));
}

TEST(XMLTextForm, EscapesExactlyTheFiveMarkupCharacters) {
  const struct {
    std::string text;
    std::string expected;
  } rows[] = {
      {"", ""},
      {"plain", "plain"},
      {"<&", "&lt;&amp;"},
      {"a<b & it's", "a&lt;b &amp; it&apos;s"},
      {"\"q\" >", "&quot;q&quot; &gt;"},
      {"&amp;", "&amp;amp;"},
      {"caf\xC3\xA9\ttab", "caf\xC3\xA9\ttab"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  // Only < > & " ' change. An existing "&amp;" is escaped again, and tabs, non-ASCII bytes and an
  // inner NUL pass through.
  for (const auto& row : rows) EXPECT_EQ(EscapeXMLText(row.text), row.expected) << row.text;
}

TEST(XMLAttributeValueTest, KindsAndTexts) {
  const struct {
    TXMLAttributeValue value;
    int kind;
    std::string text;
  } rows[] = {
      {TXMLAttributeValue(), TXMLAttributeValue::KIND_NONE, ""},
      {TXMLAttributeValue(-12), TXMLAttributeValue::KIND_INT, "-12"},
      {TXMLAttributeValue(std::string("a<b")), TXMLAttributeValue::KIND_STRING, "a&lt;b"},
      {TXMLAttributeValue("it's"), TXMLAttributeValue::KIND_STRING, "it&apos;s"},
      {TXMLAttributeValue(true), TXMLAttributeValue::KIND_BOOL, "T"},
      {TXMLAttributeValue(false), TXMLAttributeValue::KIND_BOOL, "F"},
      {TXMLAttributeValue(0.1f), TXMLAttributeValue::KIND_FLOAT, "0.100000"},
      {TXMLAttributeValue(std::filesystem::path("sounds/R&B \"mix\".ogg")), TXMLAttributeValue::KIND_PATH,
       "sounds/R&amp;B &quot;mix&quot;.ogg"},
      {TXMLAttributeValue(std::filesystem::path()), TXMLAttributeValue::KIND_PATH, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // Each constructor fixes the kind. ToEscapedString writes the text form and escapes it, so a C
    // string counts as a string, a path keeps its slashes, and an empty path gives "".
    EXPECT_EQ(row.value.GetKind(), row.kind);
    EXPECT_EQ(row.value.ToEscapedString(), row.text);
  }
}

TEST(XMLAttributeLocale, FloatsKeepThePointUnderACommaLocale) {
  TScopedCommaLocale locale;
  // The test is skipped when the process offers no locale with a decimal comma.
  if (!locale.Active()) GTEST_SKIP() << "no locale with a decimal comma available";
  EXPECT_EQ(FormatXMLFloat(1.5f).View(), "1.500000");
  EXPECT_EQ(FormatXMLFloat(-0.25f).View(), "-0.250000");
  EXPECT_EQ(TXMLAttributeValue(2.5f).ToEscapedString(), "2.500000");
  const std::string text = "2.5";
  EXPECT_EQ(ParseXMLFloat(text.data(), End(text)), 2.5f);
  const std::string written(FormatXMLFloat(0.1f).View());
  // Both writing and reading keep the point, so 0.1 survives a write and a read unchanged.
  EXPECT_EQ(ParseXMLFloat(written.data(), End(written)), 0.1f);
  // Nothing above switched the process back to "C".
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), locale.Name());
}
