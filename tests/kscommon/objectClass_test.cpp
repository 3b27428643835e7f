// Object values in scripts: every method's answers, setValue's conversions
// and errors, the text form, the protected metatable, and that values hold
// and release their objects.
#include "kscommon/scripting/objectClass.h"

#include "scriptFixture.h"

namespace {

// The fixture supplies Eval, the project and the Lua state. Its constructor runs DefineObjects
// before each test, and the snippets rely on globals such as door, kitchen and game.
class ObjectClass : public TScriptTest {
 protected:
  ObjectClass() { DefineObjects(); }
  // All rows run in order in one state, so a row sees what earlier rows wrote. For example,
  // setName('Gate') in one row shows in a later getName. Eval's text joins the values with ", ",
  // quotes strings and writes tables as {key=value} with sorted keys.
  void ExpectRows(const std::vector<TSnippet>& rows) {
    for (const TSnippet& row : rows) EXPECT_EQ(Eval(row.code), row.expected) << row.code;
  }
};

// getParent makes a new value on each call, so == between two calls is false, while rawequal on
// one global is true. setName(7) returns no values and leaves the name "Gate".
TEST_F(ObjectClass, IdentityMethods) {
  ExpectRows({
      {"return emptyObject:isEmpty(), game:isEmpty(), door:isEmpty()", "true, false, false"},
      {"return door:getLink(VObjectCondition):isAnyObject(), door:isAnyObject(), emptyObject:isAnyObject()",
       "true, false, false"},
      {"return emptyObject:getId(), game:getId(), door:getId()",
       "{id=-1,tableId=-1}, {id=1,tableId=-1}, {id=12,tableId=6}"},
      {"return door:getLink(VObjectCondition):getId()", "{id=-2,tableId=-2}"},
      {"return door:getParent():getName(), kitchen:getParent():getId(), game:getParent():isEmpty()",
       "\"Kitchen\", {id=1,tableId=-1}, true"},
      {"return door:getParent() == door:getParent(), rawequal(game, game)", "false, true"},
      {"return door:getName(), emptyObject:getName()", "\"Door\", \"\""},
      {"door:setName('Gate') return door:getName(), select('#', door:setName(7)), door:getName()",
       "\"Gate\", 0, \"Gate\""},
  });
  // The rename reaches the project: "Gate" is found among eObjects, it is the door itself, and the
  // project counts as modified.
  TObjectHandle renamed;
  EXPECT_TRUE(project.FindObjectByName("Gate", eObjects, &renamed));
  EXPECT_TRUE(renamed == door);
  EXPECT_TRUE(project.IsModified());
}

TEST_F(ObjectClass, GetObjectFollowsARelativePath) {
  // The capture keeps the messages that the failing paths log, so they can be checked once the
  // rows have run.
  TLogCapture log;
  // getObject follows a path relative to its object. An empty path gives the object itself, a
  // failed step gives the empty object, and a number argument gives no values.
  ExpectRows({
      {"return kitchen:getObject('.SceneObjects[Window]'):getName()", "\"Window\""},
      {"return game:getObject('.GameCurrentScene.SceneObjects[Door]'):getId()", "{id=12,tableId=6}"},
      {"return kitchen:getObject(''):getName()", "\"Kitchen\""},
      {"return kitchen:getObject('.SceneObjects[Nobody]'):isEmpty()", "true"},
      {"return kitchen:getObject('.Nothing'):isEmpty()", "true"},
      {"return select('#', kitchen:getObject(12))", "0"},
  });
  // One message comes from each failing row: a warning for the missing object and an error for the
  // unknown field.
  EXPECT_TRUE(log.HasWarning("Can't find object \"Nobody\" in field \"SceneObjects\"."));
  EXPECT_TRUE(log.HasError("Unknown data-field \"Nothing\"."));
}

TEST_F(ObjectClass, ScalarGetters) {
  // getStr gives the text as stored, with its backslash, while getPath gives it with forward
  // slashes: "music\theme.ogg" becomes "music/theme.ogg".
  ExpectRows({
      {"return door:getInt(VObjectDirection), door:getBool(VObjectIsItem), font:getFloat(VFontSize)",
       "90, true, 12.5"},
      {"return font:getStr(VFontAlphabet), kitchen:getStr(VSceneBackgroundMusic), kitchen:getPath(VSceneBackgroundMusic)",
       "\"abc\", \"music\\\\theme.ogg\", \"music/theme.ogg\""},
      {"return door:getPoint(VObjectPosition), kitchen:getRect(VSceneScrollableArea)",
       "{x=120,y=340}, {height=480,width=1280,x=0,y=0}"},
      {"return kitchen:getSprite(VSceneSprite)",
       "{path=\"gfx/kitchen.png\",pause=250,position={x=5,y=6},transparency=1,transpcolor=16711935}"},
      {"return door:getLink(VObjectName):getId().tableId, door:getLink(VObjectSnoopAnimation):isEmpty()",
       "14, true"},
      // A field id that is no number gives no values at all, not nil.
      {"return select('#', door:getInt('x')), select('#', door:getInt()), select('#', door:getLinks({}))", "0, 0, 0"},
      // Numeric texts are numbers to Lua.
      {"return door:getInt(tostring(VObjectDirection))", "90"},
      // The empty object and fields of another kind answer neutral values.
      {"return emptyObject:getInt(VObjectDirection), emptyObject:getStr(VFontAlphabet), emptyObject:getPoint(1)",
       "-1, \"\", {x=0,y=0}"},
      {"return door:getInt(VSceneIsMenu), door:getBool(VObjectDirection)", "0, false"},
  });
}

TEST_F(ObjectClass, ListGetters) {
  // List getters return tables indexed from 1. The empty object, and a field of another kind, give
  // an empty table.
  ExpectRows({
      {"return kitchen:getLinks(VSceneObjects)[1]:getName(), #kitchen:getLinks(VSceneObjects)", "\"Door\", 2"},
      {"return door:getPoints(VObjectPolygon)", "{1={x=1,y=2},2={x=3,y=4}}"},
      {"return kitchen:getRects(VSceneSavegameAreas)", "{1={height=4,width=3,x=1,y=2}}"},
      {"return animation:getSprites(VAnimationSprites)[1].path, #animation:getSprites(VAnimationSprites)",
       "\"gfx/kitchen.png\", 1"},
      // getSprite of a sprite field equals the one element of a one-sprite list.
      {"return show(animation:getSprites(VAnimationSprites)[1]) == show(kitchen:getSprite(VSceneSprite))", "true"},
      // Stored texts as they are; an empty one leaves a gap.
      {"local p = model:getPaths(VModelTextures) return p[1], p[2], p[3]",
       "\"tex\\\\wood.png\", nil, \"tex/iron.png\""},
      {"return particle:getInts(VParticleColorControlPoints0), particle:getFloats(VParticleBlendColorCurve0)",
       "{1=7,2=-8}, {1=0.5,2=1.25}"},
      {"return door:getLink(VObjectName):getTexts(VTextTextLanguages)[1].sound",
       "\"speech\\\\door.ogg\""},
      {"return emptyObject:getPoints(VObjectPolygon), door:getInts(VObjectPolygon)", "{}, {}"},
  });
}

TEST_F(ObjectClass, TextsOfALinkedTextObject) {
  // other is a language id 100 above the current one, which has no entry until the fourth row
  // writes one. Before that, reading it gives "".
  int language = LanguageId();
  std::string other = std::to_string(language + 100);
  // A non-text field such as VSceneSprite also gives "". Arguments of the wrong type in the last
  // row change nothing, so the text stays "Old door".
  ExpectRows({
      {"return door:getTextStr(VObjectName)", "\"Door text\""},
      {("return door:getTextStr(VObjectName, " + other + "), kitchen:getTextStr(VSceneSprite)").c_str(),
       "\"\", \"\""},
      {"door:setTextStr(VObjectName, 'Old door') return door:getTextStr(VObjectName)", "\"Old door\""},
      {("door:setTextStr(VObjectName, 'Alte Tür', " + other + ") return door:getTextStr(VObjectName, " + other +
        "), door:getTextStr(VObjectName)")
           .c_str(),
       "\"Alte Tür\", \"Old door\""},
      {"door:setTextStr('x', 'y') door:setTextStr(VObjectName, 5) return door:getTextStr(VObjectName)",
       "\"Old door\""},
  });
  // GetVTextRef returns the entry count and points entries at the list. Writing the other language
  // added a second entry holding that language and no sound path.
  const TVText* entries = nullptr;
  ASSERT_EQ(door.GetLink(xmlname::ObjectName).GetVTextRef(xmlname::TextTextLanguages, &entries), 2);
  EXPECT_EQ((*entries)[1].language, language + 100);
  EXPECT_FALSE((*entries)[1].path.HasText());
}

TEST_F(ObjectClass, SetValueConvertsByValueAndFieldKind) {
  // Numbers are truncated toward zero (3.9 gives 3, -3.9 gives -3) and clamped to the int range
  // (1e12 gives 2147483647, -1e300 gives -2147483648). NaN gives 0. Missing sprite keys take
  // defaults (pause -1, position 0,0, transpcolor 0), and the path's backslash becomes a slash.
  ExpectRows({
      {"door:setValue(VObjectIsItem, false) return door:getBool(VObjectIsItem)", "false"},
      // Every number, 0 included, is true to Lua.
      {"door:setValue(VObjectIsItem, 0) return door:getBool(VObjectIsItem)", "true"},
      {"door:setValue(VObjectDirection, 3.9) return door:getInt(VObjectDirection)", "3"},
      {"door:setValue(VObjectDirection, -3.9) return door:getInt(VObjectDirection)", "-3"},
      {"door:setValue(VObjectDirection, 1e12) return door:getInt(VObjectDirection)", "2147483647"},
      {"door:setValue(VObjectDirection, -1e300) return door:getInt(VObjectDirection)", "-2147483648"},
      {"door:setValue(VObjectDirection, 0/0) return door:getInt(VObjectDirection)", "0"},
      {"font:setValue(VFontSize, 0.25) return font:getFloat(VFontSize)", "0.25"},
      {"score:setValue(VValueString, 'twelve') return score:getStr(VValueString)", "\"twelve\""},
      {"kitchen:setValue(VSceneBackgroundMusic, 'music/rain.ogg') return kitchen:getPath(VSceneBackgroundMusic)",
       "\"music/rain.ogg\""},
      {"door:setValue(VObjectSnoopAnimation, nil) return 1", "1"},
      {"door:setValue(VObjectPosition, {x=7.9, y=-7.9}) return door:getPoint(VObjectPosition)", "{x=7,y=-7}"},
      {"kitchen:setValue(VSceneScrollableArea, {x=1, y=2, width=3, height=4}) "
       "return kitchen:getRect(VSceneScrollableArea)",
       "{height=4,width=3,x=1,y=2}"},
      {"kitchen:setValue(VSceneSprite, {path='a\\\\b.png', transparency=2}) return kitchen:getSprite(VSceneSprite)",
       "{path=\"a/b.png\",pause=-1,position={x=0,y=0},transparency=2,transpcolor=0}"},
      {"door:setValue(VObjectPolygon, {{x=1, y=1}, {x=2, y=2}, {x=3, y=3}}) return #door:getPoints(VObjectPolygon)",
       "3"},
      {"kitchen:setValue(VSceneSavegameAreas, {}) return #kitchen:getRects(VSceneSavegameAreas)", "0"},
      {"animation:setValue(VAnimationSprites, {{path='x.png'}, {path='y.png', pause=40}}) "
       "return animation:getSprites(VAnimationSprites)[2].pause",
       "40"},
      {"local t = door:getLink(VObjectName) t:setValue(VTextTextLanguages, {{text='Hi', sound='hi.ogg', language=3}}) "
       "return t:getTexts(VTextTextLanguages)",
       "{1={language=3,sound=\"hi.ogg\",text=\"Hi\"}}"},
  });
}

TEST_F(ObjectClass, SetValueOfLinks) {
  // Captures the warning that the unknown scene logs.
  TLogCapture log;
  // A link takes an object value, a path text or an id text such as "(4,1)", and a list may mix
  // them. A target that cannot be found raises the "failed" error, and the last row shows that
  // both fields kept what they held before. The object is written " (eGame,1)" because the game's
  // name is empty.
  ExpectRows({
      {"game:setValue(VGameCurrentScene, 'Scenes[Storage]') return game:getLink(VGameCurrentScene):getName()",
       "\"Storage\""},
      {"game:setValue(VGameCurrentScene, '(4,1)') return game:getLink(VGameCurrentScene):getId()",
       "{id=1,tableId=4}"},
      {"game:setValue(VGameCurrentScene, kitchen) return game:getLink(VGameCurrentScene):getName()", "\"Kitchen\""},
      {"door:setValue(VObjectCondition, door:getLink(VObjectCondition)) "
       "return door:getLink(VObjectCondition):isAnyObject()",
       "true"},
      {"game:setValue(VGameItems, {window, 'Scenes[Kitchen].SceneObjects[Door]'}) "
       "local l = game:getLinks(VGameItems) return #l, l[1]:getName(), l[2]:getName()",
       "2, \"Window\", \"Door\""},
      {"game:setValue(VGameCurrentScene, 'Scenes[Attic]')",
       "error: snippet:1: call to setValue on object  (eGame,1) failed\n"},
      {"game:setValue(VGameItems, {window, 'Objects[Nobody]'})",
       "error: snippet:1: call to setValue on object  (eGame,1) failed\n"},
      {"return game:getLink(VGameCurrentScene):getName(), #game:getLinks(VGameItems)", "\"Kitchen\", 2"},
  });
  // The warning comes from the 'Scenes[Attic]' row.
  EXPECT_TRUE(log.HasWarning("Can't find object \"Attic\" in table \"Scenes\"."));
}

// A link field of savegame state takes what its rule takes, by setValue
// too: anything else fails with the "failed" error and is not written (a
// warning names the field and the object), and the script goes on. Written,
// it would have been saved, and the save refused when it was loaded.
TEST_F(ObjectClass, SetValueOfSavegameLinksKeepsToTheirRules) {
  using namespace xmlname;
  // talk is an action made under the game in GameActions. line is a dialog part with no parent,
  // the one kind of value that GameCurrentDialogAction accepts.
  GetKesLua()->SetGlobalObject("talk", project.CreateObject(eActions, game, GameActions));
  GetKesLua()->SetGlobalObject("line", project.CreateObject(eDialogParts, TObjectHandle(), -1));
  TLogCapture log;
  // Each refused value raises the same error. The last row shows that no refused write was stored:
  // the saved object is still Door, the current scene is still Kitchen and the dialog action stays
  // empty.
  ExpectRows({
      {"game:setValue(VGameSavedObject, door) return game:getLink(VGameSavedObject):getName()", "\"Door\""},
      {"game:setValue(VGameSavedObject, 'Scenes[Kitchen]')",
       "error: snippet:1: call to setValue on object  (eGame,1) failed\n"},
      {"game:setValue(VGameCurrentScene, window)", "error: snippet:1: call to setValue on object  (eGame,1) failed\n"},
      // The dialog's action is the game's own copy; an action of the game is
      // no link of that field.
      {"game:setValue(VGameDialogAction, talk)", "error: snippet:1: call to setValue on object  (eGame,1) failed\n"},
      // The line the dialog's action was made for, which a load makes it
      // again from: a dialog line, and nothing else.
      {"game:setValue(VGameCurrentDialogAction, 'Scenes[Kitchen]')",
       "error: snippet:1: call to setValue on object  (eGame,1) failed\n"},
      {"game:setValue(VGameCurrentDialogAction, talk)",
       "error: snippet:1: call to setValue on object  (eGame,1) failed\n"},
      {"game:setValue(VGameCurrentDialogAction, line) return game:getLink(VGameCurrentDialogAction):isEmpty()",
       "false"},
      {"game:setValue(VGameItems, {window}) return game:getLink(VGameSavedObject):getName(), "
       "game:getLink(VGameCurrentScene):getName(), game:getLink(VGameDialogAction):isEmpty()",
       "\"Door\", \"Kitchen\", true"},
  });
  // The first warning comes from the row that gives GameSavedObject a scene. It names the field,
  // its id and the rejected object's table.
  EXPECT_TRUE(log.HasWarning("The link is not set into the game object. Field GameSavedObject (id: 486) links to "
                             "object 1 of table Scenes (id: 4), which is no table it links to.",
                             false));
  // The second warning comes from giving GameDialogAction an action of the game.
  EXPECT_TRUE(log.HasWarning("Field GameDialogAction (id: 481) holds an ordinary link where the savegame writer "
                             "writes a parent link."));
}

TEST_F(ObjectClass, SetValueFailures) {
  TLogCapture log;
  // A field id that is not a number has its own message. A value of the wrong type, a point
  // missing y, a bad list element, a field of another table and the empty object all fail with the
  // plain "failed" error. A sprite value where an object is expected raises Lua's argument error
  // instead.
  ExpectRows({
      {"door:setValue('x', 1)",
       "error: snippet:1: call to setValue on object Door (eObjects,12) failed, first argument is not a number.\n"},
      {"door:setValue(nil, 1)",
       "error: snippet:1: call to setValue on object Door (eObjects,12) failed, first argument is not a number.\n"},
      {"door:setValue(VObjectDirection, 'ten')", "error: snippet:1: call to setValue on object Door (eObjects,12) failed\n"},
      {"door:setValue(VObjectDirection, true)", "error: snippet:1: call to setValue on object Door (eObjects,12) failed\n"},
      {"door:setValue(VObjectDirection, {})", "error: snippet:1: call to setValue on object Door (eObjects,12) failed\n"},
      {"particle:setValue(VParticleColorControlPoints0, {1, 2})",
       "error: snippet:1: call to setValue on object  (eParticles,1) failed\n"},
      {"door:setValue(VObjectPosition, {x=1})", "error: snippet:1: call to setValue on object Door (eObjects,12) failed\n"},
      // A list element of the wrong type fails the read instead of raising.
      {"door:setValue(VObjectPolygon, {{x=1, y=1}, 5})",
       "error: snippet:1: call to setValue on object Door (eObjects,12) failed\n"},
      {"door:setValue(VSceneIsMenu, true)", "error: snippet:1: call to setValue on object Door (eObjects,12) failed\n"},
      {"emptyObject:setValue(VObjectDirection, 1)", "error: snippet:1: call to setValue on object  (eGame,-1) failed\n"},
      {"door:setValue(VObjectSnoopAnimation, createSprite('a.png'))",
       "error: snippet:1: bad argument #2 to 'setValue' (Kestrovane.TKestrovaneObject expected, got userdata)"},
      // Nothing of a failed write is stored.
      {"return door:getInt(VObjectDirection), #door:getPoints(VObjectPolygon)", "90, 2"},
  });
}

TEST_F(ObjectClass, ClearLink) {
  // clearLink empties the link, and a field id that is not a number is passed over without an
  // error. The C++ side sees the emptied link too.
  EXPECT_EQ(Eval("game:clearLink(VGameCurrentScene) game:clearLink('x') return game:getLink(VGameCurrentScene):isEmpty()"),
            "true");
  EXPECT_TRUE(game.GetLink(xmlname::GameCurrentScene).IsEmpty());
}

TEST_F(ObjectClass, TextForms) {
  // gone is bound as a global and then deleted from the project, so its Lua value must answer as
  // the empty object: "---Empty---" and -1.
  TObjectHandle gone = NewChild(eObjects, kitchen, xmlname::SceneObjects, "Gone");
  GetKesLua()->SetGlobalObject("gone", gone);
  project.DeleteObject(gone);
  // The text form is the name followed by "(table,id)". The game's name is empty, hence the
  // leading space.
  ExpectRows({
      {"return tostring(door), tostring(game), tostring(emptyObject)", "\"Door (6,12)\", \" (-1,1)\", \"---Empty---\""},
      {"return tostring(gone), gone:isEmpty(), gone:getInt(VObjectDirection)", "\"---Empty---\", true, -1"},
      {"return tostring(door:getLink(VObjectCondition))", "\"---Empty---\""},
  });
}

TEST_F(ObjectClass, TheMetatableIsProtectedAndMakesEmptyValues) {
  // All object values share one metatable. rawget finds no __gc in it. Calling the metatable, or
  // new, makes an empty value. Methods check their self, so a table or a missing argument raises
  // an argument error.
  ExpectRows({
      {"local m = getmetatable(game) return type(m.getInt), m == getmetatable(door), rawget(m, '__gc')",
       "\"function\", true, nil"},
      {"local v = getmetatable(game)() return tostring(v), v:isEmpty(), v:getId()",
       "\"---Empty---\", true, {id=-1,tableId=-1}"},
      {"local v = game:new() return tostring(v), v:getName(), v:getInt(VObjectDirection)", "\"---Empty---\", \"\", -1"},
      {"local t = {getInt = game.getInt} return pcall(function() return t:getInt(1) end)",
       "false, \"snippet:1: calling 'getInt' on bad self (Kestrovane.TKestrovaneObject expected, got table)\""},
      {"return pcall(game.getName)",
       "false, \"bad argument #1 to '?' (Kestrovane.TKestrovaneObject expected, got no value)\""},
  });
}

TEST_F(ObjectClass, ValuesHoldTheirObjectsUntilCollected) {
  // The count is read straight from the door object before and after the snippets.
  TKestrovaneObject* object = door.Get();
  int before = object->GetRefCount();
  // Each getObject result holds one reference to the door, so 100 kept values raise the count by
  // 100.
  EXPECT_EQ(Eval("kept = {} for i = 1, 100 do kept[i] = door:getParent():getObject('.SceneObjects[Door]') end "
                 "return #kept"),
            "100");
  EXPECT_EQ(object->GetRefCount(), before + 100);
  // Dropping the table and collecting releases those 100 references, and the count returns to
  // before.
  Eval("kept = nil collectgarbage()");
  EXPECT_EQ(object->GetRefCount(), before);
  // Closing the state releases the values it still holds.
  Eval("kept = {door, door:getObject('')}");
  EXPECT_EQ(object->GetRefCount(), before + 1);
  // Closing the state releases every value it still holds, the global door included, so the count
  // ends one below before.
  CloseLua();
  EXPECT_EQ(object->GetRefCount(), before - 1);  // the global "door" went too
}

}  // namespace
