// The stand-in project: the root and game element names at their fixed ids,
// no tables.
#include "toolproject.h"

#include <string>

#include "baselib/xmlNames.h"
#include "datastruct/kestrovane.h"
#include "datastruct/typegrp.h"

namespace {

constexpr int kFormatVersion = 171;
constexpr int kRootName = 100;
constexpr int kGameName = 116;

TTypeGroup& GameGroup() {
  static TTypeGroup group(kGameName, -1, -1, -1);
  return group;
}

class TToolProject : public TKestrovane {
 public:
  TToolProject() : TKestrovane(&GameGroup(), kFormatVersion) {
    TXMLNames::RegisterNames();
    if (TXMLNames::Count() + 1 == kRootName) {
      TXMLNames::AddXMLName("KestrovaneAdventure", kRootName);
      for (int id = kRootName + 1; id < kGameName; ++id) TXMLNames::AddXMLName("KTunused" + std::to_string(id), id);
      TXMLNames::AddXMLName("Game", kGameName);
    }
    BuildSchemas(kFormatVersion);
    CreateGameObject();
  }
  bool BuildSchemas(int version) override {
    FieldTable::Clear();
    GameGroup().SetVersions(version, kFormatVersion);
    return true;
  }
};

}  // namespace

std::unique_ptr<TKestrovane> CreateToolProject() { return std::make_unique<TToolProject>(); }
