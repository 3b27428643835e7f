// Test helper: a project's savegame state as an XML document, in the form
// that older players wrote their states (root "SaveGame", the game object
// and every table with the fields that savegames hold), which the player
// still loads.
#pragma once

#include <string>

#include "baselib/xmlNames.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

inline std::string XmlSavegameState(TKestrovane& project) {
  TXMLStringWriter writer;
  // Tables and fields as a savegame holds them.
  writer.SetSavegame(true);
  writer.SetVersions(project.GetFormatVersion(), project.GetFormatVersion());
  writer.StartElement(XMLNAME_SAVEGAME);
  writer.WriteAttrInt(XMLNAME_VERSION, project.GetFormatVersion());
  writer.CloseStartTag(true);
  project.GetGameTypeGroup()->BuildSaveList(true, false, true);
  project.GetGameObjectPtr()->GetDataGroup()->Save(&writer);
  for (TTable* table : project.GetTablesInOrder()) {
    if (!table->GetTypeGroup()) continue;
    table->GetTypeGroup()->BuildSaveList(true, false, true);
    table->Save(&writer);
  }
  writer.EndElement(XMLNAME_SAVEGAME);
  const TMemoryBuffer& text = writer.GetBuffer();
  return std::string(reinterpret_cast<const char*>(text.GetData()), text.GetSize());
}
