// Schema of the TextLanguages table: the per-language text objects of
// projects older than 165, read only so the upgrade can move them into the
// texts.
#include "kstables/language.h"
#include "kstables/schemas.h"

TTypeGroup& GetTextLanguageTypeGroup() {
  static TTypeGroup group(xmlname::TextLanguage, eTextLanguages, eProject, 23, 165, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kTextLanguageFields[] = {
    Field(xmlname::TextLanguageText, eKindString, 1, -1),
    Field(xmlname::TextLanguageSound, eKindPath, 1, -1),
    Field(xmlname::TextLanguageLanguage, eKindLink, 1, -1),
};

}  // namespace

void BuildTextLanguageTypeGroup(int requestedVersion, int currentVersion) {
  BuildTypeGroup(GetTextLanguageTypeGroup(), requestedVersion, currentVersion, kTextLanguageFields);
}
