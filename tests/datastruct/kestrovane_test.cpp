// The project registry: table names, object lookups, the back-link index,
// parent facts, copying, duplicating, importing and deleting.
#include "datastruct/kestrovane.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "datastruct/objecthandle.h"
#include "testproject.h"
#include "testsupport/back_link_check.h"
#include "testsupport/log_capture.h"

using namespace testproject;

namespace {

// Each test gets a fresh TTestProject through the fixture, so objects, back-link records and names
// made in one test never reach another. Tests that need several clean projects build their own
// inside a loop.
class RegistryTest : public ::testing::Test {
 protected:
  TTestProject project;
};

TEST_F(RegistryTest, TableNameLookups) {
  // Each row pairs one of the name lookups with a name and the id it should give. Id -1 is the
  // game table, since id -1 maps back to "Game", and -2 means no table has the name. For example,
  // "Game" gives -1 through the plural and singular lookups, but the kes lookup only knows the
  // game as "eGame" and gives -2 for "Game".
  struct Case {
    const char* name;
    // One member pointer type fits all three name lookups: a name and a flag that turns warning
    // logging on, called const on the project.
    int (TKestrovane::*lookup)(const std::string&, bool) const;
    const char* text;
    int expected;
  } cases[] = {
      {"plural", &TKestrovane::GetTableIdentifierByPluralName, "Objects", kObjects},
      {"plural Game", &TKestrovane::GetTableIdentifierByPluralName, "Game", -1},
      {"plural unknown", &TKestrovane::GetTableIdentifierByPluralName, "Object", -2},
      {"singular", &TKestrovane::GetTableIdentifierBySingularName, "ActiveObject", kActive},
      {"singular Game", &TKestrovane::GetTableIdentifierBySingularName, "Game", -1},
      {"singular case", &TKestrovane::GetTableIdentifierBySingularName, "scene", -2},
      {"kes", &TKestrovane::GetTableIdentifierByKesName, "eScenes", kScenes},
      {"kes eGame", &TKestrovane::GetTableIdentifierByKesName, "eGame", -1},
      {"kes Game", &TKestrovane::GetTableIdentifierByKesName, "Game", -2},
  };
  // The capture starts before the loop, so the empty check after it proves that passing false logs
  // nothing for any row, including the -2 rows.
  TLogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ((project.*c.lookup)(c.text, false), c.expected);
  }
  EXPECT_TRUE(log.Records().empty());  // logging off: silent
  // With the flag set to true, an unknown name still gives -2 and also leaves a warning that
  // quotes the plural name.
  EXPECT_EQ(project.GetTableIdentifierByPluralName("Nope", true), -2);
  EXPECT_TRUE(log.HasWarning("Invalid table name (plural): Nope"));
  // The description lookup takes a number rather than a name. Here 12 matches no table, so it
  // gives -2 and, with logging on, a warning that quotes 12.
  EXPECT_EQ(project.GetTableIdentifierByDescription(kObjectsTable, false), kObjects);
  EXPECT_EQ(project.GetTableIdentifierByDescription(12, true), -2);
  EXPECT_TRUE(log.HasWarning("Invalid table description: 12"));
}

TEST_F(RegistryTest, TableNamesById) {
  // Id -1 maps back to the game table. Its plural and singular names are both "Game", and its kes
  // name carries the leading "e", as "eObjects" does for kObjects.
  EXPECT_EQ(project.GetTableNamePlural(-1, false), "Game");
  EXPECT_EQ(project.GetTableNameSingular(-1, false), "Game");
  EXPECT_EQ(project.GetKesTableName(-1, false), "eGame");
  EXPECT_EQ(project.GetTableNamePlural(kActive, false), "ActiveObjects");
  EXPECT_EQ(project.GetTableNameSingular(kScenes, false), "Scene");
  EXPECT_EQ(project.GetKesTableName(kObjects, false), "eObjects");
  TLogCapture log;
  // An id no table has gives an empty string. With logging off nothing is recorded; with logging
  // on, the warning quotes the id, here -5.
  EXPECT_EQ(project.GetTableNamePlural(17, false), "");
  EXPECT_TRUE(log.Records().empty());
  EXPECT_EQ(project.GetKesTableName(-5, true), "");
  EXPECT_TRUE(log.HasWarning("Invalid identifier: -5"));
}

TEST_F(RegistryTest, DuplicateTableRegistrationIsRefused) {
  TLogCapture log;
  // Id 200 is unused, but the second argument, kScenes, is already registered, so AddTable returns
  // false. The error names the new kes name with id 0, the clashing kScenes, and "eScenes" still
  // resolves to kScenes afterwards.
  EXPECT_FALSE(project.AddTable(200, kScenes, "eOther", "Other", "Others", &SceneGroup(), -1));
  EXPECT_TRUE(log.HasError("TKestrovane::AddTable: table 'eOther' (id: 0) already exists"));
  EXPECT_EQ(project.GetTableIdentifierByKesName("eScenes", false), kScenes);
}

TEST_F(RegistryTest, ObjectLookups) {
  TObjectHandle scene = project.NewScene("Hall");
  TObjectHandle out;
  // GetObjectByRef gives a raw pointer. It gives nullptr for the empty id and for TObjectId(1, 9),
  // which names no object in this project.
  EXPECT_EQ(project.GetObjectByRef(kGameObjectId), project.GetGameObject().Get());
  EXPECT_EQ(project.GetObjectByRef(scene.GetObjectId()), scene.Get());
  EXPECT_EQ(project.GetObjectByRef(TObjectId()), nullptr);
  EXPECT_EQ(project.GetObjectByRef(TObjectId(1, 9)), nullptr);
  // GetObject reports through its return value whether the id resolved, filling the handle when it
  // did.
  EXPECT_TRUE(project.GetObject(kGameObjectId, &out, false));
  EXPECT_EQ(out, project.GetGameObject());
  EXPECT_FALSE(project.GetObject(TObjectId(1, 40), &out, true));
  // Only the scene made above is in the scenes table, so the count is 1. Table 7 is not
  // registered, so the count gives -1 and CreateObject gives an empty handle; the name search on
  // table 9 gives false.
  EXPECT_EQ(project.GetObjectCount(kScenes), 1);
  EXPECT_EQ(project.GetObjectCount(7), -1);
  EXPECT_TRUE(project.CreateObject(7, TObjectHandle(), -1).IsEmpty());
  EXPECT_FALSE(project.FindObjectByName("Hall", 9, &out));
}

// These ids are only compared and indexed here; no objects with them are created.
TEST_F(RegistryTest, BackLinkIndexStaysSortedWithoutDuplicates) {
  TObjectId a(1, 1), b(2, 1), target(5, 0);
  // Passing true inserts in sorted place and skips a record already present. So adding b before a
  // still leaves a ahead of b, and the repeated add of a keeps the count at 2.
  project.AddBackLink(b, target, 122, true);
  project.AddBackLink(a, target, 122, true);
  project.AddBackLink(a, target, 122, true);  // already there
  ASSERT_EQ(project.GetBackLinks().Records().size(), 2u);
  std::vector<TBackLink> referrers;
  // The referrers of target come back ordered by source, which is why a precedes b although b was
  // added first.
  project.GetReferrers(target, &referrers);
  ASSERT_EQ(referrers.size(), 2u);
  EXPECT_EQ(referrers[0].source, a);
  EXPECT_EQ(referrers[1].source, b);

  // A load appends unsorted records behind the sorted prefix.
  project.BeginUnsortedBackLinks();
  TObjectId c(3, 1);
  // Passing false appends c behind the sorted prefix. Removal only finds it once sorted, so it
  // returns false here, while b in the prefix is still removed.
  project.AddBackLink(c, TObjectId(1, 0), 122, false);
  EXPECT_FALSE(project.RemoveBackLink(c, TObjectId(1, 0), 122));  // not yet sorted
  EXPECT_TRUE(project.RemoveBackLink(b, target, 122));
  // After SortLinks, c is found and removed once. The second attempt returns false because the
  // record is gone.
  project.SortLinks();
  EXPECT_TRUE(project.RemoveBackLink(c, TObjectId(1, 0), 122));
  EXPECT_FALSE(project.RemoveBackLink(c, TObjectId(1, 0), 122));
}

// A value write while a load appends records (an init callback or handler
// setting a link) keeps every sorted record removable.
TEST_F(RegistryTest, SortedAddDuringALoadKeepsThePrefixWhole) {
  // a and z are added sorted before the load begins. b is then added sorted while an unsorted
  // record sits behind the prefix.
  TObjectId a(1, 1), b(2, 1), z(9, 1), target(5, 0);
  project.AddBackLink(a, target, 122, true);
  project.AddBackLink(z, target, 122, true);
  project.BeginUnsortedBackLinks();
  project.AddBackLink(TObjectId(4, 1), TObjectId(1, 0), 122, false);
  // The sorted add has to land b inside the prefix, between a and z, rather than after the
  // appended record. The repeated add finds it and adds nothing, so the total is a, z, the
  // appended record and b: 4.
  project.AddBackLink(b, target, 122, true);  // sorts between a and z
  project.AddBackLink(b, target, 122, true);  // already there
  EXPECT_EQ(project.GetBackLinks().Records().size(), 4u);
  // z and b are both still found in the prefix after b's insert. The appended record stays
  // unfindable until SortLinks.
  EXPECT_TRUE(project.RemoveBackLink(z, target, 122));
  EXPECT_TRUE(project.RemoveBackLink(b, target, 122));
  EXPECT_FALSE(project.RemoveBackLink(TObjectId(4, 1), TObjectId(1, 0), 122));  // still unsorted
  project.SortLinks();
  EXPECT_TRUE(project.RemoveBackLink(TObjectId(4, 1), TObjectId(1, 0), 122));
}

TEST_F(RegistryTest, NoNamesFlagSwitchesTheIndexOff) {
  // The flag is set through a static call, so it outlives this project. The test sets it back to
  // false and clears the default name before it ends.
  TKestrovane::SetNoNamesFlag(true);
  SetDefaultObjectName(TUtf8String("unnamed"));
  TObjectHandle scene = project.NewScene();
  TObjectHandle target = project.NewChild(scene, kSceneObjects);
  // With the flag on, a new object gets no name even though a default name is set.
  EXPECT_FALSE(scene.GetName().HasText());  // no default name either
  scene.AddLink(kSceneRefs, target, false);
  // The link leaves no back-link record, yet RemoveBackLink still returns true for it, and the
  // target lists no referrers.
  EXPECT_TRUE(project.GetBackLinks().Records().empty());
  EXPECT_TRUE(project.RemoveBackLink(scene.GetObjectId(), target.GetObjectId(), kSceneRefs));
  TObjectList referrers;
  std::vector<int> fields;
  target.GetReferrers(referrers, fields);
  EXPECT_TRUE(referrers.empty());
  TKestrovane::SetNoNamesFlag(false);
  // With the flag off again, a new scene takes the default name "unnamed".
  EXPECT_STREQ(project.NewScene().GetName().CStr(), "unnamed");
  SetDefaultObjectName(TUtf8String());
}

TEST_F(RegistryTest, SetupParentsSkipsMissingChildrenAndEmptiesTheRecords) {
  TObjectHandle scene = project.NewScene();
  TObjectHandle orphan = project.CreateObject(kObjects, TObjectHandle(), -1);
  // The first record names a child id no object has, and SetupParents skips it. The second adds
  // 0x10000 to the field, yet the orphan's parent field reads back as plain kSceneObjects.
  project.AddParentRecord(scene.GetObjectId(), TObjectId(77, 1), kSceneObjects);
  project.AddParentRecord(scene.GetObjectId(), orphan.GetObjectId(), 0x10000 + kSceneObjects);
  project.SetupParents();
  EXPECT_EQ(orphan.GetParent(), scene);
  EXPECT_EQ(orphan.GetParentField(), kSceneObjects);
  // The first run empties the records, so a second run has nothing left to apply.
  project.SetupParents();  // nothing left
}

TEST_F(RegistryTest, CopyObjectCopiesTheTree) {
  TObjectHandle source = project.NewScene("Src");
  TObjectHandle chair = project.NewChild(source, kSceneObjects, "chair");
  // The chair carries a value, and its child carries order 4, so the copy can be checked for
  // values, subtree and order.
  chair.SetInt(kObjectValue, 9, kWriteNotify);
  TObjectHandle cushion = project.NewChild(chair, kObjectChildren, "cushion");
  cushion.Get()->SetOrder(4);
  TObjectHandle target = project.NewScene("Dst");
  project.NewChild(target, kSceneObjects, "existing");

  // The copy gets a new id, the chair's name and value, and target as its parent. Because
  // "existing" already sits in the field, its order comes out as 1 from the new parent rather than
  // from the chair, while the cushion below keeps its 4.
  TObjectHandle copy = project.CopyObject(chair, target, kSceneObjects);
  ASSERT_FALSE(copy.IsNull());
  EXPECT_NE(copy.GetObjectId(), chair.GetObjectId());
  EXPECT_STREQ(copy.GetName().CStr(), "chair");
  EXPECT_EQ(copy.GetInt(kObjectValue), 9);
  EXPECT_EQ(copy.GetParent(), target);
  EXPECT_EQ(copy.GetOrder(), 1);  // the top copy is placed by its new parent
  TObjectList children;
  copy.GetLinks(kObjectChildren, 0, children);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_STREQ(children[0].GetName().CStr(), "cushion");
  EXPECT_EQ(children[0].GetOrder(), 4);  // deeper copies keep their order
  EXPECT_NE(children[0], cushion);
  // Copying an empty handle gives an empty result.
  EXPECT_TRUE(project.CopyObject(TObjectHandle(), target, kSceneObjects).IsEmpty());
}

TEST_F(RegistryTest, CopyObjectEndsOnACycleOfParentLinks) {
  TObjectHandle scene = project.NewScene();
  TObjectHandle a = project.NewChild(scene, kSceneObjects, "a");
  TObjectHandle b = project.NewChild(a, kObjectChildren, "b");
  // SetOwnedLink writes straight into the data group, so b now owns a, its own parent. That closes
  // the cycle a, b, a.
  b.Get()->GetDataGroup()->SetOwnedLink(kObjectChildren, a.GetObjectId(), false);  // corrupt: b owns a
  TObjectHandle target = project.NewScene();
  TObjectHandle copy = project.CopyObject(a, target, kSceneObjects);
  ASSERT_FALSE(copy.IsNull());
  TObjectList children;
  copy.GetLinks(kObjectChildren, 0, children);
  ASSERT_EQ(children.size(), 1u);
  // The copy of b has no children, so the walk cut the cycle instead of copying a again.
  EXPECT_EQ(children[0].GetListSize(kObjectChildren), 0);  // the cycle is cut
  TObjectHandle doomed = a;
  // Deleting a also ends in spite of the cycle, and b, owned by a, leaves its table with it.
  doomed.Delete();  // detaching through the cycle ends too
  EXPECT_EQ(project.GetObjectByRef(b.GetObjectId()), nullptr);
}

TEST_F(RegistryTest, DuplicatesArePlacedAndRelinkedAfterTheBatch) {
  TObjectHandle scene = project.NewScene("S");
  TObjectHandle box = project.NewChild(scene, kSceneObjects, "box");
  TObjectHandle lid = project.NewChild(box, kObjectChildren, "lid");
  lid.AddLink(kObjectTarget, box, false);
  TObjectHandle other = project.NewScene("Other");

  // The test records counts, duplicates both objects, and only then remaps. The lid is duplicated
  // with no parent and field -1; after the remap, its parent and its target link both name the box
  // copy instead of the original box.
  project.RecordObjectCounts();
  TKestrovaneObject* boxCopy = project.DuplicateObject(box.Get(), other.GetObjectId(), kSceneObjects);
  TKestrovaneObject* lidCopy = project.DuplicateObject(lid.Get(), TObjectId(), -1);
  ASSERT_TRUE(boxCopy && lidCopy);
  project.RemapDuplicateLinks();

  TObjectHandle boxDup(boxCopy), lidDup(lidCopy);
  EXPECT_EQ(boxDup.GetParent(), other);
  // The other scene now holds exactly the box copy.
  EXPECT_EQ(other.GetListSize(kSceneObjects), 1);
  EXPECT_EQ(lidDup.GetParent(), boxDup);                 // parent mapped to the duplicate
  EXPECT_EQ(lidDup.GetLink(kObjectTarget), boxDup);      // link mapped to the duplicate
  TObjectList lids;
  boxDup.GetLinks(kObjectChildren, 0, lids);
  ASSERT_EQ(lids.size(), 1u);
  EXPECT_EQ(lids[0], lidDup);
  // The source scene still holds only box, so duplicating made new objects rather than moving the
  // old ones.
  EXPECT_EQ(scene.GetListSize(kSceneObjects), 1);  // the source tree is untouched
}

TEST_F(RegistryTest, ImportKeepsIdsAndLinksToTheParent) {
  TTestProject other;
  TObjectHandle scene = project.NewScene("S");
  // Both projects give their first scene the same id. So the imported item, which keeps its own
  // id, ends up under this project's scene.
  TObjectHandle otherScene = other.NewScene("S");  // id 1 in both
  TObjectHandle item = other.NewChild(otherScene, kSceneObjects, "item");
  item.SetInt(kObjectValue, 5, kWriteNotify);
  TObjectHandle imported = project.ImportObject(item, true);
  ASSERT_FALSE(imported.IsNull());
  EXPECT_EQ(imported.GetObjectId(), item.GetObjectId());
  EXPECT_EQ(imported.GetInt(kObjectValue), 5);
  EXPECT_STREQ(imported.GetName().CStr(), "item");
  EXPECT_EQ(imported.GetParent(), scene);
  EXPECT_EQ(scene.GetListSize(kSceneObjects), 1);
  // A second import of the same item gives an empty handle because its id is now taken.
  EXPECT_TRUE(project.ImportObject(item, true).IsEmpty());  // the id exists now
}

// A parent link given up (removed, cleared, replaced, or its holder
// deleted) takes its child with it only where the child's parent is that
// holder and that field: an object whose parent is another holder or
// another field of the same holder (as a link read from a file may name
// one, or an object made later that took the id) stays where it is.
TEST_F(RegistryTest, AParentLinkGivenUpDeletesOnlyTheChildItsHolderOwnsThere) {
  // Each row drops a parent link that claimer holds to the child. With sameHolder the claimer is
  // the child's owner in a field other than kSceneObjects; otherwise it is a separate scene.
  struct TCase {
    const char* what;
    bool sameHolder;
    int field;
    std::function<void(TObjectHandle& claimer, const TObjectHandle& child, const TObjectHandle& other)> giveUp;
  };
  const std::vector<TCase> cases = {
      {"a list entry removed", false, kSceneObjects,
       [](TObjectHandle& claimer, const TObjectHandle& child, const TObjectHandle&) {
         claimer.RemoveLinkTo(kSceneObjects, child.GetObjectId(), false);
       }},
      {"the holder of a list deleted", false, kSceneObjects,
       [](TObjectHandle& claimer, const TObjectHandle&, const TObjectHandle&) { claimer.Delete(); }},
      {"a single link cleared", false, kSceneOwnedOne,
       [](TObjectHandle& claimer, const TObjectHandle&, const TObjectHandle&) {
         claimer.ClearLink(kSceneOwnedOne, false);
       }},
      {"a single link replaced", false, kSceneOwnedOne,
       [](TObjectHandle& claimer, const TObjectHandle&, const TObjectHandle& other) {
         claimer.AddLink(kSceneOwnedOne, other, false);
       }},
      {"the holder of a single link deleted", false, kSceneOwnedOne,
       [](TObjectHandle& claimer, const TObjectHandle&, const TObjectHandle&) { claimer.Delete(); }},
      {"another field of the parent cleared", true, kSceneOwnedOne,
       [](TObjectHandle& claimer, const TObjectHandle&, const TObjectHandle&) {
         claimer.ClearLink(kSceneOwnedOne, false);
       }},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.what);
    TTestProject fresh;
    TObjectHandle owner = fresh.NewScene(), other = fresh.NewScene();
    TObjectHandle child = fresh.NewChild(owner, kSceneObjects, "child");
    TObjectHandle claimer = row.sameHolder ? owner : fresh.NewScene();
    // Writing straight into the data group gives claimer a parent link to the child while the
    // child's parent stays owner in kSceneObjects.
    ASSERT_TRUE(claimer.Get()->GetDataGroup()->SetOwnedLink(row.field, child.GetObjectId(), false));
    row.giveUp(claimer, child, other);
    // In every row the child survives, owner still lists it, and its parent is still owner.
    EXPECT_TRUE(fresh.GetObject(child.GetObjectId(), nullptr, false)) << "the child was deleted";
    EXPECT_EQ(owner.GetListSize(kSceneObjects), 1);
    EXPECT_EQ(child.GetParent(), owner);
  }
  // Its own parent gives it up: it goes.
  TObjectHandle owner = project.NewScene();
  TObjectHandle child = project.NewChild(owner, kSceneObjects, "child");
  // Here the owner drops the entry in kSceneObjects, the very field the child's parent names, so
  // the child is deleted.
  owner.RemoveLinkTo(kSceneObjects, child.GetObjectId(), false);
  EXPECT_FALSE(project.GetObject(child.GetObjectId(), nullptr, false));
}

// An object that leaves its table while a handle still holds it leaves no
// record of its links in the back-link index, whatever road took it out, and
// the links given it then make none: its id may be handed out again.
TEST_F(RegistryTest, AnObjectOutOfItsTableThatAHandleHoldsLeavesNoRecordOfItsLinks) {
  // Each road takes the child out of its table while the loop's own handle still holds it.
  const std::vector<std::pair<const char*, std::function<void(TTestProject&, TObjectHandle& owner, TObjectHandle child)>>>
      roads = {
          {"its owner deleted", [](TTestProject&, TObjectHandle& owner, TObjectHandle) { owner.Delete(); }},
          {"its owner letting go of it",
           [](TTestProject&, TObjectHandle& owner, TObjectHandle child) {
             owner.RemoveLinkTo(kSceneObjects, child.GetObjectId(), false);
           }},
          {"deleted by the project",
           [](TTestProject& fresh, TObjectHandle&, TObjectHandle child) { fresh.DeleteObject(child); }},
      };
  for (const auto& [what, road] : roads) {
    SCOPED_TRACE(what);
    TTestProject fresh;
    TObjectHandle owner = fresh.NewScene("owner");
    TObjectHandle child = fresh.NewChild(owner, kSceneObjects, "child");
    TObjectHandle target = fresh.CreateObject(kObjects, TObjectHandle(), -1);
    child.AddLink(kObjectTarget, target, false);
    child.AddLink(kObjectRefs, target, false);
    // The index is checked three times: before the road, after it, and after a new link on the
    // removed child. The test expects an empty report each time.
    ASSERT_EQ(BackLinkProblems(fresh), "");
    road(fresh, owner, child);
    ASSERT_EQ(fresh.GetObjectByRef(child.GetObjectId()), nullptr) << "still in its table";
    EXPECT_EQ(BackLinkProblems(fresh), "");
    // The child's id may be handed out again, so this link must leave no record under that id.
    child.AddLink(kObjectRefs, fresh.CreateObject(kObjects, TObjectHandle(), -1), false);
    EXPECT_EQ(BackLinkProblems(fresh), "") << "a link given it out of its table";
  }
}

// DeleteObject empties the handle it is given. A second handle then shows the object marked
// deleted, and the scene count drops to 0.
TEST_F(RegistryTest, DeleteObjectMarksDeletedAndRemovesFromTable) {
  TObjectHandle scene = project.NewScene();
  TObjectHandle keep = scene;
  EXPECT_TRUE(project.DeleteObject(scene));
  EXPECT_TRUE(scene.IsEmpty());
  EXPECT_TRUE(keep.Get()->IsDeleted());
  EXPECT_EQ(project.GetObjectCount(kScenes), 0);
  TObjectHandle empty;
  // An empty handle gives false.
  EXPECT_FALSE(project.DeleteObject(empty));
}

// After Clear, the game counter reads -1, the scenes table is empty, and the index holds no
// records.
TEST_F(RegistryTest, ClearResetsGameObjectTablesAndIndex) {
  TObjectHandle game = project.GetGameObject();
  game.SetInt(kGameCounter, 8, kWriteNotify);
  TObjectHandle scene = project.NewScene();
  scene.AddLink(kSceneRefs, project.NewChild(scene, kSceneObjects), false);
  project.Clear();
  EXPECT_EQ(game.GetInt(kGameCounter), -1);
  EXPECT_EQ(project.GetObjectCount(kScenes), 0);
  EXPECT_TRUE(project.GetBackLinks().Records().empty());
  project.SetModified(true);
  // CreateGameObject after Clear gives back the same game object and leaves the modified flag off,
  // even though it was set just before.
  project.CreateGameObject();
  EXPECT_FALSE(project.IsModified());
  EXPECT_EQ(project.GetGameObject(), game);
}

}  // namespace
