// The action parts of texts, sounds, movies and animations, run by the
// action-part interpreter: what each asks of the game control and the sound
// engine, how the waiting ones wait, what a cut-scene skip does with them,
// and the animations they start, stop and adjust.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "datastruct/eventhandler.h"
#include "ksplayer/actions/actionCommandTable.h"
#include "ksplayer/animations/animationGame.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_capture.h"
#include "testsupport/runtime_fixture.h"

namespace {

using namespace xmlname;

// Tests the media action parts by running one-off actions and comparing what the game control
// records in mediaCalls and what the sound engine records in runtime.sound.calls; NameOf writes
// each object as its name, or - for an empty handle. Waiting parts are checked across frames:
// TMediaControl keeps a shown text active until a test clears activeTexts, and setting
// moviePlaying holds the actions until a test clears it. Cut-scene cases run an action up to a
// waiting part and then call TGAction::SkipCutscene to see which parts of the skipped range still
// act. TFieldWatcher counts the change notifications of one field, which tells a silent write from
// a notified one.
std::string NameOf(const TObjectHandle& object) { return object.IsEmpty() ? "-" : object.GetName().CStr(); }

// Records in mediaCalls what the text and movie operations of the game
// control are asked; a text it showed stays active until the test ends it
// (unless texts are over at once).
class TMediaControl : public TTestGameControl {
 public:
  using TTestGameControl::TTestGameControl;
  std::vector<std::string> mediaCalls;
  // Names of shown texts still in progress; IsTextActive reads this set and StopText takes names
  // out of it.
  std::set<std::string> activeTexts;
  // When true, a shown text is never added to activeTexts, so a waiting part finds it over at
  // once.
  bool textsOverAtOnce = false;

  void ShowText(const TObjectHandle& text, TGCharacter* speaker, int alignment, const TObjectHandle& font,
                const TPoint& position) override {
    Note("show", text, alignment, "font", font, position);
    // Only foreground texts wait; background and object texts are never added to the set.
    if (!textsOverAtOnce) activeTexts.insert(NameOf(text));
  }
  void ShowBackgroundText(const TObjectHandle& text, TGCharacter* speaker, int alignment, const TObjectHandle& font,
                          const TPoint& position) override {
    Note("background", text, alignment, "font", font, position);
  }
  void ShowObjectText(const TObjectHandle& text, const TObjectHandle& owner, int alignment, const TObjectHandle& font,
                      const TPoint& position) override {
    // The font is appended after the owner, so object-text lines end in font name instead of
    // having it in the middle.
    Note("object text", text, alignment, "owner", owner, position);
    mediaCalls.back() += " font " + NameOf(font);
  }
  void RemoveObjectText(const TObjectHandle& owner) override { mediaCalls.push_back("remove object text " + NameOf(owner)); }
  void StopText(const TObjectHandle& text) override {
    mediaCalls.push_back("stop text " + NameOf(text));
    activeTexts.erase(NameOf(text));
  }
  void SkipText() override { mediaCalls.push_back("skip text"); }
  // Texts are matched by name, so two texts with the same name share one state.
  bool IsTextActive(const TObjectHandle& text) override { return activeTexts.count(NameOf(text)) > 0; }
  // Records the path, the flag as 0 or 1 and the kind, marks a movie as playing, and reports
  // success.
  bool PlayMovie(const std::filesystem::path& path, bool flag, int kind) override {
    mediaCalls.push_back("movie " + path.string() + " " + std::to_string(flag) + " kind " + std::to_string(kind));
    moviePlaying = true;
    return true;
  }

 private:
  void Note(const std::string& what, const TObjectHandle& text, int alignment, const std::string& role,
            const TObjectHandle& object, const TPoint& position) {
    // Format: what, text name, align n, role and object name, then at x,y.
    mediaCalls.push_back(what + " " + NameOf(text) + " align " + std::to_string(alignment) + " " + role + " " +
                         NameOf(object) + " at " + std::to_string(position.x) + "," + std::to_string(position.y));
  }
};

// Counts the notified writes of one field of an object.
class TFieldWatcher : public TEventHandlerInterface {
 public:
  // Registers for field-change events on construction; the destructor unregisters, so a watcher
  // must not outlive its object's handler list.
  TFieldWatcher(const TObjectHandle& object, int field) : object_(object), field_(field) {
    object_.AddEventHandler(this, kEventFieldChanged);
  }
  ~TFieldWatcher() override { object_.RemoveEventHandler(this); }
  // Adds 1 only when the changed field is the watched one.
  void OnEvent(int, int fieldId, TKestrovaneObject*) override { notified += fieldId == field_; }
  int notified = 0;

 private:
  TObjectHandle object_;
  int field_;
};

class MediaCommandTest : public ::testing::Test {
 protected:
  // The parts as a new running action, run for one frame.
  TGAction* Run(const std::vector<TPartSpec>& parts) {
    // Returns the running copy, so a test can inspect its active object after later frames.
    TGAction* running = TGAction::AddRunningAction(build.Action("Test", parts));
    Frame();
    return running;
  }
  void Frame(int ms = 10) { TActionBuilder::Frame(runtime.clock, ms); }
  // Writes k to trace; tests place these after a part to see how far the action got.
  TPartSpec Mark(int k) const { return {eCmdSetValue, trace, {}, 0, k}; }
  int Trace() const { return trace.GetInt(ValueInt); }
  TObjectHandle Text(const std::string& name) {
    TObjectHandle text = runtime.project.Text(name);
    text.SetName(TUtf8String(name));
    return text;
  }
  // The path goes in the last field; volume, balance and the third int fill the integer fields.
  TPartSpec Sound(int command, const std::string& path, int volume = 0, int balance = 0, int altInt2 = 0) const {
    return {command, {}, {}, volume, balance, altInt2, {}, path};
  }
  // The sound engine's calls apart from the questions whether a file plays.
  std::vector<std::string> SoundCalls() const {
    std::vector<std::string> calls;
    for (const std::string& call : runtime.sound.calls)
      if (call.rfind("playing?", 0) != 0) calls.push_back(call);
    return calls;
  }
  TObjectHandle NewAnimation(const std::string& name, int frames, int loops) {
    std::vector<std::string> names;
    // Frame names are the animation's name followed by 0, 1, and so on.
    for (int i = 0; i < frames; ++i) names.push_back(name + std::to_string(i));
    return runtime.project.Animation({}, -1, name, runtime.project.Frames(names), 100, loops);
  }
  TObjectHandle RunningCopy(const TObjectHandle& animation) const {
    // An empty handle when the animation does not run, so tests can assert on IsNull.
    TGAnimation* running = TGAnimation::FindRunningAnimationByObject(animation);
    return running ? running->GetActiveObject() : TObjectHandle();
  }

  // Declared first, because the members below are initialized from it.
  TRuntimeFixture runtime;
  TMediaControl control{&runtime.project.game, &runtime.sound};
  TActionBuilder build{runtime.project};
  TObjectHandle game = runtime.project.gameObject;
  TObjectHandle trace = build.Value("Trace", 0);
};

TEST_F(MediaCommandTest, TextPartsAskTheGameControl) {
  const TObjectHandle hello = Text("Hello");
  const TObjectHandle sign = runtime.project.Object(runtime.project.scene, "Sign");
  TObjectHandle objectFont = runtime.project.BitmapFont("Objects", "AB");
  game.SetInt(GameTextAlignment, 2, kWriteOnChange);
  game.SetInt(GameSpeakerTextAlignment, 5, kWriteOnChange);
  // The warnings are matched by these leading parts only.
  const std::string noFont = "No object font set. The text in 'Display object text' action part of action 'Test'";
  const std::string notAFont = "The object of the 'Display text' action part of action 'Test' (data id: ";
  const std::string badAlignment = "Invalid alignment for text in 'Display object text' action part of action 'Test'";
  struct TCase {
    const char* name;
    TPartSpec part;
    std::vector<std::string> calls;
    std::string warning;
  };
  // For object texts the part's mode maps to an alignment: 0 to 0, 1 to 2, 2 to 1, and 3 is
  // invalid, giving 0 with a warning.
  const std::vector<TCase> cases = {
      {"say in the background", {eCmdSayText, hello, {}, 1}, {"background Hello align 2 font - at 0,0"}, {}},
      {"display in the background", {eCmdDisplayText, hello, {}, 5, 6, 1},
       {"background Hello align 5 font - at 5,6"}, {}},
      {"display in a font", {eCmdDisplayText, hello, objectFont, 5, 6, 1},
       {"background Hello align 5 font Objects at 5,6"}, {}},
      // The part hands its object on as the font: an object of another table
      // is none, and shows as a text without a font.
      {"display with an object that is no font", {eCmdDisplayText, hello, sign, 5, 6, 1},
       {"background Hello align 5 font - at 5,6"}, notAFont},
      {"object text, no font", {eCmdDisplayObjectText, hello, sign, 5, 6, 0},
       {"object text Hello align 0 owner Sign at 5,6 font -"}, noFont},
      {"object text, left", {eCmdDisplayObjectText, hello, sign, 5, 6, 0},
       {"object text Hello align 0 owner Sign at 5,6 font Objects"}, {}},
      {"object text, centred", {eCmdDisplayObjectText, hello, sign, 5, 6, 1},
       {"object text Hello align 2 owner Sign at 5,6 font Objects"}, {}},
      {"object text, right", {eCmdDisplayObjectText, hello, sign, 5, 6, 2},
       {"object text Hello align 1 owner Sign at 5,6 font Objects"}, {}},
      {"object text, no such alignment", {eCmdDisplayObjectText, hello, sign, 5, 6, 3},
       {"object text Hello align 0 owner Sign at 5,6 font Objects"}, badAlignment},
      {"remove an object's text", {eCmdRemoveObjectText, sign}, {"remove object text Sign"}, {}},
      {"skip the current text", {eCmdSkipText}, {"skip text"}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the no-font case runs without an object font; every other case sets it back.
    if (c.warning == noFont)
      game.ClearLink(GameObjectFont, false);
    else
      game.AddLink(GameObjectFont, objectFont, false);
    control.mediaCalls.clear();
    TLogCapture log;
    Run({c.part, Mark(1)});
    EXPECT_EQ(control.mediaCalls, c.calls);
    EXPECT_EQ(Trace(), 1);  // none of them waits
    if (!c.warning.empty()) {
      EXPECT_TRUE(log.Has(LOG_WARNING, c.warning, true));
    }
    // Exactly one warning when a case expects one, and none otherwise.
    EXPECT_EQ(log.Count(LOG_WARNING), c.warning.empty() ? 0u : 1u);
    // Reset so the next case's Mark(1) is seen as new.
    trace.SetInt(ValueInt, 0, kWriteOnChange);
  }
}

TEST_F(MediaCommandTest, TextOutputAndSpeedAreGameSettings) {
  TObjectHandle speed = build.Value("Speed", 70);
  struct TCase {
    TPartSpec part;
    int field;
    int value;
  };
  // Run in order: 3 and -1 are rejected and leave the 2 set before; 0 is accepted.
  const std::vector<TCase> cases = {
      {{eCmdSetTextOutput, {}, {}, 2}, GameTextOutput, 2},
      {{eCmdSetTextOutput, {}, {}, 3}, GameTextOutput, 2},  // no such mode: unchanged
      {{eCmdSetTextOutput, {}, {}, -1}, GameTextOutput, 2},
      {{eCmdSetTextOutput, {}, {}, 0}, GameTextOutput, 0},
      {{eCmdSetTextSpeed, {}, {}, 150}, GameTextSpeed, 150},
      {{eCmdSetTextSpeed, speed, {}, 150}, GameTextSpeed, 70},
  };
  for (const TCase& c : cases) {
    Run({c.part});
    EXPECT_EQ(game.GetInt(c.field), c.value) << c.part.command << " " << c.part.intValue;
  }
}

TEST_F(MediaCommandTest, AWaitingTextHoldsTheActionWhileItIsActive) {
  const TObjectHandle hello = Text("Hello");
  const TObjectHandle sign = runtime.project.Object(runtime.project.scene, "Sign");
  // A last int of 0 makes both the say part and the display part wait for their text.
  for (const TPartSpec& part : {TPartSpec{eCmdSayText, hello, {}, 0}, TPartSpec{eCmdDisplayText, hello, sign, 7, 8, 0}}) {
    SCOPED_TRACE(part.command);
    control.mediaCalls.clear();
    trace.SetInt(ValueInt, 0, kWriteOnChange);
    TLogCapture log;
    TGAction* running = Run({part, Mark(1)});
    ASSERT_EQ(control.mediaCalls.size(), 1u);
    // Only the start of the line is checked; the rest depends on the part.
    EXPECT_EQ(control.mediaCalls[0].rfind("show Hello", 0), 0u) << control.mediaCalls[0];
    // Shown once: the part only tests again, as after a load during the text.
    Frame();
    Frame();
    EXPECT_EQ(control.mediaCalls.size(), 1u);
    EXPECT_EQ(Trace(), 0);
    // The started flag marks the part as shown, so later frames only test the text again.
    EXPECT_TRUE(running->GetActiveObject().GetBool(ActionActionPartStarted));
    // It goes on in the frame in which the text ended.
    control.activeTexts.clear();
    Frame();
    EXPECT_EQ(Trace(), 1);
    // The Mark ran and the action ended in that same frame.
    EXPECT_TRUE(TGAction::GetRunningActions().empty());
    // The sign is no font: said when the text is shown, not in each frame.
    EXPECT_EQ(log.Count(LOG_WARNING), part.command == eCmdDisplayText ? 1u : 0u);
  }
  // A text that is not active once shown does not hold the action.
  control.mediaCalls.clear();
  trace.SetInt(ValueInt, 0, kWriteOnChange);
  control.textsOverAtOnce = true;
  Run({{eCmdDisplayText, Text("Brief"), {}, 0, 0, 0}, Mark(1)});
  EXPECT_EQ(control.mediaCalls.size(), 1u);
  EXPECT_EQ(Trace(), 1);
}

TEST_F(MediaCommandTest, ASkippedCutsceneStopsItsTextsAndShowsNone) {
  const TObjectHandle intro = Text("Intro");
  const TObjectHandle line = Text("Line");
  const TObjectHandle aside = Text("Aside");
  // The action stops at Line, which waits; Intro was shown in the background before it.
  TGAction* running = Run({{eCmdCutscene, {}, {}, 0},
                           {eCmdSayText, intro, {}, 1},
                           {eCmdSayText, line, {}, 0},
                           {eCmdDisplayText, aside, {}, 0, 0, 1},
                           {eCmdSayText, aside, {}, 0},
                           {eCmdCutscene, {}, {}, 1},
                           Mark(1)});
  EXPECT_EQ(control.mediaCalls, (std::vector<std::string>{"background Intro align 2 font - at 0,0",
                                                     "show Line align 2 font - at 0,0"}));
  control.mediaCalls.clear();
  TGAction::SkipCutscene();
  // The shown background line and the waiting line stop; the rest is not shown.
  EXPECT_EQ(control.mediaCalls, (std::vector<std::string>{"stop text Intro", "stop text Line"}));
  // The skip clears the started flag of the waiting part.
  EXPECT_FALSE(running->GetActiveObject().GetBool(ActionActionPartStarted));
  // The skip itself does not run the Mark; the next frame does.
  EXPECT_EQ(Trace(), 0);
  Frame();
  EXPECT_EQ(Trace(), 1);
}

TEST_F(MediaCommandTest, SoundPartsAskTheSoundEngine) {
  TObjectHandle scene = runtime.project.scene;
  // The scene's music path lets the properties part recognise music/./theme.ogg as the music and
  // scale it by the music volume.
  scene.SetPath(SceneBackgroundMusic, "music/theme.ogg", kWriteOnChange);
  struct TCase {
    const char* name;
    TPartSpec part;
    std::vector<std::string> calls;
    std::function<void()> setUp;
  };
  // The setUps that set volumes persist: 80 for music and 60 for sounds, so 50% gives 40 and 30,
  // and 33% of 60 is 19.8, recorded as 19. Music 90 plus 30 is recorded as 100, and speech minus
  // 500 as 0.
  const std::vector<TCase> cases = {
      {"play, kept from fades", Sound(eCmdPlaySound, "door.ogg", 80, -10, 0),
       {"play door.ogg vol 80 bal -10 loop 0 reuse 0 fade 0 kind 1 offset 0", "keep door.ogg"}, {}},
      {"play, not kept", Sound(eCmdPlaySound, "door.ogg", 80, -10, 1),
       {"play door.ogg vol 80 bal -10 loop 0 reuse 0 fade 0 kind 1 offset 0"}, {}},
      {"play that fails keeps nothing", Sound(eCmdPlaySound, "door.ogg", 80, -10, 0),
       {"play door.ogg vol 80 bal -10 loop 0 reuse 0 fade 0 kind 1 offset 0"},
       [&] { runtime.sound.nextId = -1; }},
      {"play looped", Sound(eCmdPlaySoundLooped, "rain.ogg", 50, 0, 0),
       {"play rain.ogg vol 50 bal 0 loop 1 reuse 0 fade 0 kind 1 offset 0", "keep rain.ogg"}, {}},
      {"stop", Sound(eCmdStopSound, "rain.ogg"), {"stop rain.ogg"}, {}},
      {"properties of the scene's music: a percent of the music volume",
       Sound(eCmdSetSoundProperties, "music/./theme.ogg", 50, 5),
       {"properties music/./theme.ogg vol 40 bal 5 kind 0 loop 0 seek 0"},
       [&] { runtime.sound.SetVolumes(80, 60, -1, -1, -1); }},
      {"properties of a sound: a percent of the sound volume", Sound(eCmdSetSoundProperties, "rain.ogg", 50, -5),
       {"properties rain.ogg vol 30 bal -5 kind 1 loop 0 seek 0"}, {}},
      {"properties truncate toward zero", Sound(eCmdSetSoundProperties, "rain.ogg", 33, 0),
       {"properties rain.ogg vol 19 bal 0 kind 1 loop 0 seek 0"}, {}},
      {"music volume 90 + 30", {eCmdSetVolume, {}, {}, 1, 1, 30}, {"volumes 100 -1 -1 -1 -1"},
       [&] { runtime.sound.SetVolumes(90, -1, -1, -1, -1); }},
      {"sound volume := 20", {eCmdSetVolume, {}, {}, 0, 0, 20}, {"volumes -1 20 -1 -1 -1"}, {}},
      {"speech volume - 500", {eCmdSetVolume, {}, {}, 2, 2, 500}, {"volumes -1 -1 0 -1 -1"}, {}},
      {"movie volume, no such operation", {eCmdSetVolume, {}, {}, 3, 7, 500}, {"volumes -1 -1 -1 100 -1"}, {}},
      {"global volume := 55", {eCmdSetVolume, {}, {}, 4, 0, 55}, {"volumes -1 -1 -1 -1 55"}, {}},
      {"no such volume", {eCmdSetVolume, {}, {}, 5, 0, 55}, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // setUp runs before Clear, so its own calls to the engine are not counted.
    if (c.setUp) c.setUp();
    runtime.sound.Clear();
    Run({c.part, Mark(1)});
    EXPECT_EQ(SoundCalls(), c.calls);
    // Resets the id after the failing-play case so that later plays succeed.
    runtime.sound.nextId = 1;
  }
  // Without a sound engine they do nothing.
  runtime.sound.Clear();
  // With no sound engine, every part runs without a call.
  control.sound = nullptr;
  for (const TCase& c : cases) Run({c.part});
  EXPECT_TRUE(runtime.sound.calls.empty());
}

TEST_F(MediaCommandTest, WaitingForASoundAndSkippingSounds) {
  runtime.sound.playing.insert("bell.ogg");
  Run({Sound(eCmdWaitForSound, "bell.ogg"), Mark(1)});
  // One more frame while bell plays still does not reach the Mark.
  Frame();
  EXPECT_EQ(Trace(), 0);
  runtime.sound.playing.clear();
  Frame();
  EXPECT_EQ(Trace(), 1);

  // A skip plays nothing and waits for nothing; a sound played before the
  // skip stops, a looped one plays on, and the other sound parts act.
  trace.SetInt(ValueInt, 0, kWriteOnChange);
  runtime.sound.playing.insert("bell.ogg");
  Run({{eCmdCutscene, {}, {}, 0},
       Sound(eCmdPlaySound, "door.ogg", 80, 0, 0),
       Sound(eCmdPlaySoundLooped, "rain.ogg", 80, 0, 0),
       Sound(eCmdWaitForSound, "bell.ogg"),
       Sound(eCmdPlaySound, "late.ogg", 80, 0, 0),
       Sound(eCmdPlaySoundLooped, "late.ogg", 80, 0, 0),
       Sound(eCmdStopSound, "rain.ogg"),
       {eCmdSetVolume, {}, {}, 0, 0, 20},
       {eCmdCutscene, {}, {}, 1}});
  // Only the calls made by the skip are checked, the playing question included.
  runtime.sound.Clear();
  TGAction::SkipCutscene();
  EXPECT_EQ(runtime.sound.calls, (std::vector<std::string>{"playing? door.ogg", "stop door.ogg", "stop rain.ogg",
                                                             "volumes -1 20 -1 -1 -1"}));
}

TEST_F(MediaCommandTest, SceneMusicStartsThroughTheSceneUnlessSkipped) {
  TObjectHandle shown = runtime.project.scene;
  TObjectHandle garden = runtime.project.Scene("Garden");
  TFieldWatcher shownMusic(shown, SceneBackgroundMusic);
  TFieldWatcher gardenMusic(garden, SceneBackgroundMusic);
  // The first part names garden and sets its path, volume and balance; the second names no scene
  // and changes the shown one.
  Run({{eCmdSetSceneMusic, garden, {}, 70, -20, 0, {}, "garden.ogg"}, {eCmdSetSceneMusic, {}, {}, 60, 0, 0, {}, "a.ogg"}});
  EXPECT_EQ(garden.GetPath(SceneBackgroundMusic), "garden.ogg");
  EXPECT_EQ(garden.GetInt(SceneMusicVolume), 70);
  EXPECT_EQ(garden.GetInt(SceneMusicBalance), -20);
  EXPECT_EQ(shown.GetPath(SceneBackgroundMusic), "a.ogg");
  // Each scene's music field was notified once.
  EXPECT_EQ(gardenMusic.notified, 1);
  EXPECT_EQ(shownMusic.notified, 1);

  // Skipped: changed silently; only the scene shown at the end starts its
  // music, and only when it changed.
  Run({{eCmdCutscene, {}, {}, 0},
       {eCmdPause, {}, {}, 1000},
       {eCmdSetSceneMusic, garden, {}, 70, -20, 0, {}, "night.ogg"},
       {eCmdSetSceneMusic, {}, {}, 60, 0, 0, {}, "b.ogg"},
       {eCmdCutscene, {}, {}, 1}});
  TGAction::SkipCutscene();
  EXPECT_EQ(garden.GetPath(SceneBackgroundMusic), "night.ogg");
  EXPECT_EQ(shown.GetPath(SceneBackgroundMusic), "b.ogg");
  // Garden's path changed without a notification, and the shown scene's change was notified once
  // more.
  EXPECT_EQ(gardenMusic.notified, 1);
  EXPECT_EQ(shownMusic.notified, 2);
}

TEST_F(MediaCommandTest, AMovieEndsTheCallAndTheActionGoesOnAfterIt) {
  struct TCase {
    const char* name;
    int kind;
    int next;  // the command after the movie; 0: none
    int played;
  };
  // A kind of 0 is played as 3 before a scene or character change or show, and as 1 otherwise;
  // kind 2 is played as it is.
  const std::vector<TCase> cases = {
      {"before a scene change", 0, eCmdChangeScene, 3},  {"before a scene shown", 0, eCmdShowScene, 3},
      {"before a character change", 0, eCmdChangeCharacter, 3},
      {"before a character shown", 0, eCmdShowCharacter, 3},
      {"before anything else", 0, eCmdSetValue, 1},      {"last part", 0, 0, 1},
      {"a kind of its own", 2, eCmdChangeScene, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    control.mediaCalls.clear();
    std::vector<TPartSpec> parts = {{eCmdPlayMovie, {}, {}, 1, c.kind, 0, {}, "intro.ogv"}};
    if (c.next != 0) parts.push_back({c.next});
    TGAction* running = Run(parts);
    EXPECT_EQ(control.mediaCalls, std::vector<std::string>{"movie intro.ogv 1 kind " + std::to_string(c.played)});
    // The call ends after the movie part, leaving the action at index 1 with the next part not yet
    // run.
    EXPECT_EQ(running->GetActiveObject().GetInt(ActionActionPartIndex), 1);
    TGAction::DeleteAllRunningActions();
    // Clears the playing flag so it cannot hold the next case.
    control.moviePlaying = false;
  }

  // No action runs while it plays; the next part runs after it.
  control.mediaCalls.clear();
  // The flag field 0 is passed on as the movie's flag of 0.
  Run({{eCmdPlayMovie, {}, {}, 0, 1, 0, {}, "intro.ogv"}, Mark(1), Mark(2)});
  EXPECT_EQ(control.mediaCalls, std::vector<std::string>{"movie intro.ogv 0 kind 1"});
  Frame();
  EXPECT_EQ(Trace(), 0);
  control.moviePlaying = false;
  Frame();
  // Once the movie ends, both Marks run in one frame.
  EXPECT_EQ(Trace(), 2);

  // A skip passes it over.
  control.mediaCalls.clear();
  Run({{eCmdCutscene, {}, {}, 0}, {eCmdPause, {}, {}, 1000}, {eCmdPlayMovie, {}, {}, 0, 1, 0, {}, "intro.ogv"},
       {eCmdCutscene, {}, {}, 1}});
  TGAction::SkipCutscene();
  // The movie falls in the skipped range, so it is never played.
  EXPECT_TRUE(control.mediaCalls.empty());
}

TEST_F(MediaCommandTest, StartingAndStoppingAnimations) {
  const TObjectHandle door = NewAnimation("Door", 2, 1);
  // Started, not waited for.
  Run({{eCmdStartStopAnimation, door, {}, 0, 1, 0}, Mark(1)});
  EXPECT_EQ(Trace(), 1);
  ASSERT_TRUE(TGAnimation::IsAnimationRunning(door));
  EXPECT_TRUE(RunningCopy(door).GetBool(AnimationStartedByUser));
  EXPECT_TRUE(RunningCopy(door).GetBool(PlayOppositeDirection));
  // Stopped.
  Run({{eCmdStartStopAnimation, door, {}, 1}});
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(door));

  // Started and waited for; a second start of the running one waits for it.
  trace.SetInt(ValueInt, 0, kWriteOnChange);
  // A third field of 1 waits until the animation ends.
  Run({{eCmdStartStopAnimation, door, {}, 0, 0, 1}, Mark(1)});
  Run({{eCmdStartStopAnimation, door, {}, 0, 0, 1}, Mark(2)});
  Run({{eCmdWaitForAnimation, door}, Mark(3)});
  EXPECT_EQ(Trace(), 0);
  // At most three 100 ms updates; with two frames and one loop it should end sooner.
  for (int frame = 0; frame < 3 && TGAnimation::IsAnimationRunning(door); ++frame) {
    TGAnimation::UpdateRunningAnimations();
    Frame(100);
  }
  ASSERT_FALSE(TGAnimation::IsAnimationRunning(door));
  Frame();
  // At least one of the waiting parts went on once the animation ended.
  EXPECT_NE(Trace(), 0);
  // All three waiting actions have finished.
  EXPECT_TRUE(TGAction::GetRunningActions().empty());

  // Only Animations objects stop; anything else does nothing.
  Run({{eCmdStartStopAnimation, door, {}, 0}});
  // A scene object and an empty object are not Animations objects, so neither stops the door.
  Run({{eCmdStartStopAnimation, runtime.project.scene, {}, 1}, {eCmdStartStopAnimation, {}, {}, 1}});
  EXPECT_TRUE(TGAnimation::IsAnimationRunning(door));
}

TEST_F(MediaCommandTest, PreloadingAndTheFrameWindowAndPlaceOfARunningAnimation) {
  const TObjectHandle door = NewAnimation("Door", 6, 0);
  // Mode 0 preloads: a running entry appears that is only preloaded; mode 1 removes it.
  Run({{eCmdPreloadUnloadAnimation, door, {}, 0}});
  ASSERT_NE(TGAnimation::FindRunningAnimationByObject(door), nullptr);
  EXPECT_TRUE(TGAnimation::FindRunningAnimationByObject(door)->IsPreloaded());
  Run({{eCmdPreloadUnloadAnimation, door, {}, 1}});
  EXPECT_EQ(TGAnimation::FindRunningAnimationByObject(door), nullptr);

  // Nothing happens to an animation that does not run.
  Run({{eCmdSetFirstFrame, door, {}, 2}, {eCmdSetAnimationPosition, door, {}, 5, 5, 0}});
  Run({{eCmdStartStopAnimation, door, {}, 0}});
  const TObjectHandle running = RunningCopy(door);
  ASSERT_FALSE(running.IsNull());
  struct TCase {
    TPartSpec part;
    int field;
    int value;
  };
  // The animation clamps the window: first frame 0 becomes 1, and last frame 9 becomes 6 for six
  // frames.
  const std::vector<TCase> cases = {
      {{eCmdSetFirstFrame, door, {}, 2}, AnimationFirstFrame, 2},
      {{eCmdSetFirstFrame, door, {}, 0}, AnimationFirstFrame, 1},  // the animation clamps it
      {{eCmdSetLastFrame, door, {}, 4}, AnimationLastFrame, 4},
      {{eCmdSetLastFrame, door, {}, 9}, AnimationLastFrame, 6},
  };
  for (const TCase& c : cases) {
    Run({c.part});
    EXPECT_EQ(running.GetInt(c.field), c.value) << c.part.command << " " << c.part.intValue;
  }
  // Mode 0 sets the position, 1 adds the offset (100,50 to 110,45), 2 subtracts it (to 90,25), and
  // 3 leaves it unchanged.
  const std::vector<std::pair<TPartSpec, TPoint>> moves = {
      {{eCmdSetAnimationPosition, door, {}, 100, 50, 0}, {100, 50}},
      {{eCmdSetAnimationPosition, door, {}, 10, -5, 1}, {110, 45}},
      {{eCmdSetAnimationPosition, door, {}, 20, 20, 2}, {90, 25}},
      {{eCmdSetAnimationPosition, door, {}, 20, 20, 3}, {90, 25}},
  };
  for (const auto& [part, position] : moves) {
    Run({part});
    EXPECT_EQ(running.GetPoint(AnimationCurrentPosition), position) << part.altInt2;
  }
  // An action of one of its frames moves its own animation.
  TObjectHandle frameAction = runtime.project.game.CreateObject(
      eActions, runtime.project.FrameEvent(door, 3), AnimationFrameAction);
  build.Part(frameAction, {eCmdSetAnimationPosition, {}, {}, 7, 8, 0});
  TGAction::AddRunningAction(frameAction);
  Frame();
  EXPECT_EQ(running.GetPoint(AnimationCurrentPosition), (TPoint{7, 8}));
}

TEST_F(MediaCommandTest, ASkipStartsAndPreloadsNoAnimation) {
  const TObjectHandle door = NewAnimation("Door", 2, 0);
  const TObjectHandle lamp = NewAnimation("Lamp", 2, 0);
  const TObjectHandle bird = NewAnimation("Bird", 2, 0);
  TGAnimation::PreloadAnimation(lamp);
  // Bird runs before the skip, so its stop part has something to act on.
  TGAnimation::StartAnimation(bird, nullptr, false, 100.0f);
  TGAction* running = Run({{eCmdCutscene, {}, {}, 0},
                           {eCmdStartStopAnimation, door, {}, 0, 0, 1},  // waits: door loops forever
                           {eCmdPreloadUnloadAnimation, door, {}, 0},
                           {eCmdPreloadUnloadAnimation, lamp, {}, 1},
                           {eCmdStartStopAnimation, bird, {}, 1},
                           {eCmdWaitForAnimation, bird},
                           {eCmdCutscene, {}, {}, 1},
                           {eCmdDisplayText, Text("After"), {}, 0, 0, 0}});
  ASSERT_TRUE(TGAnimation::IsAnimationRunning(door));
  ASSERT_TRUE(running->GetActiveObject().GetBool(ActionActionPartStarted));
  TGAction::SkipCutscene();
  // The part that waited plays on (it is no part before the skip's place);
  // nothing is preloaded, unloads and stops act.
  EXPECT_TRUE(TGAnimation::IsAnimationRunning(door));
  // The preload part in the skipped range did not preload door.
  EXPECT_FALSE(TGAnimation::FindRunningAnimationByObject(door)->IsPreloaded());
  EXPECT_EQ(TGAnimation::FindRunningAnimationByObject(lamp), nullptr);
  EXPECT_FALSE(TGAnimation::IsAnimationRunning(bird));
  // The waiting start leaves no flag behind: the text after the cut-scene is
  // shown.
  EXPECT_FALSE(running->GetActiveObject().GetBool(ActionActionPartStarted));
  Frame();
  // The text after the cut-scene runs in the next frame with the default alignment 0.
  EXPECT_EQ(control.mediaCalls, std::vector<std::string>{"show After align 0 font - at 0,0"});
}

}  // namespace
