// Lua value conversion: records and lists read from script tables (clamping,
// failures, element types), pushed as tables, and the detection of a table's
// shape. Every reader leaves the stack as it found it.
#include "kscommon/scripting/luaConversion.h"

#include "kscommon/scripting/argValue.h"
#include "scriptFixture.h"

namespace {

class LuaConversion : public TScriptTest {
 protected:
  // Reads the table an expression makes with the reader, checking the stack.
  template <class T, class Read>
  bool ReadFrom(const std::string& expression, T& out, Read read) {
    // Push leaves the table on top, so the reader gets index -1 and the height is taken after the
    // push; any value the reader leaves or removes shows up as a height mismatch before the table
    // is popped.
    Push(expression);
    int top = lua_gettop(L);
    bool ok = read(L, -1, out);
    EXPECT_EQ(lua_gettop(L), top) << expression;
    lua_pop(L, 1);
    return ok;
  }
  // Shows what a push left on the stack.
  template <class Push>
  std::string Pushed(Push push) {
    // The push must add exactly one value; storing it as the global `pushed` pops it again, and
    // Eval renders it as the expected strings below show.
    int top = lua_gettop(L);
    push();
    EXPECT_EQ(lua_gettop(L), top + 1);
    lua_setglobal(L, "pushed");
    return Eval("return pushed");
  }
};

TEST_F(LuaConversion, PointsAndRectanglesTruncateAndClamp) {
  struct TRow {
    const char* table;
    bool ok;
    TRect expected;  // a point reads into x and y
  };
  // Numbers truncate toward zero and clamp to the int range: 1.9 reads 1, -1.9 reads -1, 1e12
  // reads 2147483647. The row {y=1, x=nil} stores nothing, so x is read before y.
  for (const TRow& row : std::vector<TRow>{
           {"{x=1.9, y=-1.9}", true, {1, -1, 0, 0}},
           {"{x=1e12, y=-1e12}", true, {2147483647, -2147483647 - 1, 0, 0}},
           {"{x='7', y=true}", true, {7, 0, 0, 0}},  // a value that is no number reads as 0
           {"{x=5}", false, {5, 0, 0, 0}},           // x is stored before y is missed
           {"{y=1, x=nil}", false, {0, 0, 0, 0}},
           {"5", false, {0, 0, 0, 0}},
       }) {
    TPoint point;
    EXPECT_EQ(ReadFrom(row.table, point, LuaReadPoint), row.ok) << row.table;
    // Only x and y of the expected rect are compared for a point.
    EXPECT_EQ(point, (TPoint{row.expected.x, row.expected.y})) << row.table;
  }
  TRect rect;
  // Width 3.5 truncates to 3 and height -4.5 to -4; a rect without width fails.
  EXPECT_TRUE(ReadFrom("{x=1, y=2, width=3.5, height=-4.5}", rect, LuaReadRect));
  EXPECT_EQ(rect, (TRect{1, 2, 3, -4}));
  EXPECT_FALSE(ReadFrom("{x=1, y=2, height=4}", rect, LuaReadRect));
}

TEST_F(LuaConversion, SpritesAndTexts) {
  TSprite sprite;
  // Position and scale are set first to show which fields a read resets: position goes back to
  // (0,0) and transparency and pause to -1, while scale stays.
  sprite.SetPosition({9, 9}, 50.0f);
  EXPECT_TRUE(ReadFrom("{path='gfx/a.png'}", sprite, LuaReadSprite));
  EXPECT_EQ(sprite.GetPath().ToWx(), "gfx/a.png");
  EXPECT_EQ(sprite.GetPosition(), (TPoint{0, 0}));
  EXPECT_EQ(sprite.GetTransparency(), -1);
  EXPECT_EQ(sprite.GetPause(), -1);
  EXPECT_EQ(sprite.GetScale(), 50.0f);  // left as it was
  // A numeric path becomes the text "12"; a failed position read does not fail the sprite, and
  // pause 70000 is stored as its int16_t cast.
  EXPECT_TRUE(ReadFrom("{path=12, position={x=3.7}, transparency=1, transpcolor=255, pause=70000}", sprite,
                       LuaReadSprite));
  EXPECT_EQ(sprite.GetPath().ToWx(), "12");
  EXPECT_EQ(sprite.GetPosition(), (TPoint{3, 0}));  // what a failed point read left
  EXPECT_EQ(sprite.GetTransparencyColor(), 255);
  EXPECT_EQ(sprite.GetPause(), static_cast<int16_t>(70000));
  TSprite untouched;
  // A sprite table without path fails and leaves the position as it was.
  EXPECT_FALSE(ReadFrom("{position={x=1, y=1}}", untouched, LuaReadSprite));
  EXPECT_EQ(untouched.GetPosition(), (TPoint{0, 0}));

  TArgText text;
  // A text table without text fails; sound={} reads as empty text, and language 2.9 truncates to
  // 2.
  EXPECT_FALSE(ReadFrom("{sound='a.ogg', language=2}", text, LuaReadText));
  EXPECT_TRUE(ReadFrom("{sound='a.ogg', text='Hello'}", text, LuaReadText));
  EXPECT_EQ(text.text.ToWx(), "Hello");
  EXPECT_EQ(text.sound.ToWx(), "a.ogg");
  EXPECT_EQ(text.language, -1);
  EXPECT_TRUE(ReadFrom("{sound={}, text=3, language=2.9}", text, LuaReadText));
  EXPECT_EQ(text.text.ToWx(), "3");
  EXPECT_FALSE(text.sound.HasText());
  EXPECT_EQ(text.language, 2);
}

TEST_F(LuaConversion, ListsCheckEveryElement) {
  std::vector<int> ints;
  // Unlike a point field, where '7' reads as 7, a string element fails an int list; the elements
  // before it stay in the vector.
  EXPECT_FALSE(ReadFrom("{1, 2, '3'}", ints, LuaReadIntList));
  EXPECT_EQ(ints, (std::vector<int>{1, 2}));  // what was read before the failure
  ints.clear();
  // The nil at index 3 ends the list, so 4 is never read.
  EXPECT_TRUE(ReadFrom("{1.9, -2.9, nil, 4}", ints, LuaReadIntList));
  EXPECT_EQ(ints, (std::vector<int>{1, -2}));
  std::vector<float> floats;
  EXPECT_TRUE(ReadFrom("{0.5, 3}", floats, LuaReadFloatList));
  EXPECT_EQ(floats, (std::vector<float>{0.5f, 3.0f}));
  std::vector<TUtf8String> strings;
  EXPECT_FALSE(ReadFrom("{'a', 1}", strings, LuaReadStringList));  // a number is no text here
  ASSERT_EQ(strings.size(), 1u);

  // An element of the wrong type fails the read; none raises an error.
  std::vector<TPoint> points;
  EXPECT_FALSE(ReadFrom("{{x=1, y=2}, 5}", points, LuaReadPointList));
  EXPECT_FALSE(ReadFrom("{true}", points, LuaReadPointList));
  std::vector<TRect> rects;
  EXPECT_FALSE(ReadFrom("{'x'}", rects, LuaReadRectList));
  std::vector<TArgText> texts;
  EXPECT_FALSE(ReadFrom("{7}", texts, LuaReadTextList));
  EXPECT_TRUE(ReadFrom("{{sound='', text='a'}, {sound='b', text=''}}", texts, LuaReadTextList));
  EXPECT_EQ(texts.size(), 2u);
  std::vector<TSprite> sprites;
  EXPECT_FALSE(ReadFrom("{{path='a'}, 'b'}", sprites, LuaReadSpriteList));
  EXPECT_TRUE(ReadFrom("{}", sprites, LuaReadSpriteList));
  EXPECT_FALSE(ReadFrom("'not a table'", ints, LuaReadIntList));
}

TEST_F(LuaConversion, ObjectListsTakeValuesPathsAndIds) {
  // Objects come as a value, as a table path and as a coordinate string, each resolving to a
  // fixture object.
  DefineObjects();
  TLogCapture log;
  TObjectList objects;
  EXPECT_TRUE(ReadFrom("{door, 'Scenes[Kitchen]', '(6,13)'}", objects, LuaReadObjectList));
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_TRUE(objects[0] == door);
  EXPECT_TRUE(objects[1] == kitchen);
  EXPECT_TRUE(objects[2] == window);
  objects.clear();
  // The unknown name fails the read after door was appended, and logs a warning.
  EXPECT_FALSE(ReadFrom("{door, 'Objects[Nobody]'}", objects, LuaReadObjectList));
  EXPECT_EQ(objects.size(), 1u);
  EXPECT_TRUE(log.HasWarning("Can't find object \"Nobody\" in table \"Objects\"."));
  // Values of another class and other types fail without raising.
  EXPECT_FALSE(ReadFrom("{createSprite('a.png')}", objects, LuaReadObjectList));
  EXPECT_FALSE(ReadFrom("{12}", objects, LuaReadObjectList));
}

TEST_F(LuaConversion, PushedTables) {
  EXPECT_EQ(Pushed([&] { LuaPushRect(L, {1, 2, 3, 4}); }), "{height=4,width=3,x=1,y=2}");
  // The sprite's backslash path is pushed with forward slashes, while the text's sound path below
  // is pushed with a backslash.
  TSprite sprite(std::filesystem::path("gfx\\door.png"));
  EXPECT_EQ(Pushed([&] { LuaPushSprite(L, sprite); }),
            "{path=\"gfx/door.png\",pause=-1,position={x=0,y=0},transparency=-1,transpcolor=0}");
  // The empty text is left out of the pushed table entirely.
  TArgText text{TUtf8String(), TUtf8String("a/b.ogg"), 4};
  EXPECT_EQ(Pushed([&] { LuaPushText(L, text); }), "{language=4,sound=\"a\\\\b.ogg\"}");
  // The empty string leaves index 2 unset rather than pushing an empty value.
  EXPECT_EQ(Pushed([&] { LuaPushStringList(L, {TUtf8String("a"), TUtf8String(), TUtf8String("c")}); }),
            "{1=\"a\",3=\"c\"}");
  EXPECT_EQ(Pushed([&] { LuaPushFloatList(L, {0.5f, -1.0f}); }), "{1=0.5,2=-1}");
  EXPECT_EQ(Pushed([&] { LuaPushObjectList(L, {door, TObjectHandle()}); }), "{1=Door (6,12),2=---Empty---}");
  EXPECT_EQ(Pushed([&] { LuaPushObject(L, TObjectHandle()); }), "---Empty---");
}

TEST_F(LuaConversion, DetectTableKind) {
  DefineObjects();
  // A path must be a string for a sprite, else the rect fields win; text must be a string, else
  // kArgAny. Lists take their kind from the element shape, with userdata of any class a link list;
  // empty tables, {{}} and booleans give kArgAny.
  const std::vector<std::pair<const char*, int>> rows = {
      {"{path='a.png'}", kArgSprite},
      {"{x=0, y=0, width=1, height=1, path=3}", kArgRect},
      {"{x=0, y=0, width=1, height=1, path='p'}", kArgSprite},
      {"{x=0, y=0, width=1}", kArgPoint},
      {"{text='hi', x=1}", kArgText},
      {"{text=1}", kArgAny},
      {"{1, 2}", kArgFloatList},
      {"{'a'}", kArgStringList},
      {"{{path='a'}}", kArgSpriteList},
      {"{{x=1, y=1, width=1, height=1}}", kArgRectList},
      {"{{x=1, y=1}}", kArgPointList},
      {"{{text='a'}}", kArgTextList},
      {"{{}}", kArgAny},
      {"{door}", kArgLinkList},
      {"{createSprite('a')}", kArgLinkList},
      {"{}", kArgAny},
      {"{true}", kArgAny},
  };
  for (const auto& [table, kind] : rows) {
    Push(table);
    // DetectTableKind is given the absolute index of the pushed table, and must leave the stack
    // height unchanged.
    int top = lua_gettop(L);
    EXPECT_EQ(DetectTableKind(L, top), kind) << table;
    EXPECT_EQ(lua_gettop(L), top);
    lua_pop(L, 1);
  }
}

}  // namespace
