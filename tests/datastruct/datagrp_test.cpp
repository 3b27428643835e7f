// Notification modes, link upkeep and watcher registration of data groups.
#include "datastruct/datagrp.h"

#include <gtest/gtest.h>

#include <cmath>

#include "datastruct/objecthandle.h"
#include "recordinghandler.h"
#include "testproject.h"
#include "testsupport/log_capture.h"

using namespace testproject;

namespace {

// Fixture that gives each test a fresh project with one scene "S", whose field-change events all
// land in handler. Members start in declaration order, so the project exists before NewScene is
// called on it. SetUp clears the modified flag, so only what the test itself writes can set it.
class DataGroupTest : public ::testing::Test {
 protected:
  TTestProject project;
  TObjectHandle scene = project.NewScene("S");
  TRecordingHandler handler;
  void SetUp() override {
    scene.AddEventHandler(&handler, kEventFieldChanged);
    project.SetModified(false);
  }
  // Fetches the scene's data group again on every call instead of keeping a pointer to it.
  TDataGroup* Group() { return scene.Get()->GetDataGroup(); }
};

// One table row: the write mode, whether the written value equals the stored 5, the expected event
// count, the modified flag, and the integer read back afterwards.
struct ModeCase {
  int mode;
  bool sameValue;
  int notifications;
  bool groupMarksModified;  // through the data group alone
  int storedAfter;
};

TEST_F(DataGroupTest, NotificationModesDecideWriteNotifyAndModified) {
  // Reading the rows: kWriteNotify always notifies and marks the project modified.
  // kWriteNotifyOnChange does both only when 5 becomes 6. kWriteOnChange never notifies, yet still
  // marks a real change. For example, {kWriteOnChange, false, 0, true, 6} stores 6 and sets
  // modified with no event, while its same-value row leaves everything untouched.
  const ModeCase cases[] = {
      {kWriteNotify, true, 1, true, 5},         {kWriteNotify, false, 1, true, 6},
      {kWriteNotifyOnChange, true, 0, false, 5}, {kWriteNotifyOnChange, false, 1, true, 6},
      {kWriteOnChange, true, 0, false, 5},       {kWriteOnChange, false, 0, true, 6},
  };
  for (const ModeCase& c : cases) {
    // Tags any failure with the row's mode and value, since all six rows share one loop.
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " same " << c.sameValue);
    int32_t start = 5;
    // The seed uses kWriteOnChange so it raises no event. Events and the modified flag are then
    // cleared, so only the write under test is counted.
    Group()->SetValue(kSceneCount, &start, eKindInt, kWriteOnChange);
    handler.events.clear();
    project.SetModified(false);
    int32_t value = c.sameValue ? 5 : 6;
    // SetValue reports success in every mode, even when an unchanged value leads to no write at
    // all.
    EXPECT_TRUE(Group()->SetValue(kSceneCount, &value, eKindInt, c.mode));
    EXPECT_EQ(static_cast<int>(handler.events.size()), c.notifications);
    EXPECT_EQ(project.IsModified(), c.groupMarksModified);
    EXPECT_EQ(scene.GetInt(kSceneCount), c.storedAfter);
    // Only notifying rows leave an event. A plain value write names the field and carries no
    // linked object, unlike the link replacements below.
    if (!handler.events.empty()) {
      EXPECT_EQ(handler.events[0].key, kEventFieldChanged);
      EXPECT_EQ(handler.events[0].fieldId, kSceneCount);
      EXPECT_EQ(handler.events[0].linked, nullptr);
    }
  }
}

// A text handed over is stored, notified and marked as a copied one is; its
// bytes are taken only when it is written (a path into a string field too).
TEST_F(DataGroupTest, TakenTextsFollowTheModesOfCopiedOnes) {
  // Outcome of one write, kept so that a taking write and a copying write of the same text can be
  // compared field by field.
  struct TWrite {
    std::string stored;
    size_t notifications;
    bool modified;
    std::string left;  // what the given text holds afterwards
  };
  // Seeds the title with "five" silently, resets events and the modified flag, then copies or
  // takes text into it. The result also records what the source string still holds.
  auto write = [&](bool take, int kind, int mode, const char* text) {
    TUtf8String start("five");
    Group()->SetValue(kSceneTitle, &start, eKindString, kWriteOnChange);
    handler.events.clear();
    project.SetModified(false);
    TUtf8String value(text);
    EXPECT_TRUE(take ? Group()->TakeValue(kSceneTitle, &value, kind, mode)
                     : Group()->SetValue(kSceneTitle, &value, kind, mode));
    // value is read after the call, so TakeValue moving the bytes out shows here as an empty
    // string.
    return TWrite{scene.GetString(kSceneTitle), handler.events.size(), project.IsModified(), value.CStr()};
  };
  // Two kinds times three modes times three texts gives eighteen pairs. eKindPath writes a path
  // into the string title field.
  for (int kind : {eKindString, eKindPath})
    for (int mode : {kWriteNotify, kWriteNotifyOnChange, kWriteOnChange})
      for (const char* text : {"five", "six", ""}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << " mode " << mode << " text '" << text << "'");
        const TWrite copied = write(false, kind, mode, text);
        const TWrite taken = write(true, kind, mode, text);
        EXPECT_EQ(taken.stored, copied.stored);
        EXPECT_EQ(taken.notifications, copied.notifications);
        EXPECT_EQ(taken.modified, copied.modified);
        EXPECT_EQ(copied.left, text);
        // The bytes move exactly when the field is written: always under kWriteNotify, otherwise
        // only when the text differs from the stored "five". With kWriteOnChange and "six" the
        // field is written and the source is left empty. With "five" nothing is written and the
        // source keeps "five".
        const bool written = mode == kWriteNotify || std::string(text) != "five";
        EXPECT_EQ(taken.left, written ? "" : text);
      }
  // A value of another kind is refused and changes nothing.
  TUtf8String kept("five");
  Group()->SetValue(kSceneTitle, &kept, eKindString, kWriteOnChange);
  int32_t number = 1;
  // An int offered to a string field is refused, and the stored "five" is kept.
  EXPECT_FALSE(Group()->TakeValue(kSceneTitle, &number, eKindInt, kWriteNotify));
  EXPECT_STREQ(scene.GetStringRef(kSceneTitle).CStr(), "five");
}

// Through the object handle, an unchanged value under kWriteNotifyOnChange raises no event but
// still marks the project modified. The data-group row for the same case leaves the flag clear.
TEST_F(DataGroupTest, ObjectSetterMarksModifiedEvenWhenUnchanged) {
  scene.SetBool(kSceneFlag, true, kWriteOnChange);
  handler.events.clear();
  project.SetModified(false);
  EXPECT_TRUE(scene.SetBool(kSceneFlag, true, kWriteNotifyOnChange));
  EXPECT_TRUE(handler.events.empty());
  EXPECT_TRUE(project.IsModified());
}

// Equal floats count as unchanged, so the second 1.5 is silent. Each NaN write counts as a change,
// so two events follow the two NaN writes.
TEST_F(DataGroupTest, FloatComparisonFollowsFloatingPointRules) {
  scene.SetFloat(kSceneSpeed, 1.5f, kWriteNotify);
  handler.events.clear();
  scene.SetFloat(kSceneSpeed, 1.5f, kWriteNotifyOnChange);
  EXPECT_EQ(handler.events.size(), 0u);
  scene.SetFloat(kSceneSpeed, NAN, kWriteNotifyOnChange);
  scene.SetFloat(kSceneSpeed, NAN, kWriteNotifyOnChange);  // NaN never equals NaN
  EXPECT_EQ(handler.events.size(), 2u);
}

// Writing an identical one-element text list twice under kWriteNotifyOnChange still yields two
// events.
TEST_F(DataGroupTest, TextListWriteAlwaysCountsAsChange) {
  TVText texts(1);
  texts[0].text = TUtf8String("hi");
  scene.SetVText(kSceneTexts, texts, kWriteNotifyOnChange);
  scene.SetVText(kSceneTexts, texts, kWriteNotifyOnChange);
  EXPECT_EQ(handler.events.size(), 2u);
}

// Writing, the string and path kinds each go into the other's field. Reading the title as a path
// returns null with a warning.
TEST_F(DataGroupTest, StringAndPathAcceptEachOtherOnWriteButNotOnRead) {
  TUtf8String text("a\\b");
  EXPECT_TRUE(Group()->SetValue(kSceneTitle, &text, eKindPath, kWriteNotify));
  EXPECT_TRUE(Group()->SetValue(kSceneFile, &text, eKindString, kWriteNotify));
  EXPECT_STREQ(scene.GetStringRef(kSceneTitle).CStr(), "a\\b");
  TLogCapture log;
  // A read whose kind does not match the field's declared kind finds nothing.
  EXPECT_EQ(Group()->GetValue(kSceneTitle, eKindPath), nullptr);
  EXPECT_TRUE(log.HasWarning("TDataGroup::GetValue: Cannot find field in object: "));
  int32_t number = 1;
  EXPECT_FALSE(Group()->SetValue(kSceneTitle, &number, eKindInt, kWriteNotify));
}

// AddLink with notification on raises one event per real change. Each event's linked member holds
// the target the field had before that change.
TEST_F(DataGroupTest, ReplacingALinkNotifiesWithTheOldTarget) {
  TObjectHandle first = project.NewChild(scene, kSceneObjects, "first");
  TObjectHandle second = project.NewChild(scene, kSceneObjects, "second");
  handler.events.clear();

  EXPECT_TRUE(scene.AddLink(kSceneHero, first, true));
  ASSERT_EQ(handler.events.size(), 1u);
  EXPECT_EQ(handler.events[0].linked, nullptr);  // nothing was linked before

  EXPECT_TRUE(scene.AddLink(kSceneHero, second, true));
  ASSERT_EQ(handler.events.size(), 2u);
  EXPECT_EQ(handler.events[1].linked, first.Get());

  project.SetModified(false);
  // Storing the target already held returns true, but raises no event and leaves the modified flag
  // clear.
  EXPECT_TRUE(scene.AddLink(kSceneHero, second, true));  // already stored
  EXPECT_EQ(handler.events.size(), 2u);
  EXPECT_FALSE(project.IsModified());  // links mark only real changes

  // Clearing the link reports the target it held, and the field reads empty afterwards.
  EXPECT_TRUE(scene.ClearLink(kSceneHero, true));
  ASSERT_EQ(handler.events.size(), 3u);
  EXPECT_EQ(handler.events[2].linked, second.Get());
  EXPECT_TRUE(scene.GetLink(kSceneHero).IsEmpty());
}

// Replacing the owned child raises two events: the first carries the old child, the second no
// object. The objects table loses two entries, the old child and its own child. The old child is
// not flagged deleted, but the grandchild can no longer be found by its id.
TEST_F(DataGroupTest, ReplacingAnOwnedChildDetachesItAndNotifiesTwice) {
  TObjectHandle child = project.NewChild(scene, kSceneOwnedOne, "child");
  TObjectHandle grandChild = project.NewChild(child, kObjectChildren, "grand");
  TObjectHandle other = project.NewChild(scene, kSceneObjects, "other");
  ASSERT_EQ(scene.GetLink(kSceneOwnedOne), child);
  handler.events.clear();
  int objectsBefore = project.GetObjectCount(kObjects);

  EXPECT_TRUE(Group()->SetOwnedLink(kSceneOwnedOne, other.GetObjectId(), true));
  ASSERT_EQ(handler.events.size(), 2u);
  EXPECT_EQ(handler.events[0].linked, child.Get());
  EXPECT_EQ(handler.events[1].linked, nullptr);  // the old child left its table
  EXPECT_EQ(project.GetObjectCount(kObjects), objectsBefore - 2);
  EXPECT_FALSE(child.Get()->IsDeleted());
  EXPECT_EQ(project.GetObjectByRef(grandChild.GetObjectId()), nullptr);
}

// On the list field kSceneRefs, appending never notifies even when asked to, and the same target
// may be held twice. An empty handle is refused. RemoveLinkTo drops one of the two copies, leaving
// one.
TEST_F(DataGroupTest, AppendingToLinksNeverNotifiesAndAllowsDuplicates) {
  TObjectHandle target = project.NewChild(scene, kSceneObjects, "t");
  handler.events.clear();
  EXPECT_TRUE(scene.AddLink(kSceneRefs, target, true));
  EXPECT_TRUE(scene.AddLink(kSceneRefs, target, true));
  EXPECT_TRUE(handler.events.empty());
  EXPECT_EQ(scene.GetListSize(kSceneRefs), 2);
  EXPECT_FALSE(scene.AddLink(kSceneRefs, TObjectHandle(), true));  // no target
  EXPECT_TRUE(scene.RemoveLinkTo(kSceneRefs, target.GetObjectId(), true));
  EXPECT_EQ(scene.GetListSize(kSceneRefs), 1);
  EXPECT_TRUE(handler.events.empty());
}

// The any-link setting notifies on every call, including a repeat. On the list field kSceneRefs it
// is refused.
TEST_F(DataGroupTest, SettingTheAnyLinkAlwaysNotifies) {
  EXPECT_TRUE(scene.SetLinkAny(kSceneHero, true));
  EXPECT_TRUE(scene.SetLinkAny(kSceneHero, true));
  EXPECT_EQ(handler.events.size(), 2u);
  EXPECT_TRUE(scene.GetLink(kSceneHero).IsAny());
  EXPECT_FALSE(scene.SetLinkAny(kSceneRefs, true));  // links field
}

// Registering handler again with key 7 keeps the count at two rather than adding an entry. A field
// change reaches only second, which is registered under kEventFieldChanged.
TEST_F(DataGroupTest, RegisteringAgainMovesTheHandlerToTheEndWithTheNewKey) {
  TRecordingHandler second;
  scene.AddEventHandler(&second, kEventFieldChanged);
  scene.AddEventHandler(&handler, 7);
  ASSERT_EQ(Group()->GetEventHandlerCount(), 2u);
  scene.SetInt(kSceneCount, 3, kWriteNotify);
  EXPECT_TRUE(handler.events.empty());  // key 7 hears nothing of key 1
  EXPECT_EQ(second.events.size(), 1u);
  // Removing a handler that is already gone leaves the count unchanged.
  scene.RemoveEventHandler(&second);
  scene.RemoveEventHandler(&second);  // nothing left to remove
  EXPECT_EQ(Group()->GetEventHandlerCount(), 1u);
}

// handler, registered in SetUp, runs first in the pass. Its action unregisters and destroys
// victim, which comes later in the same pass, and registers late. The pass must skip victim and
// must not reach late.
TEST_F(DataGroupTest, HandlerRemovedDuringAPassIsNotCalledAfterwards) {
  auto victim = std::make_unique<TRecordingHandler>();
  TRecordingHandler late;
  handler.action = [&] {
    scene.RemoveEventHandler(victim.get());
    victim.reset();  // destroyed: calling it now would be a use after free
    scene.AddEventHandler(&late, kEventFieldChanged);
  };
  scene.AddEventHandler(victim.get(), kEventFieldChanged);
  scene.SetInt(kSceneCount, 9, kWriteNotify);
  EXPECT_EQ(handler.events.size(), 1u);
  EXPECT_TRUE(late.events.empty());  // added during the pass
  handler.action = nullptr;
  // On the next write, late is part of the pass and hears it.
  scene.SetInt(kSceneCount, 10, kWriteNotify);
  EXPECT_EQ(late.events.size(), 1u);
}

// handler deletes the scene from inside the pass through a copied handle. second, registered after
// it, is never called. The write still returns true, and the fixture's own handle reads null
// afterwards.
TEST_F(DataGroupTest, HandlerDeletingTheObjectEndsThePassSafely) {
  TRecordingHandler second;
  scene.AddEventHandler(&second, kEventFieldChanged);
  TObjectHandle keep = scene;
  handler.action = [&] { keep.Delete(); };
  EXPECT_TRUE(scene.SetInt(kSceneCount, 4, kWriteNotify));
  EXPECT_EQ(handler.events.size(), 1u);
  EXPECT_TRUE(second.events.empty());
  EXPECT_TRUE(scene.IsNull());
}

TEST_F(DataGroupTest, RemovingALinkDropsTheRecordOfWhatItHeld) {
  TObjectHandle held = project.NewChild(scene, kSceneObjects, "held");
  TObjectHandle other = project.NewChild(scene, kSceneObjects, "other");
  // The link is stored without notification, so only the index record matters here.
  scene.AddLink(kSceneHero, held, false);
  // Asked to remove a link to another object, the field still empties; the
  // index must lose the record of what it held, or a later clean-up for
  // that object would clear this field again.
  EXPECT_TRUE(Group()->RemoveLinkTo(kSceneHero, other.GetObjectId(), false));
  EXPECT_TRUE(scene.GetLink(kSceneHero).IsEmpty());
  std::vector<TBackLink> records;
  project.GetReferrers(held.GetObjectId(), &records);
  EXPECT_TRUE(records.empty());
}

// build rebuilds the schemas at version 110 and adds string field kOld to the scene group. A scene
// made under that build stores a value in kOld. After FreeObsoleteValues, writes to kOld fail with
// a warning and reads come back empty.
TEST_F(DataGroupTest, ObsoleteValuesLiveUntilFreed) {
  constexpr int kOld = 160;
  auto build = [&](int version) {
    project.BuildSchemas(version);
    SceneGroup().AddField(TFieldDescriptor(kOld, eKindString, 99, 114));
  };
  build(110);
  TObjectHandle old = project.NewScene();
  EXPECT_TRUE(old.SetStringUtf8(kOld, TUtf8String("legacy"), kWriteNotify));
  scene.Get()->GetDataGroup()->AllocateObsoleteBlock();  // made under the 171 build
  // The fixture's scene writes kOld through the block allocated just before.
  EXPECT_TRUE(scene.SetStringUtf8(kOld, TUtf8String("x"), kWriteNotify));
  project.FreeObsoleteValues();
  TLogCapture log;
  EXPECT_FALSE(old.SetStringUtf8(kOld, TUtf8String("again"), kWriteNotify));
  EXPECT_TRUE(log.HasWarning("TDataGroup::GetValue: empty field"));
  EXPECT_FALSE(old.GetStringRef(kOld).HasText());
  // Restores the normal schemas so the build made here does not carry on after this point.
  project.BuildSchemas(kVersion);
}

// Reset sets the point and rect back to their reset value of -1 and drops every registered
// handler, including the fixture's.
TEST_F(DataGroupTest, ResetRestoresResetValuesAndDropsHandlers) {
  scene.SetPoint(kScenePoint, {3, 4}, kWriteNotify);
  EXPECT_EQ(scene.GetPoint(kScenePoint), (TPoint{3, 4}));
  // Reset runs after the scene group's save list has been built.
  SceneGroup().BuildSaveList(false, false, false);
  Group()->Reset();
  EXPECT_EQ(scene.GetPoint(kScenePoint), (TPoint{-1, -1}));
  EXPECT_EQ(scene.GetRect(kSceneRect), (TRect{-1, -1, -1, -1}));
  EXPECT_EQ(Group()->GetEventHandlerCount(), 0u);
}

// A newly made scene holds its initial values. These differ from the reset values: point and rect
// are 0, count and speed are -1, and the name is empty. The scene group also has no obsolete
// block.
TEST_F(DataGroupTest, NewGroupStartsWithInitialValuesAndNoObsoleteBlock) {
  TObjectHandle fresh = project.NewScene();
  EXPECT_EQ(fresh.GetPoint(kScenePoint), (TPoint{0, 0}));
  EXPECT_EQ(fresh.GetRect(kSceneRect), (TRect{0, 0, 0, 0}));
  EXPECT_EQ(fresh.GetInt(kSceneCount), -1);
  EXPECT_EQ(fresh.GetFloat(kSceneSpeed), -1.0f);
  EXPECT_FALSE(fresh.GetName().HasText());
  EXPECT_EQ(SceneGroup().GetObsoleteBlockSize(), 0);
}

}  // namespace
