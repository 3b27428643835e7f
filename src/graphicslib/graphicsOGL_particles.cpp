// Particle drawing: every live particle of an emitter as a textured quad cut
// from a sheet of tiles, as a line from its previous position, or as a quad
// blending two tiles through two texture units, seen through a perspective
// camera placed so that a particle in the plane z = 0 shows on its pixel.
//
// Particle drawing is the one place that changes matrices, blending and the
// second texture unit between sprites, so it puts every one of them back
// before it returns, on the failure paths too; the texturing switch and the
// client arrays go through the client state cache like everywhere else.
#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <initializer_list>

#include "graphicslib/gl_client_state.h"
#include "graphicslib/graphicsOGL.h"
#include "graphicslib/particleEmitter.h"
#include "graphicslib/particleMath.h"
#include "graphicslib/particleSystem.h"
#include "graphicslib/picture.h"
#include "graphicslib/sprite_texture.h"

namespace {
using namespace particleword;

// Render modes: the particle type decides how a particle is drawn.
constexpr int kTileQuads = eParticleRandomTile;
constexpr int kTrailLines = eParticleTrail;
constexpr int kTileBlendQuads = eParticleTileBlend;

constexpr float kCameraNear = 1.0f;
constexpr float kCameraFar = 1000.0f;

// Saves the caller's matrices and matrix mode, and restores them when the
// draw ends, whichever way it ends.
class TMatrixScope {
 public:
  TMatrixScope() {
    glGetIntegerv(GL_MATRIX_MODE, &mode_);
    glGetFloatv(GL_PROJECTION_MATRIX, projection_);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
  }
  ~TMatrixScope() {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection_);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(mode_));
  }
  TMatrixScope(const TMatrixScope&) = delete;
  TMatrixScope& operator=(const TMatrixScope&) = delete;

 private:
  GLint mode_ = GL_MODELVIEW;
  GLfloat projection_[16] = {};
};

// The colour word of a record with an opaque alpha byte, as R, G, B, A bytes.
uint32_t OpaqueColour(const float* record) {
  return (std::bit_cast<uint32_t>(record[kColour]) & 0xFFFFFFu) | 0xFF000000u;
}

uint32_t Word(float value) { return std::bit_cast<uint32_t>(value); }

// The page holding the texture's first part; null when there is none.
const TTexturePage* FirstPartPage(const std::vector<std::unique_ptr<TTexturePage>>& pages,
                                  const TSpriteTexture* texture) {
  if (!texture || texture->Parts().empty()) return nullptr;
  const int index = texture->Parts().front().pageIndex;
  return index >= 0 && index < static_cast<int>(pages.size()) && pages[index]->texture && pages[index]->width > 0
             ? pages[index].get()
             : nullptr;
}

// Where the tiles lie: the first part's area in its page, one texel in from
// each edge so the neighbours in the page never bleed in, cut into the grid.
TTileWindow TileWindowOf(const TSpriteTexture* texture, const TTexturePage* page, const TParticleSettings& settings) {
  float left = 0, top = 0, right = -1, bottom = -1, pageWidth = 1, pageHeight = 1;
  if (page) {
    const TTexturePart& part = texture->Parts().front();
    pageWidth = page->width;
    pageHeight = page->height;
    left = static_cast<float>(part.pageLeft), top = static_cast<float>(part.pageTop);
    right = static_cast<float>(part.pageRight), bottom = static_cast<float>(part.pageBottom);
  }
  TTileWindow window;
  window.left = left / pageWidth + 1 / pageWidth;
  window.top = top / pageHeight + 1 / pageHeight;
  window.tileWidth = (right / pageWidth - 1 / pageWidth - window.left) / static_cast<float>(settings.tilesX);
  window.tileHeight = (bottom / pageHeight - 1 / pageHeight - window.top) / static_cast<float>(settings.tilesY);
  return window;
}

// The aspect of one tile as the picture has it: the page a texture lies in
// is square and says nothing about the picture.
float TileAspectOf(const TSpriteTexture* texture, const TParticleSettings& settings) {
  if (!texture || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) return 1.0f;
  return (static_cast<float>(texture->GetWidth()) / static_cast<float>(settings.tilesX)) /
         (static_cast<float>(texture->GetHeight()) / static_cast<float>(settings.tilesY));
}

// The corners of a particle's quad, from its top left clockwise (y grows
// upward): x and y offsets from the centre, u and v offsets in its tile.
using TQuadCorners = std::array<std::array<float, 4>, 4>;
TQuadCorners QuadCorners(float halfWidth, float halfHeight, const TTileWindow& window) {
  return {{{-halfWidth, halfHeight, 0, 0},
           {halfWidth, halfHeight, window.tileWidth, 0},
           {halfWidth, -halfHeight, window.tileWidth, window.tileHeight},
           {-halfWidth, -halfHeight, 0, window.tileHeight}}};
}

// The active texture unit's combiner: one function and its sources for
// colour and alpha alike, taking colours for colour and alphas for alpha.
void SetCombiner(GLenum function, std::initializer_list<GLenum> sources) {
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, static_cast<GLint>(function));
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, static_cast<GLint>(function));
  GLenum index = 0;
  for (GLenum source : sources) {
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB + index, static_cast<GLint>(source));
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA + index, static_cast<GLint>(source));
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB + index, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA + index, GL_SRC_ALPHA);
    ++index;
  }
}

void SetBlendMode(int mode) {
  switch (mode) {
    case 1:  // additive
      glBlendFunc(GL_ONE, GL_ONE);
      break;
    case 2:  // screen
      glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE);
      break;
    default:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
  }
}
}  // namespace

bool TGraphicsOGL::DrawParticleSystem(TParticleSystem* system, const TPoint& position) {
  if (!system) return false;
  particleCamera_.distance = -system->GetCameraPosition().z;
  particleCamera_.zoom = system->GetZoom();
  Vec3 screen;
  system->GetScreenSize(screen);
  const TSize screenSize{static_cast<int>(screen.x), static_cast<int>(screen.y)};
  bool drawn = true;
  for (size_t i = 0; i < system->GetEmitterCount() && drawn; ++i) {
    const TPictureIO* picture = system->GetPicture(i);
    drawn = DrawParticleEmitter(system->GetEmitter(i), picture ? picture->GetSpriteTexture() : nullptr, 0, position,
                                screenSize);
  }
  // An emitter drawn on its own sees the default camera.
  particleCamera_ = TParticleCamera{};
  return drawn;
}

void TGraphicsOGL::LoadParticleCamera() {
  const float w = drawingWidth_, h = drawingHeight_;
  // V x O scales x by h / w, so that world units are square on screen; the
  // camera then stands `distance` before the particle plane.
  Mat4 v, o;
  v.m = {h / 4, 0, 0, 0, 0, -h / 4, 0, 0, 0, 0, 1, 0, w / 4, h / 4, 0, 1};
  o.m = {4 / w, 0, 0, 0, 0, -4 / h, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
  Mat4 camera = Mat4::Identity();
  camera.At(3, 2) = particleCamera_.distance;
  const Mat4 perspective = Mat4::Perspective(kCameraNear, kCameraFar, particleCamera_.zoom);
  // Row-major with translations in the last row: OpenGL reads the arrays
  // as the column-major transposes, which is the same transformation.
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(perspective.Data());
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf((camera * v * o).Data());
}

bool TGraphicsOGL::DrawParticleEmitter(TParticleEmitter* emitter, TSpriteTexture* texture, int,
                                       const TPoint& position, const TSize& screenSize) {
  if (!emitter || emitter->GetAlive() <= 0 || !emitter->GetParticles()) return true;
  if (drawingWidth_ <= 0 || drawingHeight_ <= 0) return true;  // nothing to draw into yet
  // Queued sprites belong under the 2-D matrices and the sprite blending.
  FlushSprites();
  const TMatrixScope matrices;
  LoadParticleCamera();
  const float scale = emitter->GetScale();
  glTranslatef(-(static_cast<float>(screenSize.width) / 2 + static_cast<float>(position.x)) * scale,
               -(static_cast<float>(position.y) - static_cast<float>(screenSize.height) / 2) * scale, 0);
  const float zoom = emitter->GetDrawZoom();
  glScalef(zoom, zoom, zoom);

  bool textured = false;
  const bool ready = SetupParticleState(*emitter, texture, textured);
  if (ready) {
    const int mode = emitter->GetParticleType();
    const TParticleSettings& settings = emitter->Settings();
    TTileWindow window;
    if (mode != kTrailLines) {
      emitter->SetTileAspect(TileAspectOf(texture, settings));
      window = TileWindowOf(texture, FirstPartPage(GetTexturePages(), texture), settings);
    }
    if (mode == kTileQuads) DrawTileQuads(*emitter, window, textured);
    if (mode == kTrailLines) DrawTrailLines(*emitter);
    if (mode == kTileBlendQuads) DrawTileBlendQuads(*emitter, window);
  }
  ResetParticleState();
  glColor4ub(255, 255, 255, 255);
  return ready;
}

bool TGraphicsOGL::SetupParticleState(const TParticleEmitter& emitter, TSpriteTexture* texture, bool& textured) {
  textured = false;
  glGetIntegerv(GL_BLEND_SRC, &savedBlendSource_);
  glGetIntegerv(GL_BLEND_DST, &savedBlendDestination_);
  const int mode = emitter.GetParticleType();
  const TTexturePage* page = FirstPartPage(GetTexturePages(), texture);
  if (!page && mode == kTileBlendQuads) return false;  // two tiles need a texture to blend
  if (mode == kTileBlendQuads && !features_.Has("GL_ARB_multitexture")) return false;

  // Lines never sample; the arrays are switched on by the draw that uses them.
  textured = page && mode != kTrailLines;
  SetClientState(textured, false, false, false);
  if (textured) BindTexture(page->texture->name);
  if (mode == kTileBlendQuads) {
    // Unit 0 mixes tile A (its own texture) and tile B (unit 1's) by the
    // constant colour; unit 1 then multiplies that by the particle's colour.
    glActiveTexture(GL_TEXTURE0);
    SetCombiner(GL_INTERPOLATE, {GL_TEXTURE0, GL_TEXTURE1, GL_CONSTANT});

    glActiveTexture(GL_TEXTURE1);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    tileBlendSaved_.active = true;
    tileBlendSaved_.texture = static_cast<unsigned int>(bound);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, page->texture->name);
    // The page texture is shared with unit 0 and with sprite drawing: its
    // sampling is put back by the reset.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &tileBlendSaved_.minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &tileBlendSaved_.magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &tileBlendSaved_.wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &tileBlendSaved_.wrapT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    SetCombiner(GL_MODULATE, {GL_PREVIOUS, GL_PRIMARY_COLOR});
    glActiveTexture(GL_TEXTURE0);
  }
  SetBlendMode(emitter.Settings().materialMode);
  return true;
}

void TGraphicsOGL::ResetParticleState() {
  glBlendFunc(static_cast<GLenum>(savedBlendSource_), static_cast<GLenum>(savedBlendDestination_));
  if (!tileBlendSaved_.active) return;
  glActiveTexture(GL_TEXTURE1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, tileBlendSaved_.minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, tileBlendSaved_.magFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, tileBlendSaved_.wrapS);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, tileBlendSaved_.wrapT);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, tileBlendSaved_.texture);
  glDisable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE0);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  tileBlendSaved_ = TTileBlendSaved{};
}

void TGraphicsOGL::DrawTileQuads(TParticleEmitter& emitter, const TTileWindow& window, bool textured) {
  const float* particles = emitter.GetParticles();
  const int stride = emitter.GetParticleStride();
  const float aspect = emitter.GetTileAspect() > 0 ? emitter.GetTileAspect() : 1.0f;
  const int alive = emitter.GetAlive();
  const int32_t* order = nullptr;
  if (emitter.Settings().materialMode == 0) {
    // Blended by alpha: the farthest particles go first.
    order = emitter.SortByDepth();
    if (!order) return;
  }
  particleVertices_.resize(static_cast<size_t>(alive) * 4 * 6);
  uint32_t* out = particleVertices_.data();
  for (int i = 0; i < alive; ++i) {
    const float* p = order ? particles + order[alive - 1 - i] : particles + static_cast<size_t>(i) * stride;
    const uint32_t colour = OpaqueColour(p);
    const float halfWidth = p[kSize], halfHeight = p[kSize] / aspect;
    const float u = window.left + p[kTileColumn] * window.tileWidth;
    const float v = window.top + p[kTileRow] * window.tileHeight;
    const auto corners = QuadCorners(halfWidth, halfHeight, window);
    for (const auto& c : corners) {
      *out++ = colour;
      *out++ = Word(p[kX] + c[0]);
      *out++ = Word(p[kY] + c[1]);
      *out++ = Word(p[kZ]);
      *out++ = Word(u + c[2]);
      *out++ = Word(v + c[3]);
    }
  }
  SetClientState(textured, true, true, textured);
  const uint32_t* base = particleVertices_.data();
  constexpr GLsizei kStride = 6 * sizeof(uint32_t);
  glColorPointer(4, GL_UNSIGNED_BYTE, kStride, base);
  glVertexPointer(3, GL_FLOAT, kStride, base + 1);
  if (textured) glTexCoordPointer(2, GL_FLOAT, kStride, base + 4);
  glDrawArrays(GL_QUADS, 0, alive * 4);
}

void TGraphicsOGL::DrawTrailLines(const TParticleEmitter& emitter) {
  const float* particles = emitter.GetParticles();
  const int stride = emitter.GetParticleStride();
  const int alive = emitter.GetAlive();
  particleVertices_.resize(static_cast<size_t>(alive) * 2 * 4);
  uint32_t* out = particleVertices_.data();
  for (int i = 0; i < alive; ++i) {
    const float* p = particles + static_cast<size_t>(i) * stride;
    const uint32_t colour = OpaqueColour(p);
    for (int end : {kX, kPreviousX}) {
      *out++ = colour;
      *out++ = Word(p[end]);
      *out++ = Word(p[end + 1]);
      *out++ = Word(p[end + 2]);
    }
  }
  SetClientState(false, true, true, false);
  const uint32_t* base = particleVertices_.data();
  constexpr GLsizei kStride = 4 * sizeof(uint32_t);
  glColorPointer(4, GL_UNSIGNED_BYTE, kStride, base);
  glVertexPointer(3, GL_FLOAT, kStride, base + 1);
  glDrawArrays(GL_LINES, 0, alive * 2);
}

void TGraphicsOGL::DrawTileBlendQuads(const TParticleEmitter& emitter, const TTileWindow& window) {
  const float* particles = emitter.GetParticles();
  const int stride = emitter.GetParticleStride();
  const float aspect = emitter.GetTileAspect() > 0 ? emitter.GetTileAspect() : 1.0f;
  for (int i = 0; i < emitter.GetAlive(); ++i) {
    const float* p = particles + static_cast<size_t>(i) * stride;
    const uint32_t blend = Word(p[kBlend]);
    const GLfloat constant[4] = {static_cast<float>(blend & 255) / 255.0f, static_cast<float>((blend >> 8) & 255) / 255.0f,
                                 static_cast<float>((blend >> 16) & 255) / 255.0f,
                                 static_cast<float>((blend >> 24) & 255) / 255.0f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
    const uint32_t colour = OpaqueColour(p);
    glColor4ub(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255, 255);
    const float halfWidth = p[kSize], halfHeight = p[kSize] / aspect;
    const float ua = window.left + p[kNextColumn] * window.tileWidth, va = window.top + p[kNextRow] * window.tileHeight;
    const float ub = window.left + p[kCurrentColumn] * window.tileWidth;
    const float vb = window.top + p[kCurrentRow] * window.tileHeight;
    const auto corners = QuadCorners(halfWidth, halfHeight, window);
    glBegin(GL_QUADS);
    for (const auto& c : corners) {
      glMultiTexCoord2f(GL_TEXTURE0, ua + c[2], va + c[3]);
      glMultiTexCoord2f(GL_TEXTURE1, ub + c[2], vb + c[3]);
      glVertex3f(p[kX] + c[0], p[kY] + c[1], p[kZ]);
    }
    glEnd();
  }
}
