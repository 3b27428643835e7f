// Scripted input: key names become a press and a release, "text:" lines
// text events cut to SDL's size between characters, unknown keys are left out.
#include "ksplayer/main/scriptedInput.h"

#include <gtest/gtest.h>

#include "testsupport/log_capture.h"

namespace {

TEST(ScriptedInput, KeysAndTextsInOrder) {
  TLogCapture log;
  const std::string longText = std::string(30, 'a') + "\xC3\xA4" + "bc";  // a two-byte character at the cut
  const std::vector<SDL_Event> events = ParseScriptedInput("Tab\ntext:EXEC print('hi')\n\nReturn\nNoSuchKey\ntext:" + longText);
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[0].type, static_cast<Uint32>(SDL_KEYDOWN));
  EXPECT_EQ(events[0].key.keysym.sym, SDLK_TAB);
  EXPECT_EQ(events[1].type, static_cast<Uint32>(SDL_KEYUP));
  EXPECT_EQ(events[2].type, static_cast<Uint32>(SDL_TEXTINPUT));
  EXPECT_STREQ(events[2].text.text, "EXEC print('hi')");
  EXPECT_EQ(events[3].key.keysym.sym, SDLK_RETURN);
  EXPECT_EQ(events[4].type, static_cast<Uint32>(SDL_KEYUP));
  EXPECT_EQ(std::string(events[5].text.text), std::string(30, 'a'));
  EXPECT_EQ(std::string(events[6].text.text), "\xC3\xA4"
                                              "bc");
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Records()[0].text, "Scripted input: unknown key 'NoSuchKey'");
}

}  // namespace
