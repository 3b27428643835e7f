// The walk of a project's objects: which objects and fields each form
// visits, and a visit that deletes objects as it goes.
#include "datastruct/projectObjectVisit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "datastruct/kestrovaneobject.h"
#include "datastruct/objecthandle.h"
#include "testproject.h"

using namespace testproject;

namespace {

// "game" or "table:id", in the order visited.
std::string Named(const TKestrovaneObject& object) {
  const TObjectId& id = object.GetObjectId();
  if (id == kGameObjectId) return "game";
  return std::to_string(id.GetTableId()) + ":" + std::to_string(id.GetObjectId());
}

// The project: scenes 1 and 2, scene 1 owning object 1, which owns object
// 2, object 3 alone, and active object 1.
class ProjectObjectVisit : public ::testing::Test {
 protected:
  ProjectObjectVisit() {
    const TObjectHandle scene = project.NewScene();
    project.NewScene();
    project.NewChild(project.NewChild(scene, kSceneObjects), kObjectChildren);
    project.CreateObject(kObjects, TObjectHandle(), -1);
    project.CreateObject(kActive, TObjectHandle(), -1);
  }
  TTestProject project;
};

TEST_F(ProjectObjectVisit, EachFormVisitsTheObjectsAndFieldsItNames) {
  struct TCase {
    const char* what;
    std::function<void(const TFieldVisit&)> walk;
    std::vector<std::string> visited;  // "object field"
  };
  auto everyLinkField = [](const TTypeGroup&, const TFieldDescriptor& field) {
    return field.GetKind() == eKindLink || field.GetKind() == eKindLinks;
  };
  auto scenesOnly = [](const TTable& table) { return table.GetTableId() == kScenes; };
  const std::vector<TCase> cases = {
      {"holding a field of the game object", [&](const TFieldVisit& visit) {
         ForEachObjectHolding(project, kGameCounter, visit);
       },
       {"game 100"}},
      {"holding a field of a table's objects", [&](const TFieldVisit& visit) {
         ForEachObjectHolding(project, kObjectTarget, visit);
       },
       {"1:1 132", "1:2 132", "1:3 132"}},
      {"the fields picked, of the tables picked", [&](const TFieldVisit& visit) {
         ForEachObjectField(project, scenesOnly, everyLinkField, visit);
       },
       {"0:1 118", "0:1 119", "0:1 122", "0:1 123", "0:2 118", "0:2 119", "0:2 122", "0:2 123"}},
      {"the fields picked, of every table", [&](const TFieldVisit& visit) {
         ForEachObjectField(project, {}, [](const TTypeGroup&, const TFieldDescriptor& field) {
           return field.GetFieldId() == kSceneFlag || field.GetFieldId() == kActiveSource;
         }, visit);
       },
       {"0:1 110", "0:2 110", "2:1 140"}},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.what);
    std::vector<std::string> visited;
    row.walk([&](TKestrovaneObject& object, const TFieldDescriptor& field) {
      visited.push_back(Named(object) + " " + std::to_string(field.GetFieldId()));
    });
    EXPECT_EQ(visited, row.visited);
  }
}

// A visit may delete what it meets: an owner takes its children with it,
// which are then passed over, and what a visit makes waits for the next
// walk. The game object is in no table.
TEST_F(ProjectObjectVisit, AVisitThatDeletesOrMakesObjectsMeetsOnlyThoseThatWereThereAndAreLeft) {
  std::vector<std::string> visited;
  ForEachTableObject(project, {}, [&](TKestrovaneObject& object) {
    visited.push_back(Named(object));
    TObjectHandle handle(&object);
    if (object.GetObjectId() == TObjectId(1, kObjects)) handle.Delete();
    if (object.GetObjectId() == TObjectId(3, kObjects)) project.CreateObject(kObjects, TObjectHandle(), -1);
  });
  EXPECT_EQ(visited, (std::vector<std::string>{"0:1", "0:2", "1:1", "1:3", "2:1"}));
  EXPECT_EQ(project.GetObjectCount(kObjects), 2);
}

}  // namespace
