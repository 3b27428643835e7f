// Part-by-part text display: pause tags and their times, auto time, text
// speed, speech and the sound engine's answers.
#include "kstables/sText.h"

#include <gtest/gtest.h>

#include "kstables/textfixture.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/log_capture.h"

namespace {

using namespace xmlname;

// A snapshot of the part an active text shows: its text, its wait in milliseconds, and whether it
// waits for the speech to end.
struct TPart {
  std::string text;
  int time;
  bool waitForAudio;
  friend bool operator==(const TPart&, const TPart&) = default;
};

// Lets gtest print a mismatched part in a readable form.
std::ostream& operator<<(std::ostream& out, const TPart& part) {
  return out << "{\"" << part.text << "\", " << part.time << ", " << part.waitForAudio << "}";
}

// Joins the project helpers with a fixed clock and one active-text object, and each TSText under
// test writes its state into that object.
class TextTiming : public ::testing::Test, public TTextProject {
 protected:
  // Reads back the fields TSText writes, so the tests check the object and not TSText's internals.
  TPart Current() const {
    return {active.GetString(TextCurrentText), active.GetInt(TextTimeToWait), active.GetBool(TextWaitForAudio)};
  }
  // Starts the text and steps through its parts, as if each one were due.
  std::vector<TPart> Parts(TSText& shown) {
    std::vector<TPart> parts;
    shown.StartTextWithOutput(0, 0);
    // The guard stops after 10 parts, so a text that never turns inactive cannot loop forever.
    for (int guard = 0; guard < 10 && active.GetBool(TextActive); ++guard) {
      parts.push_back(Current());
      shown.CalculateRestText();
    }
    return parts;
  }

  TFixedClock clock;
  TObjectHandle active = project.CreateObject(eActiveTexts, TObjectHandle(), -1);
};

TEST_F(TextTiming, PauseTagsGiveEachPartItsTime) {
  struct TCase {
    const char* text;
    bool autoTime;
    const char* speech;
    int textSpeed;
    std::vector<TPart> parts;
    const char* warning;
  };
  // Times scale inversely with GameTextSpeed. The auto time of "Hello" is 650 ms at speed 100 and
  // 325 ms at 200; <p2> gives 2000 ms at 100 and 1000 ms at 200; <pt> gives 1300 ms at 50. A bare
  // <p> stays -1 even with auto time, which applies only to the last part. A <pa> tag without
  // speech logs a warning and times the part instead.
  const TCase cases[] = {
      {"Hello<p>World", false, "", 100, {{"Hello", -1, false}, {"World", -1, false}}, nullptr},
      {"Hello<p>World", true, "", 100, {{"Hello", -1, false}, {"World", 650, false}}, nullptr},
      {"Hello", true, "", 100, {{"Hello", 650, false}}, nullptr},
      {"Hello<p2>World", true, "", 100, {{"Hello", 2000, false}, {"World", 650, false}}, nullptr},
      {"Hello<p2>World", true, "", 200, {{"Hello", 1000, false}, {"World", 325, false}}, nullptr},
      {"Hello<p500ms>World", false, "", 100, {{"Hello", 500, false}, {"World", -1, false}}, nullptr},
      {"Hi<p3>a", false, "", 100, {{"Hi", 3000, false}, {"a", -1, false}}, nullptr},
      {"Hi<p3s>a", false, "", 100, {{"Hi", 3000, false}, {"a", -1, false}}, nullptr},
      {"Hello<pt>World", false, "", 100, {{"Hello", 650, false}, {"World", -1, false}}, nullptr},
      {"Hello<pt>World", false, "", 50, {{"Hello", 1300, false}, {"World", -1, false}}, nullptr},
      {"Hello<pa>World", false, "hello.ogg", 100, {{"Hello", -1, true}, {"World", -1, false}}, nullptr},
      {"Hello<pa>World", true, "hello.ogg", 100, {{"Hello", -1, true}, {"World", -1, true}}, nullptr},
      {"Hello<pa>World", false, "", 200, {{"Hello", 650, false}, {"World", -1, false}},
       "has a <pa> pause tag but no speech file."},
      {"Hello<pa2>World", false, "", 200, {{"Hello", 1000, false}, {"World", -1, false}},
       "has a <pa> pause tag but no speech file."},
      {"You have <v=Coins> coins<p1>Bye", false, "", 100, {{"You have 12 coins", 1000, false}, {"Bye", -1, false}},
       nullptr},
      {"<vs=Greeting>!", false, "", 100, {{"Hi 12!", -1, false}}, nullptr},
  };
  // Greeting's own string holds a <v> tag, which <vs=Greeting> expands as well, giving "Hi 12!".
  NewValue("Coins", 12, "");
  NewValue("Greeting", 0, "Hi <v=Coins>");
  for (const TCase& row : cases) {
    SCOPED_TRACE(std::string(row.text) + " auto " + std::to_string(row.autoTime) + " speed " +
                 std::to_string(row.textSpeed));
    // The speed is set before each TSText is made, because the cases change it between rows.
    project.GetGameObject().SetInt(GameTextSpeed, row.textSpeed, kWriteOnChange);
    TLogCapture log;
    TSText shown(active, NewText(row.text, row.speech), nullptr, row.autoTime);
    EXPECT_EQ(Parts(shown), row.parts);
    if (row.warning) {
      EXPECT_TRUE(log.HasWarning(row.warning));
    } else {
      EXPECT_EQ(log.Count(LOG_WARNING), 0u);
    }
  }
}

TEST_F(TextTiming, MalformedPauseTagsStopTheText) {
  // Trailing junk, an unclosed tag, a missing number and numbers too large for a time are all
  // refused. Each logs a warning that quotes the whole text and leaves the text inactive.
  const char* cases[] = {
      "Hello<p1x>World",
      "Hello<p",
      "Hello<ps>World",
      "Hello<pms>World",
      "Hello<p99999999999>World",
      "Hello<p3000000s>World",
      "Hello<pa1x>World",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    TLogCapture log;
    TSText shown(active, NewText(text), nullptr, false);
    shown.StartTextWithOutput(0, 0);
    EXPECT_TRUE(log.HasWarning("Invalid tag in text: '" + std::string(text) + "'", false));
    EXPECT_FALSE(active.GetBool(TextActive));
  }
}

TEST_F(TextTiming, MalformedValueTagsStopTheText) {
  TLogCapture log;
  // An unknown value tag is refused in the same way as a malformed pause tag.
  TSText shown(active, NewText("Say <vx=Coins> now"), nullptr, false);
  shown.StartTextWithOutput(0, 0);
  EXPECT_TRUE(log.HasWarning("Invalid tag in text: 'Say <vx=Coins> now'", false));
}

TEST_F(TextTiming, PartsFollowWhenTheirTimeIsOver) {
  TSText shown(active, NewText("One<p2>Two<p>Three"), nullptr, false);
  shown.StartTextWithOutput(0, 0);
  // After 1999 of the 2000 ms, the first part is still shown. The last millisecond reaches its
  // time, and the next check moves on.
  clock.Advance(1999);
  shown.CheckTextTime();
  EXPECT_EQ(Current().text, "One");
  clock.Advance(1);
  shown.CheckTextTime();
  EXPECT_EQ(Current().text, "Two");
  // A part of time -1 waits for a click, however long it takes.
  clock.Advance(100000);
  shown.CheckTextTime();
  EXPECT_EQ(Current().text, "Two");
}

TEST_F(TextTiming, SpeechStartsWithTheTextAndEndsThePart) {
  TFakeSound sound;
  TSText shown(active, NewText("Hello<pa>World", "speech/hello.ogg"), &sound, false);
  // The second argument reaches the sound engine unchanged, as value2 of the message sent.
  shown.StartTextWithOutput(0, -30);
  ASSERT_EQ(sound.Count(4104), 1);
  const TSignalMessage& start = sound.received.back();
  EXPECT_EQ(start.file, std::filesystem::path("speech/hello.ogg"));
  EXPECT_EQ(start.value1, 80);
  EXPECT_EQ(start.value2, -30);
  EXPECT_EQ(start.value3, 0);
  EXPECT_EQ(start.value4, 2);

  // While the fake sound reports that it is playing, the <pa> part keeps waiting. Clearing that
  // flag lets the next check advance.
  shown.CheckTextTime();
  EXPECT_EQ(Current(), (TPart{"Hello", -1, true}));
  sound.playing = false;
  shown.CheckTextTime();
  EXPECT_EQ(Current().text, "World");

  // Stopping the text sends one 4111 message and clears TextActive.
  shown.StopText();
  EXPECT_EQ(sound.Count(4111), 1);
  EXPECT_FALSE(active.GetBool(TextActive));
}

TEST_F(TextTiming, SpeechOnlyShowsNothingUnlessSoundIsDisabled) {
  TFakeSound sound;
  TObjectHandle text = NewText("Hello<pa>World", "hello.ogg");
  TSText shown(active, text, &sound, false);
  // In output mode 1, the part shows no text and waits for the speech to end.
  shown.StartTextWithOutput(1, 0);
  EXPECT_EQ(Current(), (TPart{"", -1, true}));
  EXPECT_TRUE(active.GetBool(TextActive));
  EXPECT_EQ(sound.Count(4104), 1);

  sound.disabled = true;
  sound.received.clear();
  TLogCapture log;
  // With sound disabled, the same mode shows the text, timed as if it had no speech (650 ms). It
  // sends no message and logs no warning.
  shown.StartTextWithOutput(1, 0);
  EXPECT_EQ(Current(), (TPart{"Hello", 650, false}));
  EXPECT_EQ(sound.Count(4104), 0);
  EXPECT_EQ(log.Count(LOG_WARNING), 0u);
}

TEST_F(TextTiming, StartTextUsesTheGamesOutputMode) {
  TFakeSound sound;
  // StartText takes its output mode from GameTextOutput. With mode 2, the text is shown and no
  // 4104 message is sent, even though a speech file is set.
  project.GetGameObject().SetInt(GameTextOutput, 2, kWriteOnChange);
  TSText shown(active, TObjectHandle(), &sound, false);
  TObjectHandle text = NewText("Hello<pa>World", "hello.ogg");
  shown.StartText(text);
  EXPECT_TRUE(shown.GetTextObject() == text);
  EXPECT_EQ(Current().text, "Hello");
  EXPECT_EQ(sound.Count(4104), 0);
}

}  // namespace
