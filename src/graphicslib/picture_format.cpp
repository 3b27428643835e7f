// Shared checks of the picture codecs.
#include "graphicslib/picture_format.h"

#include "baselib/log.h"
#include "graphicslib/picture_mem.h"

// The buffer must match the header exactly, not merely hold it. A zero or negative side fails even
// when the buffer is empty too.
bool TPictureFormat::HasDecodeBuffer(const TPictureMEM& picture, int width, int height) {
  return picture.GetPixels() && picture.GetBytesPerPixel() == 4 && picture.GetBufferWidth() == width &&
         picture.GetBufferHeight() == height && width > 0 && height > 0;
}

// A writer may write a top-left area smaller than the buffer, in any byte count per pixel.
bool TPictureFormat::HasWriteArea(const TPictureMEM& picture, int width, int height) {
  return picture.GetPixels() && width > 0 && height > 0 && width <= picture.GetBufferWidth() &&
         height <= picture.GetBufferHeight();
}

TOutputFile TPictureFormat::OpenForWriting(const std::string& fileName, const TPictureMEM& picture, int width,
                                           int height, const char* failureMessage) {
  // The message is a format string that receives the file name as its only argument.
  if (!HasWriteArea(picture, width, height)) {
    LOG_WARN(failureMessage, fileName.c_str());
    return nullptr;
  }
  TOutputFile file = OpenOutputFile(fileName);
  if (!file) LOG_WARN("Could not create png-file %s", fileName.c_str());
  return file;
}
