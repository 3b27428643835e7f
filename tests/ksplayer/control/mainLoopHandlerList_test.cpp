// The mainLoop handlers: which handlers a frame's pass calls when handlers
// register and remove others during it, the list's bound, and the cost of a
// pass counted in name comparisons, which grows with the handlers' number
// and not with its square.
#include "ksplayer/control/mainLoopHandlerList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TAdded = TMainLoopHandlerList<>::TAdded;

// Registers the names, then runs one pass that records each call and lets
// the handler of that name act on the list first.
template <class List, class Act>
std::vector<std::string> Pass(List& list, Act act) {
  std::vector<std::string> called;
  list.RunPass([&](const std::string& name) {
    called.push_back(name);
    act(name);
  });
  return called;
}

TEST(MainLoopHandlerList, APassCallsTheHandlersRegisteredWhenItBeganAndNotRemovedSince) {
  TMainLoopHandlerList<> list;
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
  TMainLoopHandlerList<> list;
  for (size_t i = 0; i < kHandlerListLimit; ++i) ASSERT_EQ(list.Add("h" + std::to_string(i)), TAdded::eAdded);
  EXPECT_EQ(list.Add("one more"), TAdded::eFull);
  EXPECT_EQ(list.Add("h0"), TAdded::eKnown);
  EXPECT_EQ(list.Names().size(), kHandlerListLimit);
  list.Remove("h0");
  EXPECT_EQ(list.Add("one more"), TAdded::eAdded);
}

// Name comparisons, counted.
struct TCountingEqual {
  size_t* count;
  bool operator()(const std::string& a, const std::string& b) const {
    ++*count;
    return a == b;
  }
};

// A full list whose first handler removes the last, takes another away and
// back and registers a new one: the pass's comparisons are those of these
// four calls (each a walk of the list at most) and of the look-ups of the
// removed names, a few per handler. A search of the live list at every
// turn compares half a million names here.
TEST(MainLoopHandlerList, APassComparesNamesInProportionToTheHandlers) {
  size_t comparisons = 0;
  TMainLoopHandlerList<TCountingEqual> list(TCountingEqual{&comparisons});
  const size_t count = kHandlerListLimit;
  for (size_t i = 0; i < count; ++i) list.Add("handler " + std::to_string(i));
  const std::string last = "handler " + std::to_string(count - 1);

  comparisons = 0;
  size_t calls = 0;
  list.RunPass([&](const std::string& name) {
    ++calls;
    if (name != "handler 0") return;
    list.Remove(last);
    list.Remove("handler 5");
    list.Add("handler 5");
    list.Add("late");
  });
  EXPECT_EQ(calls, count - 1);
  EXPECT_LE(comparisons, 6 * count);
}

}  // namespace
