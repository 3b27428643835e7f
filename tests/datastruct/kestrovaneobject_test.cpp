// Data objects: deletion and detaching, links to gone objects, sibling
// order, names, qualified names and value copies.
#include "datastruct/kestrovaneobject.h"

#include <gtest/gtest.h>

#include <utility>

#include "datastruct/objecthandle.h"
#include "testproject.h"

using namespace testproject;

namespace {

// Every test starts with a scene named "Kitchen", which the qualified names and the name lookups
// rely on.
class ObjectTest : public ::testing::Test {
 protected:
  TTestProject project;
  TObjectHandle scene = project.NewScene("Kitchen");
};

TEST_F(ObjectTest, DeleteDetachesTheTreeAndLeavesOldIdsInOtherLinks) {
  TObjectHandle table = project.NewChild(scene, kSceneObjects, "table");
  TObjectHandle leg = project.NewChild(table, kObjectChildren, "leg");
  TObjectHandle watcher = project.NewChild(scene, kSceneObjects, "watcher");
  TObjectId tableId = table.GetObjectId();
  watcher.AddLink(kObjectTarget, table, false);
  TObjectHandle deleting = table;

  // A second handle does the delete, yet the table handle then reads as null, with no id and no
  // name.
  deleting.Delete();
  EXPECT_TRUE(table.IsNull());
  EXPECT_TRUE(table.GetObjectId().IsNone());
  EXPECT_FALSE(table.GetName().HasText());
  // Only the watcher is left under the scene.
  EXPECT_EQ(scene.GetListSize(kSceneObjects), 1);  // only the watcher remains
  EXPECT_EQ(project.GetObjectByRef(tableId), nullptr);
  // The child left its table but is not marked deleted.
  EXPECT_EQ(project.GetObjectByRef(leg.GetObjectId()), nullptr);
  EXPECT_FALSE(leg.Get()->IsDeleted());
  // The watcher still holds the old id, which reads as no object.
  TLink stored = GetRefLink(watcher.Get()->GetValuePtr(kObjectTarget, eKindLink));
  EXPECT_EQ(stored.GetObjectId(), tableId);
  EXPECT_TRUE(watcher.GetLink(kObjectTarget).IsEmpty());
}

TEST_F(ObjectTest, DetachedChildTakesLinksToItWhenItsLastHandleGoes) {
  TObjectHandle table = project.NewChild(scene, kSceneObjects, "table");
  TObjectHandle leg = project.NewChild(table, kObjectChildren, "leg");
  TObjectHandle watcher = project.NewChild(scene, kSceneObjects, "watcher");
  watcher.AddLink(kObjectRefs, leg, false);
  // With the leg's last handle reset, the leg is destroyed with its id still set. That removes the
  // watcher's entry and every record with the watcher as source.
  leg.Reset();
  table.Delete();
  // The leg was destroyed with its id still set: the watcher's link is gone.
  EXPECT_EQ(watcher.GetListSize(kObjectRefs), 0);
  for (const TBackLink& record : project.GetBackLinks().Records())
    EXPECT_NE(record.source, watcher.GetObjectId());
}

TEST_F(ObjectTest, EqualsTreatsInvalidAndAnyObjectsAsClasses) {
  TObjectHandle a = project.NewScene(), b = project.NewScene();
  // The any object equals only itself, not the empty object.
  TKestrovaneObject* any = project.GetAnyObjectPtr();
  EXPECT_TRUE(any->Equals(any));
  EXPECT_FALSE(any->Equals(project.GetEmptyObject().Get()));
  EXPECT_FALSE(a.Get()->Equals(b.Get()));
  TObjectHandle keepA = a, keepB = b;
  a.Delete();
  b.Delete();
  // Two different live scenes differ, but once both are deleted they compare equal to each other
  // and still differ from a live scene.
  EXPECT_TRUE(keepA.Get()->Equals(keepB.Get()));
  EXPECT_FALSE(keepA.Get()->Equals(scene.Get()));
}

TEST_F(ObjectTest, GetLinksSortsByOrderKeepingTies) {
  TObjectHandle first = project.NewChild(scene, kSceneObjects, "first");
  TObjectHandle second = project.NewChild(scene, kSceneObjects, "second");
  TObjectHandle third = project.NewChild(scene, kSceneObjects, "third");
  // Orders 5, 1, 5 sort as second, first, third when the second argument is 1: ties keep stored
  // order, so first stays ahead of third. With 0 the stored order is kept, and GetLinksSorted
  // sorts like 1.
  first.Get()->SetOrder(5);
  second.Get()->SetOrder(1);
  third.Get()->SetOrder(5);
  TObjectList list;
  ASSERT_TRUE(scene.GetLinks(kSceneObjects, 1, list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], second);
  EXPECT_EQ(list[1], first);  // equal orders keep stored order
  EXPECT_EQ(list[2], third);
  ASSERT_TRUE(scene.GetLinks(kSceneObjects, 0, list));
  EXPECT_EQ(list[0], first);
  ASSERT_TRUE(scene.GetLinksSorted(kSceneObjects, list));
  EXPECT_EQ(list[0], second);
  // The largest linked order here is 5; a field with no links gives -1.
  EXPECT_EQ(scene.GetMaxLinkedOrder(kSceneObjects), 5);
  EXPECT_EQ(scene.GetMaxLinkedOrder(kSceneRefs), -1);
}

TEST_F(ObjectTest, QualifiedNameWalksUpToLevelsAndNeverShowsTheGame) {
  TObjectHandle table = project.NewChild(scene, kSceneObjects, "Table");
  TObjectHandle cup = project.NewChild(table, kObjectChildren, "Cup");
  // Levels count how many ancestors precede the name, joined with ": ". Asking for more levels
  // than there are stops at the scene and never adds the game.
  struct Case {
    const TObjectHandle* object;
    int levels;
    std::string expected;
  } cases[] = {
      {&cup, 0, "Cup"}, {&cup, 1, "Table: Cup"}, {&cup, 2, "Kitchen: Table: Cup"},
      {&cup, 5, "Kitchen: Table: Cup"}, {&scene, 3, "Kitchen"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.object->GetQualifiedName(c.levels), c.expected);
}

// A name given as a copy or handed over (moved in) is kept alike.
TEST_F(ObjectTest, SetNameKeepsTheTableNameIndexTrue) {
  // Both ways of passing the name run against the same scene.
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved" : "copied");
    auto rename = [&](const char* name) {
      TUtf8String text(name);
      return moved ? scene.SetName(std::move(text)) : scene.SetName(text);
    };
    scene.SetName(TUtf8String("Kitchen"));  // the copied round renamed it
    TObjectHandle found;
    // The search is made first so the name index exists; the rename must then drop "Kitchen" from
    // it and add "Cellar".
    EXPECT_TRUE(project.FindObjectByName("Kitchen", kScenes, &found));  // builds the index
    project.SetModified(false);
    // Giving the same name returns false and leaves the project unmodified; a new name returns
    // true and marks it modified.
    EXPECT_FALSE(rename("Kitchen"));
    EXPECT_FALSE(project.IsModified());
    EXPECT_TRUE(rename("Cellar"));
    EXPECT_TRUE(project.IsModified());
    EXPECT_FALSE(project.FindObjectByName("Kitchen", kScenes, &found));
    EXPECT_TRUE(project.FindObjectByName("Cellar", kScenes, &found));
    EXPECT_EQ(found, scene);
  }
}

TEST_F(ObjectTest, FindLinkedByNameExactAndWithoutCase) {
  project.NewChild(scene, kSceneObjects, "Lamp");
  TObjectHandle out;
  // The exact search misses "Lamp" for "lamp"; the no-case search finds it.
  EXPECT_FALSE(scene.FindLinkedByName("lamp", kSceneObjects, out));
  EXPECT_TRUE(scene.FindLinkedByNameNoCase("lamp", kSceneObjects, out));
  EXPECT_STREQ(out.GetName().CStr(), "Lamp");
}

TEST_F(ObjectTest, LinkFieldsToFindsLinksAndOwnedListsOnly) {
  TObjectHandle child = project.NewChild(scene, kSceneObjects, "child");
  TObjectHandle other = project.NewChild(scene, kSceneObjects, "other");
  scene.AddLink(kSceneHero, child, false);
  scene.AddLink(kSceneRefs, other, false);
  std::vector<int> fields;
  std::vector<bool> isList, parentLinks;
  // The three vectors line up by index. kSceneHero is a single plain link; kSceneObjects is an
  // owned list holding the parent link.
  EXPECT_TRUE(scene.GetLinkFieldsTo(child, fields, isList, parentLinks));
  EXPECT_EQ(fields, (std::vector<int>{kSceneHero, kSceneObjects}));
  EXPECT_EQ(isList, (std::vector<bool>{false, true}));
  EXPECT_EQ(parentLinks, (std::vector<bool>{false, true}));
  fields.clear();
  // After other is taken out of kSceneObjects, it sits only in the plain kSceneRefs list.
  // GetLinkFieldsTo skips that list, while IsLinkedTo still sees it.
  scene.Get()->GetDataGroup()->RemoveLinkTo(kSceneObjects, other.GetObjectId(), false);
  EXPECT_FALSE(scene.GetLinkFieldsTo(other, fields, isList, parentLinks));  // only in plain links
  EXPECT_TRUE(scene.IsLinkedTo(kSceneRefs, other));
  EXPECT_FALSE(scene.GetLinkFieldsTo(TObjectHandle(), fields, isList, parentLinks));
}

TEST_F(ObjectTest, CopyValuesFromKeepsOrTakesTheName) {
  TObjectHandle source = project.NewScene("Source");
  source.SetInt(kSceneCount, 42, kWriteNotify);
  project.NewChild(source, kSceneObjects, "owned");
  TObjectHandle target = project.NewScene("Target");
  TObjectHandle found;
  // This lookup builds the name index, so a rename by copy must keep it in step.
  project.FindObjectByName("Target", kScenes, &found);

  // With false the name stays, values are copied, and owned lists are not.
  target.CopyValuesFrom(source, false, nullptr);
  EXPECT_EQ(target.GetInt(kSceneCount), 42);
  EXPECT_STREQ(target.GetName().CStr(), "Target");
  EXPECT_EQ(target.GetListSize(kSceneObjects), 0);  // owned links are not copied

  // With true, target takes "Source", so either scene may be found by it, and "Target" is gone
  // from the index.
  target.CopyValuesFrom(source, true, nullptr);
  EXPECT_STREQ(target.GetName().CStr(), "Source");
  EXPECT_TRUE(project.FindObjectByName("Source", kScenes, &found));
  EXPECT_TRUE(found == target || found == source);
  EXPECT_FALSE(project.FindObjectByName("Target", kScenes, &found));

  // Only fields in the filter are copied. kSceneCount is not in it, so target keeps 42 although
  // source now holds 7.
  std::vector<int> only{kSceneFlag};
  source.SetInt(kSceneCount, 7, kWriteNotify);
  target.CopyValuesFrom(source, false, &only);
  EXPECT_EQ(target.GetInt(kSceneCount), 42);  // not in the filter
}

TEST_F(ObjectTest, ReferrersListObjectsThatLinkHere) {
  TObjectHandle target = project.NewChild(scene, kSceneObjects, "target");
  TObjectHandle a = project.NewChild(scene, kSceneObjects, "a");
  a.AddLink(kObjectTarget, target, false);
  scene.AddLink(kSceneRefs, target, false);
  TObjectList referrers;
  std::vector<int> fields;
  target.GetReferrers(referrers, fields);
  ASSERT_EQ(referrers.size(), 2u);
  // Referrers come sorted by source id, so the scene, in table 0, precedes a although a linked
  // first.
  EXPECT_EQ(referrers[0], scene);  // table 0 sorts before table 1
  EXPECT_EQ(fields[0], kSceneRefs);
  EXPECT_EQ(referrers[1], a);
  EXPECT_EQ(fields[1], kObjectTarget);
}

}  // namespace
