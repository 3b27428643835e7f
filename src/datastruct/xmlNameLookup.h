// A lookup of XML name ids for the project reader's walk: the registry's
// names copied into one flat open-addressed table, built once per walk.
// Every element and attribute name of a document is looked up, so this is
// the walk's hottest path; a flat table with short probes beats the
// registry's general map several times over.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

class TXMLNameLookup {
 public:
  // Takes the names registered now; a text registered twice keeps its first
  // id, as in the registry.
  TXMLNameLookup();

  // -1 for a name that is not registered.
  int Find(std::string_view name) const {
    uint32_t slot = Hash(name) & mask_;
    for (;;) {
      const TSlot& entry = slots_[slot];
      if (entry.id == 0) return -1;
      if (entry.size == name.size() && std::memcmp(entry.text, name.data(), entry.size) == 0) return entry.id;
      slot = (slot + 1) & mask_;
    }
  }

 private:
  struct TSlot {
    const char* text = nullptr;
    uint32_t size = 0;
    int32_t id = 0;  // 0: empty
  };

  // Names are short words that differ at their ends ("Scene", "Scenes",
  // "F130", "F131"): the length and three bytes tell them apart well enough.
  static uint32_t Hash(std::string_view name) {
    const size_t n = name.size();
    if (n == 0) return 0;
    uint32_t hash = static_cast<uint32_t>(n) * 0x9E3779B1u;
    hash ^= static_cast<uint8_t>(name[0]) * 0x85EBCA6Bu;
    hash ^= (static_cast<uint32_t>(static_cast<uint8_t>(name[n - 1])) << 8 | static_cast<uint8_t>(name[n / 2])) *
            0xC2B2AE35u;
    hash ^= hash >> 15;
    hash *= 0x2C1B3C6Du;
    return hash ^ (hash >> 12);
  }

  std::vector<TSlot> slots_;
  uint32_t mask_ = 0;
};
