// The desktop clipboard: text round trips while it is open, and nothing
// goes in or out while it is closed.
#include "platform/systemClipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SystemClipboard, CarriesTextOnlyWhileOpen) {
  TSystemClipboard& clipboard = TSystemClipboard::Get();
  if (!clipboard.Open()) GTEST_SKIP() << "no desktop clipboard";
  const std::string texts[] = {"plain", "<Clipboard>\n\tline two</Clipboard>", "umlaut \xC3\xA4 and \xE2\x82\xAC"};
  std::string read;
  for (const std::string& text : texts) {
    ASSERT_TRUE(clipboard.SetText(text));
    EXPECT_TRUE(clipboard.HasText());
    ASSERT_TRUE(clipboard.GetText(read));
    EXPECT_EQ(read, text);
  }
  clipboard.Close();
  EXPECT_FALSE(clipboard.IsOpen());
  EXPECT_FALSE(clipboard.SetText("closed"));
  EXPECT_FALSE(clipboard.HasText());
  EXPECT_FALSE(clipboard.GetText(read));
  EXPECT_TRUE(read.empty());

  // The text stays offered after closing, as a desktop clipboard keeps it.
  ASSERT_TRUE(clipboard.Open());
  ASSERT_TRUE(clipboard.GetText(read));
  EXPECT_EQ(read, texts[2]);
  clipboard.Close();
}

}  // namespace
