// Tables when memory runs out while they make an object: whatever fails
// after the object is allocated (the table's own growth, its name index's,
// the values a duplicate copies, the link that gives it a parent), the
// object ends up in its table, found by name there as every other, or
// freed, with no record of its links left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "datastruct/objecthandle.h"
#include "datastruct/table.h"
#include "testproject.h"
#include "testsupport/back_link_check.h"
#include "testsupport/failing_allocation.h"
#include "testsupport/log_capture.h"

using namespace testproject;

namespace {

// Each table as full as its list of objects stands, so the next object
// grows it; the name indexes built, so the next object is a pending name;
// an object linking to others, so its duplicate records links; a scene
// whose list of children is full, so the next child grows it.
void Populate(TTestProject& project) {
  TObjectHandle scene = project.NewScene("scene 1");
  project.NewScene("scene 2");
  std::vector<TObjectHandle> objects;
  for (int i = 1; i <= 4; ++i)
    objects.push_back(project.NewChild(scene, kSceneObjects, ("object " + std::to_string(i)).c_str()));
  objects[0].AddLink(kObjectTarget, objects[1], false);
  objects[0].AddLink(kObjectRefs, objects[2], false);
  objects[0].AddLink(kObjectRefs, objects[3], false);
  project.CreateActiveObject(kActive, objects[0]);
  project.CreateActiveObject(kActive, objects[1]);
  TObjectHandle found;
  for (int table : {kScenes, kObjects, kActive}) project.FindObjectByName("", table, &found);
}

std::vector<TKestrovaneObject*> Objects(TTestProject& project, int tableId) {
  return project.Table(tableId)->GetObjectPointers();
}

// Every object of the table found by a name of its own: one that is in
// the table but not in its name index is not.
std::string ObjectsNotFoundByName(TTestProject& project, int tableId) {
  std::string missing;
  for (TKestrovaneObject* object : Objects(project, tableId)) {
    const std::string name = "named " + std::to_string(object->GetObjectId().GetObjectId());
    object->SetName(TUtf8String(name));
    TObjectHandle found;
    if (!project.FindObjectByName(name, tableId, &found) || found.Get() != object) missing += name + "\n";
  }
  return missing;
}

TEST(TableOutOfMemory, AnObjectMadeIsItsTablesOrFreedWhereverMemoryRunsOut) {
  struct TRoad {
    const char* what;
    int tableId;
    std::function<TKestrovaneObject*(TTestProject&)> make;
  };
  auto object = [](TTestProject& project, int id) { return project.Table(kObjects)->FindObject(id); };
  const std::vector<TRoad> roads = {
      {"a reader's object, its identity set after", kObjects,
       [](TTestProject& project) {
         // Read before the object is made, as the readers read it.
         TUtf8String name("read");
         TKestrovaneObject* read = project.Table(kObjects)->CreateEmptyObject();
         read->GetDataGroup()->SetIdentity(50, 0, -1, std::move(name));
         return read;
       }},
      {"a reader's object of a given id", kObjects,
       [](TTestProject& project) { return project.Table(kObjects)->CreateObjectWithId(50, 0); }},
      {"a new object", kScenes,
       [](TTestProject& project) { return project.Table(kScenes)->NewObject(nullptr, -1, true); }},
      {"a new child", kObjects,
       [&](TTestProject& project) {
         return project.Table(kObjects)->NewObject(object(project, 1)->GetParent(), kSceneObjects, true);
       }},
      {"an active copy", kActive,
       [&](TTestProject& project) {
         return project.Table(kActive)->CreateActiveObject(object(project, 2)->GetObjectId());
       }},
      {"a duplicate of an object with links", kObjects,
       [&](TTestProject& project) {
         return project.Table(kObjects)->DuplicateObject(object(project, 1), TObjectId(), -1);
       }},
  };
  for (const TRoad& road : roads) {
    SCOPED_TRACE(road.what);
    // Memory runs out at the depth-th allocation of the road (none: 0);
    // whether it did is answered.
    auto attempt = [&](uint64_t depth) {
      TLogCapture log;
      TTestProject project;
      Populate(project);
      const std::vector<TKestrovaneObject*> before = Objects(project, road.tableId);
      TKestrovaneObject* made = nullptr;
      bool threw = false;
      failingalloc::FailAllocationNumber(depth);
      try {
        made = road.make(project);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      failingalloc::Disarm();
      const bool failed = failingalloc::HasFailed();
      EXPECT_TRUE(threw || made) << "nothing made, nothing thrown";
      // What the table held stays, in its order; the object made, or one
      // the road put in its table before it threw, is the only one more.
      std::vector<TKestrovaneObject*> after = Objects(project, road.tableId);
      if (after.size() == before.size() + 1) {
        auto added = std::find_if(after.begin(), after.end(), [&](TKestrovaneObject* held) {
          return std::find(before.begin(), before.end(), held) == before.end();
        });
        if (made) {
          EXPECT_EQ(*added, made);
        }
        after.erase(added);
      }
      EXPECT_EQ(after, before);
      EXPECT_EQ(ObjectsNotFoundByName(project, road.tableId), "");
      EXPECT_EQ(BackLinkProblems(project), "");
      return failed;
    };
    // Once whole first: what stays allocated after the first run (the
    // schemas, the log's own) is not the road's. (A failure reported above
    // holds blocks of its own too.)
    ASSERT_FALSE(attempt(0));
    for (uint64_t depth = 1;; ++depth) {
      SCOPED_TRACE("memory runs out at allocation " + std::to_string(depth));
      const int64_t live = failingalloc::LiveAllocations();
      const bool failed = attempt(depth);
      EXPECT_EQ(failingalloc::LiveAllocations(), live) << "blocks outlive the project";
      if (!failed) break;
    }
  }
}

}  // namespace
