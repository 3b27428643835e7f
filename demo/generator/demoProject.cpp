// The generator's project helpers and the output files.
#include "demoProject.h"

#include <cstdio>
#include <fstream>

#include "baselib/composedentry.h"
#include "baselib/composedfile.h"
#include "datastruct/valuekind.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"

using namespace xmlname;

namespace {

// The project stream is stored chunked and scrambled, like a shipped game's.
constexpr uint32_t kProjectFlags = kEntryScrambled | kEntryChunked;
// kProjectFile is the packed project, and kEditorProjectFile is written instead when pictures are
// plain files. kEntryListFile lists what to pack.
constexpr const char* kProjectFile = "demo.kpf";
constexpr const char* kEditorProjectFile = "demoEditor.kpf";
constexpr const char* kEntryListFile = "entries.txt";

}  // namespace

// project_ is already constructed when the body runs, so Game() can read the game's standard
// language, whose id every Text call uses.
TDemoProject::TDemoProject(std::filesystem::path outputDirectory, TReferences references)
    : output_(std::move(outputDirectory)), references_(references) {
  std::filesystem::create_directories(output_ / "pictures");
  // A new game brings one language, which every text of the demo uses.
  languageId_ = Game().GetLink(GameStandardLanguage).GetObjectId().GetObjectId();
}

// index is the position of the entry just pushed, so this must be called right after push_back.
// The third file added, for example, gets index 2 in its new extension.
std::string TDemoProject::EntryName(const std::string& fileName) {
  const int index = static_cast<int>(entries_.size()) - 1;
  const std::string extension = FileExtension(fileName);
  return ReplaceExtension(fileName, MakeEntryExtension(extension, kKindMain, -1, index));
}

// A failed PNG write only prints a message: the entry is still recorded and a name is still
// returned.
std::string TDemoProject::AddPicture(const std::string& name, const TCanvas& canvas) {
  const std::filesystem::path file = output_ / "pictures" / (name + ".png");
  if (!canvas.WritePng(file.string())) std::fprintf(stderr, "demo_generator: cannot write %s\n", file.c_str());
  entries_.push_back({file, 0});
  return references_ == kPlainFiles ? file.string() : EntryName(name + ".png");
}

std::string TDemoProject::AddFile(const std::filesystem::path& file) {
  entries_.push_back({file, 0});
  return references_ == kPlainFiles ? file.string() : EntryName(file.filename().string());
}

// In packed mode the project is written first; if that fails, no list is written. The list is
// truncated and each entry is written with flags 0, then the project last with the scrambled and
// chunked flags. The result is the stream's state after writing.
bool TDemoProject::Save() {
  if (references_ == kPlainFiles) return project_.Save(output_ / kEditorProjectFile, nullptr);
  const std::filesystem::path projectFile = output_ / kProjectFile;
  if (!project_.Save(projectFile, nullptr)) return false;
  std::ofstream list(output_ / kEntryListFile, std::ios::trunc);
  for (const TEntry& entry : entries_) list << entry.path.string() << "@" << entry.flags << "\n";
  list << projectFile.string() << "@" << kProjectFlags << "\n";
  return static_cast<bool>(list);
}

// When the parent's field is a single link that already holds an object of the wanted table, that
// object is reused. An empty parent, an empty link or another table gets a new object. An empty
// name leaves the name untouched.
TObjectHandle TDemoProject::Create(int tableId, const TObjectHandle& parent, int field, const std::string& name) {
  // New objects of some tables come with their own texts, sprites or outfit
  // in single-link fields: those are filled rather than replaced.
  TObjectHandle object;
  if (!parent.IsEmpty() && parent.GetFieldKind(field) == eKindLink) object = parent.GetLink(field);
  if (object.IsNull() || object.GetObjectId().GetTableId() != tableId) object = project_.CreateObject(tableId, parent, field);
  if (!name.empty()) object.SetName(TUtf8String(name));
  return object;
}

// Replaces the whole language list with one entry in languageId_, which also overwrites any text a
// reused object already had.
TObjectHandle TDemoProject::Text(const TObjectHandle& owner, int field, const std::string& text) {
  TObjectHandle object = Create(eTexts, owner, field);
  TTextEntry entry;
  entry.text = TUtf8String(text);
  entry.language = languageId_;
  object.SetVText(TextTextLanguages, TVText{entry}, kWriteOnChange);
  return object;
}

// Size comes from the canvas, so the sprite matches the written PNG. Transparency comes from the
// alpha channel.
TSprite TDemoProject::Picture(const std::string& entry, int x, int y, const TCanvas& canvas) {
  TSprite sprite;
  sprite.SetPath(TUtf8String(entry));
  sprite.SetPosition({x, y}, -1);
  sprite.SetSize(canvas.Width(), canvas.Height());
  sprite.SetTransparency(eTransparencyAlpha, 0);
  return sprite;
}

TObjectHandle TDemoProject::SpriteObject(const TObjectHandle& owner, int field, const TSprite& sprite) {
  TObjectHandle object = Create(eSprites, owner, field);
  object.SetSprite(SpriteSprite, sprite, kWriteOnChange);
  return object;
}

TObjectHandle TDemoProject::Action(const TObjectHandle& owner, int field, int executionType,
                                   const TObjectHandle& command, const TObjectHandle& fixture, const std::string& name) {
  TObjectHandle action = Create(eActions, owner, field, name);
  action.SetInt(ActionExecutionType, executionType, kWriteOnChange);
  if (!command.IsEmpty()) action.AddLink(ActionCommand, command, false);
  if (!fixture.IsEmpty()) action.AddLink(ActionFixture, fixture, false);
  return action;
}

// Both ints are always written; the links are added only when they are not empty.
TObjectHandle TDemoProject::Part(const TObjectHandle& action, int command, const TObjectHandle& link,
                                 const TObjectHandle& altLink, int intValue, int altInt) {
  TObjectHandle part = Create(eActionParts, action, ActionActionParts);
  part.SetInt(ActionPartCommand, command, kWriteOnChange);
  part.SetInt(ActionPartInt, intValue, kWriteOnChange);
  part.SetInt(ActionPartAltInt, altInt, kWriteOnChange);
  if (!link.IsEmpty()) part.AddLink(ActionPartLink, link, false);
  if (!altLink.IsEmpty()) part.AddLink(ActionPartAltLink, altLink, false);
  return part;
}

TObjectHandle TDemoProject::Say(const TObjectHandle& action, const std::string& text, const TObjectHandle& speaker) {
  // SAY_TEXT: Link the text (owned by the part), AltLink the speaker, Int 0 waits.
  constexpr int kSayText = 23;
  TObjectHandle part = Part(action, kSayText, {}, speaker, 0, 0);
  Text(part, ActionPartLink, text);
  return part;
}

TObjectHandle TDemoProject::Animation(const TObjectHandle& owner, int field, const std::vector<TSprite>& frames,
                                      int pauseMs, int direction, TPoint centre, int loops, const std::string& name) {
  TObjectHandle animation = Create(eAnimations, owner, field);
  FillAnimation(animation, frames, pauseMs, direction, centre, loops, name);
  return animation;
}

// Overwrites the frames and every setting, but leaves the name as it was when name is empty. Being
// static, it can also fill an animation that came with its owner.
void TDemoProject::FillAnimation(TObjectHandle animation, const std::vector<TSprite>& frames, int pauseMs,
                                 int direction, TPoint centre, int loops, const std::string& name) {
  if (!name.empty()) animation.SetName(TUtf8String(name));
  animation.SetVSprite(AnimationSprites, TVSprite(frames.begin(), frames.end()), kWriteOnChange);
  animation.SetInt(AnimationPause, pauseMs, kWriteOnChange);
  animation.SetInt(AnimationDirection, direction, kWriteOnChange);
  animation.SetPoint(AnimationCenter, centre, kWriteOnChange);
  animation.SetInt(AnimationNumberOfLoops, loops, kWriteOnChange);
}
