// The rules of savegame link fields and the judge of one link value.
#include "datastruct/savegameLinkJudge.h"

#include <algorithm>

#include "baselib/log.h"
#include "baselib/xmlNames.h"
#include "datastruct/data.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/savegameFields.h"
#include "datastruct/typegrp.h"

TSavegameLinkRules::TSavegameLinkRules(std::span<const TSavegameLinkRule> rules) : rules_(rules.begin(), rules.end()) {
  std::ranges::sort(rules_, {}, &TSavegameLinkRule::fieldId);
}

const TSavegameLinkRule* TSavegameLinkRules::Find(int fieldId) const {
  auto it = std::ranges::lower_bound(rules_, fieldId, {}, &TSavegameLinkRule::fieldId);
  return it != rules_.end() && it->fieldId == fieldId ? &*it : nullptr;
}

std::string DescribeLinkField(int fieldId) {
  return std::string(TXMLNames::GetXMLNameUtf8(fieldId)) + " (id: " + std::to_string(fieldId) + ")";
}

std::string DescribeLinkObject(const TKestrovane& project, const TObjectId& object) {
  if (object == kGameObjectId) return "the game object";
  const int tableId = object.GetTableId();
  return "object " + std::to_string(object.GetObjectId()) + " of table " + project.GetTableNamePlural(tableId, false) +
         " (id: " + std::to_string(tableId) + ")";
}

bool HoldsOwnedChild(const TKestrovaneObject& holder, int fieldId, const TObjectId& child) {
  const TDataGroup* group = holder.GetDataGroup();
  if (!group || !group->GetTypeGroup()->Declares(fieldId)) return false;
  const TFieldDescriptor& field = group->GetTypeGroup()->GetTypeData(fieldId);
  void* slot = group->GetValueAddress(field);
  if (!slot) return false;
  auto holds = [&child](const TLink& link) { return link.HoldsChild() && link.GetObjectId() == child; };
  if (field.GetKind() == eKindLink) return holds(GetRefLink(slot));
  if (field.GetKind() == eKindLinks) return std::ranges::any_of(GetRefLinks(slot), holds);
  return false;
}

TParentLinks ParentLinksOf(const TKestrovane& project, int fieldId) {
  const TSavegameLinkRule* rule = project.GetSavegameLinkRules().Find(fieldId);
  return rule ? rule->parents : TParentLinks::kNever;
}

namespace {

// Whether every link of such a field is a parent link to what its holder
// owns.
bool OnlyParentLinks(TParentLinks parents) {
  return parents == TParentLinks::kAlways || parents == TParentLinks::kMadeAgain;
}

// "Field F118 (id: 118)", as a judgment's line starts.
std::string FieldWording(int fieldId) { return "Field " + DescribeLinkField(fieldId); }

// Whether the running project's object is one the running game made.
bool MadeInPlay(const TKestrovane& project, const TObjectId& object) {
  const TKestrovaneObject* found = project.GetObjectByRef(object);
  return found && !found->IsInvalid() && found->IsMadeInPlay();
}

}  // namespace

bool ProjectHoldsParentLink(const TKestrovane& project, const TObjectId& holder, int fieldId,
                            const TObjectId& child) {
  if (project.HadOwnParentLink(holder, child, fieldId)) return true;
  const TKestrovaneObject* object = project.GetObjectByRef(holder);
  return object && !object->IsInvalid() && HoldsOwnedChild(*object, fieldId, child);
}

std::string ParentLinkRefused(int fieldId) {
  return FieldWording(fieldId) + " holds a parent link, which the savegame writer never writes there";
}

bool IsProjectParentLink(const TKestrovane& project, const TFieldDescriptor& field, const TLink& link) {
  return link.HoldsChild() && !link.IsAny() && ParentLinksOf(project, field.GetFieldId()) == TParentLinks::kNever;
}

std::string JudgeLinkByRule(const TKestrovane& into, const TFieldDescriptor& field, const TLink& link,
                            bool projectHolds) {
  const TSavegameLinkRule* rule = into.GetSavegameLinkRules().Find(field.GetFieldId());
  const TParentLinks parents = rule ? rule->parents : TParentLinks::kNever;
  // Worded only for a judgment that has something to say: a link that
  // passes (a clear among them, which a destructor may make) takes no
  // memory.
  const auto name = [&field] { return FieldWording(field.GetFieldId()); };
  const TObjectId& target = link.GetObjectId();
  // The game sets no any link into savegame state: read, it would stand for
  // no object, and the field would read empty.
  if (link.IsAny()) return name() + " holds an any link, which the savegame writer never writes";
  if (link.IsParentLink() && parents == TParentLinks::kNever && !projectHolds)
    return ParentLinkRefused(field.GetFieldId());
  if (target.IsNone())
    return field.GetKind() == eKindLinks && OnlyParentLinks(parents)
               ? name() + " holds an entry without an object, where the game keeps only the objects its holder owns"
               : std::string();
  const TLinkTables tables = rule                        ? rule->tables
                             : field.GetLinkTable() >= 0 ? TLinkTables{field.GetLinkTable()}
                                                         : TLinkTables::Every();
  if (!tables.Has(target.GetTableId()))
    return name() + " links to " + DescribeLinkObject(into, target) + ", which is no table it links to";
  if (!link.IsParentLink() && OnlyParentLinks(parents))
    return name() + " holds an ordinary link where the savegame writer writes a parent link";
  return {};
}

std::string NotMadeByTheGame(const TKestrovane& project, int fieldId, const TObjectId& object, bool madeByTheGame) {
  if (madeByTheGame) return {};
  return FieldWording(fieldId) + " holds a parent link to " + DescribeLinkObject(project, object) +
         ", which the game did not make anew: the field holds only what the running game makes";
}

// A link passes only where the game puts such links itself: it points
// nowhere or into a table of its field's rule, it is no any link, and a
// link is a parent link exactly where the game makes one (a field
// that never holds one gets none but the project's own, one that always
// does loses none: without it the load builds an owned child without a
// parent, and no entry of its list stands for nothing).
std::string JudgeSavegameLink(const TKestrovane& into, const TObjectId& holder, const TFieldDescriptor& field,
                              const TLink& link) {
  const bool projectHolds = IsProjectParentLink(into, field, link) &&
                            ProjectHoldsParentLink(into, holder, field.GetFieldId(), link.GetObjectId());
  std::string problem = JudgeLinkByRule(into, field, link, projectHolds);
  const TObjectId& target = link.GetObjectId();
  if (problem.empty() && !target.IsNone() && ParentLinksOf(into, field.GetFieldId()) == TParentLinks::kMadeAgain)
    problem = NotMadeByTheGame(into, field.GetFieldId(), target, MadeInPlay(into, target));
  return problem;
}

bool IsOlderWritersValue(const TKestrovane& into, const TObjectId& holder, const TFieldDescriptor& field,
                         const TLink& link) {
  const TSavegameLinkRule* rule = into.GetSavegameLinkRules().Find(field.GetFieldId());
  if (!rule || !rule->olderValuesDropped) return false;
  // Asked once the state's values are in: the field holds the state's own
  // value now, so only a parent link the game file held there is the
  // project's.
  const bool projectHolds = IsProjectParentLink(into, field, link) &&
                            into.HadOwnParentLink(holder, link.GetObjectId(), field.GetFieldId());
  return !JudgeLinkByRule(into, field, link, projectHolds).empty();
}

bool IsSavegameStateField(const TKestrovane& project, const TTypeGroup& group, const TFieldDescriptor& field) {
  return SavegameSetsField(group, field) || project.GetSavegameLinkRules().Find(field.GetFieldId()) != nullptr;
}

bool IsSavegameLinkField(const TKestrovane& project, const TTypeGroup& group, const TFieldDescriptor& field) {
  if (field.GetKind() != eKindLink && field.GetKind() != eKindLinks) return false;
  return IsSavegameStateField(project, group, field);
}

bool TakesSavegameLink(const TKestrovane& project, const TKestrovaneObject& holder, const TFieldDescriptor& field,
                       const TLink& link) {
  const TDataGroup* group = holder.GetDataGroup();
  if (!group || !IsSavegameLinkField(project, *group->GetTypeGroup(), field)) return true;
  const std::string problem = JudgeSavegameLink(project, holder.GetObjectId(), field, link);
  if (problem.empty()) return true;
  LOG_WARN("The link is not set into %s. %s.", DescribeLinkObject(project, holder.GetObjectId()).c_str(),
           problem.c_str());
  return false;
}

bool HoldsProjectsOwnChildren(const TKestrovane& project, const TKestrovaneObject& holder,
                              const TFieldDescriptor& field) {
  const TDataGroup* group = holder.GetDataGroup();
  return group && IsSavegameLinkField(project, *group->GetTypeGroup(), field) &&
         ParentLinksOf(project, field.GetFieldId()) == TParentLinks::kNever;
}
