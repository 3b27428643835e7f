// The mainLoop handlers: which handlers a frame's pass calls when handlers
// register and remove others during it, the list's bound, and the pass's
// cost, a step per handler and not a search of the list per handler.
#include "ksplayer/control/mainLoopHandlerList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TAdded = TMainLoopHandlerList::TAdded;

// Runs one pass that records each call and lets the handler of that name
// act on the list first.
template <class Act>
std::vector<std::string> Pass(TMainLoopHandlerList& list, Act act) {
  std::vector<std::string> called;
  list.RunPass([&](const std::string& name) {
    called.push_back(name);
    act(name);
  });
  return called;
}

TEST(MainLoopHandlerList, APassCallsTheHandlersRegisteredWhenItBeganAndNotRemovedSince) {
  TMainLoopHandlerList list;
  for (const char* name : {"a", "b", "c", "d"}) EXPECT_EQ(list.Add(name), TAdded::eAdded);
  EXPECT_EQ(list.Add("b"), TAdded::eKnown);

  // "a" removes "c" (not called), registers "e" (next frame), and takes
  // "b" away and back (it keeps its turn); "d" removes itself once called.
  const auto first = Pass(list, [&](const std::string& name) {
    if (name == "a") {
      list.Remove("c");
      list.Add("e");
      list.Remove("b");
      list.Add("b");
    }
    if (name == "d") list.Remove("d");
  });
  EXPECT_EQ(first, (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"a", "e", "b"}));
  EXPECT_EQ(Pass(list, [](const std::string&) {}), (std::vector<std::string>{"a", "e", "b"}));

  // A list replaced during a pass (a restore) ends it; the next pass runs
  // the new list.
  const auto replaced = Pass(list, [&](const std::string& name) {
    if (name == "a") list.Assign({"x", "y"});
  });
  EXPECT_EQ(replaced, std::vector<std::string>{"a"});
  EXPECT_EQ(Pass(list, [](const std::string&) {}), (std::vector<std::string>{"x", "y"}));
}

TEST(MainLoopHandlerList, RegistrationStopsAtTheLimit) {
  TMainLoopHandlerList list;
  for (size_t i = 0; i < kHandlerListLimit; ++i) ASSERT_EQ(list.Add("h" + std::to_string(i)), TAdded::eAdded);
  EXPECT_EQ(list.Add("one more"), TAdded::eFull);
  EXPECT_EQ(list.Add("h0"), TAdded::eKnown);
  EXPECT_EQ(list.Names().size(), kHandlerListLimit);
  list.Remove("h0");
  EXPECT_EQ(list.Add("one more"), TAdded::eAdded);
}

// A pass walks the handlers it began with and looks none of them up in the
// live list: a search of the list at every turn would compare half a
// million names a frame for a full list. The first handler of a full list
// removes the last, takes another away and back and registers a new one;
// then every name the list holds is changed behind its back, as no caller
// can, so that a pass that looked its names up in the list would find none
// and make one call. It calls every handler not removed, once.
TEST(MainLoopHandlerList, APassLooksNoHandlerUpInTheList) {
  const size_t count = kHandlerListLimit;
  TMainLoopHandlerList list;
  for (size_t i = 0; i < count; ++i) list.Add("handler " + std::to_string(i));
  const std::string last = "handler " + std::to_string(count - 1);

  std::vector<std::string> called;
  list.RunPass([&](const std::string& name) {
    called.push_back(name);
    if (name != "handler 0") return;
    list.Remove(last);
    list.Remove("handler 5");
    list.Add("handler 5");
    list.Add("late");
    for (std::string& live : const_cast<std::vector<std::string>&>(list.Names())) live += " (renamed)";
  });
  ASSERT_EQ(called.size(), count - 1);
  for (size_t i = 0; i < count - 1; ++i) EXPECT_EQ(called[i], "handler " + std::to_string(i));
}

}  // namespace
