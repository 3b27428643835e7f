// Argument values: declared kinds, neutral answers, the path prefix,
// conversions, and what each kind pushes.
#include "kscommon/scripting/argValue.h"

#include "scriptFixture.h"

namespace {

// Fixture on TScriptTest that adds one helper, which renders what a value pushes onto the Lua
// stack as text that a test can compare.
class ArgValue : public TScriptTest {
 protected:
  // Measures how far PushToLua grows the stack. No growth answers "(nothing)", and growth other
  // than one fails the test. The single value is stored as the global "pushed", which pops it, and
  // Eval returns it as text.
  std::string Pushed(const TArgValue& value) {
    int top = lua_gettop(L);
    value.PushToLua(L);
    int pushed = lua_gettop(L) - top;
    if (pushed == 0) return "(nothing)";
    EXPECT_EQ(pushed, 1);
    lua_setglobal(L, "pushed");
    return Eval("return pushed");
  }
};

// SetPath and AddPath drop a leading "kespath:", so "kespath:" alone leaves an empty path of kind
// kArgPath. SetPathList stores its entries unchanged.
TEST_F(ArgValue, PathsLoseTheirPrefix) {
  TArgValue value;
  value.SetPath("kespath:sounds/example.ogg");
  EXPECT_EQ(value.GetPath(), "sounds/example.ogg");
  value.SetPath("sounds/example.ogg");
  EXPECT_EQ(value.GetPath(), "sounds/example.ogg");
  value.SetPath("kespath:");
  EXPECT_EQ(value.GetPath(), "");
  EXPECT_EQ(value.GetKind(), kArgPath);
  value.AddPath("kespath:a.ogg");
  value.AddPath("b.ogg");
  value.SetPathList({TUtf8String("kespath:c.ogg")});
  EXPECT_EQ(value.GetPathList()[0].ToWx(), "kespath:c.ogg");  // a whole list is stored as given
  value.Clear();
  value.AddPath("kespath:a.ogg");
  EXPECT_EQ(value.GetPathList()[0].ToWx(), "a.ogg");
}

// Each getter asked for a kind the value does not hold answers a neutral value: point {-1,-1},
// empty string, link and list, language -1, and int 0.
TEST_F(ArgValue, GettersAnswerNeutralValuesForOtherKinds) {
  TArgValue value;
  value.SetInt(5);
  EXPECT_EQ(value.GetPoint(), (TPoint{-1, -1}));
  EXPECT_EQ(value.GetString(), "");
  EXPECT_TRUE(value.GetLink().IsEmpty());
  EXPECT_TRUE(value.GetFloatList().empty());
  EXPECT_EQ(value.GetText().language, -1);
  value.SetPoint({3, 4});
  EXPECT_EQ(value.GetRect(), TRect());
  EXPECT_EQ(value.GetInt(), 0);
  // The value keeps the double. GetFloat narrows it, so 0.1f differs from 0.1, yet Lua is given
  // 0.1.
  value.SetFloat(0.1);
  EXPECT_EQ(value.GetFloat(), 0.1f);
  EXPECT_NE(static_cast<double>(value.GetFloat()), 0.1);
  EXPECT_EQ(Pushed(value), "0.1");  // the full double goes to Lua
}

// SetKind declares a kind with no value. Empty list and string kinds push nothing, int pushes 0
// and rect pushes a table of zeros. kArgAny and the out-of-range -3 both read back as kArgNone.
TEST_F(ArgValue, DeclaredKinds) {
  TArgValue value;
  value.SetKind(kArgFloatList);
  EXPECT_EQ(value.GetKind(), kArgFloatList);
  EXPECT_TRUE(value.GetFloatList().empty());
  EXPECT_EQ(Pushed(value), "(nothing)");
  value.SetKind(kArgString);
  EXPECT_EQ(Pushed(value), "(nothing)");
  value.SetKind(kArgInt);
  EXPECT_EQ(Pushed(value), "0");
  value.SetKind(kArgRect);
  EXPECT_EQ(Pushed(value), "{height=0,width=0,x=0,y=0}");
  value.SetKind(kArgAny);
  EXPECT_EQ(value.GetKind(), kArgNone);
  value.SetKind(kArgNone);
  EXPECT_EQ(Pushed(value), "(nothing)");
  value.SetKind(-3);
  EXPECT_EQ(value.GetKind(), kArgNone);
}

// ToInt truncates toward zero (-2.9 gives -2) and clamps 1e20 to 2147483647. A string is refused
// and left as it was.
TEST_F(ArgValue, Conversions) {
  TArgValue value;
  value.SetFloat(-2.9);
  EXPECT_TRUE(value.ToInt());
  EXPECT_EQ(value.GetInt(), -2);
  value.SetFloat(1e20);
  EXPECT_TRUE(value.ToInt());
  EXPECT_EQ(value.GetInt(), 2147483647);
  value.SetString("3");
  EXPECT_FALSE(value.ToInt());
  EXPECT_EQ(value.GetString(), "3");

  // Each entry truncates on its own: {1.9, -1.9} gives {1, -1}. A cleared value or an empty float
  // list converts to an empty int list.
  value.SetFloatList({1.9f, -1.9f});
  EXPECT_TRUE(value.ToIntList());
  EXPECT_EQ(value.GetIntList(), (std::vector<int>{1, -1}));
  value.Clear();
  EXPECT_TRUE(value.ToIntList());
  EXPECT_TRUE(value.GetIntList().empty());
  value.SetKind(kArgFloatList);
  EXPECT_TRUE(value.ToIntList());
  value.SetString("x");
  EXPECT_FALSE(value.ToIntList());
}

// "(-2,-2)" gives the any link. "(6,12)" and the scene path resolve to the fixture's door and
// window. "(4,17)" resolves to nothing, so ToLink answers false and keeps the string. An empty
// string or a cleared value gives an empty link.
TEST_F(ArgValue, TextsBecomeLinks) {
  TLogCapture log;
  TArgValue value;
  value.SetString("(-2,-2)");
  EXPECT_TRUE(value.ToLink());
  EXPECT_TRUE(value.GetLink().IsAny());
  value.SetString("(6,12)");
  EXPECT_TRUE(value.ToLink());
  EXPECT_TRUE(value.GetLink() == door);
  value.SetString("(4,17)");
  EXPECT_FALSE(value.ToLink());
  EXPECT_EQ(value.GetString(), "(4,17)");
  value.SetString("Scenes[Kitchen].SceneObjects[Window]");
  EXPECT_TRUE(value.ToLink());
  EXPECT_TRUE(value.GetLink() == window);
  value.SetString("");
  EXPECT_TRUE(value.ToLink());
  EXPECT_TRUE(value.GetLink().IsEmpty());
  value.Clear();
  EXPECT_TRUE(value.ToLink());
  value.SetInt(3);
  EXPECT_FALSE(value.ToLink());

  value.SetStringList({TUtf8String("Scenes[Kitchen]"), TUtf8String("(6,12)")});
  EXPECT_TRUE(value.ToLinkList());
  ASSERT_EQ(value.GetLinkList().size(), 2u);
  EXPECT_TRUE(value.GetLinkList()[1] == door);
  // One entry that does not resolve fails the whole list, which stays kArgStringList.
  value.SetStringList({TUtf8String("Scenes[Kitchen]"), TUtf8String("Scenes[Attic]")});
  EXPECT_FALSE(value.ToLinkList());
  EXPECT_EQ(value.GetKind(), kArgStringList);
}

// Neither copy construction nor assignment shares a sprite or a link list: later changes to the
// original leave the copy as it was.
TEST_F(ArgValue, CopiesAreDeep) {
  TArgValue original;
  TSprite sprite(std::filesystem::path("a.png"));
  sprite.SetSize(64, 32);
  original.SetSprite(sprite);
  TArgValue copy(original);
  original.SetInt(1);
  EXPECT_EQ(copy.GetSprite().GetPath().ToWx(), "a.png");
  EXPECT_EQ(copy.GetSprite().GetWidth(), 64);
  original.SetLinkList({door});
  copy = original;
  original.AddLink(window);
  EXPECT_EQ(copy.GetLinkList().size(), 1u);
}

// Rects become x, y, width and height tables. The text's slash shows as a backslash, escaped in
// Lua. Lists push 1-based tables.
TEST_F(ArgValue, EveryKindPushesOneValue) {
  TArgValue value;
  value.SetBool(true);
  EXPECT_EQ(Pushed(value), "true");
  value.SetRect({1, 2, 3, 4});
  EXPECT_EQ(Pushed(value), "{height=4,width=3,x=1,y=2}");
  value.SetPath("kespath:a/b.ogg");
  EXPECT_EQ(Pushed(value), "\"a/b.ogg\"");
  value.SetLink(TObjectHandle());
  EXPECT_EQ(Pushed(value), "---Empty---");
  value.SetText({TUtf8String("Hi"), TUtf8String("a/hi.ogg"), 2});
  EXPECT_EQ(Pushed(value), "{language=2,sound=\"a\\\\hi.ogg\",text=\"Hi\"}");
  value.AddSprite(TSprite(std::filesystem::path("a.png")));
  value.AddSprite(TSprite(std::filesystem::path("b.png")));
  EXPECT_EQ(Pushed(value),
            "{1={path=\"a.png\",pause=-1,position={x=0,y=0},transparency=-1,transpcolor=0},"
            "2={path=\"b.png\",pause=-1,position={x=0,y=0},transparency=-1,transpcolor=0}}");
  // AddInt on a sprite list starts a new int list, so only {1=4} is pushed.
  value.AddInt(4);
  EXPECT_EQ(Pushed(value), "{1=4}");
  value.SetTextList({{TUtf8String("a"), TUtf8String(), -1}});
  EXPECT_EQ(Pushed(value), "{1={language=-1,sound=\"\",text=\"a\"}}");
}

}  // namespace
