// Test fixture for the script host: a small game built with the schema API
// (a scene Kitchen with the objects Door, id 12, and Window; a font, a
// particle, an animation, a model, a value and scripts, each with fields of
// the kinds scripts read and write) and the Lua state made for it, with
// helpers that run snippets and show what they answered.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "datastruct/kestrovane.h"
#include "kscommon/scripting/kesLua.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/log_capture.h"
#include "testsupport/lua_eval.h"

class TScriptProject {
 public:
  TScriptProject() {
    using namespace xmlname;
    game = project.GetGameObject();
    language = game.GetLink(GameStandardLanguage);
    kitchen = NewChild(eScenes, game, GameSceneLinks, "Kitchen");
    TObjectHandle storage = NewChild(eScenes, game, GameSceneLinks, "Storage");
    // Fillers, so the door gets the id the examples use.
    for (TObjectHandle filler; filler.GetObjectId().GetObjectId() < 11;)
      filler = NewChild(eObjects, storage, SceneObjects, "Filler");
    door = NewChild(eObjects, kitchen, SceneObjects, "Door");
    window = NewChild(eObjects, kitchen, SceneObjects, "Window");
    door.SetPoint(ObjectPosition, {120, 340}, kWriteOnChange);
    door.SetVPoint(ObjectPolygon, {{1, 2}, {3, 4}}, kWriteOnChange);
    door.SetInt(ObjectDirection, 90, kWriteOnChange);
    door.SetBool(ObjectIsItem, true, kWriteOnChange);
    door.SetLinkAny(ObjectCondition, false);
    SetText(door.GetLink(ObjectName), "Door text");
    game.AddLink(GameCurrentScene, kitchen, false);

    kitchen.SetPath(SceneBackgroundMusic, "music\\theme.ogg", kWriteOnChange);
    kitchen.SetRect(SceneScrollableArea, {0, 0, 1280, 480}, kWriteOnChange);
    kitchen.SetVRect(SceneSavegameAreas, {{1, 2, 3, 4}}, kWriteOnChange);
    TSprite background(std::filesystem::path("gfx\\kitchen.png"));
    background.SetPosition({5, 6}, -1.0f);
    background.SetTransparency(1, 0xFF00FF);
    background.SetPause(250);
    kitchen.SetSprite(SceneSprite, background, kWriteOnChange);

    font = NewChild(eFonts, game, GameFontLinks, "Big");
    font.SetFloat(FontSize, 12.5f, kWriteOnChange);
    font.SetString(FontAlphabet, "abc", kWriteOnChange);
    particle = project.CreateObject(eParticles, TObjectHandle(), -1);
    particle.SetVFloat(ParticleBlendColorCurve0, {0.5f, 1.25f}, kWriteOnChange);
    particle.SetVInt(ParticleColorControlPoints0, {7, -8}, kWriteOnChange);
    animation = project.CreateObject(eAnimations, TObjectHandle(), -1);
    animation.SetVSprite(AnimationSprites, {background}, kWriteOnChange);
    model = project.CreateObject(eModels, TObjectHandle(), -1);
    model.SetVPath(ModelTextures, {TUtf8String("tex\\wood.png"), TUtf8String(), TUtf8String("tex/iron.png")},
                   kWriteOnChange);
    value = project.CreateObject(eValues, TObjectHandle(), -1);
    value.SetName(TUtf8String("Score"));
    value.SetString(ValueString, "ten", kWriteOnChange);
  }

  TObjectHandle NewChild(int table, const TObjectHandle& parent, int field, const char* name) {
    TObjectHandle object = project.CreateObject(table, parent, field);
    object.SetName(TUtf8String(name));
    return object;
  }
  void SetText(TObjectHandle text, const char* words) {
    TTextEntry entry{TUtf8String(words), TUtf8String("speech/door.ogg"), LanguageId()};
    text.SetVText(xmlname::TextTextLanguages, {entry}, kWriteOnChange);
  }
  int LanguageId() const { return language.GetObjectId().GetObjectId(); }

  TKestrovaneGame project;
  TObjectHandle game, language, kitchen, door, window, font, particle, animation, model, value;
};

class TScriptTest : public ::testing::Test, public TScriptProject {
 protected:
  TScriptTest() { Restart(""); }
  ~TScriptTest() override { CloseLua(); }

  // A new state for the project.
  void Restart(const std::string& userDir) {
    InitLua(project, userDir);
    L = GetLuaState();
    DefineShowFunction(L);
  }

  // Runs the snippet as a chunk and shows its answers.
  std::string Eval(const std::string& snippet) { return LuaEval(L, snippet); }
  // Pushes what the expression answers.
  void Push(const std::string& expression) {
    std::string chunk = "return " + expression;
    ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
  }
  // Makes the project's objects globals of the state.
  void DefineObjects() {
    for (auto [name, object] : std::vector<std::pair<const char*, TObjectHandle>>{
             {"kitchen", kitchen}, {"door", door}, {"window", window}, {"font", font}, {"particle", particle},
             {"animation", animation}, {"model", model}, {"score", value}})
      GetKesLua()->SetGlobalObject(name, object);
  }

  lua_State* L = nullptr;
};

// A row of a table of snippets: what runs and what it answers.
struct TSnippet {
  const char* code;
  const char* expected;
};
