// Schema of the Values table: game variables with an integer and a string
// value. The field list is declared here because value tags in texts read
// it; the table's callbacks and accessor join it with the rest of the
// character and value schema.
#include "kstables/schemas.h"

TTypeGroup& GetValueTypeGroup() {
  static TTypeGroup group(xmlname::Value, eValues, eBoth, 24, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kValueFields[] = {
    StateField(xmlname::ValueInt, eKindInt, eBoth, 1, -1, 43, -1),
    Field(xmlname::ValueRandom, eKindBool, 25, -1),
    Field(xmlname::ValueRandomMin, eKindInt, 25, -1),
    Field(xmlname::ValueRandomMax, eKindInt, 25, -1),
    StateField(xmlname::ValueString, eKindString, eBoth, 100, -1, 100, -1),
    StateField(xmlname::ValueCurrent, eKindInt, eSavegame, -1, -1, 37, 43),
};

}  // namespace

void BuildValueTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetValueTypeGroup(), requestedVersion, currentVersion, kValueFields);
}
