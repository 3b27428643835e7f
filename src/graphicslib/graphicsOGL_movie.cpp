// Movie frames: one square texture per movie, refilled with each decoded RGB
// frame and drawn fitted into the drawing surface.
#include <GL/glew.h>

#include <algorithm>

#include "baselib/log.h"
#include "graphicslib/gl_client_state.h"
#include "graphicslib/graphicsOGL.h"
#include "graphicslib/letterbox.h"

// Without fit, the frame keeps its own size and is centred with integer halving: a 320x240 frame
// on an 800x600 surface gets x0 = 400 - 160 = 240 and y0 = 300 - 120 = 180. With fit, it is scaled
// to the full width when the height leaves room, otherwise to the full height, and centred on the
// other axis.
void TGraphicsOGL::PlaceMovieRectangle() {
  TMovieTexture& movie = *movieTexture_;
  const float surfaceWidth = drawingWidth_, surfaceHeight = drawingHeight_;
  const float width = static_cast<float>(movie.frameWidth), height = static_cast<float>(movie.frameHeight);
  if (!movie.fit) {
    movie.x0 = static_cast<float>(static_cast<int>(surfaceWidth) / 2 - movie.frameWidth / 2);
    movie.y0 = static_cast<float>(static_cast<int>(surfaceHeight) / 2 - movie.frameHeight / 2);
    movie.x1 = movie.x0 + width;
    movie.y1 = movie.y0 + height;
    return;
  }
  // Example: a 640x360 frame on 800x600 gives fittedHeight 800 / 640 * 360 = 450, which fits, so
  // y0 = 75 and y1 = 525.
  const float fittedHeight = surfaceWidth / width * height;
  if (surfaceHeight >= fittedHeight) {
    movie.x0 = 0;
    movie.x1 = surfaceWidth;
    movie.y0 = (surfaceHeight - fittedHeight) * 0.5f;
    movie.y1 = surfaceHeight - movie.y0;
  } else {
    const float fittedWidth = surfaceHeight / height * width;
    movie.y0 = 0;
    movie.y1 = surfaceHeight;
    movie.x0 = (surfaceWidth - fittedWidth) * 0.5f;
    movie.x1 = surfaceWidth - movie.x0;
  }
}

// Any earlier movie texture goes first; when the size is not positive or too large, movieTexture_
// stays null and DrawMovieFrame draws nothing.
void TGraphicsOGL::CreateMovieTexture(int width, int height, bool fit) {
  DeleteMovieTexture();
  if (width <= 0 || height <= 0) return;
  // The texture is square, its side the larger of the two PowerOfTwoAtLeast results.
  const int side = std::max(PowerOfTwoAtLeast(width), PowerOfTwoAtLeast(height));
  if (side > maxTextureSize_) {
    // A frame that does not fit the texture would be uploaded out of bounds.
    LOG_ERR("Movie frames of %dx%d exceed the maximum texture size %d", width, height, maxTextureSize_);
    return;
  }
  auto movie = std::make_unique<TMovieTexture>();
  movie->frameWidth = width;
  movie->frameHeight = height;
  movie->side = side;
  // u and v are the share of the texture the frame covers, the far texture coordinates of the
  // quad: 640 wide in a 1024 side gives u = 0.625.
  movie->u = static_cast<float>(width) / static_cast<float>(side);
  movie->v = static_cast<float>(height) / static_cast<float>(side);
  movie->fit = fit;
  // Stored before PlaceMovieRectangle, which reads through movieTexture_.
  movieTexture_ = std::move(movie);
  PlaceMovieRectangle();

  SetClientState(true, true, false, true);
  glGenTextures(1, &movieTexture_->name);
  BindTexture(movieTexture_->name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Filtering at the frame's edges must not wrap to the opposite side.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Storage only, with no pixels; each frame is later written into its top-left corner.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
}

void TGraphicsOGL::UploadMovieEdges(const uint8_t* rgbPixels) {
  // A frame smaller than the texture gets its last row and column once more
  // beside it: filtering at its right and bottom edges then reads the edge
  // itself, not the unused texels, and shows no seam.
  TMovieTexture& movie = *movieTexture_;
  const size_t rowBytes = static_cast<size_t>(movie.frameWidth) * 3;
  const uint8_t* lastRow = rgbPixels + rowBytes * static_cast<size_t>(movie.frameHeight - 1);
  if (movie.frameHeight < movie.side)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, movie.frameHeight, movie.frameWidth, 1, GL_RGB, GL_UNSIGNED_BYTE, lastRow);
  if (movie.frameWidth >= movie.side) return;
  // The column spans the frame rows plus the duplicated bottom row when there is one, capped at
  // side so it stays inside the texture.
  const int rows = std::min(movie.frameHeight + 1, movie.side);
  movie.edgeColumn.resize(static_cast<size_t>(rows) * 3);
  for (int y = 0; y < rows; ++y) {
    // Rows past the frame reuse its last row, so the corner texel gets the bottom-right pixel: for
    // 640x360 in 1024, rows = 361 and row 360 reads pixel (639, 359).
    const uint8_t* pixel = rgbPixels + rowBytes * static_cast<size_t>(std::min(y, movie.frameHeight - 1)) + rowBytes - 3;
    std::copy(pixel, pixel + 3, movie.edgeColumn.begin() + static_cast<long>(y) * 3);
  }
  glTexSubImage2D(GL_TEXTURE_2D, 0, movie.frameWidth, 0, 1, rows, GL_RGB, GL_UNSIGNED_BYTE, movie.edgeColumn.data());
}

void TGraphicsOGL::DrawMovieFrame(const uint8_t* rgbPixels) {
  if (!movieTexture_ || !rgbPixels) return;
  TMovieTexture& movie = *movieTexture_;
  SetClientState(true, true, false, true);
  BindTexture(movie.name);
  // RGB rows of most widths are not a multiple of four bytes, so rows are read tightly packed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, movie.frameWidth, movie.frameHeight, GL_RGB, GL_UNSIGNED_BYTE, rgbPixels);
  UploadMovieEdges(rgbPixels);
  glColor4ub(255, 255, 255, 255);
  const GLfloat vertices[8] = {movie.x0, movie.y0, movie.x1, movie.y0, movie.x1, movie.y1, movie.x0, movie.y1};
  // Coordinates stop at u and v, so only the frame's part of the texture is sampled.
  const GLfloat texCoords[8] = {0, 0, movie.u, 0, movie.u, movie.v, 0, movie.v};
  glVertexPointer(2, GL_FLOAT, 0, vertices);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  // Placed again after each draw, so a change in the drawing size shows from the next frame on.
  PlaceMovieRectangle();
}

// Does nothing without a movie texture; the bound-texture record is cleared so it does not keep
// the deleted name.
void TGraphicsOGL::DeleteMovieTexture() {
  if (!movieTexture_) return;
  glDeleteTextures(1, &movieTexture_->name);
  ForgetBoundTexture();
  movieTexture_.reset();
}
