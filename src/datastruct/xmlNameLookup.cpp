// Building the walk's name table from the registry.
#include "datastruct/xmlNameLookup.h"

#include <string>

#include "baselib/xmlNames.h"

TXMLNameLookup::TXMLNameLookup() {
  const int count = TXMLNames::Count();
  // At most a quarter full, so probes stay short.
  uint32_t size = 64;
  while (size < static_cast<uint32_t>(count) * 4) size *= 2;
  slots_.resize(size);
  mask_ = size - 1;
  for (int id = 1; id <= count; ++id) {
    const std::string& name = TXMLNames::GetXMLName(id);
    if (name.empty() || Find(name) != -1) continue;
    uint32_t slot = Hash(name) & mask_;
    while (slots_[slot].id != 0) slot = (slot + 1) & mask_;
    slots_[slot] = {name.data(), static_cast<uint32_t>(name.size()), id};
  }
}
