// The judge of one link value against its field's rule, by every road
// that fills a field of savegame state: the setters, the game's load, and
// a state's check.
#include "datastruct/savegameLinkJudge.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "datastruct/kestrovaneobject.h"
#include "datastruct/objecthandle.h"
#include "datastruct/savegameLinkCheck.h"
#include "datastruct/savegameLinkFixUps.h"
#include "ruledProject.h"
#include "testnames.h"
#include "testsupport/log_capture.h"
#include "testsupport/parent_tree_check.h"
#include "testsupport/project_file_links.h"

using namespace testproject;

namespace {

TEST(SavegameLinkJudge, ALinkKeepsToWhatTheWriterWritesInItsField) {
  EnsureTestXmlNames();
  TRuledProject project;
  const TObjectId object(3, kObjects), scene(2, kScenes), active(1, kActive);
  struct TCase {
    const char* what;
    const TFieldDescriptor& field;
    TLink link;
    std::string problem;
  };
  TLink anyWithTarget;
  anyWithTarget.Set(3, kObjects, kSceneHero, false, true);
  TLink parentToNothing;
  parentToNothing.Set(-1, -1, kSceneHero, true, false);
  const std::vector<TCase> cases = {
      {"into a table of the rule", SceneField(kSceneHero), TLink(object, kSceneHero, false), ""},
      {"into the rule's other table", SceneField(kSceneHero), TLink(scene, kSceneHero, false), ""},
      {"to nothing", SceneField(kSceneHero), TLink(), ""},
      {"the any link", SceneField(kSceneHero), TLink(true),
       "Field F118 (id: 118) holds an any link, which the savegame writer never writes"},
      {"into another table", SceneField(kSceneHero), TLink(active, kSceneHero, false),
       "Field F118 (id: 118) links to object 1 of table ActiveObjects (id: 2), which is no table it links to"},
      {"into a table the project lacks", SceneField(kSceneHero), TLink(TObjectId(1, 40), kSceneHero, false),
       "Field F118 (id: 118) links to object 1 of table  (id: 40), which is no table it links to"},
      {"to the game object", SceneField(kSceneHero), TLink(kGameObjectId, kSceneHero, false),
       "Field F118 (id: 118) links to the game object, which is no table it links to"},
      {"a parent link where the writer makes none", SceneField(kSceneHero), TLink(object, kSceneHero, true),
       "Field F118 (id: 118) holds a parent link, which the savegame writer never writes there"},
      {"a parent link to nothing", SceneField(kSceneHero), parentToNothing,
       "Field F118 (id: 118) holds a parent link, which the savegame writer never writes there"},
      {"an any link naming an object", SceneField(kSceneHero), anyWithTarget,
       "Field F118 (id: 118) holds an any link, which the savegame writer never writes"},
      {"an owned child", ObjectField(kObjectChildren), TLink(object, kObjectChildren, true), ""},
      {"an owned child's link without its flag", ObjectField(kObjectChildren), TLink(object, kObjectChildren, false),
       "Field F131 (id: 131) holds an ordinary link where the savegame writer writes a parent link"},
      {"a field without a rule, into its declared table", SceneField(kSceneRefs), TLink(object, kSceneRefs, false),
       ""},
      {"a field without a rule, into another table", SceneField(kSceneRefs), TLink(scene, kSceneRefs, false),
       "Field F122 (id: 122) links to object 2 of table Scenes (id: 0), which is no table it links to"},
      {"a field without a rule, a parent link", SceneField(kSceneRefs), TLink(object, kSceneRefs, true),
       "Field F122 (id: 122) holds a parent link, which the savegame writer never writes there"},
      {"an owned object's entry without an object", SceneField(kSceneObjects), TLink(),
       "Field F119 (id: 119) holds an entry without an object, where the game keeps only the objects its holder "
       "owns"},
      {"an owned object's entry, a parent link to nothing", SceneField(kSceneObjects), parentToNothing,
       "Field F119 (id: 119) holds an entry without an object, where the game keeps only the objects its holder "
       "owns"},
      {"an owned object's entry, the any link", SceneField(kSceneObjects), TLink(true),
       "Field F119 (id: 119) holds an any link, which the savegame writer never writes"},
  };
  const TObjectId holder(1, kScenes);
  for (const TCase& row : cases)
    EXPECT_EQ(JudgeSavegameLink(project, holder, row.field, row.link), row.problem) << row.what;
}

// A parent link where the game makes none passes when the project the link
// goes into holds that very link: its own data (a project file's scene
// owning its object there), which the writer writes as the game holds it,
// and a state of the game brings back.
TEST(SavegameLinkJudge, AParentLinkPassesWhereTheProjectItselfHoldsIt) {
  EnsureTestXmlNames();
  TRuledProject project;
  const TObjectHandle scene = project.NewScene(), other = project.NewScene();
  const TObjectHandle owned = project.CreateObject(kObjects, TObjectHandle(), -1);
  const TObjectHandle loose = project.CreateObject(kObjects, TObjectHandle(), -1);
  LinkAsProjectFile(scene, kSceneOwnedOne, owned, true);
  const std::string refused = "Field F123 (id: 123) holds a parent link, which the savegame writer never writes there";
  struct TCase {
    const char* what;
    TObjectHandle holder, child;
    std::string problem;
  };
  const std::vector<TCase> cases = {
      {"the project's own", scene, owned, ""},
      {"another object of the same holder", scene, loose, refused},
      {"the same object of another holder", other, owned, refused},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.what);
    const TLink link(row.child.GetObjectId(), kSceneOwnedOne, true);
    EXPECT_EQ(JudgeSavegameLink(project, row.holder.GetObjectId(), SceneField(kSceneOwnedOne), link), row.problem);
    // A state's check asks the running project once the walk is over (while
    // it walks, the schemas may be those of an older state, which lay out
    // no running object's values), and names where the link stood and its
    // holder.
    TSavegameLinkCheck check(project);
    check.NameObject(row.holder.GetObjectId());
    EXPECT_EQ(check.Judge(row.holder.GetObjectId(), SceneField(kSceneOwnedOne), {&link, 1}, 7), "");
    uint32_t place = 0;
    const std::string holder = "; its holder is object " + std::to_string(row.holder.GetObjectId().GetObjectId()) +
                               " of table Scenes (id: 0)";
    EXPECT_EQ(check.JudgeParents(place), row.problem.empty() ? "" : row.problem + holder);
    EXPECT_EQ(place, row.problem.empty() ? 0u : 7u);
  }
}

// The project's own parent link, in a field whose rule makes none, set
// again by a setter: set to that very object the field keeps owning it;
// replaced or cleared, it lets go of the object, which stays in the
// project without a parent; the any link, which the field does not take,
// leaves it owned. The parent link noted at the project's load passes the
// judge either way: a state saved before holds it.
TEST(SavegameLinkJudge, ASetterLetsGoOfTheProjectsOwnObjectWhichStaysInTheProject) {
  EnsureTestXmlNames();
  struct TCase {
    const char* what;
    std::function<bool(TObjectHandle&, const TObjectHandle&, const TObjectHandle&)> set;
    bool taken;
    bool keepsIt;
  };
  const std::vector<TCase> cases = {
      {"the very object", [](TObjectHandle& scene, const TObjectHandle& owned,
                             const TObjectHandle&) { return scene.AddLink(kSceneOwnedOne, owned, true); },
       true, true},
      {"another object", [](TObjectHandle& scene, const TObjectHandle&,
                            const TObjectHandle& other) { return scene.AddLink(kSceneOwnedOne, other, true); },
       true, false},
      {"none", [](TObjectHandle& scene, const TObjectHandle&,
                  const TObjectHandle&) { return scene.ClearLink(kSceneOwnedOne, true); },
       true, false},
      {"the any link", [](TObjectHandle& scene, const TObjectHandle&,
                          const TObjectHandle&) { return scene.SetLinkAny(kSceneOwnedOne, true); },
       false, true},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.what);
    TRuledProject project;
    TObjectHandle scene = project.NewScene();
    const TObjectHandle owned = project.CreateObject(kObjects, TObjectHandle(), -1);
    const TObjectHandle other = project.CreateObject(kObjects, TObjectHandle(), -1);
    LinkAsProjectFile(scene, kSceneOwnedOne, owned, true);
    NoteProjectParentLinks(project);
    ASSERT_EQ(row.set(scene, owned, other), row.taken);
    EXPECT_NE(project.GetObjectByRef(owned.GetObjectId()), nullptr) << "the object is gone from the project";
    EXPECT_EQ(project.GetObjectCount(kObjects), 2);
    EXPECT_EQ(scene.GetLink(kSceneOwnedOne) == owned, row.keepsIt);
    EXPECT_EQ(owned.GetParentField(), row.keepsIt ? kSceneOwnedOne : -1);
    EXPECT_EQ(owned.GetParent() == scene, row.keepsIt);
    const TLink link(owned.GetObjectId(), kSceneOwnedOne, true);
    EXPECT_EQ(JudgeSavegameLink(project, scene.GetObjectId(), SceneField(kSceneOwnedOne), link), "");
  }
}

// The setters keep the same rules: a link a field's rule does not take is
// not set, whatever sets it, and a warning names the holder, the field and
// the object. The field keeps what it held; no object is made for a parent
// that does not take it, nor an active copy of an object its table does not
// copy.
TEST(SavegameLinkJudge, TheSettersSetOnlyWhatTheRulesTake) {
  EnsureTestXmlNames();
  TRuledProject project;
  TObjectHandle scene = project.NewScene();
  const TObjectHandle hero = project.NewChild(scene, kSceneObjects);
  TObjectHandle holder = project.NewChild(scene, kSceneObjects);
  const TObjectHandle other = project.NewScene();
  const TObjectHandle active = project.CreateObject(kActive, TObjectHandle(), -1);
  scene.AddLink(kSceneHero, hero, false);
  scene.SetLinks(kSceneRefs, {hero}, false);
  const std::string sceneName = "The link is not set into object 1 of table Scenes (id: 0). ";
  struct TCase {
    const char* what;
    std::function<bool()> set;
    std::string warning;
  };
  const std::vector<TCase> cases = {
      {"a link into another table", [&] { return scene.AddLink(kSceneHero, active, false); },
       sceneName + "Field F118 (id: 118) links to object 1 of table ActiveObjects (id: 2), which is no table it "
                   "links to."},
      {"the any link", [&] { return scene.SetLinkAny(kSceneHero, false); },
       sceneName + "Field F118 (id: 118) holds an any link, which the savegame writer never writes."},
      {"a list with an entry into another table", [&] { return scene.SetLinks(kSceneRefs, {hero, other}, false); },
       sceneName + "Field F122 (id: 122) links to object 2 of table Scenes (id: 0), which is no table it links to."},
      {"a list where the field owns its objects", [&] { return holder.SetLinks(kObjectChildren, {hero}, false); },
       "The link is not set into object 2 of table Objects (id: 1). Field F131 (id: 131) holds an ordinary link "
       "where the savegame writer writes a parent link."},
      {"an ordinary link where the field owns its objects", [&] { return holder.AddLink(kObjectChildren, hero, false); },
       "The link is not set into object 2 of table Objects (id: 1). Field F131 (id: 131) holds an ordinary link "
       "where the savegame writer writes a parent link."},
      {"an object made under a field that owns none",
       [&] { return !project.CreateObject(kObjects, scene, kSceneHero).IsNull(); },
       sceneName + "Field F118 (id: 118) holds a parent link, which the savegame writer never writes there."},
      {"an active copy of a scene", [&] { return !project.CreateActiveObject(kActive, other).IsNull(); },
       "The link is not set into object 2 of table ActiveObjects (id: 2). Field F140 (id: 140) links to object 2 "
       "of table Scenes (id: 0), which is no table it links to."},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.what);
    const int objects = project.GetObjectCount(kObjects), actives = project.GetObjectCount(kActive);
    TLogCapture log;
    EXPECT_EQ(row.set(), row.warning.empty());
    EXPECT_EQ(log.Count(LOG_WARNING), row.warning.empty() ? 0u : 1u);
    if (!row.warning.empty()) {
      EXPECT_TRUE(log.HasWarning(row.warning, false));
    }
    EXPECT_EQ(project.GetObjectCount(kObjects), objects);
    EXPECT_EQ(project.GetObjectCount(kActive), actives);
    if (row.warning.empty()) scene.AddLink(kSceneHero, hero, false);
    EXPECT_EQ(scene.GetLink(kSceneHero), hero);
    TObjectList refs, children;
    scene.GetLinks(kSceneRefs, 0, refs);
    EXPECT_EQ(refs, TObjectList{hero});
    holder.GetLinks(kObjectChildren, 0, children);
    EXPECT_TRUE(children.empty());
  }
  // What the rules take is set as before.
  EXPECT_TRUE(scene.AddLink(kSceneHero, other, false));
  EXPECT_FALSE(project.CreateObject(kObjects, holder, kObjectChildren).IsNull());
  EXPECT_FALSE(project.CreateActiveObject(kActive, hero).IsNull());
}

// A field whose object the game makes anew holds only what the running
// game made, or nothing, by every road that fills it: a setter takes an
// object made in play and no other, and the game's load drops its file's
// own object there with a warning (the object stays in its table, without
// a parent). A state's check refuses one the load keeps (the parents'
// table below).
TEST(SavegameLinkJudge, AFieldTheGameMakesAnewHoldsOnlyWhatTheRunningGameMade) {
  EnsureTestXmlNames();
  const std::string refused =
      "Field F132 (id: 132) holds a parent link to object 2 of table Objects (id: 1), which the game did not make "
      "anew: the field holds only what the running game makes.";
  struct TCase {
    const char* what;
    bool madeInPlay;
    std::function<void(TRuledProject&, TObjectHandle&, const TObjectHandle&)> set;
    std::string warning;
  };
  const auto setter = [](TRuledProject&, TObjectHandle& holder, const TObjectHandle& target) {
    target.Get()->SetParent(holder.Get(), kObjectTarget);
  };
  const std::vector<TCase> cases = {
      {"a setter, the project's object", false, setter,
       "The link is not set into object 1 of table Objects (id: 1). " + refused},
      {"a setter, an object the running game made", true, setter, ""},
      {"the game's load, its file's object", false,
       [](TRuledProject& project, TObjectHandle& holder, const TObjectHandle& target) {
         LinkAsProjectFile(holder, kObjectTarget, target, true);
         DropLinksOutsideSavegameRules(project);
       },
       "The project's link in object 1 of table Objects (id: 1) is dropped. " + refused},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.what);
    TRuledProject project;
    TObjectHandle holder = project.CreateObject(kObjects, TObjectHandle(), -1);
    if (row.madeInPlay) project.BeginPlay();
    const TObjectHandle target = project.CreateObject(kObjects, TObjectHandle(), -1);
    TLogCapture log;
    row.set(project, holder, target);
    EXPECT_EQ(log.Count(LOG_WARNING), row.warning.empty() ? 0u : 1u);
    if (!row.warning.empty()) {
      EXPECT_TRUE(log.HasWarning(row.warning, false));
    }
    const bool held = row.warning.empty();
    EXPECT_EQ(holder.GetLink(kObjectTarget) == target, held);
    EXPECT_FALSE(target.IsNull()) << "the object is gone from the project";
    EXPECT_EQ(target.GetParent() == holder, held);
    EXPECT_EQ(ParentTreeProblems(project), "");
  }
}

}  // namespace
