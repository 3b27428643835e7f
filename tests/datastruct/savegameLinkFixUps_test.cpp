// The fix-ups that hold a loaded project's links to the savegame link
// rules.
#include "datastruct/savegameLinkFixUps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datastruct/kestrovaneobject.h"
#include "datastruct/objecthandle.h"
#include "ruledProject.h"
#include "testnames.h"
#include "testsupport/log_capture.h"
#include "testsupport/parent_tree_check.h"

using namespace testproject;

namespace {

// A project's own link that its field's rule does not take is dropped at
// the game's load, with a warning, the same way whether it stands alone or
// in a list, owned or not: the field holds it no more, and the object it
// named stays in its table, with no parent fact or back link that points
// at the holder. The links beside it stay.
TEST(SavegameLinkFixUps, ARefusedLinkOfTheProjectIsLetGoOfAloneOrInAList) {
  EnsureTestXmlNames();
  struct TCase {
    const char* what;
    int field;
    int targetTable;
    bool owned;
  };
  const std::vector<TCase> cases = {
      {"a single owned link", kSceneOwnedOne, kScenes, true},
      {"a single ordinary link", kSceneHero, kActive, false},
      {"an owned entry of a list", kSceneObjects, kScenes, true},
      {"an ordinary entry of a list", kSceneRefs, kScenes, false},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.what);
    TRuledProject project;
    const TObjectHandle scene = project.NewScene();
    const TObjectHandle kept = project.NewChild(scene, kSceneObjects);
    scene.Get()->AddLink(kSceneRefs, kept.GetObjectId(), false);
    const TObjectHandle target = project.CreateObject(row.targetTable, TObjectHandle(), -1);
    // As a project file read in holds it.
    TDataGroup* group = scene.Get()->GetDataGroup();
    void* slot = group->GetValueAddress(SceneField(row.field));
    const TLink link(target.GetObjectId(), row.field, row.owned);
    if (SceneField(row.field).GetKind() == eKindLink)
      GetRefLink(slot) = link;
    else
      GetRefLinks(slot).push_back(link);
    if (row.owned)
      target.Get()->SetParentFacts(scene.GetObjectId(), row.field);
    else
      project.AddBackLink(scene.GetObjectId(), target.GetObjectId(), row.field, true);
    const int inTable = project.GetObjectCount(row.targetTable);

    TLogCapture log;
    DropLinksOutsideSavegameRules(project);
    EXPECT_EQ(log.Count(LOG_WARNING), 1u);
    EXPECT_TRUE(log.HasWarning("The project's link in object 1 of table Scenes (id: 0) is dropped. Field "));
    EXPECT_EQ(project.GetObjectCount(row.targetTable), inTable) << "an object was deleted";
    EXPECT_FALSE(scene.Get()->IsLinkedTo(row.field, target.Get()));
    EXPECT_TRUE(target.Get()->GetParentId().IsNone());
    EXPECT_EQ(target.GetParentField(), -1);
    std::vector<TBackLink> referrers;
    project.GetReferrers(target.GetObjectId(), &referrers);
    EXPECT_TRUE(referrers.empty());
    TObjectList owned, refs;
    scene.GetLinks(kSceneObjects, 0, owned);
    scene.GetLinks(kSceneRefs, 0, refs);
    EXPECT_EQ(owned, TObjectList{kept});
    EXPECT_EQ(refs, TObjectList{kept});
    EXPECT_EQ(kept.GetParent(), scene);
    EXPECT_EQ(ParentTreeProblems(project), "");
  }
}

}  // namespace
