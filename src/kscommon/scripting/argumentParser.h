// TArgParser: reads the Lua arguments of one script-command call against the
// command's declared syntax. Positional arguments come first, in declared
// order; then, optionally, one table whose field "flags" is not nil carries
// the flags by long or short name:
//
//   createScreenshot("shots/a.png")
//   createScreenshot({flags=1, clear=true})
//
// Every value is copied into a TArgValue; counts, kinds and mandatory flags
// are checked and each problem is logged. The parser keeps no reference to
// Lua values once the parse is over.
//
// Reading a value may raise a Lua error (a script's metamethod, a userdata
// of a foreign class): the parser keeps what it reads in its own members
// and in Lua-owned scratch boxes, so its owner must itself be owned by Lua
// during the parse (the command entry boxes its command).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kscommon/scripting/argValue.h"

struct lua_State;
class TArgSyntax;

class TArgParser {
 public:
  // Parses stack positions 1..argumentCount of the running C call. False,
  // logged, on the first problem; what was read before it stays.
  bool ParseArguments(lua_State* L, const TArgSyntax& syntax, int argumentCount);
  // Reads the value at the stack position as the kind into value.
  bool ReadValue(lua_State* L, TArgValue& value, int kind, int index);

  // False when no argument was given at the index (from 0).
  bool GetArgument(size_t index, const TArgValue** out) const;
  // By long or short name; null for a flag not given. A short name that is
  // not declared is logged.
  const TArgValue* FindFlagArgument(const std::string& name) const;
  bool GetFlag(const std::string& name, const TArgValue** out) const;
  // The long name of the position-th given flag, in the order of the names.
  bool GetFlagName(size_t position, std::string& name) const;
  // A flag "edit" was given and is true.
  bool IsEditFlagSet() const;

  size_t GetArgumentCount() const { return arguments_.size(); }
  size_t GetFlagCount() const { return flags_.size(); }
  void Clear();

 private:
  bool ReadFlags(lua_State* L, int index);

  const TArgSyntax* syntax_ = nullptr;
  std::map<std::string, TArgValue> flags_;
  std::vector<TArgValue> arguments_;
};

// The value at the position is a table whose field "flags" is not nil.
bool IsFlagsTable(lua_State* L, int index);
