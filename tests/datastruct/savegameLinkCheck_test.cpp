// The check of a savegame state's links: the parents a load would build
// from the state's parent links and the running project's.
#include "datastruct/savegameLinkCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datastruct/kestrovaneobject.h"
#include "datastruct/objecthandle.h"
#include "ruledProject.h"
#include "testnames.h"

using namespace testproject;

namespace {

// The running project: scene 1 owns object 1 (kSceneObjects), which owns
// object 2 (kObjectChildren); object 3 stands alone; object 4 the running
// game made once its game was loaded, which no load keeps. Each row is what a
// state sets: values of fields of the objects it names, their parent links
// among them. The parents the load builds count the running project's
// parent links that the state leaves: a child whose holder's field the
// state sets has no parent but the one the state gives it (the load takes
// the other from it). A field is set again per holder: one the state names
// without that field keeps its children, whatever other objects of its
// table the state sets it for.
TEST(SavegameLinkCheck, TheParentsAfterTheLoadMakeATree) {
  EnsureTestXmlNames();
  struct TValue {
    TObjectId holder;
    int field;                        // -1: the state names the holder, without a value
    std::vector<TObjectId> children;  // held as parent links
  };
  const TObjectId scene(1, kScenes), first(1, kObjects), second(2, kObjects), third(3, kObjects),
      made(4, kObjects);
  struct TCase {
    const char* what;
    std::vector<TValue> values;
    std::string problem;
  };
  const std::string firstName = "object 1 of table Objects (id: 1)";
  const std::string secondName = "object 2 of table Objects (id: 1)";
  const std::vector<TCase> cases = {
      {"the running project's own parents", {{scene, kSceneObjects, {first}}, {first, kObjectChildren, {second}}}, ""},
      {"a child given to another object", {{first, kObjectChildren, {}}, {third, kObjectChildren, {second}}}, ""},
      {"a child taken by another object from one the state leaves", {{third, kObjectChildren, {second}}},
       secondName + " would have two parents: " + firstName + " and object 3 of table Objects (id: 1)"},
      {"a child taken by another object from one the state names without that field",
       {{first, -1, {}}, {third, kObjectChildren, {second}}},
       secondName + " would have two parents: " + firstName + " and object 3 of table Objects (id: 1)"},
      {"a child held twice in the state",
       {{first, kObjectChildren, {second}}, {third, kObjectChildren, {second}}},
       secondName + " would have two parents: " + firstName + " and object 3 of table Objects (id: 1)"},
      {"a child held twice by one holder", {{first, kObjectChildren, {second, second}}}, ""},
      {"an object holding its running parent, which keeps it", {{second, kObjectChildren, {first}}},
       firstName + " would have two parents: object 1 of table Scenes (id: 0) and " + secondName},
      {"an object holding its running parent, the running holder let go",
       {{scene, kSceneObjects, {}}, {second, kObjectChildren, {first}}}, firstName + " would be its own ancestor"},
      {"an object holding its running parent, named without that field",
       {{scene, kSceneObjects, {}}, {first, -1, {}}, {second, kObjectChildren, {first}}},
       firstName + " would be its own ancestor"},
      {"an object holding itself", {{scene, kSceneObjects, {}}, {first, kObjectChildren, {first}}},
       firstName + " would be its own ancestor"},
      {"an object holding its running parent, which lets it go",
       {{scene, kSceneObjects, {}}, {first, kObjectChildren, {}}, {second, kObjectChildren, {first}}}, ""},
      {"a parent link to an object no load makes", {{first, kObjectChildren, {TObjectId(9, kObjects)}}},
       "Field F131 (id: 131) of " + firstName + " holds a parent link to object 9 of table Objects (id: 1), which "
       "the load neither makes nor keeps"},
      {"a parent link to the object the running game made", {{third, kObjectChildren, {made}}},
       "Field F131 (id: 131) of object 3 of table Objects (id: 1) holds a parent link to object 4 of table Objects "
       "(id: 1), which the load neither makes nor keeps"},
      {"where the game makes the object anew, to an id no object holds", {{third, kObjectTarget, {made}}}, ""},
      {"where the game makes the object anew, to one the load keeps", {{third, kObjectTarget, {second}}},
       "Field F132 (id: 132) holds a parent link to " + secondName +
           ", which the game did not make anew: the field holds only what the running game makes; its holder is "
           "object 3 of table Objects (id: 1)"},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.what);
    TRuledProject project;
    TObjectHandle owner = project.NewScene();
    TObjectHandle child = project.NewChild(owner, kSceneObjects);
    project.NewChild(child, kObjectChildren);
    project.CreateObject(kObjects, TObjectHandle(), -1);
    project.BeginPlay();
    ASSERT_EQ(project.CreateObject(kObjects, TObjectHandle(), -1).GetObjectId(), made);
    TSavegameLinkCheck check(project);
    uint32_t place = 0;
    for (const TValue& value : row.values) {
      check.NameObject(value.holder);
      if (value.field < 0) continue;
      const TFieldDescriptor& field =
          value.holder.GetTableId() == kScenes ? SceneField(value.field) : ObjectField(value.field);
      std::vector<TLink> links;
      for (const TObjectId& held : value.children) links.emplace_back(held, value.field, true);
      ASSERT_EQ(check.Judge(value.holder, field, links, ++place), "");
    }
    uint32_t offending = 0;
    EXPECT_EQ(check.JudgeParents(offending), row.problem);
  }
}

}  // namespace
