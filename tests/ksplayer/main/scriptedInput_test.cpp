// Scripted input: key names and key codes become a press and a release,
// "text:" lines text events cut to SDL's size between characters, unknown
// keys and bad codes are left out.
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

TEST(ScriptedInput, KeysByTheCodeTheWindowSystemReports) {
  struct TRow {
    const char* line;
    bool taken;
    SDL_Keycode code;
  };
  const std::vector<TRow> rows = {
      {"keycode:0", true, SDLK_UNKNOWN},  // a key the window system has no code for
      {"keycode:113", true, SDLK_q},
      {"keycode:1073741882", true, SDLK_F1},
      {"keycode:", false, 0},
      {"keycode:12x", false, 0},
      {"keycode:99999999999", false, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.line);
    TLogCapture log;
    const std::vector<SDL_Event> events = ParseScriptedInput(row.line);
    if (!row.taken) {
      EXPECT_TRUE(events.empty());
      EXPECT_TRUE(log.HasWarning(std::string("Scripted input: bad key code '") + row.line + "'", false));
      continue;
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, static_cast<Uint32>(SDL_KEYDOWN));
    EXPECT_EQ(events[1].type, static_cast<Uint32>(SDL_KEYUP));
    EXPECT_EQ(events[0].key.keysym.sym, row.code);
    EXPECT_EQ(events[1].key.keysym.sym, row.code);
  }
}

}  // namespace
