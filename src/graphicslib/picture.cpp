// Loading, uploading, caching, releasing and saving of pictures.
#include "graphicslib/picture.h"

#include <algorithm>
#include <cstdio>

#include "baselib/composedentry.h"
#include "graphicslib/graphics_instance.h"
#include "graphicslib/graphics_interface.h"
#include "graphicslib/picture_decode.h"
#include "graphicslib/picture_png.h"
#include "graphicslib/picture_source.h"
#include "graphicslib/picture_webp.h"
#include "graphicslib/preload_queue.h"
#include "graphicslib/sprite_texture.h"

namespace {
// Names read from game data may use "\"; lookups use "/".
std::string NormalisedPath(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

TPixelLayout RendererLayout() {
  TPixelLayout layout;
  if (TGraphicsInterface* renderer = GetGraphics()) renderer->GetPixelLayout(layout.redFirst, layout.bottomUp);
  return layout;
}

// Headers lie near the start of a file, so sizing a picture reads only this
// much first; a header not found in it is looked for in the whole file. PCX
// keeps its palette at the end, and the WebP reader reports a header it
// cannot parse as an error, so both are read whole.
constexpr int64_t kHeaderHeadBytes = 16 * 1024;

bool HeaderLiesInHead(const TPictureFormat& format) {
  const int number = format.GetFormatNumber();
  return number != TPictureFormat::eFormatPCX && number != TPictureFormat::eFormatWebP;
}

// Reads the header of the picture at path: the codec, the bytes and the size.
bool ReadHeaderOf(const std::string& path, int& width, int& height) {
  auto format = TPictureIO::CreateFormat(FileExtension(path));
  if (!format) return false;
  TPictureSource source;
  if (!source.Open(path, HeaderLiesInHead(*format) ? kHeaderHeadBytes : -1)) return false;
  bool ok = format->ReadHeader(source.Input(), width, height);
  format->Close();
  if (!ok && source.IsPartial() && source.Open(path)) {
    ok = format->ReadHeader(source.Input(), width, height);
    format->Close();
  }
  return ok;
}
}  // namespace

TPictureIO::TPictureIO(const TSprite& sprite, bool buildHitMask) : buildHitMask_(buildHitMask) {
  TSprite::CopyFrom(sprite);
}

TPictureIO::~TPictureIO() { Unload(); }

void TPictureIO::CopyFrom(const TSprite& other) {
  if (TSprite::operator==(other)) return;
  Unload();
  TSprite::CopyFrom(other);
}

// ---- loading ---------------------------------------------------------------

bool TPictureIO::Load(const std::string& fileName, int mode) {
  SetPath(TUtf8String(NormalisedPath(fileName)));
  if (loadFailed_ || IsPathEmpty()) return false;
  TGraphicsInterface* renderer = GetGraphics();
  if (!GetMemoryBlock() && renderer) SetMemoryBlock(renderer->GetTextureMemoryBlock());
  if (mode == eLoadCacheFirst && FindInCache()) return true;
  if (!ReadPictureFile()) {
    FreePixels();
    loadFailed_ = true;
    return false;
  }
  if (mode == eLoadCacheFirst || mode == eLoadAlwaysUpload) {
    const bool uploaded = Upload(mode == eLoadAlwaysUpload);
    loadFailed_ = !uploaded;
    return uploaded;
  }
  loadFailed_ = false;
  return true;
}

bool TPictureIO::LoadKeepWhole(const std::string& fileName) {
  keepWhole_ = true;
  return Load(fileName, eLoadCacheFirst);
}

bool TPictureIO::EnsureLoaded() {
  if (!texture_ && !loadFailed_ && !IsPathEmpty()) Load(GetPath().CStr(), eLoadCacheFirst);
  return texture_ != nullptr;
}

bool TPictureIO::EnsureSize() {
  if (GetBufferHeight() == 0) ReadPictureHeader();
  return true;
}

std::unique_ptr<TPictureFormat> TPictureIO::CreateFormat(const std::string& extension) {
  return CreatePictureFormat(extension);
}

bool TPictureIO::ReadPictureHeader() {
  int width = 0, height = 0;
  if (!ReadHeaderOf(GetPath().CStr(), width, height)) return false;
  MarkHeaderRead(*this);
  SetSize(width, height);
  return true;
}

bool TPictureIO::ReadHeaderFor(TSprite& other) const {
  int width = 0, height = 0;
  if (!ReadHeaderOf(other.GetPath().CStr(), width, height)) return false;
  other.SetSize(width, height);
  if (other.GetTransparency() == eTransparencyUndefined) other.SetTransparency(eTransparencyAlpha, 0);
  return true;
}

bool TPictureIO::ReadPictureFile() {
  const std::string path = GetPath().CStr();
  auto format = CreateFormat(FileExtension(path));
  if (!format) return false;
  TPictureSource source;
  if (!source.Open(path)) return false;
  return DecodePicture(*format, source.Input(), *this, RendererLayout());
}

bool TPictureIO::Upload(bool force) {
  if (!GetPixels()) return false;
  bool uploaded = false;
  if (!force && FindInCache()) {
    uploaded = true;
  } else {
    uploaded = CreateTexture();
    // A forced upload keeps the pixels for the caller.
    if (force) return uploaded;
  }
  FreePixels();
  SetMemoryBlock(nullptr);
  return uploaded;
}

bool TPictureIO::CreateTexture() {
  TGraphicsInterface* renderer = GetGraphics();
  if (!renderer) return false;
  if (!ReplaceTexture(*renderer, GetPixels(), GetBufferWidth(), GetBufferHeight(), GetBytesPerPixel(), GetStride(),
                      keepWhole_))
    return false;
  // Every upload carries its mask whether this picture asked for one or
  // not: the texture goes into the sprite cache, and a picture that takes it
  // from there answers hit tests the same whatever picture loaded it first.
  AttachHitMask();
  renderer->AddCachedSprite(GetCacheKey(), texture_);
  return true;
}

bool TPictureIO::ReplaceTexture(TGraphicsInterface& renderer, const uint8_t* pixels, int width, int height,
                                int bytesPerPixel, int stride, bool keepWhole) {
  DropTexture();
  if (renderer.CreateSpriteTexture(texture_, pixels, width, height, bytesPerPixel, stride, keepWhole)) return true;
  // The renderer hands out an empty texture on failure; a picture holding it
  // would count as loaded and never try again.
  renderer.ReleaseSpriteTexture(texture_);
  texture_ = nullptr;
  return false;
}

void TPictureIO::AttachHitMask() {
  const int kind = GetTransparency();
  if (!texture_ || (kind != eTransparencyColorKey && kind != eTransparencyAlpha)) return;
  THitMask mask = BuildHitMask(GetTransparencyColor(), kind);
  if (!mask.IsEmpty()) texture_->SetHitMask(std::make_unique<THitMask>(std::move(mask)));
}

bool TPictureIO::FindInCache() {
  TGraphicsInterface* renderer = GetGraphics();
  if (!renderer) return false;
  TSpriteTexture* cached = renderer->FindCachedSprite(GetCacheKey());
  if (!cached) return false;
  cached->Retain();
  DropTexture();
  texture_ = cached;
  loadFailed_ = false;
  FreePixels();
  MarkHeaderRead(*this);
  SetSize(cached->GetWidth(), cached->GetHeight());
  return true;
}

std::string TPictureIO::GetCacheKey() const {
  // Every header read turns an undefined kind into the alpha channel, so an
  // undefined sprite finds the texture its first load cached.
  int kind = GetTransparency();
  if (kind == eTransparencyUndefined) kind = eTransparencyAlpha;
  const int colorKey = kind == eTransparencyColorKey ? GetTransparencyColor() : 0;
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, "_0_%d_%d_%d", kind, colorKey, keepWhole_ ? 1 : 0);
  return std::string(GetPath().CStr()) + suffix;
}

void TPictureIO::DropTexture() {
  if (!texture_) return;
  TSpriteTexture* texture = texture_;
  texture_ = nullptr;
  texture->Release();
  if (texture->GetRefCount() <= 0) {
    if (TGraphicsInterface* renderer = GetGraphics()) renderer->ReleaseSpriteTexture(texture);
    else delete texture;
  }
}

void TPictureIO::Release() {
  if (TGraphicsInterface* renderer = GetGraphics()) renderer->GetPreloadQueue().CancelPicture(this);
  DropTexture();
  SetPreloadState(ePreloadNone);
}

void TPictureIO::Unload() {
  Release();
  loadFailed_ = false;
  keepWhole_ = false;
  SetSize(0, 0);
  FreePixels();
}

int TPictureIO::CreateRenderTexture(int width, int height, int bytesPerPixel, bool mipmap) {
  TGraphicsInterface* renderer = GetGraphics();
  if (!renderer) return -1;
  if (!ReplaceTexture(*renderer, nullptr, width, height, bytesPerPixel, width * bytesPerPixel, true)) return -1;
  SetSize(width, height);
  const int id = renderer->GetTextureId(texture_);
  if (id >= 0) {
    renderer->SetupTexture(width, height, static_cast<unsigned int>(id));
    if (mipmap) renderer->EnableMipmapFilter(static_cast<unsigned int>(id));
  }
  if (buildHitMask_) AttachHitMask();
  return id;
}

int TPictureIO::GetTextureMemorySize() const { return texture_ ? texture_->GetSize() : 0; }

// ---- saving ----------------------------------------------------------------

bool TPictureIO::SaveToFile(const std::string& fileName, bool asWebP) {
  std::unique_ptr<TPictureFormat> format;
  if (asWebP) format = std::make_unique<TPictureWebP>();
  else format = std::make_unique<TPicturePNG>();
  const bool written = WriteWith(*format, fileName);
  format->Close();
  return written;
}

bool TPictureIO::WriteWith(TPictureFormat& format, const std::string& fileName) {
  return format.Write(fileName, *this, GetBufferWidth(), GetBufferHeight(), GetBytesPerPixel(), HasAlpha());
}
