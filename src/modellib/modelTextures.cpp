// The model's textures: the project's picture files, one per material in
// material order, each in a texture of its own with mipmaps.
#include <GL/glew.h>
#include <assimp/scene.h>

#include <cstring>
#include <vector>

#include "baselib/log.h"
#include "graphicslib/gl_client_state.h"
#include "graphicslib/picture.h"
#include "modellib/framebufferProcs.h"
#include "modellib/model.h"

namespace {
// The decoded picture as tightly packed rows, top row first, red first: the
// order the texture coordinates assume.
const uint8_t* TopDownRows(const TPictureIO& picture, std::vector<uint8_t>& copy) {
  const int width = picture.GetBufferWidth(), height = picture.GetBufferHeight();
  const int bytesPerPixel = picture.GetBytesPerPixel();
  const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
  if (!picture.IsBottomUp() && picture.IsRedFirst() && static_cast<size_t>(picture.GetStride()) == rowBytes)
    return picture.GetPixels();
  copy.resize(rowBytes * height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = picture.GetRow(y);
    uint8_t* out = &copy[rowBytes * y];
    for (int x = 0; x < width; ++x, out += bytesPerPixel) {
      uint8_t alpha = 255;
      row = picture.ReadPixel(row, out[0], out[1], out[2], alpha);
      if (bytesPerPixel == 4) out[3] = alpha;
    }
  }
  return copy.data();
}
}  // namespace

ModelTexture::ModelTexture() = default;
ModelTexture::~ModelTexture() = default;

void Model::GenerateTextures() {
  const aiScene* scene = GetScene();
  if (!extensionsPresent_ || !scene) return;
  if (texturePaths_.size() > scene->mNumMaterials) {
    LOG_WARN("The number of textures in the KPF file and the model file \"%s\" differ.", fileName_.c_str());
    return;
  }
  FlushPendingDraws();
  const TModelFramebufferProcs& gl = GetFramebufferProcs();
  for (const TUtf8String& path : texturePaths_) {
    auto texture = std::make_unique<ModelTexture>();
    TPictureIO loaded;
    const int bytesPerPixel = loaded.Load(path.CStr(), TPictureIO::eLoadDecodeOnly) ? loaded.GetBytesPerPixel() : 0;
    if (bytesPerPixel == 3 || bytesPerPixel == 4) {
      const int width = loaded.GetBufferWidth(), height = loaded.GetBufferHeight();
      texture->picture = std::make_unique<TPictureIO>();
      // The renderer leaves the new texture bound, so the upload goes to it
      // without a binding the renderer would not know of.
      texture->name = texture->picture->CreateRenderTexture(width, height, bytesPerPixel, mipmaps_);
      if (texture->name >= 0) {
        std::vector<uint8_t> copy;
        const GLenum format = bytesPerPixel == 4 ? GL_RGBA : GL_RGB;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, bytesPerPixel == 4 ? GL_RGBA8 : GL_RGB8, width, height, 0, format,
                     GL_UNSIGNED_BYTE, TopDownRows(loaded, copy));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (mipmaps_ && gl.generateMipmap) gl.generateMipmap(GL_TEXTURE_2D);
      }
    } else {
      LOG_WARN("The texture file \"%s\" of model \"%s\" was not found.", path.CStr(), fileName_.c_str());
    }
    textures_.push_back(std::move(texture));
  }
}
