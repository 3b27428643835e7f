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

  // Reads the entry or file of that name, or only its first headBytes
  // bytes of a plainly stored one when headBytes is 0 or more. A missing one
  // answers false without a log record; the caller marks its picture as
  // failed.
  bool Open(const std::string& name, int64_t headBytes = -1);
  const TPictureInput& Input() const { return input_; }
  // Whether only the head of a longer file was read.
  bool IsPartial() const { return partial_; }

 private:
  TMemoryFile bytes_;
  TPictureInput input_;
  bool partial_ = false;
};
