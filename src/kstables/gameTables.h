// The game project's table list: the 36 tables in registration order, each
// with its XML ids, active-object field and schema entry points.
#pragma once

#include <span>

#include "datastruct/typegrp.h"

struct TGameTable {
  int tableId;
  // Plural element; the singular element is the type group's element id,
  // and the kes name is "e" + the plural name.
  int pluralXmlId;
  // Field linking an active (savegame) object to its project object; -1.
  int activeField;
  // Stored with the registration; nothing reads it.
  int flag;
  TTypeGroup& (*typeGroup)();
  void (*build)(int requestedVersion, int currentVersion);
};

// Loadings first, then ids 0..20, then 22..35.
std::span<const TGameTable> GameTables();
