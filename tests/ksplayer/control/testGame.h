// Test helper: small games for the game control, made by the test and
// written as editor project files, and the real game control running one
// without a window (a recording renderer and sound engine, a fixed clock).
//
//   TTestGame game;                       // a hero at "Start" in "Scene"
//   game.project.Action("Quit") ...;      // more of the game
//   TGameControlRun run;
//   ASSERT_TRUE(run.Load(game.Write()));  // as the shell loads it
//   run.Frame(100);
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kstables/gameXmlNames.h"
#include "ksplayer/control/gameControlEvth.h"
#include "ksplayer/main/staticSetup.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/recording_graphics.h"
#include "testsupport/recording_sound.h"
#include "testsupport/test_project.h"

struct TTestGame {
  TTestGame() {
    using namespace xmlname;
    TObjectHandle game = project.gameObject;
    game.SetPoint(GameWindowResolution, {640, 480}, kWriteOnChange);
    game.AddLink(GameFirstScene, project.scene, false);
    start = project.Object(project.scene, "Start", {100, 400});
    hero = project.Character("Hero", project.scene);
    hero.AddLink(CharacterStartObject, start, false);
    game.AddLink(GameFirstCharacter, hero, false);
  }

  // The hero chooses dialog lines in light 8 x 20 cells of "A" and "B", in
  // an area at (10, 100), 300 x 75, 5 pixels between lines. Answers a new
  // dialog of the owner with one available part per line.
  TObjectHandle HeroDialog(const TObjectHandle& owner, const std::vector<std::string>& lines) {
    using namespace xmlname;
    if (dialogFont.IsNull()) {
      dialogFont = project.BitmapFont("Lines", "AB", 8, 20);
      hero.AddLink(CharacterActiveDialogFont, dialogFont, false);
      hero.AddLink(CharacterInactiveDialogFont, dialogFont, false);
      hero.SetRect(CharacterDialogArea, TRect{10, 100, 300, 75}, kWriteOnChange);
      hero.SetInt(CharacterDialogVerticalSpace, 5, kWriteOnChange);
    }
    TObjectHandle dialog = project.game.CreateObject(eDialogs, owner, CharacterDialogs);
    for (const std::string& line : lines) {
      TObjectHandle part = project.game.CreateObject(eDialogParts, dialog, DialogDialogParts);
      part.AddLink(DialogPartText, project.Text(line), false);
      part.SetBool(DialogPartAvailable, true, kWriteOnChange);
    }
    return dialog;
  }

  // The project as an editor project file in the scratch directory.
  std::filesystem::path Write(const std::string& name = "game.kpf") {
    const std::filesystem::path file = project.Dir() / name;
    project.game.Save(file, nullptr);
    return file;
  }

  TTestProject project;
  TObjectHandle start;
  TObjectHandle hero;
  TObjectHandle dialogFont;
};

// The shell's hold time, which a game's start and a load set for the whole
// player, back as it was when the test ends.
struct TKeptHoldTime {
  int held = ShellState().holdTime;
  ~TKeptHoldTime() { ShellState().holdTime = held; }
};

class TGameControlRun {
 public:
  TGameControlRun() {
    auto recording = std::make_unique<TRecordingSound>();
    sound = recording.get();
    control = std::make_unique<THGameControl>(std::move(recording));
  }
  ~TGameControlRun() { control.reset(); }

  // Start-up as the shell does it, up to the first scene and start action.
  bool Load(const std::filesystem::path& file) {
    std::string path = file.string(), password;
    if (!control->PreLoad(path, password, false)) return false;
    if (!control->LoadAndInitGame(path, password, std::string(), false)) return false;
    control->RegisterGameHandler();
    return true;
  }
  bool Start(const std::filesystem::path& file) {
    if (!Load(file)) return false;
    control->ShowCurrentScene();
    control->RunStartAction();
    return true;
  }
  void Frame(int ms) {
    clock.Advance(ms);
    control->Update();
  }
  TObjectHandle GameObject() const { return control->GetGameData()->GetGameObject(); }
  // Clicks the line (0, 1, ...) of the shown dialog, whose lines stand 25
  // pixels apart from 105 down in the test games; Choose lets the line's
  // text pass too.
  void ClickDialogLine(int line) {
    const TPoint at{15, 105 + 25 * line};
    control->OnMouseMove(at);
    Frame(10);
    control->OnMouseClick(at, eEvtMouseLeftButtonDown);
    control->OnMouseClick(at, eEvtMouseLeftButtonUp);
  }
  void ChooseDialogLine(int line) {
    ClickDialogLine(line);
    for (int i = 0; i < 5; ++i) Frame(1000);
  }

  TFixedClock clock{1000};
  TRecordingGraphics graphics;
  TRecordingSound* sound = nullptr;
  std::unique_ptr<THGameControl> control;
};
