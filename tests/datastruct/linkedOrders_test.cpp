// The largest linked order kept between questions: after each change that
// can move it, the answer (and the order of a child made next) is the one a
// scan of the list gives.
#include "datastruct/linkedOrders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "datastruct/kestrovaneobject.h"
#include "datastruct/objecthandle.h"
#include "testproject.h"

using namespace testproject;

namespace {

class LinkedOrdersTest : public ::testing::Test {
 protected:
  // What a scan of the list answers, the reference for the kept answers.
  static int ScannedLargest(const TObjectHandle& holder, int field) {
    TObjectList linked;
    holder.GetLinks(field, 0, linked);
    int largest = -1;
    for (const TObjectHandle& object : linked) largest = std::max(largest, object.GetOrder());
    return largest;
  }
  // The linked object with the largest order.
  TObjectHandle Largest(int field) const {
    TObjectList linked;
    scene.GetLinks(field, 0, linked);
    return *std::max_element(linked.begin(), linked.end(), [](const TObjectHandle& a, const TObjectHandle& b) {
      return a.GetOrder() < b.GetOrder();
    });
  }

  TTestProject project;
  TObjectHandle scene = project.NewScene();
  TObjectHandle other = project.NewScene();
};

// Each step follows the ones above it, with the answers of both link fields
// asked (and so kept, every link seen) right before it.
TEST_F(LinkedOrdersTest, KeptAnswersFollowEveryChange) {
  struct TStep {
    const char* what;
    std::function<void()> change;
  };
  // Changes that keep a list as long as it was, so only the kept answer's
  // forgetting can tell them: links put in the place of others.
  TObjectHandle low;  // the first referenced object, order 0
  const std::vector<TStep> steps = {
      {"children added",
       [&] {
         for (int i = 0; i < 3; ++i) project.NewChild(scene, kSceneObjects);
       }},
      {"references added",
       [&] {
         low = project.NewChild(other, kSceneObjects);
         scene.AddLink(kSceneRefs, low, false);
         for (int i = 0; i < 3; ++i) scene.AddLink(kSceneRefs, project.NewChild(other, kSceneObjects), false);
       }},
      {"an order raised", [&] { Largest(kSceneObjects).Get()->SetOrder(40); }},
      {"the largest order lowered", [&] { Largest(kSceneObjects).Get()->SetOrder(-5); }},
      {"the child with the largest order deleted",
       [&] {
         TObjectHandle largest = Largest(kSceneObjects);
         project.DeleteObject(largest);
       }},
      {"the referenced object with the largest order deleted",
       [&] {
         TObjectHandle largest = Largest(kSceneRefs);
         project.DeleteObject(largest);
       }},
      {"the reference with the largest order swapped for a lower one",
       [&] {
         scene.RemoveLinkTo(kSceneRefs, Largest(kSceneRefs).GetObjectId(), false);
         scene.AddLink(kSceneRefs, low, false);
       }},
      // A link that finds nothing is asked about, and then finds an object.
      {"a reference to an object not made yet",
       [&] { scene.Get()->GetDataGroup()->AddLink(kSceneRefs, TObjectId(500, kObjects), false); }},
      {"the object it names made", [&] { project.Table(kObjects)->CreateObjectWithId(500, 70); }},
      {"the references replaced by as many lower ones of another scene",
       [&] {
         TObjectHandle source = project.NewScene();
         TObjectList refs;
         scene.GetLinks(kSceneRefs, 0, refs);
         for (size_t i = 0; i < refs.size(); ++i) source.AddLink(kSceneRefs, low, false);
         const std::vector<int> fields = {kSceneRefs};
         scene.Get()->GetDataGroup()->CopyFrom(*source.Get()->GetDataGroup(), false, &fields);
       }},
      {"siblings moved", [&] { project.MoveObject(Largest(kSceneObjects), 2); }},
      {"the references cleared", [&] { scene.Get()->GetDataGroup()->ClearLinks(kSceneRefs); }},
      {"the children's table cleared", [&] { project.ClearTable(kObjects); }},
      {"a child after all that", [&] { project.NewChild(scene, kSceneObjects); }},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.what);
    for (int field : {kSceneObjects, kSceneRefs}) scene.GetMaxLinkedOrder(field);
    step.change();
    for (int field : {kSceneObjects, kSceneRefs})
      EXPECT_EQ(scene.GetMaxLinkedOrder(field), ScannedLargest(scene, field)) << field;
    const int expected = ScannedLargest(scene, kSceneObjects) + 1;
    EXPECT_EQ(project.NewChild(scene, kSceneObjects).GetOrder(), expected);
  }
}

}  // namespace
