// Displayed texts: timing by text speed, "<br/>" lines drawn through the
// font manager, speech and the output modes, a speaker's font, balance and
// scene, the script events and the position hook, texts shown by objects,
// menu pauses, and a text going through a savegame in the middle of a part.
#include <gtest/gtest.h>

#include <memory>

#include "kscommon/fontManager.h"
#include "kscommon/scripting/argValue.h"
#include "ksplayer/menuPause.h"
#include "ksplayer/texts/textEvth.h"
#include "testsupport/runtime_fixture.h"
#include "testsupport/savegame_file.h"
#include "testsupport/test_character.h"
#include "testsupport/test_drawn_object.h"

namespace {

using namespace xmlname;

// Cells of the test font: 8 x 10 pixels, no spacing.
constexpr int kCell = 8;
constexpr int kLineHeight = 10;

class TextGameTest : public ::testing::Test {
 protected:
  TextGameTest() {
    fonts.CreateFonts({font});
    runtime.control.fonts = &fonts;
    view.InitSize(640, 480);
    view.SetCurrent();
    runtime.control.SetScenePaintControl(&view);
  }

  struct TShow {
    TGCharacter* speaker = nullptr;
    TPoint position{100, 50};
    int alignment = 0;
    TObjectHandle owner;
    bool background = false;
    bool autoTime = true;
    std::string speech;
  };
  std::unique_ptr<THText> Show(const std::string& shown, const TShow& show) {
    TObjectHandle text = runtime.project.Text(shown, show.speech);
    text.SetName(TUtf8String("Greeting"));
    const TObjectHandle active = runtime.project.game.CreateActiveObject(eActiveTexts, text);
    return std::make_unique<THText>(active, text, show.speaker, show.owner, show.alignment, font, show.position,
                                    show.background, show.autoTime);
  }
  std::unique_ptr<THText> Show(const std::string& shown) { return Show(shown, TShow()); }
  static TShow At(TPoint position, int alignment = 0) {
    TShow show;
    show.position = position;
    show.alignment = alignment;
    return show;
  }
  static std::string Current(const TGText& text) { return text.GetHandle().GetString(TextCurrentText); }
  // Where each glyph was drawn.
  std::vector<TPoint> Glyphs() const {
    std::vector<TPoint> glyphs;
    for (const auto& draw : runtime.graphics.Sprites())
      glyphs.push_back({static_cast<int>(draw.dest.x), static_cast<int>(draw.dest.y)});
    return glyphs;
  }
  std::string Described(const TGText& text) const { return TRecordingScripts::Describe(text.GetHandle()); }

  TRuntimeFixture runtime;
  TObjectHandle font = runtime.project.BitmapFont("Speech", "HWdelor", kCell, kLineHeight);
  TFontManager fonts;
  TPaintControl view;
};

TEST_F(TextGameTest, PartsLastTheirTimeAtTheTextSpeed) {
  struct TCase {
    const char* text;
    int speed;
    std::vector<std::pair<int, const char*>> shownAt;  // ms since the start, part shown then
  };
  const std::vector<TCase> cases = {
      // Five characters of 130 ms each at the default speed.
      {"Hello", 100, {{649, "Hello"}, {650, ""}}},
      {"Hello", 200, {{324, "Hello"}, {325, ""}}},
      {"Hello", 50, {{1299, "Hello"}, {1300, ""}}},
      {"Hello<p1>World", 100, {{999, "Hello"}, {1000, "World"}, {1649, "World"}, {1650, ""}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.speed));
    runtime.project.gameObject.SetInt(GameTextSpeed, c.speed, kWriteOnChange);
    std::unique_ptr<THText> text = Show(c.text);
    int now = 0;
    for (const auto& [at, part] : c.shownAt) {
      runtime.clock.Advance(at - now);
      now = at;
      text->CheckTextTime();
      EXPECT_EQ(Current(*text), part) << at;
      EXPECT_EQ(text->IsActive(), *part != 0) << at;
    }
  }
}

TEST_F(TextGameTest, BreaksAtBrTagsAndDrawsTheLinesAtItsPosition) {
  std::unique_ptr<THText> text = Show("Hello<br/>World", At({100, 50}));
  EXPECT_EQ(text->GetLines(), (std::vector<std::string>{"Hello", "World"}));
  EXPECT_EQ(text->GetLineWidths(), (std::vector<int>{5 * kCell, 5 * kCell}));
  text->Draw(1.0f);
  const std::vector<TPoint> glyphs = Glyphs();
  ASSERT_EQ(glyphs.size(), 10u);
  EXPECT_EQ(glyphs[0], (TPoint{100, 50}));
  EXPECT_EQ(glyphs[4], (TPoint{100 + 4 * kCell, 50}));
  EXPECT_EQ(glyphs[5], (TPoint{100, 50 + kLineHeight}));

  // Centred on the anchor, at the opacity given.
  runtime.graphics.Clear();
  std::unique_ptr<THText> centred = Show("Hello", At({100, 50}, 2));
  centred->Draw(0.5f);
  ASSERT_FALSE(runtime.graphics.Sprites().empty());
  EXPECT_EQ(Glyphs()[0], (TPoint{100 - 5 * kCell / 2, 50}));
  EXPECT_FLOAT_EQ(runtime.graphics.Sprites()[0].alpha, 0.5f);

  // Hidden by a menu, or over: nothing.
  runtime.graphics.Clear();
  TGText::StopTexts();
  centred->Draw(1.0f);
  TGText::ContinueStoppedTexts();
  centred->StopText();
  centred->Draw(1.0f);
  EXPECT_TRUE(runtime.graphics.Sprites().empty());
}

TEST_F(TextGameTest, FieldsOfANewTextAndItsEnd) {
  TObjectHandle sign = runtime.project.Object(runtime.project.scene, "Sign");
  TShow show = At({30, 40}, 4);
  show.owner = sign;
  show.background = true;
  show.autoTime = false;
  std::unique_ptr<THText> text = Show("Hello", show);
  const TObjectHandle active = text->GetHandle();
  EXPECT_EQ(active.GetName(), TUtf8String("Greeting"));
  EXPECT_TRUE(active.GetLink(TextFont) == font);
  EXPECT_EQ(active.GetPoint(TextPosition), (TPoint{30, 40}));
  EXPECT_EQ(active.GetInt(TextAlignment), 4);
  EXPECT_TRUE(active.GetBool(TextBackground));
  EXPECT_TRUE(active.GetLink(TextOwner) == sign);
  EXPECT_TRUE(active.GetBool(TextActive));
  // Without auto-time the part waits.
  runtime.clock.Advance(100000);
  text->CheckTextTime();
  EXPECT_TRUE(text->IsActive());
  ASSERT_EQ(TGText::GetDisplayedTexts().size(), 1u);
  EXPECT_EQ(TGText::GetDisplayedTexts()[0], text.get());

  text.reset();
  EXPECT_TRUE(active.IsNull());  // deleted from the project
  EXPECT_TRUE(TGText::GetDisplayedTexts().empty());
  EXPECT_TRUE(Show("Hello")->GetHandle().GetLink(TextOwner).IsNull());
}

TEST_F(TextGameTest, SpeechPlaysByTheOutputModeOfItsOwner) {
  TObjectHandle game = runtime.project.gameObject;
  TObjectHandle sign = runtime.project.Object(runtime.project.scene, "Sign");
  TObjectHandle hero = runtime.project.Character("Hero", runtime.project.scene);
  struct TCase {
    const char* name;
    int output;
    int objectOutput;
    TObjectHandle owner;
    bool speaks;
    const char* shown;
  };
  const std::vector<TCase> cases = {
      {"text and speech", 0, 0, {}, true, "Hello"},
      {"speech only", 1, 0, {}, true, ""},
      {"text only", 2, 0, {}, false, "Hello"},
      {"an object's own mode", 1, 2, sign, false, "Hello"},
      {"a character's the game's mode", 1, 2, hero, true, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    game.SetInt(GameTextOutput, c.output, kWriteOnChange);
    game.SetInt(GameObjectTextOutput, c.objectOutput, kWriteOnChange);
    runtime.sound.Clear();
    TShow show;
    show.owner = c.owner;
    show.speech = "hello.ogg";
    std::unique_ptr<THText> text = Show("Hello", show);
    EXPECT_EQ(Current(*text), c.shown);
    const auto played = runtime.sound.CallsStartingWith("play hello.ogg");
    ASSERT_EQ(played.size(), c.speaks ? 1u : 0u);
    if (!c.speaks) continue;
    // A free text speaks from the middle; the part lasts while it plays.
    EXPECT_NE(played[0].find("bal 0 "), std::string::npos) << played[0];
    EXPECT_NE(played[0].find("kind 2 "), std::string::npos) << played[0];
    runtime.clock.Advance(5000);
    text->CheckTextTime();
    EXPECT_TRUE(text->IsActive());
    runtime.sound.playing.clear();
    text->CheckTextTime();
    EXPECT_FALSE(text->IsActive());
    EXPECT_EQ(runtime.sound.CallsStartingWith("stop hello.ogg").size(), 1u);
  }
}

TEST_F(TextGameTest, ASpeakersLineTakesHisFontHisPlaceAndHisScene) {
  TTestProject& project = runtime.project;
  project.gameObject.SetInt(SpeakerSoundPanFactor, 50, kWriteOnChange);
  const TObjectHandle speechFont = project.BitmapFont("Hero's", "HeloWrd", kCell, kLineHeight);
  fonts.CreateFonts({speechFont});
  std::vector<std::unique_ptr<TTestCharacter>> speakers;
  for (const auto& [name, x] : {std::pair{"Right", 640}, std::pair{"Middle", 320}}) {
    TObjectHandle character = project.Character(name, project.scene);
    character.AddLink(CharacterFont, speechFont, false);
    speakers.push_back(std::make_unique<TTestCharacter>(character));
    speakers.back()->PlaceInScene(project.scene, {x, 300}, -1);
    speakers.back()->calls.clear();
    runtime.control.characters.push_back(speakers.back().get());
  }
  TTestCharacter& right = *speakers[0];
  TShow show;
  show.speaker = &right;
  show.speech = "right.ogg";
  std::unique_ptr<THText> line = Show("Hello", show);
  show.speaker = speakers[1].get();
  show.speech = "middle.ogg";
  std::unique_ptr<THText> other = Show("Hello", show);

  // His font and his object; he stops to talk; his place in the view is the
  // balance of his speech: the right edge at a pan factor of 50 gives 50.
  const TObjectHandle active = line->GetHandle();
  EXPECT_TRUE(active.GetLink(TextFont) == speechFont);
  EXPECT_TRUE(active.GetLink(TextOwner) == right.GetHandle());
  EXPECT_EQ(line->GetSpeaker(), &right);
  EXPECT_EQ(right.calls, std::vector<std::string>{"stop walking 1"});
  const auto played = runtime.sound.CallsStartingWith("play");
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0], "play right.ogg vol 100 bal 50 loop 0 reuse 0 fade 0 kind 2 offset 0");
  EXPECT_EQ(played[1], "play middle.ogg vol 100 bal 0 loop 0 reuse 0 fade 0 kind 2 offset 0");

  // Drawn with his opacity while he is in the shown scene.
  right.SetAlpha(0.25f);
  line->Draw(1.0f);
  ASSERT_EQ(runtime.graphics.Sprites().size(), 5u);
  EXPECT_FLOAT_EQ(runtime.graphics.Sprites()[0].alpha, 0.25f);
  runtime.graphics.Clear();
  TObjectHandle(right.GetHandle()).AddLink(CharacterScene, project.Scene("Garden"), false);
  line->Draw(1.0f);
  EXPECT_TRUE(runtime.graphics.Sprites().empty());
  line->CheckTextTime();
  EXPECT_TRUE(line->IsActive());  // it runs on unseen

  // After a load the speaker is found again by his object.
  const TObjectHandle copy = project.game.CreateActiveObject(eActiveTexts, line->GetTextObject());
  TObjectHandle(copy).AddLink(TextOwner, right.GetHandle(), false);
  THText restored(copy, line->GetTextObject());
  restored.Restore();
  EXPECT_EQ(restored.GetSpeaker(), &right);

  // Stopped, it lets go of him.
  line->StopText();
  EXPECT_EQ(line->GetSpeaker(), nullptr);
  EXPECT_TRUE(active.GetLink(TextOwner).IsNull());
}

TEST_F(TextGameTest, StartedAndStoppedEventsCarryTheActiveText) {
  TGText::SetStartedHandler("onTextStarted");
  TGText::SetStoppedHandler("onTextStopped");
  std::unique_ptr<THText> text = Show("Hello");
  const std::string described = Described(*text);
  EXPECT_EQ(runtime.scripts.calls, (std::vector<std::string>{"onTextStarted " + described}));
  runtime.clock.Advance(650);
  text->CheckTextTime();
  EXPECT_EQ(runtime.scripts.calls.back(), "onTextStopped " + described);
  // Stopped once: deleting it raises nothing more.
  text.reset();
  EXPECT_EQ(runtime.scripts.calls.size(), 2u);

  // A text over at once (nothing to show) is never started.
  runtime.scripts.calls.clear();
  Show("");
  EXPECT_TRUE(runtime.scripts.calls.empty());
  // Without handlers nothing is called.
  TGText::SetStartedHandler({});
  TGText::SetStoppedHandler({});
  Show("Hello")->StopText();
  EXPECT_TRUE(runtime.scripts.calls.empty());
}

TEST_F(TextGameTest, ThePositionHookPlacesTextsItAnswersFor) {
  TGText::SetTextPositionHook("placeText");
  std::vector<std::string> asked;
  bool answer = true;
  runtime.scripts.functions["placeText"] = [&](const std::vector<TArgValue>& arguments,
                                               std::vector<TArgValue>& results) {
    EXPECT_EQ(arguments.size(), 1u);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].GetKind(), kArgBool);
    TObjectHandle active = arguments[0].GetLink();
    asked.push_back(TRecordingScripts::Describe(active));
    if (answer) active.SetPoint(TextPosition, TPoint{200, 300}, kWriteNotifyOnChange);
    results[0].SetBool(answer);
    return true;
  };
  std::unique_ptr<THText> text = Show("Hello", At({10, 20}));
  text->Draw(1.0f);
  text->Draw(1.0f);
  // Asked at every draw, with the active text object.
  EXPECT_EQ(asked, (std::vector<std::string>(2, Described(*text))));
  EXPECT_EQ(Glyphs().front(), (TPoint{200, 300}));

  // Answering false, or failing, leaves the text where it stands.
  std::unique_ptr<THText> other = Show("Hello", At({10, 20}));
  for (bool fails : {false, true}) {
    answer = false;
    if (fails) runtime.scripts.functions.clear();
    runtime.graphics.Clear();
    other->Draw(1.0f);
    EXPECT_EQ(Glyphs().front(), (TPoint{10, 20})) << fails;
  }
}

TEST_F(TextGameTest, AnObjectShowsItsTextUntilOneOfThemGoes) {
  TObjectHandle signObject = runtime.project.Object(runtime.project.scene, "Sign");
  auto sign = std::make_unique<TTestDrawnObject>(signObject);
  TShow show;
  show.owner = signObject;
  show.autoTime = false;
  std::unique_ptr<THText> text = Show("Hello", show);
  sign->SetText(text.get());
  EXPECT_EQ(text->GetTextOwner(), sign.get());
  sign->Draw();
  EXPECT_EQ(Glyphs().size(), 5u);
  // Its end takes it from the object.
  text->StopText();
  EXPECT_EQ(sign->GetText(), nullptr);
  EXPECT_EQ(text->GetTextOwner(), nullptr);

  // The object's time runs the text: a timed one ends in the object's draw.
  std::unique_ptr<THText> timed = Show("Hello<p1>World", show);
  sign->SetText(timed.get());
  runtime.clock.Advance(1000);
  sign->Draw();
  EXPECT_EQ(Current(*timed), "World");
  EXPECT_EQ(sign->GetText(), timed.get());

  // One object shows a text at a time, and a text is shown by one object.
  std::unique_ptr<THText> next = Show("World", show);
  sign->SetText(next.get());
  EXPECT_EQ(timed->GetTextOwner(), nullptr);
  TTestDrawnObject board(signObject);
  board.SetText(next.get());
  EXPECT_EQ(sign->GetText(), nullptr);
  EXPECT_EQ(next->GetTextOwner(), &board);

  // An object going first leaves its text without an owner; a text going
  // first leaves its object without a text.
  sign->SetText(timed.get());
  sign.reset();
  EXPECT_EQ(timed->GetTextOwner(), nullptr);
  timed.reset();
  next.reset();
  EXPECT_EQ(board.GetText(), nullptr);
}

TEST_F(TextGameTest, AMenuPauseDoesNotCountForThePart) {
  std::unique_ptr<THText> text = Show("Hello");
  runtime.clock.Advance(300);
  TGText::StopTexts();
  EXPECT_TRUE(text->IsHidden());
  runtime.clock.Advance(10000);
  // A save during the menu stores the time without the pause.
  text->StoreElapsedTime();
  EXPECT_EQ(text->GetHandle().GetInt(TextTimeElapsed), 300);
  TGText::ContinueStoppedTexts();
  EXPECT_FALSE(text->IsHidden());
  runtime.clock.Advance(349);
  text->CheckTextTime();
  EXPECT_TRUE(text->IsActive());
  runtime.clock.Advance(1);
  text->CheckTextTime();
  EXPECT_FALSE(text->IsActive());
}

TEST_F(TextGameTest, ASavedTextGoesOnWithTheRestOfItsPart) {
  TObjectHandle sign = runtime.project.Object(runtime.project.scene, "Sign");
  TShow show;
  show.position = {60, 70};
  show.alignment = 2;
  show.owner = sign;
  std::unique_ptr<THText> text = Show("Hello<p2>World<br/>again", show);
  const TObjectHandle shown = text->GetTextObject();
  runtime.clock.Advance(1500);
  text->StoreElapsedTime();
  const std::filesystem::path file = runtime.project.Dir() / "save.dat";
  ASSERT_TRUE(WriteSavegameState(runtime.project.game, file));
  runtime.clock.Advance(5000);
  text->CheckTextTime();
  ASSERT_EQ(Current(*text), "World<br/>again");

  // The load: the saved copy comes back and the old text goes.
  ASSERT_TRUE(runtime.project.game.LoadSavegame(file, ""));
  text.reset();
  TObjectList saved;
  runtime.project.game.GetTableObjects(eActiveTexts, &saved, false);
  ASSERT_EQ(saved.size(), 1u);
  const TObjectHandle active = saved[0];
  ASSERT_TRUE(active.GetLink(TextSavedObject) == shown);
  THText restored(active, active.GetLink(TextSavedObject));
  restored.Restore();
  EXPECT_EQ(Current(restored), "Hello");
  EXPECT_EQ(restored.GetLines(), std::vector<std::string>{"Hello"});
  EXPECT_EQ(TGText::GetDisplayedTexts(), std::vector<TGText*>{&restored});
  restored.Draw(1.0f);
  EXPECT_EQ(Glyphs().front(), (TPoint{60 - 5 * kCell / 2, 70}));

  runtime.clock.Advance(499);
  restored.CheckTextTime();
  EXPECT_EQ(Current(restored), "Hello");
  runtime.clock.Advance(1);
  restored.CheckTextTime();
  EXPECT_EQ(Current(restored), "World<br/>again");
  EXPECT_EQ(restored.GetLines(), (std::vector<std::string>{"World", "again"}));
  // Its start was told before the save: its stop is told after the load.
  TGText::SetStoppedHandler("onTextStopped");
  restored.StopText();
  EXPECT_EQ(runtime.scripts.calls, std::vector<std::string>{"onTextStopped " + Described(restored)});
}

}  // namespace
