// Tables: id and order rules, lookups by id and name, active objects,
// sibling moves, duplicates and the table element.
#include "datastruct/table.h"

#include <gtest/gtest.h>

#include <functional>
#include <ranges>
#include <vector>

#include "baselib/xmlStringWriter.h"
#include "datastruct/freeIds.h"
#include "datastruct/objecthandle.h"
#include "testnames.h"
#include "testproject.h"
#include "testsupport/log_capture.h"

using namespace testproject;

namespace {

// Each test gets its own project. The table pointers are declared after it because members are
// initialised in declaration order, so the project exists before they are read from it.
class TableTest : public ::testing::Test {
 protected:
  TTestProject project;
  TTable* scenes = project.Table(kScenes);
  TTable* objects = project.Table(kObjects);
  TTable* active = project.Table(kActive);
};

// The counter holds the last id handed out, and a new object takes the next one. Five objects
// leave it at 5, so the sixth is id 6. Each top-level object's order is the count of objects made
// before it, here 5.
TEST_F(TableTest, NewIdsAndOrders) {
  TKestrovaneObject* first = scenes->NewObject(nullptr, -1, false);
  EXPECT_EQ(first->GetObjectId().GetObjectId(), 1);
  EXPECT_EQ(first->GetOrder(), 0);
  for (int i = 0; i < 4; ++i) scenes->NewObject(nullptr, -1, false);
  ASSERT_EQ(scenes->GetNextId(), 5);
  TKestrovaneObject* sixth = scenes->NewObject(nullptr, -1, false);
  EXPECT_EQ(sixth->GetObjectId().GetObjectId(), 6);
  EXPECT_EQ(sixth->GetOrder(), 5);
}

// A new child's order is one past the largest order among its siblings, not their count. With
// orders 0, 3 and 7 the next child gets 8.
TEST_F(TableTest, ChildOrderFollowsTheLargestSiblingOrder) {
  TObjectHandle scene = project.NewScene();
  TObjectHandle a = project.NewChild(scene, kSceneObjects);
  EXPECT_EQ(a.GetOrder(), 0);
  TObjectHandle b = project.NewChild(scene, kSceneObjects), c = project.NewChild(scene, kSceneObjects);
  b.Get()->SetOrder(3);
  c.Get()->SetOrder(7);
  EXPECT_EQ(project.NewChild(scene, kSceneObjects).GetOrder(), 8);
}

// Ids 1 to 10 given by the reader leave the counter one past the largest, at 11, so the next new
// object is 12, not 11. Raising the counter to 40 likewise yields 42.
TEST_F(TableTest, ReaderIdRulesSkipOneId) {
  for (int id = 1; id <= 10; ++id) ASSERT_NE(objects->CreateObjectWithId(id, id), nullptr);
  EXPECT_EQ(objects->NewObject(nullptr, -1, false)->GetObjectId().GetObjectId(), 12);
  objects->RaiseNextId(40);
  EXPECT_EQ(objects->NewObject(nullptr, -1, false)->GetObjectId().GetObjectId(), 42);
}

// Ids are 24-bit: an object read or made with the largest one must not
// send the counter round to id 1, which another object holds. Each row
// fills the table with ids 1 to 3, then does something at the top of the
// range; whatever makes the next object, its id is one no object holds.
TEST_F(TableTest, IdsAtTheTopOfTheRangeNeverHandOutAHeldId) {
  // Each row pairs a step that reaches the top of the id range with a way of making the next
  // object, and names the id that object must get.
  struct TCase {
    const char* what;
    std::function<void(TTable&)> atTheTop;
    std::function<TKestrovaneObject*(TTable&)> make;
    int expected;
  };
  // Three ways to make the next object: a fresh top-level object (here), a copy of object 1 (next
  // line), or a value from the counter (the `raised` and `given` helpers).
  auto fresh = [](TTable& table) { return table.NewObject(nullptr, -1, false); };
  auto duplicate = [](TTable& table) { return table.DuplicateObject(table.FindObject(1), TObjectId(), -1); };
  auto raised = [](int id) { return [id](TTable& table) { table.RaiseNextId(id); }; };
  auto given = [](int id) { return [id](TTable& table) { table.CreateObjectWithId(id, 0); }; };
  // With ids 1 to 3 held and the counter at the top, every row expects the lowest free id, 4.
  // Raising to kInt24Max - 1 also lands there, because the read rule moves the counter one past
  // that, to kInt24Max, and the next id would overflow.
  const std::vector<TCase> cases = {
      {"a record read with the largest id", raised(kInt24Max), fresh, 4},
      {"a record read with the id below it", raised(kInt24Max - 1), fresh, 4},
      {"an object given the largest id", given(kInt24Max), fresh, 4},
      {"a duplicate after a record with the largest id", raised(kInt24Max), duplicate, 4},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.what);
    // Each row builds its own project, so one row's ids never reach the next; the fixture's
    // project is left untouched.
    TTestProject fresh;
    TTable& table = *fresh.Table(kObjects);
    for (int id = 1; id <= 3; ++id) ASSERT_NE(table.CreateObjectWithId(id, 0), nullptr);
    row.atTheTop(table);
    TKestrovaneObject* made = row.make(table);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetObjectId().GetObjectId(), row.expected);
    EXPECT_EQ(table.FindObject(row.expected), made) << "one object per id";
    // Reaching the top must not wrap the counter into negative ids.
    EXPECT_GE(table.GetNextId(), 0) << "the counter never wraps";
    // Id 4 is made after an object holding kInt24Max, so it has to be inserted in the middle of
    // the table rather than appended.
    EXPECT_TRUE(std::ranges::is_sorted(table.GetObjectPointers(), {},
                                       [](const TKestrovaneObject* object) { return object->GetObjectId().GetObjectId(); }))
        << "the objects stay in id order";
  }
}

// Past the counter's top a batch's duplicates take the lowest free ids, in the
// middle of their table, and the batch's remap reaches them there: the copies
// hold each other, and their parent holds the top one.
TEST_F(TableTest, ABatchOfDuplicatesPastTheTopOfTheIdsIsPlacedAndRelinked) {
  TObjectHandle scene = project.NewScene("scene");
  TObjectHandle box = project.NewChild(scene, kSceneObjects, "box");
  TObjectHandle lid = project.NewChild(box, kObjectChildren, "lid");
  TObjectHandle other = project.NewScene("other");
  // An object that a file gave the largest id.
  ASSERT_NE(project.Table(kObjects)->CreateObjectWithId(kInt24Max, 0), nullptr);
  // This starts the batch whose copies RemapDuplicateLinks later relinks. Without it, the lid
  // copy's link would still point at the original lid.
  project.RecordObjectCounts();
  TObjectHandle boxCopy(project.DuplicateObject(box.Get(), other.GetObjectId(), kSceneObjects));
  // The lid is copied with no parent given. It reaches the box copy only through the remap below.
  TObjectHandle lidCopy(project.DuplicateObject(lid.Get(), TObjectId(), -1));
  project.RemapDuplicateLinks();
  ASSERT_FALSE(boxCopy.IsNull());
  ASSERT_FALSE(lidCopy.IsNull());
  EXPECT_TRUE(other.IsLinkedTo(kSceneObjects, boxCopy)) << "the copy's parent does not hold it";
  EXPECT_TRUE(boxCopy.IsLinkedTo(kObjectChildren, lidCopy)) << "the copy does not hold its lid's copy";
  // If the remap passed over copies placed mid-table, the box copy would still hold the original
  // lid.
  EXPECT_FALSE(boxCopy.IsLinkedTo(kObjectChildren, lid)) << "the copy holds the original lid";
}

// Past the counter's top a table takes the lowest free id; when every id
// is held there is none.
TEST(FreeIds, TheLowestIdNoObjectHolds) {
  // Ids of 0 or below are ignored, so {-5, 0, 1} gives 2. A held id at the top does not hide a gap
  // lower down, so {1, kInt24Max} gives 2.
  struct TCase {
    std::vector<int32_t> ids;
    int32_t expected;
  };
  const std::vector<TCase> cases = {
      {{}, 1},       {{1, 2, 3}, 4}, {{1, 3}, 2}, {{2, 3}, 1},
      {{-5, 0, 1}, 2}, {{1, kInt24Max}, 2},
  };
  for (const TCase& row : cases) EXPECT_EQ(LowestFreeId(row.ids), row.expected) << ::testing::PrintToString(row.ids);
  // The iota ranges exclude their end, so this one holds exactly ids 1 to kInt24Max and leaves no
  // free id.
  EXPECT_EQ(LowestFreeId(std::views::iota(1, kInt24Max + 1)), -1) << "every id held";
  EXPECT_EQ(LowestFreeId(std::views::iota(2, kInt24Max + 1)), 1);
}

// The objects are inserted as 10, 4, 7 but kept sorted. A second id 7 is refused even with a
// different order value, and the count stays at 3.
TEST_F(TableTest, CreateWithIdKeepsIdOrderAndRefusesDuplicates) {
  objects->CreateObjectWithId(10, 0);
  objects->CreateObjectWithId(4, 0);
  objects->CreateObjectWithId(7, 0);
  EXPECT_EQ(objects->CreateObjectWithId(7, 3), nullptr);
  std::vector<int> ids;
  for (TKestrovaneObject* object : objects->GetObjectPointers()) ids.push_back(object->GetObjectId().GetObjectId());
  EXPECT_EQ(ids, (std::vector<int>{4, 7, 10}));
  EXPECT_EQ(objects->GetObjectCount(), 3);
  EXPECT_NE(objects->FindObject(7), nullptr);
  EXPECT_EQ(objects->FindObject(8), nullptr);
}

// A third argument of true silences the warning for a missing id; false logs it.
TEST_F(TableTest, GetObjectLogsMissingIdsUnlessQuiet) {
  EnsureTestXmlNames();
  TLogCapture log;
  TObjectHandle out;
  EXPECT_FALSE(objects->GetObject(99, &out, true));
  EXPECT_TRUE(log.Records().empty());
  EXPECT_FALSE(objects->GetObject(99, &out, false));
  EXPECT_TRUE(log.HasWarning("Can't find object 99 in table "));
}

// An active object made from an empty handle has no source link and logs nothing. One made from an
// object links back to it, and GetActiveObject finds it by that object's id.
TEST_F(TableTest, ActiveObjectsLinkToTheirProjectObject) {
  TObjectHandle scene = project.NewScene();
  TObjectHandle thing = project.NewChild(scene, kSceneObjects);
  TLogCapture log;
  TObjectHandle unlinked = project.CreateActiveObject(kActive, TObjectHandle());
  EXPECT_FALSE(unlinked.IsNull());
  EXPECT_TRUE(unlinked.GetLink(kActiveSource).IsEmpty());
  EXPECT_TRUE(log.Records().empty());
  TObjectHandle copy = project.CreateActiveObject(kActive, thing);
  EXPECT_EQ(copy.GetLink(kActiveSource), thing);
  EXPECT_EQ(project.GetActiveObject(kActive, thing.GetObjectId()), copy);
  EXPECT_TRUE(project.GetActiveObject(kActive, scene.GetObjectId()).IsEmpty());

  // A table with no active field still makes the object, but warns once and keeps no lookup from
  // the source to it.
  TObjectHandle plain = project.CreateActiveObject(kObjects, thing);  // no active field
  EXPECT_FALSE(plain.IsNull());
  EXPECT_EQ(log.Count(LOG_WARNING), 1u);
  EXPECT_TRUE(log.HasWarning("does not store active objects"));
  EXPECT_TRUE(project.GetActiveObject(kObjects, thing.GetObjectId()).IsEmpty());
}

// The first lookup builds the index. Objects made or renamed afterwards are still found, a rename
// drops the old name, and a deleted object drops out.
TEST_F(TableTest, NameIndexFindsNewAndRenamedObjects) {
  TObjectHandle a = project.NewScene("Beta");
  TObjectHandle found;
  EXPECT_TRUE(project.FindObjectByName("Beta", kScenes, &found));  // index built here
  TObjectHandle b = project.NewScene("Alpha");
  TObjectHandle c = project.NewScene("Gamma");
  EXPECT_TRUE(project.FindObjectByName("Alpha", kScenes, &found));
  EXPECT_EQ(found, b);
  c.SetName(TUtf8String("Aardvark"));
  EXPECT_TRUE(project.FindObjectByName("Aardvark", kScenes, &found));
  EXPECT_EQ(found, c);
  EXPECT_FALSE(project.FindObjectByName("Gamma", kScenes, &found));
  EXPECT_FALSE(project.FindObjectByName("alpha", kScenes, &found));  // case-sensitive
  TObjectHandle gone = a;
  gone.Delete();
  EXPECT_FALSE(project.FindObjectByName("Beta", kScenes, &found));
  EXPECT_TRUE(project.FindObjectByName("Aardvark", kScenes, &found));
}

// Judging by the orders produced, Move codes are: 0 one place earlier, 1 one place later, 2 to the
// front, 3 to the back. Any other code, a move that changes nothing, or an object with no parent
// answers false.
TEST_F(TableTest, SiblingMoves) {
  TObjectHandle scene = project.NewScene();
  TObjectHandle a = project.NewChild(scene, kSceneObjects, "a");
  TObjectHandle b = project.NewChild(scene, kSceneObjects, "b");
  TObjectHandle c = project.NewChild(scene, kSceneObjects, "c");
  auto order = [&] {
    TObjectList list;
    scene.GetLinks(kSceneObjects, 1, list);
    std::string names;
    for (const TObjectHandle& h : list) names += h.GetName().CStr();
    return names;
  };
  EXPECT_FALSE(a.Move(2));  // already first
  EXPECT_FALSE(c.Move(1));  // already last
  EXPECT_FALSE(a.Move(9));
  EXPECT_EQ(order(), "abc");
  // The modified flag is cleared first, so the check after the move shows that a successful move
  // sets it.
  project.SetModified(false);
  EXPECT_TRUE(c.Move(2));
  EXPECT_TRUE(project.IsModified());
  EXPECT_EQ(order(), "cab");
  EXPECT_TRUE(c.Move(3));
  EXPECT_EQ(order(), "abc");
  EXPECT_TRUE(a.Move(1));
  EXPECT_EQ(order(), "bac");
  EXPECT_TRUE(c.Move(0));
  EXPECT_EQ(order(), "bca");
  EXPECT_FALSE(scene.Move(0));  // no parent
}

TEST_F(TableTest, SaveWritesTheTableElementAndSkipsNotSavedObjects) {
  EnsureTestXmlNames();
  TObjectHandle kept = project.NewScene("kept");
  TObjectHandle hidden = project.NewScene("hidden");
  hidden.SetNotSaved(true);
  kept.SetInt(kSceneCount, 3, kWriteNotify);
  TXMLStringWriter writer;
  writer.SetVersions(171, 171);
  // The save list must be built before Save, or the field attributes are not written.
  SceneGroup().BuildSaveList(false, false, true);
  ASSERT_TRUE(scenes->Save(&writer));
  std::string text(reinterpret_cast<const char*>(writer.GetBuffer().GetData()), writer.GetBuffer().GetSize());
  // newId is the counter, 2 after two scenes. Saved objects are tab-indented, and lines end in
  // CRLF.
  EXPECT_NE(text.find("<F154 newId=\"2\" versionedId=\"-1\" tableId=\"0\">\r\n"), std::string::npos);
  EXPECT_NE(text.find("\t<F151 name=\"kept\" id=\"1\" order=\"0\" lastModified=\"-1\" F110=\"F\" F111=\"3\""),
            std::string::npos);
  EXPECT_EQ(text.find("hidden"), std::string::npos);
  EXPECT_NE(text.find("</F154>\r\n"), std::string::npos);

  // For a savegame writer, this table's Save succeeds but writes nothing, so the buffer size stays
  // the same.
  TXMLStringWriter savegame;
  savegame.SetSavegame(true);
  savegame.SetVersions(171, 171);
  TTypeGroup projectOnly(97, 0, 0, -1, -1, -1, -1);
  TTable stateless(&project, 98, 0, "eX", &projectOnly, -1);
  size_t before = savegame.GetBuffer().GetSize();
  EXPECT_TRUE(stateless.Save(&savegame));
  EXPECT_EQ(savegame.GetBuffer().GetSize(), before);  // table not in savegames
}

TEST_F(TableTest, EmptyObjectSaveHasItsFourAttributes) {
  EnsureTestXmlNames();
  // With the field table cleared, the type group has no fields, so the object's element carries
  // only name, id, order and lastModified.
  FieldTable::Clear();
  TTypeGroup bare(151, 5, -1, -1);
  bare.SetVersions(171, 171);
  TTable table(&project, 154, 5, "eBare", &bare, -1);
  TKestrovaneObject* object = table.NewObject(nullptr, -1, false);
  object->SetName(TUtf8String("n"));
  TXMLStringWriter writer;
  bare.BuildSaveList(false, false, true);
  object->GetDataGroup()->Save(&writer);
  std::string text(reinterpret_cast<const char*>(writer.GetBuffer().GetData()), writer.GetBuffer().GetSize());
  EXPECT_NE(text.find("<F151 name=\"n\" id=\"1\" order=\"0\" lastModified=\"-1\">\r\n</F151>\r\n"), std::string::npos);
  // FieldTable::Clear acts on state outside this project, so the schemas are rebuilt before the
  // test ends.
  project.BuildSchemas(kVersion);
}

TEST_F(TableTest, ClearEmptiesTheTableAndResetsIds) {
  TObjectHandle scene = project.NewScene("x");
  TObjectHandle found;
  project.FindObjectByName("x", kScenes, &found);
  // Clear frees the objects, so handles to them turn null. It also empties the name index and
  // restarts ids at 1.
  scenes->Clear();
  EXPECT_EQ(scenes->GetObjectCount(), 0);
  EXPECT_TRUE(scene.IsNull());
  EXPECT_FALSE(project.FindObjectByName("x", kScenes, &found));
  EXPECT_EQ(scenes->NewObject(nullptr, -1, false)->GetObjectId().GetObjectId(), 1);
  project.CreateActiveObject(kActive, TObjectHandle());
  // ClearTable only empties the tables the project clears for savegames, so the scenes table keeps
  // its object while the active table is emptied.
  project.ClearTable(kScenes);  // not savegame-only: kept
  EXPECT_EQ(project.GetObjectCount(kScenes), 1);
  project.ClearTable(kActive);
  EXPECT_EQ(project.GetObjectCount(kActive), 0);
}

}  // namespace
