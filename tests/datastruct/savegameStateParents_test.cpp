// The parents a savegame's load builds, as its check judges them through
// each reader: a field the state sets again lets go of what that very
// holder's field held, and no other.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "baselib/xmlStringWriter.h"
#include "datastruct/datagrp.h"
#include "datastruct/savegameLinkJudge.h"
#include "streamtest.h"
#include "testsupport/log_capture.h"
#include "testsupport/parent_tree_check.h"

using namespace streamproject;
using namespace streamtest;

namespace {

// Fields of savegame state in which scenes and objects own objects, as a
// game's script tables own their entries.
constexpr int kSceneOwned = 153;
constexpr int kObjectOwned = 154;

class TOwningProject : public TStreamProject {
 public:
  TOwningProject() { BuildSchemas(kVersion); }
  bool BuildSchemas(int version) override {
    TStreamProject::BuildSchemas(version);
    SceneGroup().AddField(TFieldDescriptor(kSceneOwned, eKindLinks, 2, -1, -1, -1, -1));
    ObjectGroup().AddField(TFieldDescriptor(kObjectOwned, eKindLinks, 2, -1, -1, -1, -1));
    return true;
  }
  const TSavegameLinkRules& GetSavegameLinkRules() const override {
    static const TSavegameLinkRule rules[] = {
        {kSceneOwned, {kObjects}, TParentLinks::kAlways},
        {kObjectOwned, {kObjects}, TParentLinks::kAlways},
    };
    static const TSavegameLinkRules owning(rules);
    return owning;
  }
  std::unique_ptr<TKestrovane> CreateEmptyProject() const override { return std::make_unique<TOwningProject>(); }
};

// Scenes 1 and 2; scene 1 owns object 1, which owns object 2; object 3
// stands alone.
struct TOwningGame {
  TOwningGame() {
    const TObjectHandle first = project.CreateObject(kScenes, TObjectHandle(), -1);
    project.CreateObject(kScenes, TObjectHandle(), -1);
    const TObjectHandle owned = project.CreateObject(kObjects, first, kSceneOwned);
    project.CreateObject(kObjects, owned, kObjectOwned);
    project.CreateObject(kObjects, TObjectHandle(), -1);
  }
  TObjectHandle Get(int id, int table) {
    TObjectHandle object;
    project.GetObject(TObjectId(id, table), &object, false);
    return object;
  }
  TOwningProject project;
};

std::string Owning(int id) {
  return "<F154><Link parentLink=\"T\" id=\"" + std::to_string(id) + "\" tableId=\"1\" LinkAny=\"F\"/></F154>";
}

std::string XmlState(const std::string& scenes, const std::string& objects) {
  return "<SaveGame version=\"171\"><F116/><F101 tableId=\"0\">" + scenes + "</F101><F102 tableId=\"1\">" + objects +
         "</F102></SaveGame>";
}

// The state of a game like the running one whose scene 1 owns nothing and
// whose object 3 owns object 1, as the savegame writer writes it: every
// field of savegame state, for every object of a table.
std::string WrittenState() {
  TOwningGame saved;
  TObjectHandle scene = saved.Get(1, kScenes), first = saved.Get(1, kObjects), third = saved.Get(3, kObjects);
  GetRefLinks(scene.Get()->GetDataGroup()->GetValue(kSceneOwned, eKindLinks)).clear();
  GetRefLinks(third.Get()->GetDataGroup()->GetValue(kObjectOwned, eKindLinks))
      .emplace_back(first.GetObjectId(), kObjectOwned, true);
  TXMLStringWriter writer;
  EXPECT_TRUE(saved.project.SaveToWriter(writer));
  const TMemoryBuffer& bytes = writer.GetBuffer();
  return {reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()};
}

// An XML state sets the fields its elements name, object by object; a KBIN
// state sets every field of its tables' schemas for every object. The check
// takes a holder's field as set again exactly where the load sets it: a
// state that names an object without a field leaves that object's children
// with it, whatever it sets for other objects of its table. Judged by the
// table (the field set for one object, all of its table taken as set),
// such a state loaded with an object held by two fields, or its own
// ancestor.
TEST(SavegameStateParents, AFieldIsSetAgainPerHolderAsEachReaderSetsIt) {
  const std::string firstObject = "object 1 of table Objects (id: 1)";
  struct TCase {
    const char* what;
    std::function<std::string()> state;
    std::string problem;  // empty: the state loads
    int firstsParent;     // after the load, the object that owns object 1 (of Scenes for 0)
  };
  const std::vector<TCase> cases = {
      {"XML: scene 1 named without its field, scene 2 setting it, object 3 taking object 1",
       [] { return XmlState("<F105 id=\"1\" F148=\"4\"/><F105 id=\"2\"><F153/></F105>", "<F106 id=\"3\">" + Owning(1) +
                                                                                             "</F106>"); },
       firstObject + " would have two parents: object 1 of table Scenes (id: 0) and object 3 of table Objects (id: 1)",
       0},
      {"XML: scene 1 letting object 1 go, object 3 taking it",
       [] { return XmlState("<F105 id=\"1\"><F153/></F105>", "<F106 id=\"3\">" + Owning(1) + "</F106>"); }, "", 3},
      {"KBIN: scene 1 letting object 1 go, object 3 taking it", WrittenState, "", 3},
      {"XML: object 1 named without its field, object 3 setting it, object 2 taking object 1 from scene 1",
       [] {
         return XmlState("<F105 id=\"1\"><F153/></F105>",
                         "<F106 id=\"1\" F150=\"4\"/><F106 id=\"2\">" + Owning(1) + "</F106><F106 id=\"3\"><F154/></F106>");
       },
       firstObject + " would be its own ancestor", 0},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.what);
    TScratchDir dir;
    WriteText(dir / "save.dat", row.state());
    TOwningGame running;
    TLogCapture log;
    const bool loaded = running.project.Load(dir / "save.dat", "", true, 2, nullptr, nullptr, nullptr);
    EXPECT_EQ(loaded, row.problem.empty());
    if (!row.problem.empty()) {
      EXPECT_EQ(log.Count(LOG_ERROR), 1u);
      EXPECT_TRUE(log.HasError(row.problem)) << "not said: " << row.problem;
    }
    EXPECT_EQ(ParentTreeProblems(running.project), "");
    const TObjectHandle parent = running.Get(1, kObjects).GetParent();
    EXPECT_EQ(parent.GetObjectId(), row.firstsParent == 0 ? TObjectId(1, kScenes) : TObjectId(row.firstsParent, kObjects));
  }
}

}  // namespace
