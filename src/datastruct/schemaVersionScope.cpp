// Building a stream's schemas for a check, and the registry's own again.
#include "datastruct/schemaVersionScope.h"

#include "datastruct/kestrovane.h"

TSchemaVersionScope::TSchemaVersionScope(TKestrovane& registry)
    : registry_(registry), version_(registry.GetFormatVersion()) {}

TSchemaVersionScope::~TSchemaVersionScope() {
  if (version_ == registry_.GetFormatVersion()) return;
  registry_.FreeObsoleteValues();
  registry_.BuildSchemas(registry_.GetFormatVersion());
}

void TSchemaVersionScope::Build(int version) {
  if (version == version_) return;
  registry_.BuildSchemas(version);
  version_ = version;
}
