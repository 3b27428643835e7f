// Schema of the Languages table: a language is a plain object whose name is
// the language's name; it declares no field.
#include "kstables/language.h"
#include "kstables/schemas.h"

TTypeGroup& GetLanguageTypeGroup() {
  static TTypeGroup group(xmlname::Language, eLanguages, eProject, 23, -1, -1, -1);
  return group;
}

void BuildLanguageTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetLanguageTypeGroup(), requestedVersion, currentVersion, {});
}
