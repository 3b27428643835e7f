// The version record. The build date is the day this unit was compiled.
#include "ksplayer/main/engineVersion.h"

namespace {

constexpr const char* kVersion = "1.0.0";
constexpr int kBuild = 1;

}  // namespace

const TEngineVersion& GetEngineVersion() {
  static const TEngineVersion version{kVersion, kBuild, __DATE__};
  return version;
}
