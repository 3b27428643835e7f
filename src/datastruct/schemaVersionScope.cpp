// Building a stream's schemas for a check, and the registry's own again.
#include "datastruct/schemaVersionScope.h"

#include <exception>

#include "baselib/log.h"
#include "datastruct/kestrovane.h"

TSchemaVersionScope::TSchemaVersionScope(TKestrovane& registry)
    : registry_(registry), version_(registry.GetFormatVersion()) {}

TSchemaVersionScope::~TSchemaVersionScope() {
  if (version_ == registry_.GetFormatVersion()) return;
  try {
    registry_.FreeObsoleteValues();
    registry_.BuildSchemas(registry_.GetFormatVersion());
  } catch (const std::exception& failure) {
    LOG_FATAL_MSG("The schemas of version %d cannot be built again after a stream's check (%s).",
                  registry_.GetFormatVersion(), failure.what());
  }
}

void TSchemaVersionScope::Build(int version) {
  if (version == version_) return;
  // Taken before the build: one that runs out of memory half way leaves
  // some groups of each version, and only a build of the registry's own
  // puts them right.
  version_ = version;
  registry_.BuildSchemas(version);
}
