// Saving a project: to a file (XML, or KBIN for ".kpx") through a temporary
// file with a ".bak" of the previous one, savegame state into a memory
// writer, and the project as XML text.
#include <string>

#include "baselib/log.h"
#include "baselib/membuf.h"
#include "baselib/progressevent.h"
#include "baselib/projectFileWriter.h"
#include "baselib/xmlFileWriter.h"
#include "baselib/xmlNames.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/datagrp.h"
#include "datastruct/kbinStream.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/projectFileReplace.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

bool TKestrovane::SaveToProjectWriter(TProjectFileWriter& writer, TProgressEventHandler* handler) {
  if (writer.IsSavegame()) return WriteBinaryProject({}, handler, true, &writer);
  writer.StartElement(XMLNAME_FIRST_GAME);
  writer.WriteAttrInt(XMLNAME_PROJECT_TYPE, projectType_);
  writer.WriteAttrInt(XMLNAME_REVISION, revision_);
  BuildSchemas(formatVersion_);
  writer.SetVersions(formatVersion_, formatVersion_);
  writer.WriteAttrInt(XMLNAME_VERSION, formatVersion_);
  writer.CloseStartTag(true);
  if (!gameObject_ || gameObject_->IsInvalid() || !gameTypeGroup_) return false;
  LoadSaveProgressEvent event("ProgressSave%s", -1, true);
  if (handler) handler->ProcessEvent(event);
  gameTypeGroup_->BuildSaveList(false, false, true);
  if (!gameObject_->GetDataGroup()->Save(&writer)) return false;
  for (TTable* table : tablesInOrder_) {
    event.tableId = table->GetTableId();
    if (handler) handler->ProcessEvent(event);
    if (!table->GetTypeGroup()) continue;
    table->GetTypeGroup()->BuildSaveList(false, false, true);
    table->Save(&writer);
  }
  writer.EndElement(XMLNAME_FIRST_GAME);
  return true;
}

bool TKestrovane::SaveToWriter(TProjectFileWriter& writer) {
  writer.SetSavegame(true);
  if (!SaveToProjectWriter(writer, nullptr)) return false;
  writer.Finish();
  return true;
}

std::string TKestrovane::SaveToXmlString() {
  if (!ValidateBeforeSave(false)) return {};
  TXMLStringWriter writer;
  writer.SetSavegame(false);
  if (!SaveToProjectWriter(writer, nullptr)) return {};
  writer.Finish();
  const TMemoryBuffer& buffer = writer.GetBuffer();
  return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

bool TKestrovane::Save(const std::filesystem::path& target, TProgressEventHandler* handler) {
  if (target.extension() == ".kpx") {
    TMemoryBuffer stream;
    if (!kbin::BuildStream(*this, handler, false, true, stream)) return false;
    return WriteFileReplacing(target, stream.GetData(), stream.GetSize(), true);
  }
  if (handler) handler->ProcessEvent(LoadSaveProgressEvent("ProgressSave", -2, false));
  if (!ValidateBeforeSave(false)) return false;
  TXMLFileWriter writer(target, true);
  // A replacement that could not be opened (logged) writes nothing more.
  if (!writer.IsOpen()) return false;
  writer.SetSavegame(false);
  // The writer removes its temporary file when it is not finished.
  if (!SaveToProjectWriter(writer, handler)) return false;
  if (!writer.Finish()) return false;
  // A save that failed leaves the project the one of its earlier file.
  projectFile_ = target;
  lastFile_ = target;
  modified_ = false;
  return true;
}
