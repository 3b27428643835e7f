// Movie frames: one square texture per movie, refilled with each decoded RGB
// frame and drawn fitted into the drawing surface.
#include <GL/glew.h>

#include <algorithm>

#include "baselib/log.h"
#include "graphicslib/gl_client_state.h"
#include "graphicslib/graphicsOGL.h"
#include "graphicslib/letterbox.h"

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

void TGraphicsOGL::CreateMovieTexture(int width, int height, bool fit) {
  DeleteMovieTexture();
  if (width <= 0 || height <= 0) return;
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
  movie->u = static_cast<float>(width) / static_cast<float>(side);
  movie->v = static_cast<float>(height) / static_cast<float>(side);
  movie->fit = fit;
  movieTexture_ = std::move(movie);
  PlaceMovieRectangle();

  SetClientState(true, true, false, true);
  glGenTextures(1, &movieTexture_->name);
  BindTexture(movieTexture_->name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
}

void TGraphicsOGL::DrawMovieFrame(const uint8_t* rgbPixels) {
  if (!movieTexture_ || !rgbPixels) return;
  TMovieTexture& movie = *movieTexture_;
  SetClientState(true, true, false, true);
  BindTexture(movie.name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, movie.frameWidth, movie.frameHeight, GL_RGB, GL_UNSIGNED_BYTE, rgbPixels);
  glColor4ub(255, 255, 255, 255);
  const GLfloat vertices[8] = {movie.x0, movie.y0, movie.x1, movie.y0, movie.x1, movie.y1, movie.x0, movie.y1};
  const GLfloat texCoords[8] = {0, 0, movie.u, 0, movie.u, movie.v, 0, movie.v};
  glVertexPointer(2, GL_FLOAT, 0, vertices);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
  glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
  PlaceMovieRectangle();
}

void TGraphicsOGL::DeleteMovieTexture() {
  if (!movieTexture_) return;
  glDeleteTextures(1, &movieTexture_->name);
  ForgetBoundTexture();
  movieTexture_.reset();
}
