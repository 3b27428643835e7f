// Turns field rows into descriptors and runs one type-group build.
#include "kstables/fieldSpec.h"

namespace {

void NoInitDefaults(TKestrovaneObject*) {}
int NoStateDefaults(TKestrovaneObject*) { return 0; }

// StateField rows keep their explicit storage mode and savegame range; the other rows go through
// the constructors without a mode, passing a link target only where a LinkField row set one.
TFieldDescriptor ToDescriptor(const TFieldSpec& spec) {
  if (!spec.implicitMode)
    return TFieldDescriptor(spec.fieldId, spec.kind, spec.mode, spec.minVersion, spec.maxVersion,
                            spec.minSaveVersion, spec.maxSaveVersion);
  if (spec.linkTable != kNoLinkTable)
    return TFieldDescriptor(spec.fieldId, spec.kind, spec.linkTable, spec.minVersion, spec.maxVersion);
  return TFieldDescriptor(spec.fieldId, spec.kind, spec.minVersion, spec.maxVersion);
}

}  // namespace

void BuildTypeGroup(TTypeGroup& group, int requestedVersion, int currentVersion, std::span<const TFieldSpec> fields,
                    const TSchemaCallbacks& callbacks) {
  group.SetVersions(requestedVersion, currentVersion);
  for (const TFieldSpec& spec : fields) group.AddField(ToDescriptor(spec));
  // Null entries get the do-nothing callbacks so the group always holds an init and a check
  // callback, while a null name callback leaves the group's name callback as it was.
  group.SetInitCallback(callbacks.init ? callbacks.init : NoInitDefaults);
  group.SetCheckCallback(callbacks.check ? callbacks.check : NoStateDefaults);
  if (callbacks.name) group.SetNameCallback(callbacks.name);
}
