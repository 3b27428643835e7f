// Test helper: the fixture of the savegame tests that play a game in the
// real game control with the script commands, save it into slots of a
// scratch savegame directory and load them, in the same run or the next.
//
//   class SavegameSomething : public TSavegameRun {};
//   TGameControlRun run;
//   Start(run);                                // the game written, started
//   ASSERT_TRUE(run.control->SaveSavegameSlot(1));
//   Play(run, action);                         // an action of the game file
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "baselib/composedfileManager.h"
#include "ksplayer/actions/actionGame.h"
#include "ksplayer/control/testGame.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/scripting/playercommands.h"
#include "testsupport/action_builder.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

class TSavegameRun : public ::testing::Test {
 protected:
  TSavegameRun() {
    game.project.gameObject.SetInt(xmlname::GameFadeEffect, 0, kWriteOnChange);
    InitSavegameDirectory(savegames.Path());
  }
  ~TSavegameRun() override {
    ShutdownPlayerCommands();
    TGAction::DeleteAllRunningActions();
    InitSavegameDirectory(std::filesystem::path());
    TComposedFileManager::CloseAll();
  }
  // The game written (once), started, with the script commands.
  void Start(TGameControlRun& run) {
    if (file.empty()) file = game.Write();
    ASSERT_TRUE(run.Start(file));
    RegisterPlayerCommands(*run.control->GetGameData(), "");
    run.Frame(20);
  }
  // Ends a run's script commands and running actions before the next run.
  static void End() {
    ShutdownPlayerCommands();
    TGAction::DeleteAllRunningActions();
  }
  // The running game's object of one the test made.
  static TObjectHandle InGame(TGameControlRun& run, const TObjectHandle& made) {
    TObjectHandle found;
    if (!made.IsEmpty()) run.control->GetGameData()->GetObject(made.GetObjectId(), &found, true);
    return found;
  }
  static void Play(TGameControlRun& run, const TObjectHandle& action, int frames = 3) {
    TGAction::AddRunningAction(InGame(run, action));
    for (int i = 0; i < frames; ++i) run.Frame(20);
  }
  // Plays in a run of its own, which saves into slot 1 and ends; `after`
  // goes on in that run after the save.
  void SaveInARunOfItsOwn(const std::function<void(TGameControlRun&)>& play,
                          const std::function<void(TGameControlRun&)>& after = {}) {
    TGameControlRun run;
    Start(run);
    play(run);
    ASSERT_TRUE(run.control->SaveSavegameSlot(1));
    if (after) after(run);
    End();
  }
  // The next run, which loads slot 1 first.
  void LoadInTheNextRun(TGameControlRun& run) {
    Start(run);
    TLogCapture log;
    ASSERT_TRUE(run.control->LoadSavegameSlot(1)) << Said(log);
  }
  // The warnings and errors said, for a failure's message.
  static std::string Said(const TLogCapture& log) {
    std::string said;
    for (const TLogRecord& record : log.Records())
      if (record.level <= LOG_WARNING) said += "\n" + record.text;
    return said;
  }

  TTestGame game;
  TActionBuilder build{game.project};
  TScratchDir savegames;
  std::filesystem::path file;
};
