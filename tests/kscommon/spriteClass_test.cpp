// Sprite values in scripts: creation, path and position, the text form and
// the argument errors.
#include "kscommon/scripting/spriteClass.h"

#include "baselib/sprite.h"
#include "scriptFixture.h"

namespace {

// No DefineObjects here, so the snippets reach only what the fresh state defines, such as
// createSprite and game.
class SpriteClass : public TScriptTest {};

TEST_F(SpriteClass, Methods) {
  // Positions are truncated toward zero (10.9 becomes 10, -3.7 becomes -3). A setPosition without
  // a table and a setPath without a string leave the sprite as it was. Called directly by pcall,
  // createSprite's error has no snippet position and its name shows as '?'.
  const std::vector<TSnippet> rows = {
      {"local s = createSprite('gfx\\\\a.png') return s:getPath(), s:getWidth(), s:getHeight(), s:getPosition()",
       "\"gfx/a.png\", 0, 0, {x=0,y=0}"},
      {"local s = createSprite('a.png') s:setPosition({x=10.9, y=-3.7}) return s:getPosition()", "{x=10,y=-3}"},
      {"local s = createSprite('a.png') s:setPosition({y=2}) return s:getPosition()", "{x=0,y=2}"},
      {"local s = createSprite('a.png') s:setPosition(5) s:setPath(7) return s:getPosition(), s:getPath()",
       "{x=0,y=0}, \"a.png\""},
      {"local s = createSprite('a.png') s:setPath('b/c.png') return s:getPath()", "\"b/c.png\""},
      {"local s = createSprite('gfx/a.png') s:setPosition({x=3, y=4}) return tostring(s)",
       "\"Sprite: path gfx/a.png, width 0, height 0, pos (3,4)\""},
      {"local s = createSprite('a.png') s:setPath('') return tostring(s)", "\"Sprite: Empty\""},
      {"return pcall(createSprite)",
       "false, \"bad argument #1 to '?' (string expected, got no value)\""},
      {"return pcall(function() return createSprite({}) end)",
       "false, \"snippet:1: bad argument #1 to 'createSprite' (string expected, got table)\""},
      {"local s = createSprite('a.png') return pcall(function() return s.getPath(game) end)",
       "false, \"snippet:1: bad argument #1 to 'getPath' (Kestrovane.TSprite expected, got userdata)\""},
      {"local t = {getWidth = createSprite('a').getWidth} return pcall(function() return t:getWidth() end)",
       "false, \"snippet:1: calling 'getWidth' on bad self (Kestrovane.TSprite expected, got table)\""},
  };
  // Each row runs in the same state. Every snippet makes its own local sprite, so rows do not
  // depend on one another.
  for (const TSnippet& row : rows) EXPECT_EQ(Eval(row.code), row.expected) << row.code;
}

TEST_F(SpriteClass, PushedSpritesAreCopies) {
  TSprite sprite(std::filesystem::path("gfx/door.png"));
  sprite.SetSize(64, 48);
  sprite.SetPosition({7, 8}, -1.0f);
  // The sprite is pushed onto the stack, and lua_setglobal pops it into the global pushed.
  LuaPushSpriteObject(L, sprite);
  lua_setglobal(L, "pushed");
  EXPECT_EQ(Eval("pushed:setPosition({x=1, y=1}) return tostring(pushed)"),
            "\"Sprite: path gfx/door.png, width 0, height 0, pos (1,1)\"");
  // The script moved its sprite to (1,1) while the C++ sprite still stands at (7,8), so the
  // script's value is its own copy.
  EXPECT_EQ(sprite.GetPosition(), (TPoint{7, 8}));
}

}  // namespace
