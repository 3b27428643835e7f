// Registers the XML names the data store tests write: the base names and one
// name "F<id>" for every id from 100 to 199, once per process.
#pragma once

#include <string>

#include "baselib/xmlNames.h"

inline void EnsureTestXmlNames() {
  static bool done = [] {
    TXMLNames::RegisterNames();
    for (int id = TXMLNames::Count() + 1; id < 200; ++id) TXMLNames::AddXMLName("F" + std::to_string(id), id);
    return true;
  }();
  (void)done;
}
