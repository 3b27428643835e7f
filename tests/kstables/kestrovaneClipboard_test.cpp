// The clipboard project: copies of object trees pasted with fresh ids and
// remapped links, refused pastes, and saved trees restored under their old
// ids with the references outside objects held to them; a pasted link that
// its field's savegame rule refuses is dropped.
#include "kstables/kestrovaneClipboard.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "baselib/logRepeatLimit.h"
#include "baselib/xmlNames.h"
#include "kstables/gameXmlNames.h"
#include "kstables/isInTable.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "platform/systemClipboard.h"
#include "testsupport/back_link_check.h"
#include "testsupport/failing_allocation.h"
#include "testsupport/log_capture.h"
#include "testsupport/log_repeat_count.h"
#include "testsupport/project_file_links.h"
#include "testsupport/savegame_file.h"
#include "testsupport/scratch_dir.h"
#include "updateTestProject.h"

namespace {

using namespace xmlname;

// A scene object with an animation and an action whose part links the
// animation and, outside the object, another scene.
struct TTree {
  TObjectHandle scene, target, outside, object, animation, action, part;

  explicit TTree(TUpdateTestProject& project) {
    scene = project.CreateInGame(eScenes, GameSceneLinks);
    target = project.CreateInGame(eScenes, GameSceneLinks);
    outside = project.CreateInGame(eScenes, GameSceneLinks);
    object = project.Create(eObjects, scene, SceneObjects);
    object.SetName(TUtf8String("Door"));
    animation = project.Create(eAnimations, object, ObjectAnimations);
    animation.SetInt(AnimationDirection, 90, kWriteOnChange);
    action = project.Create(eActions, object, ObjectActions);
    part = project.Create(eActionParts, action, ActionActionParts);
    part.SetInt(ActionPartCommand, 24, kWriteOnChange);
    part.AddLink(ActionPartLink, animation, false);
    part.AddLink(ActionPartAltLink, outside, false);
  }
};

size_t CountTree(const TObjectHandle& root) {
  TObjectList children;
  root.GetLinkedObjects(children);
  size_t count = 1;
  for (const TObjectHandle& child : children) count += CountTree(child);
  return count;
}

bool IsFresh(const TObjectHandle& copy, const TObjectHandle& original) {
  return !copy.IsNull() && !(copy.GetObjectId() == original.GetObjectId());
}

void ExpectPastedCopy(const TTree& tree, const TObjectList& result) {
  ASSERT_EQ(result.size(), 1u);
  const TObjectHandle& copy = result.front();
  EXPECT_TRUE(IsFresh(copy, tree.object));
  EXPECT_EQ(copy.GetName().ToWx(), "Door");
  EXPECT_TRUE(copy.GetParent() == tree.target);
  EXPECT_TRUE(tree.target.IsLinkedTo(SceneObjects, copy));
  EXPECT_EQ(tree.scene.GetListSize(SceneObjects), 1);

  TObjectList animations, actions, parts;
  copy.GetLinks(ObjectAnimations, 0, animations);
  copy.GetLinks(ObjectActions, 0, actions);
  ASSERT_EQ(animations.size(), 1u);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_TRUE(IsFresh(animations[0], tree.animation));
  EXPECT_EQ(animations[0].GetInt(AnimationDirection), 90);
  EXPECT_TRUE(animations[0].GetParent() == copy);
  EXPECT_TRUE(IsFresh(actions[0], tree.action));
  actions[0].GetLinks(ActionActionParts, 0, parts);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_TRUE(IsFresh(parts[0], tree.part));
  EXPECT_EQ(parts[0].GetInt(ActionPartCommand), 24);
  EXPECT_TRUE(parts[0].GetLink(ActionPartLink) == animations[0]);
  EXPECT_TRUE(parts[0].GetLink(ActionPartAltLink) == tree.outside);
  EXPECT_TRUE(tree.part.GetLink(ActionPartLink) == tree.animation);
}

TEST(KestrovaneClipboard, PastesACopiedTreeWithFreshIdsAndRemappedLinks) {
  TUpdateTestProject project(171);
  TTree tree(project);
  TKestrovaneClipboard clipboard;
  clipboard.AddObjects({tree.object});
  EXPECT_EQ(clipboard.GetGameObject().GetListSize(XMLNAME_CLIPBOARD_OBJECTS), 1);
  EXPECT_EQ(clipboard.GetObjectCount(eActionParts), 1);

  TObjectList result{tree.scene};
  ASSERT_TRUE(clipboard.PasteInto(project.Game(), tree.target, SceneObjects, result));
  ExpectPastedCopy(tree, result);
}

// The clipboard text of a copy of the object's tree.
std::string CopiedText(const TObjectHandle& object) {
  TKestrovaneClipboard copy;
  copy.AddObjects({object});
  return copy.SaveToXmlString();
}

TEST(KestrovaneClipboard, CarriesTreesAsProjectText) {
  TUpdateTestProject project(171);
  TTree tree(project);
  const std::string text = CopiedText(tree.object);
  ASSERT_FALSE(text.empty());
  TKestrovaneClipboard paste;
  ASSERT_TRUE(paste.ReadFromText(text));
  TObjectList result;
  ASSERT_TRUE(paste.PasteInto(project.Game(), tree.target, SceneObjects, result));
  ExpectPastedCopy(tree, result);

  TLogCapture log;
  TKestrovaneClipboard broken;
  EXPECT_FALSE(broken.ReadFromText("<KestrovaneAdventure><Scenes>"));
  EXPECT_TRUE(log.HasError("clipboard"));
}

// Clipboard text refused part way through its walk leaves parent records pending, one naming an object the text never made, and the records of its links unsorted behind an index that counts as sorted.
TEST(KestrovaneClipboard, TextRefusedPartWayLeavesNoRecordPendingAndTheIndexSorted) {
  TUpdateTestProject project(171);
  TTree tree(project);
  std::string text = CopiedText(tree.object);
  // An animation out of order ahead of the tree's own: the walk is refused
  // there, after the part's links (to an animation, then to a scene) and
  // the parents' owned links were read, and before the animation is made.
  const size_t animations = text.find("<Animations ");
  ASSERT_NE(animations, std::string::npos);
  text.insert(text.find('>', animations) + 1,
              "<Animation name=\"\" id=\"" + std::to_string(tree.animation.GetObjectId().GetObjectId() + 1) +
                  "\" order=\"0\" lastModified=\"-1\"></Animation>");
  TLogCapture log;
  TKestrovaneClipboard paste;
  ASSERT_FALSE(paste.ReadFromText(text));
  ASSERT_EQ(paste.GetObjectByRef(tree.animation.GetObjectId()), nullptr);
  EXPECT_EQ(paste.GetPendingParentRecordCount(), 0u);
  EXPECT_EQ(BackLinkProblems(paste), "");
}

// Any program's text is parsed within the bounds of a game file's: one
// nested 300,000 deep under a root whose name ends in a quote (which a
// scan before the parse took for the start of an attribute's value, and
// so saw no tag after it) took the whole stack.
TEST(KestrovaneClipboard, RefusesTextNestedTooDeeply) {
  std::string text = "<KestrovaneAdventure\">";
  for (int i = 0; i < 300000; ++i) text += "<Scenes>";
  TLogCapture log;
  TKestrovaneClipboard paste;
  EXPECT_FALSE(paste.ReadFromText(text));
  EXPECT_TRUE(log.HasError("Failed to read buffer from clipboard. Error: elements nested too deeply [clipboard]"));
}

TEST(KestrovaneClipboard, RefusesAPasteIntoAFieldOfAnotherTable) {
  TUpdateTestProject project(171);
  TTree tree(project);
  TKestrovaneClipboard clipboard;
  clipboard.AddObjects({tree.animation});
  TObjectList result{tree.scene};
  const int scenes = project.Game().GetObjectCount(eScenes);
  const int animations = project.Game().GetObjectCount(eAnimations);
  project.Game().SetModified(false);

  EXPECT_FALSE(clipboard.PasteInto(project.Game(), project.Settings(), GameSceneLinks, result));
  EXPECT_FALSE(clipboard.PasteInto(project.Game(), tree.target, -5, result));
  EXPECT_FALSE(clipboard.PasteInto(project.Game(), TObjectHandle(), ObjectAnimations, result));
  EXPECT_EQ(project.Game().GetObjectCount(eScenes), scenes);
  EXPECT_EQ(project.Game().GetObjectCount(eAnimations), animations);
  EXPECT_EQ(project.Settings().GetListSize(GameSceneLinks), 3);
  EXPECT_FALSE(project.Game().IsModified());
  ASSERT_EQ(result.size(), 1u);
  EXPECT_TRUE(result.front() == tree.scene);
}

std::string OwnedLink(const TObjectHandle& object) {
  return "<Link parentLink=\"T\" id=\"" + std::to_string(object.GetObjectId().GetObjectId()) + "\" tableId=\"" +
         std::to_string(object.GetObjectId().GetTableId()) + "\" LinkAny=\"F\"/>";
}

TEST(KestrovaneClipboard, RefusesTextWhoseOwnedLinksAreNoTree) {
  TUpdateTestProject project(171);
  TTree tree(project);
  const std::string text = CopiedText(tree.object);
  struct TCase {
    const char* name;
    std::string ownedLink, replacement;
  };
  const TCase cases[] = {
      {"object owning itself", OwnedLink(tree.action), OwnedLink(tree.object)},
      {"action owning its object", OwnedLink(tree.part), OwnedLink(tree.object)},
      {"animation owned twice", OwnedLink(tree.animation), OwnedLink(tree.animation) + OwnedLink(tree.animation)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string damaged = text;
    const size_t at = damaged.find(c.ownedLink);
    ASSERT_NE(at, std::string::npos);
    damaged.replace(at, c.ownedLink.size(), c.replacement);
    TKestrovaneClipboard paste;
    ASSERT_TRUE(paste.ReadFromText(damaged));
    const int objects = project.Game().GetObjectCount(eObjects);
    const int actions = project.Game().GetObjectCount(eActions);
    TObjectList result;
    EXPECT_FALSE(paste.PasteInto(project.Game(), tree.target, SceneObjects, result));
    EXPECT_EQ(project.Game().GetObjectCount(eObjects), objects);
    EXPECT_EQ(project.Game().GetObjectCount(eActions), actions);
    EXPECT_TRUE(result.empty());
  }
}

TEST(KestrovaneClipboard, RestoresASavedTreeWithItsOldIdsAndOutsideReferences) {
  TUpdateTestProject project(171);
  TTree tree(project);
  TObjectHandle elsewhere = project.CreateActionPart(24);
  elsewhere.AddLink(ActionPartLink, tree.animation, false);
  const TObjectId objectId = tree.object.GetObjectId();
  const TObjectId animationId = tree.animation.GetObjectId();

  TKestrovaneClipboard clipboard;
  clipboard.PushObjectTree(tree.object);
  TObjectList saved;
  clipboard.GetTopObjects(saved);
  ASSERT_EQ(saved.size(), CountTree(tree.object));
  ASSERT_GE(saved.size(), 4u);
  EXPECT_TRUE(saved[0].GetObjectId() == objectId);

  tree.object.Delete();
  TObjectHandle gone;
  EXPECT_FALSE(project.Game().GetObject(animationId, &gone, false));
  EXPECT_TRUE(elsewhere.GetLink(ActionPartLink).IsNull());

  TObjectHandle restored = clipboard.RestoreTop(project.Game(), objectId);
  ASSERT_FALSE(restored.IsNull());
  EXPECT_TRUE(restored.GetObjectId() == objectId);
  EXPECT_TRUE(tree.scene.IsLinkedTo(SceneObjects, restored));
  TObjectHandle animation;
  ASSERT_TRUE(project.Game().GetObject(animationId, &animation, false));
  EXPECT_TRUE(restored.IsLinkedTo(ObjectAnimations, animation));
  EXPECT_TRUE(elsewhere.GetLink(ActionPartLink) == animation);
  TObjectList parts;
  TObjectList actions;
  restored.GetLinks(ObjectActions, 0, actions);
  ASSERT_EQ(actions.size(), 1u);
  actions[0].GetLinks(ActionActionParts, 0, parts);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_TRUE(parts[0].GetLink(ActionPartLink) == animation);

  saved.clear();
  clipboard.GetTopObjects(saved);
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(clipboard.RestoreTop(project.Game(), objectId).IsNull());
}

// A tree deleted while handles hold its objects and restored under the same
// ids: a handle to an old object let go of leaves the restored objects their
// links and the records of them, which go with the object they name.
TEST(KestrovaneClipboard, ARestoredTreeKeepsItsLinksAndTheirRecordsWhenAHandleToTheDeletedOneGoes) {
  TUpdateTestProject project(171);
  TTree tree(project);
  const TObjectId objectId = tree.object.GetObjectId();
  const TObjectId partId = tree.part.GetObjectId();
  const TObjectId animationId = tree.animation.GetObjectId();
  TKestrovaneClipboard clipboard;
  clipboard.PushObjectTree(tree.object);
  tree.object.Delete();
  TObjectHandle restored = clipboard.RestoreTop(project.Game(), objectId);
  ASSERT_FALSE(restored.IsNull());
  ASSERT_EQ(BackLinkProblems(project.Game()), "");
  tree.part.Reset();
  tree.animation.Reset();
  EXPECT_EQ(BackLinkProblems(project.Game()), "");
  TObjectHandle part;
  ASSERT_TRUE(project.Game().GetObject(partId, &part, false));
  EXPECT_EQ(part.Get()->GetLinkTarget(ActionPartLink), animationId) << "the restored part lost its link";
  // The restored animation goes: the restored part's link to it goes too.
  restored.RemoveLinkTo(ObjectAnimations, animationId, false);
  ASSERT_EQ(project.Game().GetObjectByRef(animationId), nullptr);
  EXPECT_TRUE(part.Get()->GetLinkTarget(ActionPartLink).IsNone()) << "a link to an animation that is gone";
}

TEST(KestrovaneClipboard, DiscardingTheTopKeepsTheEntriesBelow) {
  TUpdateTestProject project(171);
  TTree tree(project);
  TKestrovaneClipboard clipboard;
  clipboard.DiscardTop();
  clipboard.PushObjectTree(tree.scene);
  clipboard.PushObjectTree(tree.target);
  TObjectList top;
  clipboard.GetTopObjects(top);
  ASSERT_EQ(top.size(), CountTree(tree.target));
  EXPECT_TRUE(top[0].GetObjectId() == tree.target.GetObjectId());
  clipboard.DiscardTop();
  clipboard.GetTopObjects(top);
  ASSERT_EQ(top.size(), CountTree(tree.scene));
  EXPECT_TRUE(top[0].GetObjectId() == tree.scene.GetObjectId());
}

// The only test that touches the desktop clipboard: tests run side by side
// under one display, and a second one would race this one for its content.
TEST(KestrovaneClipboard, TreesTravelThroughTheDesktopClipboard) {
  TSystemClipboard& desktop = TSystemClipboard::Get();
  if (!desktop.Open()) GTEST_SKIP() << "no desktop clipboard";
  desktop.Close();
  std::string read;
  EXPECT_FALSE(desktop.SetText("closed"));
  EXPECT_FALSE(desktop.GetText(read));
  TUpdateTestProject project(171);
  TTree tree(project);
  ASSERT_TRUE(project.Game().CopyObjectsToClipboard({tree.object}));
  TObjectList result{tree.scene};
  ASSERT_TRUE(project.Game().PasteObjectsFromClipboard(tree.target, SceneObjects, result));
  ExpectPastedCopy(tree, result);

  // The text stays on the clipboard; a paste into a field of another table
  // or a clipboard holding other text changes nothing.
  const int objects = project.Game().GetObjectCount(eObjects);
  EXPECT_FALSE(project.Game().PasteObjectsFromClipboard(project.Settings(), GameSceneLinks, result));
  ASSERT_TRUE(desktop.Open());
  ASSERT_TRUE(desktop.GetText(read));
  EXPECT_NE(read.find("<Clipboard "), std::string::npos);
  const std::string foreign = "not a project \xC3\xA4";
  ASSERT_TRUE(desktop.SetText(foreign));
  ASSERT_TRUE(desktop.GetText(read));
  EXPECT_EQ(read, foreign);
  desktop.Close();
  TLogCapture log;
  EXPECT_FALSE(project.Game().PasteObjectsFromClipboard(tree.target, SceneObjects, result));
  EXPECT_EQ(project.Game().GetObjectCount(eObjects), objects);
  EXPECT_EQ(tree.target.GetListSize(SceneObjects), 1);
}

// Clipboard text comes from any program. A pasted link that the rule of
// its field of savegame state does not take (here a character's outfit that
// is the character itself, as the text's game file holds it) is dropped with
// a warning that names it, and the paste goes on: the game holds nothing
// that its savegame cannot load.
TEST(KestrovaneClipboard, APastedLinkThatItsSavegameRuleRefusesIsDroppedSoTheGameSavesAStateThatLoads) {
  TKestrovaneGame game;
  TObjectHandle root = game.GetGameObject();
  const TObjectHandle scene = game.CreateObject(eScenes, root, GameSceneLinks);
  root.AddLink(GameCurrentScene, scene, false);
  std::string text;
  {
    TKestrovaneGame other;
    const TObjectHandle stranger = other.CreateObject(eCharacters, other.GetGameObject(), GameCharacterLinks);
    TKestrovaneClipboard trees;
    trees.AddObjects({stranger});
    TObjectHandle copied;
    ASSERT_TRUE(trees.GetObject(stranger.GetObjectId(), &copied, false));
    LinkAsProjectFile(copied, CharacterCurrentOutfit, copied, false);
    text = trees.SaveToXmlString();
    ASSERT_FALSE(text.empty());
  }
  TKestrovaneClipboard trees;
  ASSERT_TRUE(trees.ReadFromText(text));
  TObjectList pasted;
  TLogCapture log;
  auto said = [&log] {
    std::string lines;
    for (const TLogRecord& record : log.Records())
      if (record.level <= LOG_WARNING) lines += "\n" + record.text;
    return lines;
  };
  ASSERT_TRUE(trees.PasteInto(game, root, GameCharacterLinks, pasted)) << said();
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_FALSE(IsInTable(pasted[0].GetLink(CharacterCurrentOutfit), eCharacters))
      << "the game holds a character's outfit that is a character";
  const std::string pastedName = "object " + std::to_string(pasted[0].GetObjectId().GetObjectId()) +
                                 " of table Characters (id: 0)";
  EXPECT_TRUE(log.HasWarning("The pasted link in " + pastedName + " is dropped. Field CharacterCurrentOutfit (id: "))
      << said();
  TScratchDir dir;
  ASSERT_TRUE(WriteSavegameState(game, dir / "save.dat"));
  EXPECT_TRUE(game.LoadSavegame(dir / "save.dat", "")) << said();
}

// Clipboard text comes from any program, and its paste says the links it
// drops as a load says the faults it passes over: a few lines of each
// kind, then how many more in one. Text of a thousand characters, each
// its own outfit, wrote a line for every one of them.
TEST(KestrovaneClipboard, APasteSaysTheLinksItDropsAFewTimesThenCountsThem) {
  constexpr int kCharacters = 1000;
  std::string text;
  {
    TKestrovaneGame other;
    TObjectList strangers;
    for (int i = 0; i < kCharacters; ++i)
      strangers.push_back(other.CreateObject(eCharacters, other.GetGameObject(), GameCharacterLinks));
    TKestrovaneClipboard trees;
    trees.AddObjects(strangers);
    for (const TObjectHandle& stranger : strangers) {
      TObjectHandle copied;
      ASSERT_TRUE(trees.GetObject(stranger.GetObjectId(), &copied, false));
      LinkAsProjectFile(copied, CharacterCurrentOutfit, copied, false);
    }
    text = trees.SaveToXmlString();
    ASSERT_FALSE(text.empty());
  }
  TKestrovaneGame game;
  TKestrovaneClipboard trees;
  ASSERT_TRUE(trees.ReadFromText(text));
  TObjectList pasted;
  TLogCapture log;
  ASSERT_TRUE(trees.PasteInto(game, game.GetGameObject(), GameCharacterLinks, pasted));
  ASSERT_EQ(pasted.size(), static_cast<size_t>(kCharacters));
  size_t said = 0;
  for (const TLogRecord& record : log.Records())
    if (record.text.rfind("The pasted link in ", 0) == 0) ++said;
  EXPECT_EQ(said, TLogRepeatLimit::kSaidPerKind);
  const std::vector<TRepeatCount> counts = RepeatCountsIn(log.Records());
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0].count, kCharacters - TLogRepeatLimit::kSaidPerKind);
  EXPECT_EQ(counts[0].kind.rfind("The pasted link in ", 0), 0u) << counts[0].kind;
}

// A paste cut short by memory, wherever it is, leaves the next paste's
// copies linked among themselves, never to a copy the cut-short one made.
TEST(KestrovaneClipboard, APasteCutShortByMemoryLeavesTheNextPasteItsOwnCopies) {
  for (uint64_t depth = 1;; ++depth) {
    SCOPED_TRACE("memory runs out at allocation " + std::to_string(depth));
    TUpdateTestProject project(171);
    TTree tree(project);
    TKestrovaneClipboard clipboard;
    clipboard.AddObjects({tree.object});
    TObjectList result;
    {
      TLogCapture log;
      failingalloc::FailAllocationNumber(depth);
      try {
        clipboard.PasteInto(project.Game(), tree.target, SceneObjects, result);
      } catch (const std::bad_alloc&) {
      }
      failingalloc::Disarm();
    }
    const bool failed = failingalloc::HasFailed();
    result.clear();
    ASSERT_TRUE(clipboard.PasteInto(project.Game(), tree.target, SceneObjects, result));
    ExpectPastedCopy(tree, result);
    if (!failed || ::testing::Test::HasFailure()) break;
  }
}

}  // namespace
