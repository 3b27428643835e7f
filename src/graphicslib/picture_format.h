// The codec interface: one picture format read from the bytes of a file or
// container entry into picture memory, and, for some formats, written to a
// file. Readers see only the bounded window they are given.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "graphicslib/output_file.h"

class TPictureMEM;

// The bytes of one picture file or container entry, every container
// encoding (the scrambled picture header among them) already undone by the
// containers' decoder.
struct TPictureInput {
  std::span<const uint8_t> bytes;
  std::string fileName;       // name with extension, for messages
  std::string entryBaseName;  // name without directory and extension
};

class TPictureFormat {
 public:
  enum : int32_t { eFormatJPG = 1, eFormatPCX = 2, eFormatPNG = 3, eFormatGIF = 4, eFormatWebP = 5 };

  explicit TPictureFormat(int32_t formatNumber) : formatNumber_(formatNumber) {}
  TPictureFormat(const TPictureFormat&) = delete;
  TPictureFormat& operator=(const TPictureFormat&) = delete;
  virtual ~TPictureFormat() = default;

  // Reads the header: the picture's width and height; answers success.
  virtual bool ReadHeader(const TPictureInput& input, int& width, int& height) = 0;
  // Decodes into the picture, whose buffer must be 4 bytes per pixel and of
  // the header's size; answers success.
  virtual bool ReadData(const TPictureInput& input, TPictureMEM& picture) = 0;
  // Releases what reading left; may be called more than once.
  virtual bool Close() { return true; }
  // Writes the picture to the file; formats without a writer answer false.
  virtual bool Write(const std::string& fileName, const TPictureMEM& picture, int width, int height,
                     int bytesPerPixel, bool alpha) {
    return false;
  }

  int32_t GetFormatNumber() const { return formatNumber_; }

 protected:
  // Whether the picture's buffer is the 4-byte buffer of the header's size
  // that ReadData decodes into.
  static bool HasDecodeBuffer(const TPictureMEM& picture, int width, int height);
  // Whether the picture holds the area a writer is asked to write.
  static bool HasWriteArea(const TPictureMEM& picture, int width, int height);
  // Opens the file a writer writes to when the picture holds the area to be
  // written; logs the writer's warnings and answers null otherwise.
  static TOutputFile OpenForWriting(const std::string& fileName, const TPictureMEM& picture, int width, int height,
                                    const char* failureMessage);

 private:
  int32_t formatNumber_;
};
