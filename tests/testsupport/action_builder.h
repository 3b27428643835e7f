// Test helper: actions made of parts in one line each, with the values,
// conditions and scripts they use, in a TTestProject; and a frame loop that
// runs the running actions the way the game control does.
//
//   TActionBuilder build(runtime.project);
//   TObjectHandle count = build.Value("Count", 7);
//   TObjectHandle action = build.Action("Add", {{eCmdSetValue, count, {}, 1, 5}});
//   TGAction::AddRunningAction(action);
//   build.Frame(runtime.clock, 100);
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "datastruct/datagrp.h"
#include "ksplayer/actions/actionGame.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/test_project.h"

// One action part: the command and its fields by their short names.
struct TPartSpec {
  TPartSpec(int command = 0, TObjectHandle link = {}, TObjectHandle altLink = {}, int intValue = 0, int altInt = 0,
            int altInt2 = 0, std::string string = {}, std::string path = {})
      : command(command), link(std::move(link)), altLink(std::move(altLink)), intValue(intValue), altInt(altInt),
        altInt2(altInt2), string(std::move(string)), path(std::move(path)) {}

  int command = 0;
  TObjectHandle link;
  TObjectHandle altLink;
  int intValue = 0;
  int altInt = 0;
  int altInt2 = 0;
  std::string string;
  std::string path;
};

class TActionBuilder {
 public:
  explicit TActionBuilder(TTestProject& project) : project_(project) {}

  // A value or condition of the current scene; a script of the game.
  TObjectHandle Value(const std::string& name, int value) {
    TObjectHandle made = Named(Game().CreateObject(eValues, project_.scene, xmlname::SceneValues), name);
    made.SetInt(xmlname::ValueInt, value, kWriteOnChange);
    return made;
  }
  TObjectHandle Condition(const std::string& name, bool value) {
    TObjectHandle made = Named(Game().CreateObject(eConditions, project_.scene, xmlname::SceneConditions), name);
    made.SetBool(xmlname::ConditionValue, value, kWriteOnChange);
    return made;
  }
  TObjectHandle Script(const std::string& name, const std::string& text) {
    TObjectHandle made = Named(Game().CreateObject(eScripts, project_.gameObject, xmlname::GameScriptLinks), name);
    made.SetString(xmlname::ScriptScript, text, kWriteOnChange);
    return made;
  }
  TObjectHandle Part(TObjectHandle action, const TPartSpec& spec, const std::string& name = {}) {
    using namespace xmlname;
    TObjectHandle part = Game().CreateObject(eActionParts, action, ActionActionParts);
    if (!name.empty()) part.SetName(TUtf8String(name));
    part.SetInt(ActionPartCommand, spec.command, kWriteOnChange);
    if (!spec.link.IsEmpty()) part.AddLink(ActionPartLink, spec.link, false);
    if (!spec.altLink.IsEmpty()) part.AddLink(ActionPartAltLink, spec.altLink, false);
    part.SetInt(ActionPartInt, spec.intValue, kWriteOnChange);
    part.SetInt(ActionPartAltInt, spec.altInt, kWriteOnChange);
    part.SetInt(ActionPartAltInt2, spec.altInt2, kWriteOnChange);
    if (!spec.string.empty()) part.SetString(ActionPartString, spec.string, kWriteOnChange);
    if (!spec.path.empty()) part.SetPath(ActionPartPath, spec.path, kWriteOnChange);
    return part;
  }
  TObjectHandle Action(const std::string& name, const std::vector<TPartSpec>& parts) {
    TObjectHandle action = project_.Action(name);
    for (const TPartSpec& spec : parts) Part(action, spec);
    return action;
  }

  // One frame of the game control's update as far as actions go: time
  // passes, every running action runs, the done ones are removed.
  static void Frame(TFixedClock& clock, int ms) {
    clock.Advance(ms);
    TGAction::ExecuteRunningActions();
    TGAction::RemoveFinishedActions();
  }
  // Whether a running action (done or not) of that project action is listed.
  static bool IsListed(const TObjectHandle& action) {
    for (const auto& running : TGAction::GetRunningActions())
      if (running->GetDataObject() == action) return true;
    return false;
  }

 private:
  TKestrovane& Game() { return project_.game; }
  static TObjectHandle Named(TObjectHandle object, const std::string& name) {
    object.SetName(TUtf8String(name));
    return object;
  }

  TTestProject& project_;
};
