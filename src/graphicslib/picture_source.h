// The bytes of one picture file or container entry, ready for a codec. They
// are read through the window the container manager opens on the entry, so a
// codec never sees a byte past the entry's end; entries stored compressed or
// scrambled are decoded by the containers first.
#pragma once

#include <string>

#include "baselib/memfile.h"
#include "graphicslib/picture_format.h"

class TPictureSource {
 public:
  TPictureSource() = default;
  TPictureSource(const TPictureSource&) = delete;
  TPictureSource& operator=(const TPictureSource&) = delete;

  // Reads the entry or file of that name. A missing one answers false
  // without a log record; the caller marks its picture as failed.
  bool Open(const std::string& name);
  const TPictureInput& Input() const { return input_; }

 private:
  TMemoryFile bytes_;
  TPictureInput input_;
};
