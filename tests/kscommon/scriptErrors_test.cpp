// Lua errors raised from every function scripts can call: each error reaches
// the script's protected call with its message, the stack stays balanced,
// and nothing of ours is lost on the way (object references come back to
// what they were; the sanitizer and valgrind builds see no leak).
#include "scriptFixture.h"

namespace {

// ScriptErrors builds on the TScriptTest state and adds the globals DefineObjects sets, so the
// snippets can name door, window, kitchen and animation.
class ScriptErrors : public TScriptTest {
 protected:
  // Base classes are constructed first, so the state that TScriptTest's Restart made already
  // exists when the objects are made its globals here.
  ScriptErrors() { DefineObjects(); }
};

// Each snippet raises; the text is the start of the message it raises.
const std::vector<TSnippet> kRaisingCalls = {
    {"door.isEmpty(1)", "snippet:1: bad argument #1 to 'isEmpty'"},
    {"door.isAnyObject({})", "snippet:1: bad argument #1 to 'isAnyObject'"},
    {"door.getId('x')", "snippet:1: bad argument #1 to 'getId'"},
    {"door.getParent(true)", "snippet:1: bad argument #1 to 'getParent'"},
    {"door.getObject(createSprite('a'), '.X')", "snippet:1: bad argument #1 to 'getObject'"},
    {"door.getName()", "snippet:1: bad argument #1 to 'getName'"},
    {"door.setName(5, 'x')", "snippet:1: bad argument #1 to 'setName'"},
    {"door.setValue(nil, VObjectDirection, 1)", "snippet:1: bad argument #1 to 'setValue'"},
    {"door:setValue('x', 1)", "snippet:1: call to setValue on object Door (eObjects,12) failed, first argument"},
    {"door:setValue(VObjectDirection, 'x')", "snippet:1: call to setValue on object Door (eObjects,12) failed"},
    {"door:setValue(VObjectPolygon, {{x=1, y=2}, {x=3, y=4}, 7})", "snippet:1: call to setValue on object Door"},
    {"animation:setValue(VAnimationSprites, {{path='a'}, {path='b'}, 'c'})", "snippet:1: call to setValue"},
    {"game:setValue(VGameItems, {door, window, 'Objects[Nobody]'})", "snippet:1: call to setValue"},
    {"door:getLink(VObjectName):setValue(VTextTextLanguages, {{text='a', sound='b'}, {text='c'}})",
     "snippet:1: call to setValue"},
    {"kitchen:setValue(VSceneSprite, {position={x=1, y=2}})", "snippet:1: call to setValue"},
    {"door:setValue(VObjectSnoopAnimation, createSprite('a.png'))", "snippet:1: bad argument #2 to 'setValue'"},
    // A metamethod of the script's own raises while a list is being read.
    {"door:setValue(VObjectPolygon, {{x=1, y=2}, setmetatable({}, {__index = function() error('from index') end})})",
     "snippet:1: from index"},
    {"animation:setValue(VAnimationSprites, {{path='a'}, setmetatable({}, {__index = function() error('idx') end})})",
     "snippet:1: idx"},
    {"game:setValue(VGameItems, {door, setmetatable({}, {__index = function() error('x') end})})",
     "snippet:1: call to setValue"},
    {"door.clearLink(0, VObjectCondition)", "snippet:1: bad argument #1 to 'clearLink'"},
    {"door.setTextStr('x', VObjectName, 'a')", "snippet:1: bad argument #1 to 'setTextStr'"},
    {"door.getInt(nil, 1)", "snippet:1: bad argument #1 to 'getInt'"},
    {"door.getFloat({}, 1)", "snippet:1: bad argument #1 to 'getFloat'"},
    {"door.getBool(print, 1)", "snippet:1: bad argument #1 to 'getBool'"},
    {"door.getStr(2, 1)", "snippet:1: bad argument #1 to 'getStr'"},
    {"door.getPath(2, 1)", "snippet:1: bad argument #1 to 'getPath'"},
    {"door.getSprite(2, 1)", "snippet:1: bad argument #1 to 'getSprite'"},
    {"door.getRect(2, 1)", "snippet:1: bad argument #1 to 'getRect'"},
    {"door.getPoint(2, 1)", "snippet:1: bad argument #1 to 'getPoint'"},
    {"door.getLink(2, 1)", "snippet:1: bad argument #1 to 'getLink'"},
    {"door.getLinks(2, 1)", "snippet:1: bad argument #1 to 'getLinks'"},
    {"door.getPoints(2, 1)", "snippet:1: bad argument #1 to 'getPoints'"},
    {"door.getRects(2, 1)", "snippet:1: bad argument #1 to 'getRects'"},
    {"door.getSprites(2, 1)", "snippet:1: bad argument #1 to 'getSprites'"},
    {"door.getPaths(2, 1)", "snippet:1: bad argument #1 to 'getPaths'"},
    {"door.getInts(2, 1)", "snippet:1: bad argument #1 to 'getInts'"},
    {"door.getFloats(2, 1)", "snippet:1: bad argument #1 to 'getFloats'"},
    {"door.getTexts(2, 1)", "snippet:1: bad argument #1 to 'getTexts'"},
    {"door.getTextStr(2, 1)", "snippet:1: bad argument #1 to 'getTextStr'"},
    {"createSprite()", "snippet:1: bad argument #1 to 'createSprite'"},
    {"local s = createSprite('a') s.setPath(door, 'b')", "snippet:1: bad argument #1 to 'setPath'"},
    {"local s = createSprite('a') s.getPath(1)", "snippet:1: bad argument #1 to 'getPath'"},
    {"local s = createSprite('a') s.getWidth({})", "snippet:1: bad argument #1 to 'getWidth'"},
    {"local s = createSprite('a') s.getHeight('x')", "snippet:1: bad argument #1 to 'getHeight'"},
    {"local s = createSprite('a') s.setPosition(game, {x=1, y=1})", "snippet:1: bad argument #1 to 'setPosition'"},
    {"local s = createSprite('a') s.getPosition()", "snippet:1: bad argument #1 to 'getPosition'"},
    {"local s = createSprite('a') getmetatable(s).__tostring(door)", "snippet:1: bad argument #1 to '__tostring'"},
    {"print(1, setmetatable({}, {__tostring = function() return nil end}))", "snippet:1: 'tostring' must return"},
    {"print(setmetatable({}, {__tostring = function() error('in tostring') end}))", "snippet:1: in tostring"},
    {"local n = game:new() n.getName(createSprite('x'))", "snippet:1: bad argument #1 to 'getName'"},
};

// Every row must fail inside the snippet's own protected call. The result is the text Eval shows,
// not a crash or an exception out of the C++ side.
TEST_F(ScriptErrors, EveryFunctionRaisesToTheCallingScript) {
  TLogCapture log;  // setValue's failed look-ups log; keep them out of the output
  for (const TSnippet& row : kRaisingCalls) {
    // The stack top is taken per row, so a value left behind on an error path is blamed on the
    // snippet that left it.
    int top = lua_gettop(L);
    std::string result = Eval(row.code);
    // rfind with start position 0 can match only at position 0, so this is a starts-with test. It
    // yields 0 when the result begins with "error: " and the row's text, and npos otherwise. For
    // example, "error: snippet:1: bad argument #1 to 'getId' (...)" passes for the row "snippet:1:
    // bad argument #1 to 'getId'", because each row holds only the start of its message.
    EXPECT_EQ(result.rfind(std::string("error: ") + row.expected, 0), 0u) << row.code << " -> " << result;
    // A raised error unwinds to the protected call. Any push made on the way that is not popped
    // would show as a higher top here.
    EXPECT_EQ(lua_gettop(L), top) << row.code;
  }
}

// Failing calls must release every object reference they took before raising. A reference taken
// and kept on an error path grows with each round and shows in the counts.
TEST_F(ScriptErrors, RepeatedErrorsLoseNothing) {
  TLogCapture log;
  std::vector<int> before;
  // The initializer list is walked in the same order here and at the check below, so before[i]
  // lines up with the same object.
  for (const TObjectHandle& object : {game, kitchen, door, window, animation})
    before.push_back(object.Get()->GetRefCount());
  // Running the whole table 200 times makes a lost reference per call show as a difference of 200,
  // not a count that could pass unnoticed.
  for (int round = 0; round < 200; ++round)
    for (const TSnippet& row : kRaisingCalls) Eval(row.code);
  // Two full collections: values the snippets left unreachable are collected before counting, and
  // the second pass frees what the first one only finalized.
  Eval("collectgarbage() collectgarbage()");
  size_t i = 0;
  for (const TObjectHandle& object : {game, kitchen, door, window, animation})
    EXPECT_EQ(object.Get()->GetRefCount(), before[i++]);
}

}  // namespace
