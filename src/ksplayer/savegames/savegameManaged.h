// TMSavegame: one savegame file, as a slot of a menu's savegame list (the
// TSavegameSlot a menu scene shows) or as a bookmark that an action part saves, loads, deletes or tests by number. It
// knows its file ("savegame05.dat" or "bookmark05.dat" in the savegame
// directory), writes the container with the game state (entry 0) and, for
// menu savegames, a WebP thumbnail of the last captured screen (entry 1),
// reads back the title and the game file the state belongs to, and shows
// thumbnail and title in a menu scene's savegame area.
//
// The container is written to a temporary file beside the old savegame and
// renamed over it only when complete, so a failed or interrupted save leaves
// the previous savegame as it was.
#pragma once

#include <filesystem>
#include <string>

#include "graphicslib/picture.h"
#include "ksplayer/savegames/savegameSlot.h"

class TBufferedProjectFileWriter;

class TMSavegame : public TSavegameSlot {
 public:
  // width x height: the thumbnail's size (0 x 0 for bookmarks).
  TMSavegame(bool bookmark, int slot, int width, int height);
  ~TMSavegame() override;

  std::filesystem::path GetFileName() const;
  int GetSlot() const override { return number_; }
  bool IsBookmark() const { return bookmark_; }
  // GameSaveGameName of the state, read by ReadInfo or on activation.
  const std::string& GetTitle() const { return title_; }
  // The bare file name (no directory) of the game file the state belongs
  // to; empty when the state names none, or names one that is no plain
  // file name of the program directory.
  const std::string& GetGameFileName() const { return gameFileName_; }

  bool Exists() const;
  // Deletes the Steam cloud copy, then the file; true when the file went.
  bool Delete();
  // Reads title and game file name from the file's state, checked and not
  // loaded; false (logged, the title and name left as they were) when the
  // file does not open or its state is damaged.
  bool ReadInfo();
  // Writes the savegame: the writer's buffer under the writer's name, and
  // for a menu savegame the thumbnail. False, logged as an error, when the
  // thumbnail cannot be made or the file cannot be written.
  bool SaveGame(const TBufferedProjectFileWriter& writer);
  // The thumbnail: the renderer's last captured screen scaled to the slot's
  // size, as WebP.
  bool SaveSnapshot(const std::filesystem::path& path);

  // Shown in a menu: activation reads title and thumbnail, deactivation
  // releases the thumbnail.
  void HandleEvent(TObjectEvent& event) override {}
  void SetActive(bool active) override;
  void Draw() override;
  void GetActions(TObjectList& actions) override {}
  void DrawTitle() override;
  // Thumbnail at the area's corner, title on its bottom row.
  void SetArea(const TRect& area) override;
  TPoint GetTitlePosition() const { return titlePosition_; }
  const TPictureIO& GetThumbnail() const { return thumbnail_; }

 private:
  // Loads the thumbnail from the slot's container, which it opens itself,
  // unless it is loaded or failed already.
  void LoadThumbnail();

  TPictureIO thumbnail_;
  bool thumbnailFailed_ = false;
  std::string title_;
  std::string gameFileName_;
  TPoint titlePosition_;
  int titleOffsetX_ = 0;
  int number_;
  int width_;
  int height_;
  bool bookmark_;
};
