// A picture uploaded into texture pages: its parts, the bytes they take, the
// one-colour border cut off before packing (drawn as filled rectangles), the
// hit mask, and a reference count shared by the pictures and the sprite cache.
// Every texture registers itself in one process-wide list so the page view of
// the debug console can show what lies in a page.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "graphicslib/texture_page.h"

class THitMask;

class TSpriteTexture {
 public:
  TSpriteTexture(int width, int height);
  ~TSpriteTexture();
  TSpriteTexture(const TSpriteTexture&) = delete;
  TSpriteTexture& operator=(const TSpriteTexture&) = delete;

  void Retain() { ++refCount_; }
  void Release() { --refCount_; }
  int GetRefCount() const { return refCount_; }

  int GetSize() const { return size_; }
  void SetSize(int bytes) { size_ = bytes; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }

  void AddPart(const TTexturePart& part) { parts_.push_back(part); }
  const std::vector<TTexturePart>& Parts() const { return parts_; }
  void ClearParts() { parts_.clear(); }

  // The one-colour top rows and left columns cut off before packing. The
  // region ends where trailing transparent rows and columns were cut, so the
  // fills never paint over what was transparent.
  struct TUniformBorder {
    int topRows = 0;
    int leftColumns = 0;
    uint32_t colour = 0;  // bytes R, G, B, A; R in the lowest byte
    int right = 0;        // one past the last column the fills may cover
    int bottom = 0;       // one past the last row
  };
  const TUniformBorder& Uniform() const { return uniform_; }
  void SetUniform(const TUniformBorder& uniform) { uniform_ = uniform; }

  void SetHitMask(std::unique_ptr<THitMask> mask);
  const THitMask* GetHitMask() const { return hitMask_.get(); }

  // Every live sprite texture, in creation order. A list, so that a cache
  // clearing thousands of textures does not pay a search for each.
  static const std::list<TSpriteTexture*>& AllTextures();

 private:
  int size_ = 0;
  std::vector<TTexturePart> parts_;
  std::unique_ptr<THitMask> hitMask_;
  int width_ = 0;
  int height_ = 0;
  TUniformBorder uniform_;
  int refCount_ = 1;
  std::list<TSpriteTexture*>::iterator registryEntry_;
};
