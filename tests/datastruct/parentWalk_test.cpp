// The walk up the parents: it reaches every ancestor once there is a top,
// and ends when parents damaged into a circle come round.
#include "datastruct/parentWalk.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "datastruct/kestrovaneobject.h"
#include "testproject.h"

using namespace testproject;

namespace {

TEST(ParentWalk, EndsAtTheTopAndWhereParentsGoRound) {
  struct TCase {
    const char* what;
    std::vector<int> parentOf;  // index of each object's parent, -1 for none; the walk starts at 0
    size_t ancestors;           // the distinct other objects above object 0
  };
  const std::vector<TCase> cases = {
      {"no parent", {-1}, 0},
      {"a chain to the top", {1, 2, 3, -1}, 3},
      {"its own parent, and nothing else above", {0}, 0},
      {"two going round", {1, 0}, 2},
      {"a tail into a circle of three", {1, 2, 3, 4, 2}, 4},
      {"a circle of forty", [] {
         std::vector<int> parents(40);
         for (int i = 0; i < 40; ++i) parents[static_cast<size_t>(i)] = (i + 1) % 40;
         return parents;
       }(),
       40},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.what);
    TTestProject project;
    std::vector<TObjectHandle> objects;
    for (size_t i = 0; i < row.parentOf.size(); ++i) objects.push_back(project.NewScene());
    for (size_t i = 0; i < row.parentOf.size(); ++i)
      if (row.parentOf[i] >= 0)
        objects[i].Get()->SetParentFacts(objects[static_cast<size_t>(row.parentOf[i])].GetObjectId(), kSceneObjects);
    std::set<const TKestrovaneObject*> met;
    size_t steps = 0;
    for (TParentWalk walk(objects.front()); walk.Up(); ++steps) {
      met.insert(walk.Current().Get());
      ASSERT_LE(steps, 4 * row.parentOf.size()) << "the walk goes on";
    }
    EXPECT_EQ(met.size(), row.ancestors);
    EXPECT_TRUE(FindAncestor(objects.front(), [](const TObjectHandle&) { return false; }).IsEmpty());
    if (objects.size() > 1 && row.ancestors > 0) {
      EXPECT_EQ(FindAncestor(objects.front(), [&](const TObjectHandle& o) { return o == objects[1]; }), objects[1]);
    }
  }
}

}  // namespace
