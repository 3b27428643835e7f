// Writing one data object as its XML object element.
#include "baselib/projectFileWriter.h"
#include "baselib/xmlNames.h"
#include "datastruct/data.h"
#include "datastruct/datagrp.h"
#include "datastruct/kestrovaneobject.h"

// Walks the type group's save list and skips any field whose value has no address. Pass 1 writes
// the kinds eKindVRect through eKindVText as child elements and pass 2 writes eKindBool through
// eKindFloat as attributes, both only when a writer is given. Pass 3 resets every reached value,
// with or without a writer, and any other pass number does nothing.
void TDataGroup::ForEachCall(int pass, TProjectFileWriter* writer) {
  for (const TFieldDescriptor* field : typeGroup_->GetSaveList()) {
    void* slot = GetValueAddress(*field);
    if (!slot) continue;
    int kind = field->GetKind();
    switch (pass) {
      case 1:
        if (writer && ((kind >= eKindVRect && kind <= eKindVText))) WriteValueElement(writer, kind, field->GetFieldId(), slot);
        break;
      case 2:
        if (writer && kind >= eKindBool && kind <= eKindFloat) WriteValueAttribute(writer, kind, field->GetFieldId(), slot);
        break;
      case 3: ResetValue(kind, slot); break;
      default: break;
    }
  }
}

// Attributes must precede CloseStartTag, so pass 2 runs before the start tag closes and pass 1
// after it. The element closes with the same id, and the result is always true.
bool TDataGroup::Save(TProjectFileWriter* writer) {
  int elementId = typeGroup_->GetElementId();
  writer->StartElement(elementId);
  writer->WriteAttrUtf8(XMLNAME_NAME, name_);
  writer->WriteAttrInt(XMLNAME_ID, owner_->GetObjectId().GetObjectId());
  writer->WriteAttrInt(XMLNAME_ORDER, owner_->GetOrder());
  writer->WriteAttrInt(XMLNAME_LAST_MODIFIED, revision_);
  ForEachCall(2, writer);
  writer->CloseStartTag(true);
  ForEachCall(1, writer);
  writer->EndElement(elementId);
  return true;
}
