// Writing one table as its XML table element.
#include "baselib/projectFileWriter.h"
#include "baselib/xmlNames.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

// Writes the table as one element carrying the id counter, versioned id and table id, then the
// data group of each object that has one not marked unsaved; a table without a type group the
// writer saves writes nothing and still answers true.
bool TTable::Save(TProjectFileWriter* writer) {
  if (!typeGroup_ || !typeGroup_->IsSavedBy(*writer)) return true;
  writer->StartElement(xmlId_);
  writer->WriteAttrInt(XMLNAME_NEW_ID, nextId_);
  writer->WriteAttrInt(XMLNAME_VERSIONED_ID, versionedId_);
  writer->WriteAttrInt(XMLNAME_TABLE_ID, tableId_);
  writer->CloseStartTag(true);
  for (TKestrovaneObject* object : objects_) {
    TDataGroup* group = object->GetDataGroup();
    if (group && !group->IsNotSaved()) group->Save(writer);
  }
  writer->EndElement(xmlId_);
  return true;
}
