// Test fixture for the player's script commands: the runtime fixture's
// project, renderer and sound recorder, a game control that also answers
// the Steam link and records game replacements and frame handlers, and the
// real Lua state with every player command registered.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kscommon/scripting/kesLua.h"
#include "kscommon/scripting/scriptServices.h"
#include "ksplayer/scripting/playercommands.h"
#include "testsupport/log_capture.h"
#include "testsupport/lua_eval.h"
#include "testsupport/runtime_fixture.h"

class TCommandGameControl : public TTestGameControl {
 public:
  using TTestGameControl::TTestGameControl;

  TSteamSDK* steam = nullptr;
  // What ReplaceGame answers, and the files it was asked for.
  bool replaceAnswer = false;
  std::vector<std::string> replaced;
  std::vector<std::string> mainLoopHandlers;
  // The game takes every mouse move the main loop hands it.
  TPoint lastMouse{-1, -1};

  TSteamSDK* GetSteam() override { return steam; }
  void OnMouseMove(const TPoint& position) override { lastMouse = position; }
  TPoint GetLastMousePosition() const override { return lastMouse; }
  bool ReplaceGame(const std::filesystem::path& gameFile, bool runStartAction) override {
    replaced.push_back(gameFile.generic_string() + (runStartAction ? " start" : ""));
    return replaceAnswer;
  }
  void AddMainLoopHandler(const std::string& name) override { mainLoopHandlers.push_back("+" + name); }
  void RemoveMainLoopHandler(const std::string& name) override { mainLoopHandlers.push_back("-" + name); }
};

class TPlayerCommandTest : public ::testing::Test {
 protected:
  TPlayerCommandTest() {
    RegisterPlayerCommands(runtime.project.game, "");
    L = GetLuaState();
    DefineShowFunction(L);
  }
  ~TPlayerCommandTest() override { ShutdownPlayerCommands(); }

  std::string Eval(const std::string& snippet) { return LuaEval(L, snippet); }
  void Global(const std::string& name, const TObjectHandle& object) { LuaSetGlobalObject(name, object); }

  TRuntimeFixture runtime;
  TCommandGameControl control{&runtime.project.game, &runtime.sound};
  lua_State* L = nullptr;
};

// A row of a table of calls: the snippet and what it answers.
struct TCommandCall {
  const char* code;
  const char* expected;
};
