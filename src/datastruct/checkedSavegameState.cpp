// Reading, judging and loading a savegame's state, KBIN or XML.
#include "datastruct/checkedSavegameState.h"

#include <algorithm>
#include <cstdlib>

#include "baselib/kpffile.h"
#include "baselib/log.h"
#include "baselib/outOfMemory.h"
#include "datastruct/kbinSavegame.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/loadBudget.h"
#include "datastruct/savegameLinkCheck.h"
#include "datastruct/schemaVersionScope.h"
#include "datastruct/streamName.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"
#include "datastruct/valuekind.h"
#include "datastruct/xmlDocument.h"
#include "datastruct/xmlProjectReader.h"
#include "datastruct/xmlProjectWalk.h"

TCheckedSavegameState::TCheckedSavegameState(uint64_t budgetCap) : budgetCap_(budgetCap) {}
TCheckedSavegameState::~TCheckedSavegameState() = default;

bool TCheckedSavegameState::Read(TKestrovane& registry, TKpfFile& file, const std::string& password,
                                 const std::filesystem::path& opened) {
  source_ = StreamName(file, opened);
  auto letGo = [this] {
    binary_.reset();
    xml_.reset();
    xmlTrial_.reset();
    xmlObjectBytes_ = 0;
    xmlJudgedBytes_ = 0;
    xmlVersion_ = 0;
  };
  letGo();
  return RefuseLoadOutOfMemory(source_, [&] { return ReadState(registry, file, password); }, letGo);
}

bool TCheckedSavegameState::ReadState(TKestrovane& registry, TKpfFile& file, const std::string& password) {
  file.DetectBinary();
  if (file.IsBinary()) {
    binary_ = std::make_unique<kbin::TCheckedSavegame>(budgetCap_);
    if (binary_->Read(registry, file, source_)) return true;
    binary_.reset();
    return false;
  }
  xml_ = std::make_unique<TXMLDocument>();
  // An XML state has no checking walk of its own: its walk into a project
  // of its own is the check, and holds the game texts. The walk fails on
  // the same elements whatever objects the project holds (a savegame sets
  // no sprite, the one field whose children are checked), so a state that
  // walks into the trial walks into the running game.
  if (xml_->Read(file, password, source_, true, budgetCap_)) {
    TLoadBudget objects(xml_->Budget().Left());
    xmlTrial_ = WalkXmlTrial(registry, nullptr, true, objects, &xmlVersion_);
    xmlObjectBytes_ = objects.Taken();
  }
  if (xmlTrial_) {
    // Of the trial, the game object holds what is asked later; its objects
    // would be held, as much again as the game's, through the load.
    for (TTable* table : xmlTrial_->GetTablesInOrder()) table->ClearIfSavegameOnly();
    return true;
  }
  xml_.reset();
  return false;
}

int TCheckedSavegameState::GetVersion() const {
  if (binary_) return binary_->Version();
  return xmlTrial_ ? xmlVersion_ : 0;
}

std::string TCheckedSavegameState::GetGameText(int fieldId) const {
  if (binary_) return binary_->GetGameText(fieldId);
  const TKestrovaneObject* game = xmlTrial_ ? xmlTrial_->GetGameObjectPtr() : nullptr;
  const TTypeGroup* group = xmlTrial_ ? xmlTrial_->GetGameTypeGroup() : nullptr;
  if (!game || !group || !group->Declares(fieldId)) return {};
  const int kind = group->GetTypeData(fieldId).GetKind();
  if (kind != eKindString && kind != eKindPath) return {};
  return game->GetStringRef(fieldId).CStr();
}

bool TCheckedSavegameState::Judge(TKestrovane& target) const {
  if (binary_) return RefuseLoadOutOfMemory(source_, [&] { return binary_->Judge(target); });
  if (!xmlTrial_) {
    LOG_ERR("Error reading project file %s. The savegame state was not read whole.", source_.c_str());
    return false;
  }
  // The state is walked into a project of its own again, the links judged
  // against the target's objects, which the walk leaves as they are; a
  // judging walk builds none of the state's objects (xmlProjectWalk.cpp).
  // The check's records take from what the tree left of the budget; the
  // load's records of the links it judges are counted with the objects of
  // the first walk, which the load makes, against the same: the check is
  // freed before the load begins.
  return RefuseLoadOutOfMemory(source_, [&] {
    TLoadBudget load(xml_->Budget().Left());
    load.Take(xmlObjectBytes_);
    TLoadBudget check(xml_->Budget().Left());
    TSavegameLinkCheck links(target);
    links.CountLoadRecordsIn(&load);
    const bool judged = WalkXmlTrial(target, &links, false, check) && JudgeXmlParents(links, check);
    xmlJudgedBytes_ = std::max(load.Taken(), check.Taken());
    return judged;
  });
}

uint64_t TCheckedSavegameState::Budget() const {
  if (binary_) return binary_->LoadBudget();
  return xml_ ? xml_->Budget().Limit() : 0;
}

bool TCheckedSavegameState::JudgeXmlParents(TSavegameLinkCheck& links, TLoadBudget& budget) const {
  TLoadBudgetScope scope(budget);
  uint32_t line = 0;
  std::string problem;
  try {
    problem = links.JudgeParents(line);
  } catch (const TLoadOverBudget&) {
    TXMLProjectReader::SayOverBudget(source_, budget);
    return false;
  }
  if (problem.empty()) return true;
  LOG_ERR("%s", XMLProjectErrorLine(problem + ".", source_, line).c_str());
  return false;
}

uint64_t TCheckedSavegameState::BudgetTaken() const {
  if (binary_) return binary_->LoadBudgetTaken();
  return xml_ ? xml_->Budget().Taken() + std::max(xmlObjectBytes_, xmlJudgedBytes_) : 0;
}

bool TCheckedSavegameState::MemoryForLoadIsFree() const {
  const uint64_t bytes = binary_ ? binary_->ObjectBytes() : xmlObjectBytes_;
  if (bytes == 0) return true;
  void* probe = std::malloc(bytes);
  // Asked for, not used: the barrier keeps the compiler from leaving the
  // request out.
  asm volatile("" : : "r"(probe) : "memory");
  std::free(probe);
  if (probe) return true;
  LOG_ERR("Error reading project file %s. The %llu bytes that the state's objects take are not free, so it is not "
          "loaded.",
          source_.c_str(), static_cast<unsigned long long>(bytes));
  return false;
}

std::unique_ptr<TKestrovane> TCheckedSavegameState::WalkXmlTrial(const TKestrovane& kind, TSavegameLinkCheck* links,
                                                                 bool first, TLoadBudget& budget, int* version) const {
  std::unique_ptr<TKestrovane> trial = kind.CreateEmptyProject();
  if (!trial) {
    LOG_ERR("Error reading project file %s. This project reads no XML savegame state.", source_.c_str());
    return nullptr;
  }
  // The walk builds the schemas of the state's version at its root; the
  // parents are judged, and the game texts read, with the current ones.
  TSchemaVersionScope schemas(*trial);
  TXMLProjectReader reader(*trial);
  if (!reader.WalkSavegame(*xml_, source_, schemas.Version(), links, first, budget)) return nullptr;
  if (version) *version = *schemas.Version();
  return trial;
}

bool TCheckedSavegameState::WalkInto(TKestrovane& registry, int* storedVersion) const {
  if (binary_) return kbin::LoadCheckedSavegame(registry, *binary_, storedVersion);
  if (!xml_) {
    LOG_ERR("Error reading project file %s. The savegame state was not read whole.", source_.c_str());
    return false;
  }
  TLoadBudget objects(xml_->Budget().Left());
  return TXMLProjectReader(registry).WalkSavegame(*xml_, source_, storedVersion, nullptr, false, objects);
}
