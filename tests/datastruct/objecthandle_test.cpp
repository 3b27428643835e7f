// Neutral answers of empty, deleted and any handles; handle lifetime and
// equality.
#include "datastruct/objecthandle.h"

#include <gtest/gtest.h>

#include <memory>

#include "testproject.h"
#include "testsupport/log_capture.h"

using namespace testproject;

namespace {

class HandleTest : public ::testing::Test {
 protected:
  TTestProject project;
};

// Every getter family answers the same neutral value for an empty handle and
// a handle to a deleted object (except where the object's own fields show).
TEST_F(HandleTest, EmptyAndDeletedHandlesAnswerNeutralValues) {
  // The count and point are given non-default values, so a deleted handle that still read the
  // object's fields would not match the neutral answers.
  TObjectHandle scene = project.NewScene("S");
  scene.SetInt(kSceneCount, 5, kWriteNotify);
  scene.SetPoint(kScenePoint, {1, 2}, kWriteNotify);
  // deleted keeps pointing at the scene while doomed deletes it. Only doomed becomes empty;
  // deleted becomes a null handle to a removed object.
  TObjectHandle deleted = scene;
  TObjectHandle doomed = scene;
  doomed.Delete();
  EXPECT_TRUE(doomed.IsEmpty());

  TObjectHandle empty;
  // The capture spans both handles, and the check at the end requires that no record was logged.
  TLogCapture log;
  for (const TObjectHandle* handle : {&empty, &deleted}) {
    SCOPED_TRACE(handle == &empty ? "empty" : "deleted");
    EXPECT_TRUE(handle->IsNull());
    EXPECT_FALSE(handle->IsAny());
    EXPECT_FALSE(handle->GetBool(kSceneFlag));
    EXPECT_EQ(handle->GetInt(kSceneCount), -1);
    EXPECT_EQ(handle->GetRevision(), -1);
    EXPECT_EQ(handle->GetFieldKind(kSceneCount), -1);
    EXPECT_EQ(handle->GetFieldLinkTable(kSceneHero), -2);
    EXPECT_EQ(handle->GetFloat(kSceneSpeed), 0.0f);
    // The list is filled beforehand with 7, so any write into the caller's list would show.
    TVInt numbers{7};
    EXPECT_EQ(handle->GetVInt(kSceneNumbers, numbers), 0);
    EXPECT_EQ(numbers, TVInt{7});  // the caller's list is untouched
    EXPECT_EQ(handle->GetListSize(kSceneRefs), 0);
    EXPECT_EQ(handle->GetMaxLinkedOrder(kSceneObjects), 0);
    EXPECT_EQ(handle->GetMemorySize(), 0u);
    EXPECT_TRUE(handle->GetObjectId().IsNone());
    EXPECT_FALSE(handle->GetName().HasText());
    EXPECT_FALSE(handle->GetStringRef(kSceneTitle).HasText());
    EXPECT_EQ(handle->GetPoint(kScenePoint), (TPoint{0, 0}));
    EXPECT_EQ(handle->GetRect(kSceneRect), (TRect{0, 0, 0, 0}));
    EXPECT_EQ(handle->GetSprite(kSceneSprite).GetPause(), -1);
    EXPECT_EQ(handle->GetString(kSceneTitle), "");
    EXPECT_EQ(handle->GetQualifiedName(2), "");
    EXPECT_TRUE(handle->GetPath(kSceneFile).empty());
    EXPECT_TRUE(handle->GetLink(kSceneHero).IsEmpty());
    EXPECT_TRUE(handle->GetParent().IsEmpty());
    // out starts as scene, so the check after the failed lookup shows that out was not
    // overwritten.
    TObjectList list(1, scene);
    EXPECT_FALSE(handle->GetLinks(kSceneObjects, 0, list));
    TObjectHandle out = scene;
    EXPECT_FALSE(handle->FindLinkedByName("x", kSceneObjects, out));
    EXPECT_EQ(out, scene);
  }
  // Only the empty handle answers -1 for order and parent field.
  EXPECT_EQ(empty.GetOrder(), -1);
  EXPECT_EQ(empty.GetParentField(), -1);
  EXPECT_EQ(deleted.GetOrder(), 0);  // a deleted object still shows its order
  EXPECT_TRUE(log.Records().empty());  // neutral answers are silent
}

// Every setter and link change returns false on an empty handle and on a handle whose object was
// deleted through another handle.
TEST_F(HandleTest, SettersOfEmptyAndDeletedHandlesFail) {
  TObjectHandle empty;
  TObjectHandle deleted = project.NewScene();
  TObjectHandle other = deleted;
  other.Delete();
  for (TObjectHandle* handle : {&empty, &deleted}) {
    EXPECT_FALSE(handle->SetInt(kSceneCount, 1, kWriteNotify));
    EXPECT_FALSE(handle->SetBool(kSceneFlag, true, kWriteNotify));
    EXPECT_FALSE(handle->SetName(TUtf8String("x")));
    EXPECT_FALSE(handle->AddLink(kSceneRefs, deleted, false));
    EXPECT_FALSE(handle->ClearLink(kSceneHero, false));
    EXPECT_FALSE(handle->SetLinks(kSceneRefs, {}, false));
  }
  // GetVTextRef returns 0 for both handles, but only the deleted handle writes an address into
  // texts.
  const TVText* texts = nullptr;
  EXPECT_EQ(empty.GetVTextRef(kSceneTexts, &texts), 0);
  EXPECT_EQ(texts, nullptr);  // an empty handle leaves the address alone
  EXPECT_EQ(deleted.GetVTextRef(kSceneTexts, &texts), 0);
  ASSERT_NE(texts, nullptr);  // a deleted object hands out a shared empty list
  EXPECT_TRUE(texts->empty());
}

// A link field set to any yields a handle that is both any and null. It equals the project's any
// object but not its empty object.
TEST_F(HandleTest, AnyObjectIsNullAndAny) {
  TObjectHandle scene = project.NewScene();
  scene.SetLinkAny(kSceneHero, false);
  TObjectHandle any = scene.GetLink(kSceneHero);
  EXPECT_TRUE(any.IsAny());
  EXPECT_TRUE(any.IsNull());
  EXPECT_EQ(any, project.GetAnyObject());
  EXPECT_FALSE(any == project.GetEmptyObject());
}

// Two empty handles are equal, two live scenes differ, and a handle equals one built from the same
// raw pointer. After both deletions the stale handles equal each other but not an empty handle. An
// empty handle compared with the deleted object itself is equal, but not with a live scene.
TEST_F(HandleTest, EqualityOfEmptyDeletedAndLiveHandles) {
  TObjectHandle a = project.NewScene(), b = project.NewScene();
  TObjectHandle deletedA = a, deletedB = b;
  TObjectHandle killA = a, killB = b;
  TObjectHandle empty, empty2;
  EXPECT_TRUE(empty == empty2);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == TObjectHandle(a.Get()));
  killA.Delete();
  killB.Delete();
  EXPECT_TRUE(deletedA == deletedB);  // both invalid
  EXPECT_FALSE(deletedA == empty);     // null, but not empty
  EXPECT_TRUE(empty == *deletedA.Get());
  EXPECT_FALSE(empty == *project.NewScene().Get());
}

// Each copy or assignment of a handle adds one to the object's reference count, and destruction
// takes it back. Self-assignment must not drop the count.
TEST_F(HandleTest, CopiesRetainAndReleaseTheirObject) {
  TObjectHandle scene = project.NewScene();
  TKestrovaneObject* object = scene.Get();
  int base = object->GetRefCount();
  {
    TObjectHandle copy = scene;
    TObjectHandle assigned;
    assigned = copy;
    assigned = assigned;  // self-assignment keeps the reference
    EXPECT_EQ(object->GetRefCount(), base + 2);
  }
  EXPECT_EQ(object->GetRefCount(), base);
  // Copying and assigning an empty handle must leave it empty, with no object to count.
  TObjectHandle empty, emptyCopy(empty);
  emptyCopy = empty;
  EXPECT_TRUE(emptyCopy.IsEmpty());
  // RetainObject adds one reference that is not tied to a handle, so the caller must Release it.
  TKestrovaneObject* retained = scene.RetainObject();
  EXPECT_EQ(object->GetRefCount(), base + 1);
  retained->Release();
}

// AddLink with an empty handle on a single-link field clears the field and still reports success.
TEST_F(HandleTest, AddLinkWithEmptyTargetClearsALinkField) {
  TObjectHandle scene = project.NewScene();
  TObjectHandle target = project.NewChild(scene, kSceneObjects);
  scene.AddLink(kSceneHero, target, false);
  EXPECT_EQ(scene.GetLink(kSceneHero), target);
  EXPECT_TRUE(scene.AddLink(kSceneHero, TObjectHandle(), false));
  EXPECT_TRUE(scene.GetLink(kSceneHero).IsEmpty());
}

// kObjectValue is declared by another table, so reading it from a scene logs a warning and a
// message and returns 0, and writing it fails.
TEST_F(HandleTest, UndeclaredFieldAnswersTheLoggedFallback) {
  TObjectHandle scene = project.NewScene();
  TLogCapture log;
  EXPECT_EQ(scene.GetInt(kObjectValue), 0);  // declared by another table
  EXPECT_TRUE(log.HasWarning("does not exist in table"));
  EXPECT_TRUE(log.Has(LOG_MESSAGE, "value for int is NULL"));
  EXPECT_FALSE(scene.SetInt(kObjectValue, 3, kWriteNotify));
}

// Handles kept by run-time code may outlive the project: releasing or using
// them afterwards must not reach the destroyed registry (memory checkers
// catch the stray read).
TEST(HandleLifetimeTest, HandlesMayOutliveTheirProject) {
  // These handles, including the any and game handles, are filled from a heap project that is
  // destroyed before they are used, deleted or reset.
  TObjectHandle scene, child, any, game;
  auto project = std::make_unique<TTestProject>();
  scene = project->NewScene("Hall");
  child = project->NewChild(scene, kSceneObjects, "lamp");
  any = project->GetAnyObject();
  game = project->GetGameObject();
  // After the project is gone, the object handles read as null, Move fails, GetInt gives -1 and
  // Delete empties the handle.
  project.reset();
  EXPECT_TRUE(scene.IsNull());
  EXPECT_TRUE(child.IsNull());
  EXPECT_TRUE(any.IsAny());
  EXPECT_FALSE(child.Move(0));
  EXPECT_EQ(scene.GetInt(kSceneCount), -1);
  child.Delete();
  EXPECT_TRUE(child.IsEmpty());
  scene.Reset();
  any.Reset();
  game.Reset();
}

}  // namespace
