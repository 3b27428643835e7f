// Tables when memory runs out while they make an object: whatever fails
// after the object is allocated (the table's own growth, its name index's,
// the values a duplicate copies, the link that gives it a parent), the
// object ends up in its table, found by name there as every other, or
// freed, with no record of its links left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "datastruct/int24.h"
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

// The attempt, given the allocation at which memory runs out (none: 0) and
// answering whether it did, runs whole first, then cut short at each depth
// in turn until it runs whole: what stays allocated after the first run
// (the schemas, the log's own) is not the road's, and no later run leaves
// a block behind, unless it reported a failure, which holds blocks of its
// own.
void AtEveryDepth(const std::function<bool(uint64_t depth)>& attempt) {
  const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
  ASSERT_FALSE(attempt(0));
  for (uint64_t depth = 1;; ++depth) {
    SCOPED_TRACE("memory runs out at allocation " + std::to_string(depth));
    const int64_t live = failingalloc::LiveAllocations();
    const int reported = result.total_part_count();
    const bool failed = attempt(depth);
    if (result.total_part_count() == reported) {
      EXPECT_EQ(failingalloc::LiveAllocations(), live) << "blocks outlive the project";
    }
    if (!failed) break;
  }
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
    AtEveryDepth([&](uint64_t depth) {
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
    });
  }
}

// A populated project whose back-link index is as full as its list stands,
// so that the next record grows it, and an object of another project to
// import, with a single link and a list of links, and an id the first
// project does not hold.
struct TFullBackLinkIndex {
  TTestProject project;
  TTestProject other;
  TObjectHandle source;

  TFullBackLinkIndex() {
    Populate(project);
    TObjectHandle holder = Scene2();
    const std::vector<TBackLink>& records = project.GetBackLinks().Records();
    while (records.size() != records.capacity())
      holder.AddLink(kSceneRefs, project.CreateObject(kObjects, TObjectHandle(), -1), false);
    Populate(other);
    while (other.Table(kObjects)->GetNextId() <= project.Table(kObjects)->GetNextId())
      source = other.CreateObject(kObjects, TObjectHandle(), -1);
    source.AddLink(kObjectTarget, Object(other, 2), false);
    source.AddLink(kObjectRefs, Object(other, 3), false);
    source.AddLink(kObjectRefs, Object(other, 4), false);
  }
  static TObjectHandle Object(TTestProject& of, int id) { return TObjectHandle(of.Table(kObjects)->FindObject(id)); }
  TObjectHandle Scene2() {
    TObjectHandle scene;
    project.FindObjectByName("scene 2", kScenes, &scene);
    return scene;
  }
};

// Wherever memory runs out while an index that must grow takes the records
// of a new object's links (an active copy's, a copy's, an import's) or of
// a link added to a list, the index holds a record of each link the
// object holds, and of no other.
TEST(TableOutOfMemory, TheBackLinkIndexHoldsTheLinksOfAnObjectMadeWhereverMemoryRunsOut) {
  using TFixture = TFullBackLinkIndex;
  const std::vector<std::pair<const char*, std::function<void(TFixture&)>>> roads = {
      {"an active copy",
       [](TFixture& at) { at.project.CreateActiveObject(kActive, TFixture::Object(at.project, 3)); }},
      {"a copy of an object with links",
       [](TFixture& at) { at.project.CopyObject(TFixture::Object(at.project, 1), at.Scene2(), kSceneObjects); }},
      {"an import of an object with links", [](TFixture& at) { at.project.ImportObject(at.source, false); }},
      {"a link added to a list",
       [](TFixture& at) { at.Scene2().AddLink(kSceneRefs, TFixture::Object(at.project, 3), false); }},
  };
  for (const auto& [what, make] : roads) {
    SCOPED_TRACE(what);
    AtEveryDepth([&](uint64_t depth) {
      TLogCapture log;
      TFixture at;
      failingalloc::FailAllocationNumber(depth);
      try {
        make(at);
      } catch (const std::bad_alloc&) {
      }
      failingalloc::Disarm();
      EXPECT_EQ(BackLinkProblems(at.project), "");
      return failingalloc::HasFailed();
    });
  }
}

// Where a batch's copies take their ids: after every id held, from the
// table's counter, or, once an object holds the largest id, the lowest free
// ids among those held.
struct TIdRoad {
  const char* what;
  bool pastTheTop;
};
std::vector<TIdRoad> IdRoads() {
  return {{"ids from the counter", false}, {"ids past the top of the range", true}};
}

// A duplicate is made with its notes (of the object it copies, and of a
// copy among the objects held), which the batch's remap goes by, or not at
// all: one that memory refuses leaves its table as it was, and no copy
// that the remap would pass over.
TEST(TableOutOfMemory, ADuplicateIsMadeWithItsPairOrNotAtAll) {
  for (const TIdRoad& ids : IdRoads())
    for (uint64_t depth = 1;; ++depth) {
      SCOPED_TRACE(std::string(ids.what) + ", memory runs out at allocation " + std::to_string(depth));
      TLogCapture log;
      TTestProject project;
      TObjectHandle box = project.NewChild(project.NewScene("scene"), kSceneObjects, "box");
      TObjectHandle other = project.NewScene("other");
      if (ids.pastTheTop) ASSERT_NE(project.Table(kObjects)->CreateObjectWithId(kInt24Max, 0), nullptr);
      project.RecordObjectCounts();
      const int before = project.GetObjectCount(kObjects);
      TKestrovaneObject* copy = nullptr;
      failingalloc::FailAllocationNumber(depth);
      try {
        copy = project.DuplicateObject(box.Get(), other.GetObjectId(), kSceneObjects);
      } catch (const std::bad_alloc&) {
      }
      failingalloc::Disarm();
      if (copy) {
        EXPECT_EQ(project.LookupDuplicateId(box.GetObjectId()), copy->GetObjectId());
        project.RemapDuplicateLinks();
        EXPECT_TRUE(other.IsLinkedTo(kSceneObjects, TObjectHandle(copy))) << "a copy the remap passed over";
      } else {
        EXPECT_EQ(project.GetObjectCount(kObjects), before);
      }
      if (!failingalloc::HasFailed()) break;
    }
}

// A batch of duplicates cut short by memory leaves the next batch's copies
// linked to each other, never to a copy the batch cut short made; so does
// one whose copies take the lowest free ids, among the objects held.
TEST(TableOutOfMemory, ABatchOfDuplicatesCutShortLeavesTheNextBatchItsOwnCopies) {
  for (const TIdRoad& ids : IdRoads())
    for (uint64_t depth = 1;; ++depth) {
      SCOPED_TRACE(std::string(ids.what) + ", memory runs out at allocation " + std::to_string(depth));
      TLogCapture log;
      TTestProject project;
      TObjectHandle scene = project.NewScene("scene");
      TObjectHandle box = project.NewChild(scene, kSceneObjects, "box");
      TObjectHandle lid = project.NewChild(box, kObjectChildren, "lid");
      lid.AddLink(kObjectTarget, box, false);
      TObjectHandle other = project.NewScene("other");
      if (ids.pastTheTop) ASSERT_NE(project.Table(kObjects)->CreateObjectWithId(kInt24Max, 0), nullptr);
      // The box copied under the other scene, with its lid.
      auto batch = [&] {
        project.RecordObjectCounts();
        TObjectHandle boxCopy(project.DuplicateObject(box.Get(), other.GetObjectId(), kSceneObjects));
        TObjectHandle lidCopy(project.DuplicateObject(lid.Get(), TObjectId(), -1));
        project.RemapDuplicateLinks();
        return std::pair{boxCopy, lidCopy};
      };
      failingalloc::FailAllocationNumber(depth);
      try {
        batch();
      } catch (const std::bad_alloc&) {
      }
      failingalloc::Disarm();
      const bool failed = failingalloc::HasFailed();
      const auto [boxCopy, lidCopy] = batch();
      auto id = [](const TObjectHandle& object) { return std::to_string(object.GetObjectId().GetObjectId()); };
      EXPECT_EQ(id(boxCopy.GetParent()), id(other));
      EXPECT_TRUE(other.IsLinkedTo(kSceneObjects, boxCopy));
      EXPECT_EQ(id(lidCopy.GetParent()), id(boxCopy)) << "the lid copy's parent";
      EXPECT_EQ(id(lidCopy.GetLink(kObjectTarget)), id(boxCopy)) << "the lid copy's link";
      TObjectList lids;
      boxCopy.GetLinks(kObjectChildren, 0, lids);
      ASSERT_EQ(lids.size(), 1u);
      EXPECT_EQ(id(lids[0]), id(lidCopy)) << "the box copy's child";
      EXPECT_EQ(BackLinkProblems(project), "");
      if (!failed) break;
    }
}

// A new child that takes an owned child's place, whose going (while others
// link to it) memory cuts short, ends no program in std::terminate.
TEST(TableOutOfMemoryDeathTest, AChildThatTakesAnOwnedChildsPlaceEndsNoProgramWhereverMemoryRunsOut) {
  EXPECT_EXIT(
      {
        for (uint64_t depth = 1;; ++depth) {
          TLogCapture log;
          TTestProject project;
          TObjectHandle scene = project.NewScene("scene");
          TObjectHandle watcher = project.NewChild(scene, kSceneObjects, "watcher");
          watcher.AddLink(kObjectTarget, project.NewChild(scene, kSceneOwnedOne, "owned"), false);
          failingalloc::FailAllocationNumber(depth);
          try {
            project.CreateObject(kObjects, scene, kSceneOwnedOne);
          } catch (const std::bad_alloc&) {
          }
          failingalloc::Disarm();
          if (!failingalloc::HasFailed()) break;
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A lookup by name that memory cuts short as the name index grows for the
// objects made since leaves each object in the index once: one in it twice
// keeps a stale place, where the search for another's name stops.
TEST(TableOutOfMemory, ALookupByNameCutShortLeavesEachObjectInTheNameIndexOnce) {
  for (uint64_t depth = 1;; ++depth) {
    SCOPED_TRACE("memory runs out at allocation " + std::to_string(depth));
    TLogCapture log;
    TTestProject project;
    TObjectHandle found;
    project.NewScene("b");
    TObjectHandle gone = project.NewScene("d");
    project.FindObjectByName("b", kScenes, &found);
    // Room in the index for one more name, not two.
    gone.Delete();
    TObjectHandle renamed = project.NewScene("a");
    project.NewScene("c");
    failingalloc::FailAllocationNumber(depth);
    try {
      project.FindObjectByName("b", kScenes, &found);
    } catch (const std::bad_alloc&) {
    }
    failingalloc::Disarm();
    const bool failed = failingalloc::HasFailed();
    renamed.SetName(TUtf8String("e"));
    for (const char* name : {"b", "c", "e"}) EXPECT_TRUE(project.FindObjectByName(name, kScenes, &found)) << name;
    if (!failed) break;
  }
}

// A copy of values into an object its table's name index holds, cut short by memory, keeps the object's
// own name: under the source's name at its own name's place, it would leave the index out of order.
TEST(TableOutOfMemory, AValueCopyCutShortLeavesTheNameIndexFindingEveryObject) {
  for (uint64_t depth = 1;; ++depth) {
    SCOPED_TRACE("memory runs out at allocation " + std::to_string(depth));
    TLogCapture log;
    TTestProject project;
    TObjectHandle target = project.NewScene("b");
    for (const char* name : {"c", "d", "e"}) project.NewScene(name);
    TObjectHandle source = project.NewScene("y");
    // Longer than a string holds in place, so its copy needs memory.
    source.SetString(kSceneTitle, std::string(64, 't'), kWriteOnChange);
    TObjectHandle found;
    project.FindObjectByName("b", kScenes, &found);
    failingalloc::FailAllocationNumber(depth);
    try {
      target.CopyValuesFrom(source, false, nullptr);
    } catch (const std::bad_alloc&) {
    }
    failingalloc::Disarm();
    const bool failed = failingalloc::HasFailed();
    EXPECT_EQ(target.GetName().ToWx(), "b") << "the copy keeps its own name";
    for (TKestrovaneObject* object : Objects(project, kScenes)) {
      const std::string name = object->GetName().ToWx();
      EXPECT_TRUE(project.FindObjectByName(name, kScenes, &found) && found.GetName().ToWx() == name) << name;
    }
    if (!failed) break;
  }
}

}  // namespace
