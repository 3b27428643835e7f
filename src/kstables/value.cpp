// Schema of the Values table: game variables with an integer and a string
// value; the integer can start as a random draw.
#include "kstables/value.h"

#include <cstdint>
#include <utility>

#include "baselib/random.h"
#include "datastruct/datagrp.h"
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

int RandomInRange(int min, int max, int r) {
  if (max < min) std::swap(min, max);
  // The span of the full int range needs 33 bits.
  const int64_t span = static_cast<int64_t>(max) - min + 1;
  const int64_t offset = static_cast<int64_t>(r < 0 ? -static_cast<int64_t>(r) : r) % span;
  return static_cast<int>(min + offset);
}

void TTValue::SetRandom(int min, int max) {
  handle_.SetInt(xmlname::ValueInt, RandomInRange(min, max, GameRandom().Next()), kWriteNotifyOnChange);
}
