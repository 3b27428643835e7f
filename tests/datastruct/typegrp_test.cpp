// Effective version ranges, block layout, save lists and field lookups of
// type groups.
#include "datastruct/typegrp.h"

#include <gtest/gtest.h>

#include "baselib/kpffile.h"
#include "datastruct/data.h"
#include "testsupport/log_capture.h"

namespace {

// The field under test; each case declares bool field 301 before it.
constexpr int kField = 300;

// One descriptor, the stored version its group is built for, and what the group must then make of
// the field.
struct RangeCase {
  const char* name;
  TFieldDescriptor field;
  int buildVersion;
  bool declared;
  bool obsolete;
  bool inStoredVersion;
};

TEST(TypeGroupTest, EffectiveRangeDecidesDeclarationBlockAndStoredVersion) {
  // Mode 2 descriptors carry a project range, then a save range, and the current version is always
  // 171. Traced: [23,171) built for 171 ends at the current version, so the field is not declared;
  // built for 150 it is declared but obsolete. [149,-) [148,-) is in stored version 148 but not
  // 147, so that answer follows the save range.
  const RangeCase cases[] = {
      {"mode 2 project [23,-) save [100,-) in 99", TFieldDescriptor(kField, eKindInt, 2, 23, -1, 100, -1), 99, true, false, true},
      {"mode 2 project [23,-) save [100,-) in 171", TFieldDescriptor(kField, eKindInt, 2, 23, -1, 100, -1), 171, true, false, true},
      {"mode 2 [23,171) [100,171) in 99", TFieldDescriptor(kField, eKindInt, 2, 23, 171, 100, 171), 99, true, true, true},
      {"mode 2 [23,171) [100,171) in 150", TFieldDescriptor(kField, eKindInt, 2, 23, 171, 100, 171), 150, true, true, true},
      {"mode 2 [23,171) [100,171) in 171", TFieldDescriptor(kField, eKindInt, 2, 23, 171, 100, 171), 171, false, false, false},
      {"mode 2 [149,-) [148,-) in 148", TFieldDescriptor(kField, eKindInt, 2, 149, -1, 148, -1), 148, true, false, true},
      {"mode 2 [149,-) [148,-) in 147", TFieldDescriptor(kField, eKindInt, 2, 149, -1, 148, -1), 147, true, false, false},
      {"mode 0 [99,114) in 110", TFieldDescriptor(kField, eKindInt, 99, 114), 110, true, true, true},
      {"mode 0 [99,114) in 171", TFieldDescriptor(kField, eKindInt, 99, 114), 171, false, false, false},
      {"mode 0 [150,-) in 120", TFieldDescriptor(kField, eKindInt, 150, -1), 120, true, false, false},
      {"mode 1 save -1,-1 in 99", TFieldDescriptor(kField, eKindInt, 1, 200, 201, -1, -1), 99, true, false, true},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    FieldTable::Clear();
    TTypeGroup group(10, 3, -1, -1);
    group.SetVersions(c.buildVersion, 171);
    group.AddField(TFieldDescriptor(301, eKindBool, -1, -1));
    group.AddField(c.field);
    EXPECT_EQ(group.Declares(kField), c.declared);
    if (!c.declared) {
      // An undeclared field takes no place: only field 301 is listed.
      EXPECT_EQ(group.GetFields().size(), 1u);
      continue;
    }
    const TFieldDescriptor& field = group.GetTypeData(kField);
    EXPECT_EQ(field.IsObsolete(), c.obsolete);
    EXPECT_EQ(field.IsInStoredVersion(), c.inStoredVersion);
    if (c.obsolete) {
      // An obsolete field lies alone at offset 0 of the obsolete block, and the current block
      // keeps only the bool's size.
      EXPECT_EQ(field.GetOffset(), 0);
      EXPECT_EQ(group.GetObsoleteBlockSize(), GetValueSize(eKindInt));
      EXPECT_EQ(group.GetBlockSize(), GetValueSize(eKindBool));
    } else {
      EXPECT_EQ(group.GetObsoleteBlockSize(), 0);
    }
  }
}

TEST(TypeGroupTest, BlockLayoutPacksFieldsInDeclarationOrderAligned) {
  FieldTable::Clear();
  TTypeGroup group(10, 3, -1, -1);
  group.SetVersions(171, 171);
  const int kinds[] = {eKindBool, eKindInt, eKindBool, eKindString, eKindPoint, eKindLink, eKindVInt, eKindFloat};
  for (int i = 0; i < 8; ++i) group.AddField(TFieldDescriptor(400 + i, kinds[i], -1, -1));
  int expected = 0;
  for (int i = 0; i < 8; ++i) {
    int alignment = GetValueAlignment(kinds[i]);
    // Rounds up to the next multiple of the alignment: an offset of 5 under alignment 4 becomes
    // (5+3)/4*4 = 8.
    expected = (expected + alignment - 1) / alignment * alignment;
    EXPECT_EQ(group.GetTypeData(400 + i).GetOffset(), expected) << "field " << i;
    EXPECT_EQ(group.GetTypeData(400 + i).GetOffset() % alignment, 0);
    expected += GetValueSize(kinds[i]);
  }
  EXPECT_EQ(group.GetBlockSize(), expected);
  EXPECT_EQ(group.GetObsoleteBlockSize(), 0);  // a build for 171 has no obsolete fields
}

TEST(TypeGroupTest, CurrentLayoutIsTheSameForEveryStoredVersion) {
  auto build = [](TTypeGroup& group, int version) {
    group.SetVersions(version, 171);
    group.AddField(TFieldDescriptor(500, eKindInt, -1, -1));
    group.AddField(TFieldDescriptor(501, eKindString, 99, 114));
    group.AddField(TFieldDescriptor(502, eKindFloat, 120, -1));
  };
  FieldTable::Clear();
  TTypeGroup group(10, 3, -1, -1);
  build(group, 171);
  int size171 = group.GetBlockSize();
  int offset171 = group.GetTypeData(502).GetOffset();
  // Built for 110, field 501 with range [99,114) is obsolete, yet field 502 keeps the offset and
  // block size of the 171 build: the obsolete field does not shift the current layout.
  build(group, 110);
  EXPECT_EQ(group.GetBlockSize(), size171);
  EXPECT_EQ(group.GetTypeData(502).GetOffset(), offset171);
  EXPECT_TRUE(group.GetTypeData(501).IsObsolete());
}

TEST(TypeGroupTest, FieldOfAnotherTableIsInvalidAndLogged) {
  FieldTable::Clear();
  TTypeGroup first(10, 3, -1, -1), second(11, 4, -1, -1);
  first.SetVersions(171, 171);
  second.SetVersions(171, 171);
  first.AddField(TFieldDescriptor(600, eKindInt, -1, -1));
  second.AddField(TFieldDescriptor(601, eKindLink, 3, -1, -1));
  TLogCapture log;
  // Field 600 is declared only in the first group; asked of the second, it answers type -1 and
  // logs two warnings naming its id.
  EXPECT_EQ(second.GetType(600), -1);
  EXPECT_TRUE(log.HasWarning("Tried to access invalid field."));
  EXPECT_TRUE(log.HasWarning("(id: 600) does not exist in table"));
  // A foreign, a negative and an unregistered id each answer a descriptor of kind -1.
  EXPECT_EQ(second.GetTypeData(600).GetKind(), -1);
  EXPECT_EQ(second.GetTypeData(-5).GetKind(), -1);
  EXPECT_EQ(second.GetTypeData(779).GetKind(), -1);
  log.Clear();
  // The answer is the table given in 601's descriptor; a field that is no link of this group
  // answers -2.
  EXPECT_EQ(second.GetLinkTable(601), 3);
  EXPECT_EQ(second.GetLinkTable(600), -2);
  EXPECT_TRUE(log.Records().empty());  // the linear search is silent
}

TEST(TypeGroupTest, SaveListFollowsFileKindLinksOnlyAndObsolete) {
  FieldTable::Clear();
  // With 0 in the form's third place, a savegame writer's list stays empty even for a field of
  // open range.
  TTypeGroup projectOnly(10, 3, 0, -1, -1, -1, -1);
  projectOnly.SetVersions(171, 171);
  projectOnly.AddField(TFieldDescriptor(700, eKindInt, -1, -1));
  projectOnly.BuildSaveList(true, false, true);
  EXPECT_TRUE(projectOnly.GetSaveList().empty());  // savegame writer, project-only table

  TTypeGroup both(11, 4, -1, -1);
  both.SetVersions(110, 171);
  both.AddField(TFieldDescriptor(710, eKindInt, -1, -1));                 // project only
  both.AddField(TFieldDescriptor(711, eKindLink, 2, -1, -1, -1, -1));     // both
  both.AddField(TFieldDescriptor(712, eKindInt, 1, -1, -1, -1, -1));      // savegame only
  both.AddField(TFieldDescriptor(713, eKindInt, 99, 114));                // obsolete
  both.AddField(TFieldDescriptor(714, eKindInt, 150, -1));                // not in 110
  auto ids = [&] {
    std::vector<int> out;
    for (const TFieldDescriptor* field : both.GetSaveList()) out.push_back(field->GetFieldId());
    return out;
  };
  // For a project file at 110 the list keeps 710, 711 and obsolete 713 in declaration order;
  // savegame-only 712 and 714, not yet in 110, are left out.
  both.BuildSaveList(false, false, false);
  EXPECT_EQ(ids(), (std::vector<int>{710, 711, 713}));
  // The third flag set drops obsolete 713.
  both.BuildSaveList(false, false, true);
  EXPECT_EQ(ids(), (std::vector<int>{710, 711}));
  // The first flag set lists what a savegame holds: link 711 and 712.
  both.BuildSaveList(true, false, true);
  EXPECT_EQ(ids(), (std::vector<int>{711, 712}));
  // The second flag set keeps link fields only.
  both.BuildSaveList(false, true, true);
  EXPECT_EQ(ids(), (std::vector<int>{711}));
}

TEST(TypeGroupTest, SavedByTestsTheTableRangeOfTheFileKind) {
  TKpfFile kpf;
  auto file = [&](bool savegame, int version) -> const TKpfFile& {
    kpf.SetSavegame(savegame);
    kpf.SetVersions(version, version);
    return kpf;
  };
  // Project range [100,160) and savegame range [120,-): a project file at 150 lies in the first,
  // at 171 past its end; a savegame at 171 lies in the second, at 110 before its start.
  TTypeGroup group(10, 3, 2, 100, 160, 120, -1);
  EXPECT_TRUE(group.IsSavedBy(file(false, 150)));
  EXPECT_FALSE(group.IsSavedBy(file(false, 171)));
  EXPECT_TRUE(group.IsSavedBy(file(true, 171)));
  EXPECT_FALSE(group.IsSavedBy(file(true, 110)));
  TTypeGroup stateOnly(10, 3, 1, -1, -1, -1, -1);
  EXPECT_FALSE(stateOnly.IsSavedBy(file(false, 171)));
}

TEST(TypeGroupTest, CallbacksRunOnlyWhenSet) {
  TTypeGroup group(10, 3, -1, -1);
  std::string text = "kept";
  // With no callback set, GetDisplayName fails and leaves the text as it was, and the check
  // answers 0.
  EXPECT_FALSE(group.GetDisplayName(nullptr, text));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(group.RunCheckCallback(nullptr), 0);
  // Once set, each callback's result is passed through, even for a null object.
  group.SetNameCallback([](TKestrovaneObject*) { return std::string("shown"); });
  group.SetCheckCallback([](TKestrovaneObject*) { return 7; });
  EXPECT_TRUE(group.GetDisplayName(nullptr, text));
  EXPECT_EQ(text, "shown");
  EXPECT_EQ(group.RunCheckCallback(nullptr), 7);
}

}  // namespace
