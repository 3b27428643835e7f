// Construction, schema builds and the new game of TKestrovaneGame. Loading,
// text collection and the savegame steps live in their own units.
#include "kstables/kestrovaneGame.h"

#include <cstdlib>
#include <exception>

#include "baselib/log.h"
#include "baselib/xmlNames.h"
#include "datastruct/table.h"
#include "kstables/game.h"
#include "kstables/gameTables.h"
#include "kstables/schemas.h"

namespace {

// The type groups are process-wide: the first project builds them for the
// current format, later ones find them built.
bool schemasBuilt = false;

}  // namespace

TKestrovaneGame::TKestrovaneGame() : TKestrovane(&::GetGameTypeGroup(), kGameFormatVersion) {
  InitXMLNames();
  ReserveTables(kGameTableCount);
  for (const TGameTable& table : GameTables()) {
    TTypeGroup& group = table.typeGroup();
    const std::string& plural = TXMLNames::GetXMLName(table.pluralXmlId);
    AddTable(table.pluralXmlId, table.tableId, "e" + plural, TXMLNames::GetXMLName(group.GetElementId()), plural,
             &group, table.activeField);
  }
  if (!schemasBuilt) {
    BuildSchemasFor(kGameFormatVersion);
    schemasBuilt = true;
  }
  CreateNewGame();
}

TKestrovaneGame::~TKestrovaneGame() = default;

void TKestrovaneGame::InitXMLNames() {
  try {
    xmlname::RegisterGameXmlNames();
  } catch (const std::exception&) {
    LOG_ERR("TKestrovaneGame: Problem with Creating the XML Names ");
    std::exit(-1);
  }
}

bool TKestrovaneGame::BuildSchemas(int requestedVersion) {
  BuildSchemasFor(requestedVersion);
  return true;
}

// The order is the table list's after the game object. The clipboard
// project's root group, once it exists, is built here too, between
// AreaActions and ScriptVariables.
void TKestrovaneGame::BuildSchemasFor(int requestedVersion) {
  FieldTable::Clear();
  BuildGameTypeGroup(requestedVersion, kGameFormatVersion);
  for (const TGameTable& table : GameTables()) table.build(requestedVersion, kGameFormatVersion);
}

bool TKestrovaneGame::CreateNewGame() {
  CreateGameObject();
  InitGameDefaults(GetGameObjectPtr());
  return true;
}
