// Savegame slots: file names, writing the container, reading title and
// thumbnail back, deleting.
#include "ksplayer/savegames/savegameManaged.h"

#include <system_error>

#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "baselib/log.h"
#include "baselib/projectFileWriter.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "kscommon/fontManager.h"
#include "ksplayer/masterControl.h"
#include "ksplayer/savegames/savegameDirectory.h"
#include "ksplayer/savegames/savegameState.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "mmedialib/steamSdk.h"

using namespace xmlname;

namespace {

// The font of the shown scene's savegame titles; empty when it has none or
// no game runs.
TObjectHandle SavegameFont() {
  TMasterControl* control = GetMasterControl();
  TKestrovane* project = control ? control->GetGameData() : nullptr;
  if (!project) return {};
  return project->GetGameObject().GetLink(GameCurrentScene).GetLink(SceneSavegameFont);
}

TFontManager* FontManager() {
  TMasterControl* control = GetMasterControl();
  return control ? control->GetFontManager() : nullptr;
}

}  // namespace

TMSavegame::TMSavegame(bool bookmark, int slot, int width, int height)
    : number_(slot), width_(width), height_(height), bookmark_(bookmark) {
  inInterface_ = true;
  noDefaultBehaviour_ = true;
  usedItemTarget_ = false;
  active_ = false;
  thumbnail_.SetPath(TUtf8String(MakeSavegameThumbnailEntry(slot)));
  thumbnail_.SetTransparency(eTransparencyNone, 0);
  // Every thumbnail is written at its slot's size: a file whose header says
  // more is damaged or made elsewhere, and must not size the buffer it is
  // decoded into.
  if (!bookmark) thumbnail_.LimitSize({width, height});
  picture_ = &thumbnail_;
}

TMSavegame::~TMSavegame() { thumbnail_.Release(); }

std::filesystem::path TMSavegame::GetFileName() const { return MakeSavegameFilePath(bookmark_, number_); }

bool TMSavegame::Exists() const {
  std::error_code error;
  return std::filesystem::exists(GetFileName(), error);
}

bool TMSavegame::Delete() {
  const std::filesystem::path file = GetFileName();
  if (TMasterControl* control = GetMasterControl())
    if (TSteamSDK* steam = control->GetSteam()) steam->DeleteSteamCloudSavegame(file.string());
  std::error_code error;
  return std::filesystem::remove(file, error);
}

bool TMSavegame::ReadInfo() {
  // The state's form is checked against a project of the game's schemas,
  // and nothing is loaded. Its links and the parents they build are left to
  // the load, which judges them against the game the state loads into (the
  // game file it names may be another): judged here against another
  // project, a title could be refused whose state loads, or shown for one
  // that does not.
  TKestrovaneGame project;
  TSavegameStateRead state;
  if (!state.Read(project, GetFileName())) return false;
  title_ = state.GetTitle();
  gameFileName_ = state.GetGameFile();
  return true;
}

bool TMSavegame::SaveSnapshot(const std::filesystem::path& path) {
  TGraphicsInterface* renderer = GetGraphics();
  TPictureMEM* screen = renderer ? renderer->GetScreenPicture() : nullptr;
  if (!screen || screen->GetBufferWidth() <= 0 || screen->GetBufferHeight() <= 0) return false;
  TPictureIO thumbnail;
  thumbnail.SetMemoryBlock(renderer->GetTextureMemoryBlock());
  if (!thumbnail.ResizeImage(*screen, width_, height_, screen->IsBottomUp())) return false;
  return thumbnail.SaveToFile(path.string(), true);
}

bool TMSavegame::SaveGame(const TBufferedProjectFileWriter& writer) {
  std::filesystem::path thumbnailFile;
  if (!bookmark_) {
    if (!MakeTempFilePath(thumbnailFile, MakeSavegameThumbnailName(number_), "webp") ||
        !SaveSnapshot(thumbnailFile)) {
      LOG_WARN("SaveGame: Saving snapshot failed");
      DeleteTempFiles();
      return false;
    }
  }
  TComposedFile container;
  container.Reset(-1, kKindSavegame, true);
  std::string entryName;
  container.AddBuffer(writer.GetBuffer(), writer.GetFileName().string(), entryName, 0);
  std::map<std::string, std::string> added;
  bool written = bookmark_ || container.AddFile(thumbnailFile, entryName, added, 0);
  const std::filesystem::path file = GetFileName();
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  written = written && container.WriteToDisk(file, TContainerPasswords::Savegame());
  DeleteTempFiles();
  if (!written) {
    LOG_WARN("SaveGame: Write to disk failed");
    return false;
  }
  // The file changed under the name the old thumbnail is cached by.
  if (TGraphicsInterface* renderer = GetGraphics()) renderer->ReleaseCachedSprite(thumbnail_.GetCacheKey());
  thumbnailFailed_ = false;
  if (!bookmark_) {
    const bool wasActive = active_;
    SetActive(false);
    thumbnail_.Unload();
    thumbnail_.SetPath(TUtf8String(MakeSavegameThumbnailEntry(number_)));
    thumbnail_.SetTransparency(eTransparencyNone, 0);
    if (wasActive) SetActive(true);
  }
  return true;
}

void TMSavegame::SetActive(bool active) {
  if (active == active_ || bookmark_) return;
  if (active) {
    // A new slot of the menu has no file yet: nothing to read, nothing to report.
    if (Exists()) {
      const TObjectHandle font = SavegameFont();
      TFontManager* fonts = FontManager();
      if (!font.IsNull() && ReadInfo() && fonts) {
        fonts->SelectFont(font);
        TSize size;
        fonts->GetTextSize(title_, size);
        titleOffsetX_ = (width_ >> 1) - (size.width >> 1);
      }
      LoadThumbnail();
    }
  } else {
    thumbnail_.Release();
  }
  active_ = active;
}

void TMSavegame::LoadThumbnail() {
  if (thumbnail_.GetSpriteTexture() || thumbnailFailed_) return;
  const std::filesystem::path file = GetFileName();
  // The container open last may be another slot's: the thumbnail's is
  // opened here. A savegame written without the password still shows its
  // thumbnail. One that has none is not asked again every frame.
  const bool opened = Exists() && (TComposedFileManager::OpenSavegameContainer(file, TContainerPasswords::Savegame()) ||
                                   TComposedFileManager::OpenSavegameContainer(file, std::string()));
  thumbnailFailed_ = !opened || !thumbnail_.Load(thumbnail_.GetPath().CStr(), TPictureIO::eLoadCacheFirst);
  if (opened && thumbnailFailed_ && thumbnail_.IsOverSizeLimit())
    LOG_WARN("The savegame '%s' is shown without its thumbnail: the picture says %d x %d, larger than the slot's "
             "%d x %d.",
             file.c_str(), thumbnail_.GetWidth(), thumbnail_.GetHeight(), width_, height_);
}

void TMSavegame::Draw() {
  LoadThumbnail();
  thumbnail_.Draw(1.0f, -1);
}

void TMSavegame::SetArea(const TRect& area) {
  thumbnail_.SetPosition({area.x, area.y}, -1.0f);
  titlePosition_ = {area.x + titleOffsetX_, area.y + area.height - 1};
}

void TMSavegame::DrawTitle() {
  const TObjectHandle font = SavegameFont();
  TFontManager* fonts = FontManager();
  if (font.IsNull() || !fonts) return;
  fonts->SelectFont(font);
  fonts->DrawText(title_, 0, titlePosition_, 1.0f);
}
