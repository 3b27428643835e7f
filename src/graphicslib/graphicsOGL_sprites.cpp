// Sprite drawing: every part of a sprite texture as one textured quad, with
// the vertex colour carrying tint and alpha, mirroring, the one-colour border
// as filled rectangles, and the light-map variant through the GLSL program.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "graphicslib/gl_client_state.h"
#include "graphicslib/graphicsOGL.h"
#include "graphicslib/rect_ops.h"
#include "graphicslib/sprite_texture.h"

namespace {
constexpr int kWhite = 0xFFFFFF;
// Drawn where a light map is missing, so the fault shows on screen.
constexpr int kMissingLightMapTint = 0xFF0000;

uint8_t AlphaByte(float alpha) { return static_cast<uint8_t>(std::clamp(static_cast<int>(alpha * 255), 0, 255)); }

// Maps columns and rows of the source rectangle onto the destination.
class TSourceToDest {
 public:
  TSourceToDest(const TRect& source, const TRectF& dest, bool mirrored)
      : s_(source), d_(dest), mirrored_(mirrored) {}
  float X(int column) const {
    const float offset = static_cast<float>(column - s_.x) / static_cast<float>(s_.width) * d_.width;
    return mirrored_ ? d_.x + d_.width - offset : d_.x + offset;
  }
  float Y(int row) const {
    return d_.y + static_cast<float>(row - s_.y) / static_cast<float>(s_.height) * d_.height;
  }

 private:
  TRect s_;
  TRectF d_;
  bool mirrored_;
};
}  // namespace

void TGraphicsOGL::DrawUniformBorder(const TSpriteTexture& texture, const TRect& source, const TRectF& dest,
                                     bool mirrored, int tint, float alpha, const TLightmapUniforms* lit) {
  const auto& uniform = texture.Uniform();
  if (uniform.leftColumns <= 0 && uniform.topRows <= 0) return;
  const uint32_t c = uniform.colour;
  if (lit) {
    // Through the program, as texels of the border's colour: tint and alpha
    // take no part, as for the texels beside it.
    glUniform4f(lit->fillColour, static_cast<float>(c & 255) / 255.0f, static_cast<float>((c >> 8) & 255) / 255.0f,
                static_cast<float>((c >> 16) & 255) / 255.0f, static_cast<float>(c >> 24) / 255.0f);
    glUniform1f(lit->useFill, 1.0f);
  }
  const int red = ((tint & 255) * static_cast<int>(c & 255)) / 255;
  const int green = (((tint >> 8) & 255) * static_cast<int>((c >> 8) & 255)) / 255;
  const int blue = (((tint >> 16) & 255) * static_cast<int>((c >> 16) & 255)) / 255;
  const int colour = red | (green << 8) | (blue << 16);
  const float fillAlpha = static_cast<float>(c >> 24) / 255.0f * alpha;
  const TSourceToDest map(source, dest, mirrored);

  // The left columns over the whole content height, then the top rows right
  // of them; each only where the source rectangle shows it.
  const TRect regions[] = {{0, 0, uniform.leftColumns, uniform.bottom},
                           {uniform.leftColumns, 0, uniform.right - uniform.leftColumns, uniform.topRows}};
  for (const TRect& region : regions) {
    TRect shown;
    if (!IntersectRect(shown, region, source)) continue;
    const float xa = map.X(shown.x), xb = map.X(shown.x + shown.width);
    const float ya = map.Y(shown.y), yb = map.Y(shown.y + shown.height);
    FillRectF(std::min(xa, xb), ya, std::abs(xb - xa), yb - ya, colour, fillAlpha);
  }
  if (lit) glUniform1f(lit->useFill, 0.0f);
}

void TGraphicsOGL::DrawSprite(TSpriteTexture* texture, const TRect& source, const TRectF& dest, float alpha,
                              bool mirrored, int tint, int program) {
  if (!texture || source.width <= 0 || source.height <= 0) return;
  const TLightmapUniforms* lit =
      program >= 0 && program == lightmapShader_.Program() ? &lightmapShader_.Uniforms() : nullptr;
  if (program >= 0) {
    FlushSprites();
    const float pageSize = static_cast<float>(GetTexturePageSize());
    const GLint srect = lit ? lit->srect : glGetUniformLocation(static_cast<GLuint>(program), "srect");
    glUniform4f(srect, dest.x / pageSize, dest.y / pageSize, dest.width / pageSize, dest.height / pageSize);
  }
  if (program >= 0 && !lit) {
    // Another program has no way to draw a fill: the fixed pipeline draws it,
    // in its own colour.
    glUseProgram(0);
    DrawUniformBorder(*texture, source, dest, mirrored, tint, alpha, nullptr);
    glUseProgram(static_cast<GLuint>(program));
  } else {
    DrawUniformBorder(*texture, source, dest, mirrored, tint, alpha, lit);
  }
  if (texture->Parts().empty()) return;

  const TSourceToDest map(source, dest, mirrored);
  const uint8_t colour[4] = {static_cast<uint8_t>(tint & 255), static_cast<uint8_t>((tint >> 8) & 255),
                             static_cast<uint8_t>((tint >> 16) & 255), AlphaByte(alpha)};
  const auto& pages = GetTexturePages();
  for (const TTexturePart& part : texture->Parts()) {
    if (part.pageIndex < 0 || part.pageIndex >= static_cast<int>(pages.size())) continue;
    const TTexturePage& page = *pages[part.pageIndex];
    if (!page.texture) continue;
    // Each overlap column or row is drawn by one neighbour only: the part
    // owns its source area minus the overlaps, and only that is clipped.
    TRect owned = part.SourceRect();
    if (part.edgeFlags & kEdgeRight) owned.width -= 1;
    if (part.edgeFlags & kEdgeBottom) owned.height -= 1;
    if (part.edgeFlags & kEdgeLeft) {
      owned.x += 1;
      owned.width -= 1;
    }
    if (part.edgeFlags & kEdgeTop) {
      owned.y += 1;
      owned.height -= 1;
    }
    TRect clip;
    if (!IntersectRect(clip, owned, source)) continue;

    const float x0 = map.X(clip.x), x1 = map.X(clip.x + clip.width);
    const float y0 = map.Y(clip.y), y1 = map.Y(clip.y + clip.height);
    const float u0 = (static_cast<float>(clip.x - part.sourceLeft) + part.pageX) / page.width;
    const float u1 = (static_cast<float>(clip.x - part.sourceLeft + clip.width) + part.pageX) / page.width;
    const float v0 = (static_cast<float>(clip.y - part.sourceTop) + part.pageY) / page.height;
    const float v1 = (static_cast<float>(clip.y - part.sourceTop + clip.height) + part.pageY) / page.height;
    if (!spriteBatch_.IsEmpty() && spriteBatch_.Texture() != page.texture->name) FlushSprites();
    spriteBatch_.Add(page.texture->name, {x0, y0, x1, y0, x1, y1, x0, y1}, {u0, v0, u1, v0, u1, v1, u0, v1}, colour);
  }
  // The program's uniforms belong to this sprite alone.
  if (program >= 0) FlushSprites();
}

void TGraphicsOGL::FlushSprites() {
  if (spriteBatch_.IsEmpty() || flushingSprites_) return;
  flushingSprites_ = true;
  SetClientState(true, true, true, true);  // comes back here through the cache's hook
  BindTexture(spriteBatch_.Texture());
  spriteBatch_.Draw();
  spriteBatch_.Clear();
  flushingSprites_ = false;
}

void TGraphicsOGL::DrawSpriteLightmapped(TSpriteTexture* texture, const TRect& source, const TRectF& dest,
                                         float alpha, bool mirrored, TSpriteTexture* lightMap, const TPoint&) {
  FlushSprites();
  if (!lightmapShader_.Create()) {
    DrawSprite(texture, source, dest, alpha, mirrored, kWhite, -1);
    return;
  }
  const GLuint program = static_cast<GLuint>(lightmapShader_.Program());
  const TLightmapUniforms& uniforms = lightmapShader_.Uniforms();
  glUseProgram(program);
  glUniform1i(uniforms.source, 0);
  glUniform1i(uniforms.lightmap, 1);
  const auto& pages = GetTexturePages();
  const TTexturePart* part = lightMap && !lightMap->Parts().empty() ? &lightMap->Parts().front() : nullptr;
  const TTexturePage* page = part && part->pageIndex >= 0 && part->pageIndex < static_cast<int>(pages.size())
                                 ? pages[part->pageIndex].get()
                                 : nullptr;
  if (page && page->texture) {
    const float pageSize = static_cast<float>(GetTexturePageSize());
    // Fragments are addressed on the surface drawn into: the framebuffer of
    // the game's size, or the window when there is none.
    const float surfaceWidth = framebufferInUse_ ? drawingWidth_ : static_cast<float>(windowWidth_);
    const float surfaceHeight = framebufferInUse_ ? drawingHeight_ : static_cast<float>(windowHeight_);
    glUniform2f(uniforms.surfaceFactor, static_cast<float>(part->sourceRight) / surfaceWidth,
                static_cast<float>(part->sourceBottom) / surfaceHeight);
    glUniform2f(uniforms.textureSize, pageSize, pageSize);
    glUniform4f(uniforms.lmrect, part->pageX / pageSize, part->pageY / pageSize,
                static_cast<float>(part->pageRight - part->pageLeft) / pageSize,
                static_cast<float>(part->pageBottom - part->pageTop) / pageSize);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, page->texture->name);
    glActiveTexture(GL_TEXTURE0);
    DrawSprite(texture, source, dest, alpha, mirrored, kWhite, static_cast<int>(program));
  } else {
    DrawSprite(texture, source, dest, alpha, mirrored, kMissingLightMapTint, -1);
  }
  glUseProgram(0);
}
