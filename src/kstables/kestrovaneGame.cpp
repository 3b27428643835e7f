// Construction, schema builds and the new game of TKestrovaneGame. Loading,
// text collection and the savegame steps live in their own units.
#include "kstables/kestrovaneGame.h"

#include <cstdlib>
#include <exception>

#include "baselib/log.h"
#include "baselib/xmlNames.h"
#include "datastruct/table.h"
#include "kstables/clipboardRoot.h"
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
  AddGameTables(*this);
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

std::unique_ptr<TKestrovane> TKestrovaneGame::CreateEmptyProject() const { return std::make_unique<TKestrovaneGame>(); }

bool TKestrovaneGame::BuildSchemas(int requestedVersion) {
  BuildSchemasFor(requestedVersion);
  return true;
}

// The clipboard project's root group is built with the tables; its fields
// share no id with them, so its place in the order changes nothing.
void TKestrovaneGame::BuildSchemasFor(int requestedVersion) {
  FieldTable::Clear();
  BuildGameTypeGroup(requestedVersion, kGameFormatVersion);
  for (const TGameTable& table : GameTables()) table.build(requestedVersion, kGameFormatVersion);
  BuildClipboardTypeGroup(requestedVersion, kGameFormatVersion);
}

bool TKestrovaneGame::CreateNewGame() {
  CreateGameObject();
  InitGameDefaults(GetGameObjectPtr());
  return true;
}
