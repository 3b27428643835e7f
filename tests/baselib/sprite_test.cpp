/*
 * Checks TSprite's value semantics and its text form. Copy construction and CopyFrom carry every
 * field except the picture size, while assignment and relocation inside a vector carry it too;
 * Reset clears everything else. Equality compares only some fields, and colour keys count only for
 * the colour-key kind; DiffersInPicture and MatchesTransparency compare narrower sets. ToString
 * writes a table with backslash paths, and FromText reads that form back. FromText fills defaults
 * for absent fields and leaves the sprite unchanged when the text has no path or cannot be read.
 */
#include "baselib/sprite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Sets every field to a non-default value, including a 300 x 200 picture size, so each copy path
// shows which fields travel.
TSprite Sample() {
  TSprite s;
  s.SetName(TUtf8String("hero"));
  s.SetPath(TUtf8String("pics/hero.png"));
  s.SetPosition({10, 20}, 50.0f);
  s.SetColorKey(0x00FF00);
  s.SetAlpha();
  s.SetMirrored();
  s.SetPause(120);
  s.SetSize(300, 200);
  return s;
}

// Compares every field except width and height, because those differ between the copy paths.
void ExpectSameExceptSize(const TSprite& a, const TSprite& b) {
  EXPECT_STREQ(a.GetName().CStr(), b.GetName().CStr());
  EXPECT_STREQ(a.GetPath().CStr(), b.GetPath().CStr());
  EXPECT_EQ(a.GetPosition(), b.GetPosition());
  EXPECT_EQ(a.GetScale(), b.GetScale());
  EXPECT_EQ(a.GetTransparency(), b.GetTransparency());
  EXPECT_EQ(a.GetTransparencyColor(), b.GetTransparencyColor());
  EXPECT_EQ(a.GetFlags(), b.GetFlags());
  EXPECT_EQ(a.GetPause(), b.GetPause());
}

// Expected defaults: no name, an empty path, the origin, colour 0, no flags, undefined
// transparency, scale 100 and pause -1.
void ExpectDefaultExceptSize(const TSprite& s) {
  EXPECT_FALSE(s.GetName().HasText());
  EXPECT_TRUE(s.IsPathEmpty());
  EXPECT_EQ(s.GetPosition(), TPoint{});
  EXPECT_EQ(s.GetTransparencyColor(), 0);
  EXPECT_EQ(s.GetFlags(), 0);
  EXPECT_EQ(s.GetTransparency(), eTransparencyUndefined);
  EXPECT_EQ(s.GetScale(), 100.0f);
  EXPECT_EQ(s.GetPause(), -1);
}

TEST(TSprite, DefaultValue) {
  TSprite s;
  ExpectDefaultExceptSize(s);
  EXPECT_EQ(s.GetWidth(), 0);
  EXPECT_EQ(s.GetHeight(), 0);
}

TEST(TSprite, PictureSizeTravelsOnlyWithAssignmentAndMoves) {
  const TSprite original = Sample();
  // The copy constructor leaves width and height at 0.
  TSprite copy(original);
  ExpectSameExceptSize(copy, original);
  EXPECT_EQ(copy.GetWidth(), 0);
  EXPECT_EQ(copy.GetHeight(), 0);

  TSprite copied;
  copied.CopyFrom(original);
  ExpectSameExceptSize(copied, original);
  EXPECT_EQ(copied.GetWidth(), 0);

  TSprite assigned;
  // Unlike the copy constructor and CopyFrom, assignment carries the 300 x 200 size.
  assigned = original;
  ExpectSameExceptSize(assigned, original);
  EXPECT_EQ(assigned.GetWidth(), 300);
  EXPECT_EQ(assigned.GetHeight(), 200);

  std::vector<TSprite> list;
  for (int i = 0; i < 20; ++i) list.push_back(Sample());  // regrowth relocates
  // Twenty push_backs make the vector reallocate several times, and every relocated element must
  // still be 300 wide.
  for (const auto& s : list) EXPECT_EQ(s.GetWidth(), 300);
}

TEST(TSprite, ResetKeepsOnlyThePictureSize) {
  TSprite s = Sample();
  // Assigns over an existing sprite, then Resets it: everything except width and height returns to
  // its default.
  s = Sample();
  s.Reset();
  ExpectDefaultExceptSize(s);
  EXPECT_EQ(s.GetWidth(), 300);
  EXPECT_EQ(s.GetHeight(), 200);
}

TEST(TSprite, SetTransparencyKeepsTheColourUnlessColourKey) {
  TSprite s;
  s.SetColorKey(0x112233);
  // Only the colour-key kind takes the colour argument; any other kind keeps the earlier 0x112233.
  s.SetTransparency(eTransparencyNone, 0x445566);
  EXPECT_EQ(s.GetTransparency(), eTransparencyNone);
  EXPECT_EQ(s.GetTransparencyColor(), 0x112233);
  s.SetTransparency(eTransparencyColorKey, 0x445566);
  EXPECT_EQ(s.GetTransparencyColor(), 0x445566);
}

TEST(TSprite, SetPositionChangesScaleOnlyWhenPositive) {
  TSprite s;
  s.SetSize(300, 200);
  // A negative scale is ignored and 100 stays; 50 then halves 300 x 200 to 150 x 100.
  s.SetPosition({1, 2}, -1.0f);
  EXPECT_EQ(s.GetScale(), 100.0f);
  EXPECT_FLOAT_EQ(s.GetScaledWidth(), 300.0f);
  s.SetPosition({1, 2}, 50.0f);
  EXPECT_FLOAT_EQ(s.GetScaledWidth(), 150.0f);
  EXPECT_FLOAT_EQ(s.GetScaledHeight(), 100.0f);
}

TEST(TSprite, EqualityComparesWhatAValueMeans) {
  struct Case {
    const char* what;
    std::function<void(TSprite&)> change;
    bool equal;
  };
  // Scale, size, the alpha bit and a colour key under kind 0 take no part in ==; kind, pause,
  // path, position, the mirror bit and the name do.
  const std::vector<Case> cases = {
      {"scale", [](TSprite& s) { s.SetPosition(s.GetPosition(), 30.0f); }, true},
      {"size", [](TSprite& s) { s.SetSize(1, 1); }, true},
      {"alpha bit", [](TSprite& s) { s.SetAlpha(); }, true},
      {"colour key of kind 0", [](TSprite& s) { s.SetTransparency(0, 0); s.SetColorKey(5); s.SetTransparency(0, 0); }, true},
      {"kind", [](TSprite& s) { s.SetTransparency(eTransparencyAlpha, 0); }, false},
      {"pause", [](TSprite& s) { s.SetPause(5); }, false},
      {"path", [](TSprite& s) { s.SetPath(TUtf8String("other.png")); }, false},
      {"position", [](TSprite& s) { s.SetPosition({1, 0}, -1.0f); }, false},
      {"mirror bit", [](TSprite& s) { s.SetMirrored(); }, false},
      {"name", [](TSprite& s) { s.SetName(TUtf8String("n")); }, false},
  };
  for (const auto& c : cases) {
    TSprite a;
    a.SetTransparency(eTransparencyNone, 0);
    a.SetPath(TUtf8String("a.png"));
    TSprite b(a);
    c.change(b);
    EXPECT_EQ(a == b, c.equal) << c.what;
  }
  // Colour keys matter only for the colour-key kind.
  for (int kind : {eTransparencyNone, eTransparencyColorKey, eTransparencyAlpha}) {
    TSprite a, b;
    a.SetColorKey(1);
    b.SetColorKey(2);
    a.SetTransparency(kind, 1);
    b.SetTransparency(kind, 2);
    // The two keys differ, but only the colour-key kind makes the sprites unequal.
    EXPECT_EQ(a == b, kind != eTransparencyColorKey) << kind;
  }
}

TEST(TSprite, PictureAndTransparencyMatches) {
  TSprite a, b;
  a.SetPath(TUtf8String("dir/a.png"));
  b.SetPath(TUtf8String("dir/a.png"));
  EXPECT_FALSE(a.DiffersInPicture(b));
  // Paths compare case-sensitively, so dir/A.png differs from dir/a.png.
  b.SetPath(TUtf8String("dir/A.png"));
  EXPECT_TRUE(a.DiffersInPicture(b));
  b.SetPath(TUtf8String("dir/a.png"));
  a.SetColorKey(1);
  b.SetColorKey(2);
  // With equal paths, different colour keys still count as a different picture.
  EXPECT_TRUE(a.DiffersInPicture(b));

  TSprite undefined;
  // An undefined kind on either side matches any transparency, but colour key against alpha does
  // not.
  EXPECT_TRUE(a.MatchesTransparency(undefined));
  TSprite key;
  key.SetColorKey(1);
  TSprite alpha;
  alpha.SetTransparency(eTransparencyAlpha, 0);
  EXPECT_TRUE(alpha.MatchesTransparency(alpha));
  EXPECT_FALSE(key.MatchesTransparency(alpha));
  EXPECT_TRUE(alpha.MatchesTransparency(TSprite()));
  TSprite zeroKey;  // colour 0 with kind 1: only the colours are compared
  zeroKey.SetColorKey(0);
  EXPECT_TRUE(TSprite().MatchesTransparency(zeroKey));
}

TEST(TSprite, ToStringWritesTheTableForm) {
  struct Case {
    int kind;
    const char* name;
  };
  // A kind of 7 is written as eTransparencyUndefined, the same as -1.
  const std::vector<Case> cases = {{-1, "eTransparencyUndefined"},
                                   {0, "eTransparencyNone"},
                                   {1, "eTransparencyColorKey"},
                                   {2, "eTransparencyAlpha"},
                                   {7, "eTransparencyUndefined"}};
  for (const auto& c : cases) {
    TSprite s;
    s.SetPath(TUtf8String("pics/sub/a.png"));
    s.SetPosition({-3, 4}, -1);
    // The first call stores -16 as the colour, and the second keeps it for every kind except the
    // colour key, which sets -16 itself, so transpcolor is -16 in each case.
    s.SetTransparency(1, -16);
    s.SetTransparency(c.kind, -16);
    s.SetPause(250);
    // Forward slashes in the path are written as backslashes.
    EXPECT_EQ(s.ToString(), std::string("{path='pics\\sub\\a.png',position={x=-3,y=4},transparency=") + c.name +
                                ",transpcolor=-16,pause=250}");
  }
}

TEST(TSprite, FromTextReadsTheToStringForm) {
  TSprite original = Sample();
  original.SetPath(TUtf8String("pics/new/tree.png"));  // "\n" and "\t" must not become escapes
  TSprite read;
  // ToString's output, prefixed by nothing, is itself valid input for FromText.
  ASSERT_TRUE(read.FromText(original.ToString()));
  EXPECT_STREQ(read.GetPath().CStr(), "pics/new/tree.png");
  EXPECT_EQ(read.GetPosition(), original.GetPosition());
  EXPECT_EQ(read.GetTransparency(), eTransparencyColorKey);
  EXPECT_EQ(read.GetTransparencyColor(), 0x00FF00);
  EXPECT_EQ(read.GetPause(), 120);
  EXPECT_EQ(read.GetScale(), 100.0f);  // not part of the text; kept
}

TEST(TSprite, FromTextFieldsAndDefaults) {
  struct Case {
    const char* text;
    bool ok;
    const char* path;
    TPoint position;
    int kind;
    int pause;
  };
  // Floats truncate toward zero, so 5.9 gives 5 and -2.9 gives -2. Pause keeps its low 16 bits as
  // a signed value: 70000 reads as 70000 - 65536 = 4464. A field of the wrong type keeps its
  // default, while a number for path is taken as text. A missing or nil path, an unclosed brace or
  // a non-table fails.
  const std::vector<Case> cases = {
      {"{path='a.png'}", true, "a.png", {0, 0}, -1, -1},
      {"return {path=\"a.png\",position={x=5.9,y=-2.9},transparency=2,pause=70000}", true, "a.png", {5, -2}, 2,
       70000 - 65536},
      {"{path='a.png',position={x=5},transparency=eTransparencyNone}", true, "a.png", {5, 0}, 0, -1},
      {"{path='a.png',position={y=5},transparency=eSomethingElse}", true, "a.png", {0, 0}, -1, -1},
      {"{path=12,position=3,transparency='2',pause='9'}", true, "12", {0, 0}, -1, -1},
      {"{path='a.png',pause=1e20}", true, "a.png", {0, 0}, -1, -1},  // clamped to the int range, whose low 16 bits are -1
      {"{position={x=1,y=2}}", false, "old.png", {7, 7}, 1, 3},
      {"{path=nil}", false, "old.png", {7, 7}, 1, 3},
      {"{path='a.png'", false, "old.png", {7, 7}, 1, 3},
      {"print('x')", false, "old.png", {7, 7}, 1, 3},
  };
  for (const auto& c : cases) {
    // Every field starts away from its default, so a failing text must leave all of them, and any
    // text must leave the name, which the text form does not hold.
    TSprite s;
    s.SetPath(TUtf8String("old.png"));
    s.SetPosition({7, 7}, -1);
    s.SetColorKey(9);
    s.SetPause(3);
    s.SetName(TUtf8String("kept"));
    EXPECT_EQ(s.FromText(c.text), c.ok) << c.text;
    EXPECT_STREQ(s.GetPath().CStr(), c.path) << c.text;
    EXPECT_EQ(s.GetPosition(), c.position) << c.text;
    EXPECT_EQ(s.GetTransparency(), c.kind) << c.text;
    EXPECT_EQ(s.GetPause(), c.pause) << c.text;
    EXPECT_STREQ(s.GetName().CStr(), "kept");
  }
}

}  // namespace
