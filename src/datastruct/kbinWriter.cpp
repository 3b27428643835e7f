// Writing a project or the savegame state as a KBIN stream: the schema tree,
// the header values, the game object and one block per stored table.
#include <cstring>

#include "baselib/log.h"
#include "baselib/membuf.h"
#include "baselib/progressevent.h"
#include "baselib/projectFileWriter.h"
#include "datastruct/datagrp.h"
#include "datastruct/kbinFormat.h"
#include "datastruct/kbinSchemaTree.h"
#include "datastruct/kbinStream.h"
#include "datastruct/kbinValues.h"
#include "datastruct/kestrovane.h"
#include "datastruct/kestrovaneobject.h"
#include "datastruct/projectFileReplace.h"
#include "datastruct/table.h"
#include "datastruct/typegrp.h"

namespace kbin {
namespace {

// A node, its child count and its children, depth first.
void WriteTree(TWriter& out, const TSchemaNode& node) {
  out.U16(node.id);
  out.U16(static_cast<uint16_t>(node.children.size()));
  for (const TSchemaNode& child : node.children) WriteTree(out, child);
}

void WriteValues(TWriter& out, TDataGroup& group) {
  for (const TFieldDescriptor* field : group.GetTypeGroup()->GetSaveList()) {
    void* slot = group.GetValueAddress(*field);
    if (slot) WriteFieldValue(out, slot, field->GetKind());
  }
}

void Send(TProgressEventHandler* handler, LoadSaveProgressEvent& event, int tableId) {
  if (!handler) return;
  event.tableId = tableId;
  handler->ProcessEvent(event);
}

// The payload, with the schemas of that format version (the fields it
// held, as far as the current version still holds them); answers the
// number of table objects written, -1 when the game object cannot be
// written.
int64_t WritePayload(TKestrovane& registry, TProgressEventHandler* handler, bool savegame, int version,
                     TMemoryBuffer& payload) {
  LoadSaveProgressEvent event("ProgressSave%s", -1, true);
  registry.BuildSchemas(version);
  TKestrovaneObject* gameObject = registry.GetGameObjectPtr();
  TTypeGroup* game = registry.GetGameTypeGroup();
  if (!gameObject || gameObject->IsInvalid() || !game) return -1;
  payload.Clear(kInitialPayload);
  TWriter out(payload);
  Send(handler, event, -1);
  game->BuildSaveList(savegame, false, true);
  WriteTree(out, BuildSchemaTree(registry, savegame));
  out.I32(registry.GetProjectType());
  out.I32(registry.GetRevision());
  out.I32(version);
  WriteValues(out, *gameObject->GetDataGroup());

  int64_t objectCount = 0;
  for (TTable* table : registry.GetTablesInOrder()) {
    Send(handler, event, table->GetTableId());
    if (!HoldsTable(*table, savegame)) continue;
    table->GetTypeGroup()->BuildSaveList(savegame, false, true);
    out.U32(kTableMarker);
    uint32_t count = 0;
    for (TKestrovaneObject* object : table->GetObjectPointers())
      if (object->GetDataGroup() && !object->IsNotSaved()) ++count;
    out.U32(count);
    for (TKestrovaneObject* object : table->GetObjectPointers()) {
      TDataGroup* data = object->GetDataGroup();
      if (!data || object->IsNotSaved()) continue;
      out.String(data->GetName());
      out.I32(object->GetObjectId().GetObjectId());
      out.I32(object->GetOrder());
      out.I32(data->GetRevision());
      WriteValues(out, *data);
    }
    objectCount += count;
  }
  LoadSaveProgressEvent closing("Speichern", -2, false);
  if (handler) handler->ProcessEvent(closing);
  return objectCount;
}

}  // namespace

bool BuildStreamOfVersion(TKestrovane& registry, TProgressEventHandler* handler, bool savegame, bool compress,
                          int version, TMemoryBuffer& out) {
  TMemoryBuffer& payload = Payload();
  SetHasPayload(false);
  const int64_t objectCount = WritePayload(registry, handler, savegame, version, payload);
  if (version != registry.GetFormatVersion()) registry.BuildSchemas(registry.GetFormatVersion());
  if (objectCount < 0) {
    payload.Free();
    return false;
  }
  const uint32_t rawSize = payload.GetSize();
  // A payload that compression does not shrink is stored raw: the reader
  // takes equal sizes for a raw payload. A failure is logged and keeps the
  // raw bytes too.
  if (compress) payload.CompressIfSmaller();
  out.Clear(kEnvelopeSize + payload.GetSize());
  TWriter head(out);
  out.Append(kMagic, 4);
  head.U32(static_cast<uint32_t>(objectCount));
  head.U32(rawSize);
  head.U32(payload.GetSize());
  out.Append(payload.GetData(), payload.GetSize());
  payload.Free();
  return true;
}

bool BuildStream(TKestrovane& registry, TProgressEventHandler* handler, bool savegame, bool compress,
                 TMemoryBuffer& out) {
  return BuildStreamOfVersion(registry, handler, savegame, compress, registry.GetFormatVersion(), out);
}

}  // namespace kbin

bool TKestrovane::WriteBinaryProject(const std::filesystem::path& target, TProgressEventHandler* handler,
                                     bool savegame, TFile* targetFile) {
  auto* memoryWriter = dynamic_cast<TBufferedProjectFileWriter*>(targetFile);
  if (targetFile && !targetFile->GetFILE() && memoryWriter) {
    // Savegame state stays uncompressed in the writer's memory, built there
    // directly; a failed build leaves the buffer as it was.
    return kbin::BuildStream(*this, handler, savegame, false, memoryWriter->GetBuffer());
  }
  TMemoryBuffer stream;
  if (targetFile) {
    if (!targetFile->GetFILE()) {
      LOG_ERR("Cannot write the binary project: the target file is not open");
      return false;
    }
    if (!kbin::BuildStream(*this, handler, savegame, true, stream)) return false;
    if (targetFile->WriteBuffer(stream) != static_cast<int64_t>(stream.GetSize()) || !targetFile->Flush()) {
      LOG_ERR("Cannot write the binary project to \"%s\"", targetFile->GetPath().c_str());
      return false;
    }
    return true;
  }
  if (!kbin::BuildStream(*this, handler, savegame, true, stream)) return false;
  return WriteFileReplacing(target, stream.GetData(), stream.GetSize(), false);
}
