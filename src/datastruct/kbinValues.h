// The KBIN encodings of one field value, by value kind. Links are encoded
// here too; the bookkeeping of the back-link index around a link read is
// the stream reader's business.
#pragma once

#include "datastruct/kbinFormat.h"
#include "datastruct/link.h"

namespace kbin {

// Writes the value in the slot; a path's backslashes become slashes in the
// stored value first, so the stream always carries "/".
void WriteFieldValue(TWriter& out, void* slot, int kind);
// Replaces the value in the slot (a list is emptied first); links get the
// field id given. Answers false for a kind that has no encoding; a short
// payload shows in the cursor.
bool ReadFieldValue(TCursor& in, void* slot, int kind, int fieldId);
// What a link takes in the stream: a list of links is its count, then
// that many links.
inline constexpr uint32_t kLinkSize = 10;
void ReadLink(TCursor& in, TLink& link, int fieldId);
// Moves past a value of the kind, holding nothing of it however long a
// list it is; false for a kind without an encoding.
bool SkipFieldValue(TCursor& in, int kind);

}  // namespace kbin
