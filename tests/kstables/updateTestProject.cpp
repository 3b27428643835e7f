// The test project of the version update tests.
#include "updateTestProject.h"

#include "datastruct/kestrovane.h"
#include "datastruct/table.h"
#include "kstables/gameXmlNames.h"

TUpdateTestProject::TUpdateTestProject(int storedVersion) : game_(std::make_unique<TKestrovaneGame>()) {
  // A load empties the project, new-game defaults included, before the
  // reader builds the schemas of the stored version.
  game_->Clear();
  game_->BuildSchemas(storedVersion);
  game_->AllocateObsoleteBlocks();
}

TUpdateTestProject::~TUpdateTestProject() {
  game_->FreeObsoleteValues();
  game_->BuildSchemas(kGameFormatVersion);
}

TObjectHandle TUpdateTestProject::Create(int tableId, const TObjectHandle& parent, int field) {
  TTable* table = nullptr;
  if (!game_->GetTable(tableId, &table) || !table) return TObjectHandle();
  return TObjectHandle(table->NewObject(parent.Get(), field, false));
}

TObjectHandle TUpdateTestProject::CreateActionPart(int command, int i, int a, int a2) {
  using namespace xmlname;
  TObjectHandle action = CreateInGame(eActions, GameActions);
  TObjectHandle part = Create(eActionParts, action, ActionActionParts);
  part.SetInt(ActionPartCommand, command, kWriteOnChange);
  part.SetInt(ActionPartInt, i, kWriteOnChange);
  part.SetInt(ActionPartAltInt, a, kWriteOnChange);
  part.SetInt(ActionPartAltInt2, a2, kWriteOnChange);
  return part;
}
