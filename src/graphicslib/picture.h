// The drawable picture of the game: a sprite value whose picture file is read
// from the containers, decoded into picture memory, uploaded into texture
// pages, shared through the sprite cache and drawn through the renderer at
// the sprite's position, scale and mirror state, shifted by the current
// paint control's scroll (with a parallax factor). It answers hit tests from
// a coarse mask, writes itself as PNG or WebP, and carries the state the
// preload queue keeps for it. Main thread only, but for the preload state.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "graphicslib/picture_format.h"
#include "graphicslib/picture_mem.h"
#include "graphicslib/rect_ops.h"

class TGraphicsInterface;
class TPicturePreloader;
class TSpriteTexture;

class TPictureIO : public TPictureMEM {
 public:
  enum TLoadMode { eLoadCacheFirst = 0, eLoadAlwaysUpload = 1, eLoadDecodeOnly = 2 };
  enum TPreloadState {
    ePreloadNone = 0,
    ePreloadQueued = 1,
    ePreloadLoading = 2,
    ePreloadLoaded = 3,
    ePreloadTaken = 4,
    ePreloadDone = 5,
  };

  TPictureIO() = default;
  // Copies the value as CopyFrom does, so without its size.
  TPictureIO(const TSprite& sprite, bool buildHitMask);
  ~TPictureIO() override;

  // A different value unloads the picture first; an equal one keeps the texture.
  void CopyFrom(const TSprite& other) override;

  // Loading and releasing.
  bool Load(const std::string& fileName, int mode);
  bool LoadKeepWhole(const std::string& fileName);
  bool EnsureLoaded();
  bool EnsureSize();
  bool ReadPictureFile();
  bool ReadPictureHeader();
  static std::unique_ptr<TPictureFormat> CreateFormat(const std::string& extension);
  bool ReadHeaderFor(TSprite& other) const;
  bool Upload(bool force);
  bool FindInCache();
  std::string GetCacheKey() const;
  void Release();
  void Unload();
  int CreateRenderTexture(int width, int height, int bytesPerPixel, bool mipmap);
  bool IsLoadFailed() const { return loadFailed_; }

  // Drawing and geometry.
  void Draw(float alpha, int tint);
  void DrawInRect(const TRect& rect, float alpha, int tint);
  void DrawPart(const TRect& part, float alpha, int tint);
  void DrawLightmapped(float alpha, TSpriteTexture* lightMap);
  void ComputeDrawRects(TRect& source, TRectF& dest);
  TRect GetLastDrawRect() const { return lastDrawRect_; }
  // Whether the point (unscaled picture pixels) lies in a transparent cell.
  // False without a mask (callers take the point as opaque); true outside
  // the picture, where there is nothing to hit.
  bool HitTest(int x, int y) const;
  void SetScrollFactor(int percentX, int percentY) {
    scrollFactorX_ = percentX;
    scrollFactorY_ = percentY;
  }
  void SetHitMaskWanted(bool wanted) { buildHitMask_ = wanted; }
  TSpriteTexture* GetSpriteTexture() const { return texture_; }
  int GetTextureMemorySize() const;

  bool SaveToFile(const std::string& fileName, bool asWebP);
  bool WriteWith(TPictureFormat& format, const std::string& fileName);

  // Preload bookkeeping; the state is also touched by preloader threads.
  void SetPreloadState(int state) {
    std::lock_guard lock(preloadLock_);
    preloadState_ = state;
  }
  int GetPreloadState() const {
    std::lock_guard lock(preloadLock_);
    return preloadState_;
  }
  void SetPreloader(TPicturePreloader* preloader) { preloader_ = preloader; }
  TPicturePreloader* GetPreloader() const { return preloader_; }

 private:
  // Gives this picture's reference back; the last one frees the texture.
  void DropTexture();
  // Drops the texture held so far and makes a new one of the pixels (none:
  // storage only); on failure the picture holds no texture.
  bool ReplaceTexture(TGraphicsInterface& renderer, const uint8_t* pixels, int width, int height, int bytesPerPixel,
                      int stride, bool keepWhole);
  // Uploads the pixels into a new texture and adds it to the sprite cache.
  bool CreateTexture();
  // Gives the texture the picture's hit mask (keyed and alpha pictures).
  void AttachHitMask();
  // The rectangles for a picture of the given size at the sprite's place.
  void ComputeRectsFor(int width, int height, TRect& source, TRectF& dest);
  void DrawWith(const TRect& source, const TRectF& dest, float alpha, int tint);

  TSpriteTexture* texture_ = nullptr;
  bool loadFailed_ = false;
  TRect lastDrawRect_;
  bool buildHitMask_ = false;
  int scrollFactorX_ = 0;
  int scrollFactorY_ = 0;
  int preloadState_ = ePreloadNone;
  mutable std::mutex preloadLock_;
  TPicturePreloader* preloader_ = nullptr;
  bool keepWhole_ = false;
};
