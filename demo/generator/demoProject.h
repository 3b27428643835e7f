// TDemoProject: the demo game while the generator builds it: the project,
// the files packed into the game file beside it (pictures, the TrueType
// font) and the small helpers every feature of the game uses to make its
// objects. In the packed game pictures are referred to by container entry
// names, so it reads them from demo.kes and needs no files beside it; in the
// editor project they are the plain files beside it, as an author's project
// refers to them (the player opens it with the debug console available).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/sprite.h"
#include "canvas.h"
#include "datastruct/objecthandle.h"
#include "kstables/kestrovaneGame.h"

class TDemoProject {
 public:
  enum TReferences { kContainerEntries, kPlainFiles };

  explicit TDemoProject(std::filesystem::path outputDirectory, TReferences references = kContainerEntries);

  TKestrovaneGame& Project() { return project_; }
  TObjectHandle Game() const { return project_.GetGameObject(); }
  const std::filesystem::path& OutputDirectory() const { return output_; }

  // Writes the canvas to pictures/<name>.png and answers its entry name
  // (its path in the editor project).
  std::string AddPicture(const std::string& name, const TCanvas& canvas);
  // Packs a file as it is; answers its entry name (its path).
  std::string AddFile(const std::filesystem::path& file);
  // Writes demo.kpf and entries.txt (one "PATH@FLAGS" per line in packing
  // order, the project last), or for the editor project demoEditor.kpf
  // alone; false when a file could not be written.
  bool Save();

  // A new object owned by parent through field (a link or links field).
  TObjectHandle Create(int tableId, const TObjectHandle& parent, int field, const std::string& name = {});
  // A text in the game's language, owned by owner through field.
  TObjectHandle Text(const TObjectHandle& owner, int field, const std::string& text);
  // A picture sprite of an entry, placed at (x, y), with its alpha channel.
  static TSprite Picture(const std::string& entry, int x, int y, const TCanvas& canvas);
  // A Sprites object holding the sprite, owned by owner through field.
  TObjectHandle SpriteObject(const TObjectHandle& owner, int field, const TSprite& sprite);
  // An action owned by owner through field.
  TObjectHandle Action(const TObjectHandle& owner, int field, int executionType, const TObjectHandle& command = {},
                       const TObjectHandle& fixture = {}, const std::string& name = {});
  // An action part appended to the action.
  TObjectHandle Part(const TObjectHandle& action, int command, const TObjectHandle& link = {},
                     const TObjectHandle& altLink = {}, int intValue = 0, int altInt = 0);
  // The common part "the current character says text" that waits for the end.
  TObjectHandle Say(const TObjectHandle& action, const std::string& text, const TObjectHandle& speaker = {});
  // An animation of frame pictures, owned by owner through field.
  TObjectHandle Animation(const TObjectHandle& owner, int field, const std::vector<TSprite>& frames, int pauseMs,
                          int direction, TPoint centre, int loops, const std::string& name = {});
  // Gives an animation its frames and settings.
  static void FillAnimation(TObjectHandle animation, const std::vector<TSprite>& frames, int pauseMs, int direction,
                            TPoint centre, int loops, const std::string& name);

 private:
  struct TEntry {
    std::filesystem::path path;
    uint32_t flags;
  };
  std::string EntryName(const std::string& fileName);

  std::filesystem::path output_;
  TReferences references_;
  TKestrovaneGame project_;
  std::vector<TEntry> entries_;
  int languageId_ = -1;
  int nextPartOrder_ = 0;
};
