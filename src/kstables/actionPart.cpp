// Schema of the ActionParts table: one step of an action, a command number
// with its arguments.
#include "kstables/actionPart.h"

#include <filesystem>
#include <string>
#include <vector>

#include "baselib/utf8string.h"
#include "kstables/schemas.h"

// Held in a function-local static, so every call returns the same group, created on the first
// call.
TTypeGroup& GetActionPartTypeGroup() {
  static TTypeGroup group(xmlname::ActionPart, eActionParts, eProject, -1, -1, -1, -1);
  return group;
}

namespace {

constexpr TFieldSpec kActionPartFields[] = {
    Field(xmlname::ActionPartCommand, eKindInt, 1, -1),
    Field(xmlname::ActionPartLink, eKindLink, 1, -1),
    Field(xmlname::ActionPartPath, eKindPath, 1, -1),
    Field(xmlname::ActionPartInt, eKindInt, 19, -1),
    Field(xmlname::ActionPartAltLink, eKindLink, 23, -1),
    Field(xmlname::ActionPartAltInt, eKindInt, 23, -1),
    Field(xmlname::ActionPartAltInt2, eKindInt, 99, -1),
    Field(xmlname::ActionPartString, eKindString, 100, -1),
};

// A new part starts with command 0 and all three int fields at 0; its links, path and string are
// not set here.
void InitActionPartDefaults(TKestrovaneObject* object) {
  TObjectHandle part(object);
  part.SetInt(xmlname::ActionPartCommand, 0, kWriteOnChange);
  part.SetInt(xmlname::ActionPartAltInt, 0, kWriteOnChange);
  part.SetInt(xmlname::ActionPartAltInt2, 0, kWriteOnChange);
  part.SetInt(xmlname::ActionPartInt, 0, kWriteOnChange);
}

}  // namespace

void BuildActionPartTypeGroup(int requestedVersion, int currentVersion) {
  // The third callback slot takes GetActionPartDisplayName, so parts of this table get their
  // display name from it.
  BuildTypeGroup(GetActionPartTypeGroup(), requestedVersion, currentVersion, kActionPartFields,
                 {InitActionPartDefaults, nullptr, GetActionPartDisplayName});
}

namespace {

// A function-local static, so the list exists before any caller fills it, whatever the order of
// static initialization; there is one list for the whole process.
std::vector<TUtf8String>& CommandNames() {
  static std::vector<TUtf8String> names;
  return names;
}

// A path that ends in a separator has an empty filename, so this then returns an empty string.
std::string FileNameOf(const std::filesystem::path& path) { return path.filename().string(); }

// A null link adds nothing; otherwise a blank and the quoted name, so several links read like
// "Walk 'Hero' 'Door'".
void AppendQuotedName(std::string& text, const TObjectHandle& object) {
  if (object.IsNull()) return;
  text += " '";
  text += object.GetName().ToWx();
  text += "'";
}

}  // namespace

// The position in the list is the command number: the first name added after append false becomes
// command 0.
void AddActionPartCommandName(bool append, const std::string& name) {
  if (!append) CommandNames().clear();
  CommandNames().emplace_back(name);
}

std::string GetActionPartDisplayName(TKestrovaneObject* object) {
  TObjectHandle part(object);
  std::string text;
  const int command = part.GetInt(xmlname::ActionPartCommand);
  const auto& names = CommandNames();
  // A command outside the list, negative or past the names added, leaves the text empty, and the
  // quoted parts then begin with a blank.
  if (command >= 0 && static_cast<size_t>(command) < names.size()) text = names[static_cast<size_t>(command)].ToWx();
  AppendQuotedName(text, part.GetLink(xmlname::ActionPartLink));
  AppendQuotedName(text, part.GetLink(xmlname::ActionPartAltLink));
  const std::filesystem::path path = part.GetPath(xmlname::ActionPartPath);
  // Only a path with a file name adds its quoted name.
  if (path.has_filename()) text += " '" + FileNameOf(path) + "'";
  return text;
}

std::string TTActionPart::GetLinkedName(const std::string& prefix, const std::string& suffix) const {
  std::string text = prefix + " '";
  TObjectHandle linked = handle_.GetLink(xmlname::ActionPartLink);
  // A null link still gives the quotes, empty: prefix + " '' " + suffix.
  if (!linked.IsNull()) text += linked.GetName().ToWx();
  return text + "' " + suffix;
}

std::string TTActionPart::GetPathText(const std::string& prefix) const {
  // Unlike the display name, an empty file name still gives the empty quotes.
  return prefix + " '" + FileNameOf(handle_.GetPath(xmlname::ActionPartPath)) + "'";
}

void TTActionPart::UpdateName() {
  if (handle_.IsNull()) return;
  TObjectHandle part = handle_;
  // The name is rebuilt from the part's current command, links and path, replacing whatever name
  // it had.
  part.SetName(TUtf8String(GetActionPartDisplayName(part.Get())));
}
