// Finding and reading a movie's bytes.
#include "mmedialib/movieSource.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "baselib/composedentry.h"
#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "baselib/log.h"

bool TMovieSource::IsUrlLike(const std::string& name) {
  // A scheme is a letter and letters, digits, '+', '-' or '.', then ':'.
  // One letter is left to plain names ("c:" is no scheme here either).
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  size_t i = 1;
  while (i < name.size() && (std::isalnum(static_cast<unsigned char>(name[i])) || name[i] == '+' || name[i] == '-' ||
                             name[i] == '.'))
    ++i;
  return i >= 2 && i < name.size() && name[i] == ':';
}

std::unique_ptr<TMovieSource> TMovieSource::Open(const std::string& name, bool scrambled) {
  if (IsUrlLike(name)) {
    LOG_ERR("Movie '%s' is not a file of the game; only local files are played", name.c_str());
    return nullptr;
  }
  TParsedEntryName parsed;
  if (TComposedFileManager::ParseEntryName(name, parsed) && parsed.kind != kKindMovie) {
    // An entry of an open container: its bytes with every encoding undone.
    TMemoryFile bytes;
    if (!TComposedFileManager::GetMemoryFile(bytes, name)) {
      LOG_WARN("Could not open video file '%s'", name.c_str());
      return nullptr;
    }
    return FromMemory(std::move(bytes));
  }
  std::unique_ptr<TMovieSource> source(new TMovieSource);
  std::filesystem::path path = name;
  if (TComposedFileManager::ParseEntryName(name, parsed)) {
    if (!TComposedFileManager::GetMovieContainerPath(name, path)) {
      // A movie entry name, but the game has no movie containers.
      LOG_WARN("Could not open video file '%s'", name.c_str());
      return nullptr;
    }
    source->headKey_ = std::make_unique<TScrambleKey>(TContainerPasswords::Movie());
    source->undoHead_ = scrambled;
  }
  if (!source->file_.OpenRead(path)) {
    LOG_WARN("Could not open video file '%s'", path.c_str());
    return nullptr;
  }
  source->length_ = source->file_.GetLength();
  return source;
}

std::unique_ptr<TMovieSource> TMovieSource::FromMemory(TMemoryFile bytes) {
  std::unique_ptr<TMovieSource> source(new TMovieSource);
  source->memory_ = std::move(bytes);
  source->inMemory_ = true;
  source->length_ = source->memory_.GetLength();
  return source;
}

int TMovieSource::Read(uint8_t* target, int size) {
  const int64_t wanted = std::min<int64_t>(size, length_ - position_);
  if (wanted <= 0) return 0;
  int64_t got;
  if (inMemory_) {
    std::memcpy(target, memory_.Data() + position_, static_cast<size_t>(wanted));
    got = wanted;
  } else {
    got = file_.Read(target, wanted);
    if (got < wanted) {
      // Short of the known length: the disk failed us, not the movie's end.
      if (got <= 0) return -1;
    }
  }
  if (undoHead_ && position_ < kHeadScrambleLength) {
    const int64_t headBytes = std::min<int64_t>(got, kHeadScrambleLength - position_);
    headKey_->Apply(target, static_cast<size_t>(headBytes), static_cast<int>(position_ % TScrambleKey::kKeyLength));
  }
  position_ += got;
  return static_cast<int>(got);
}

bool TMovieSource::SeekTo(int64_t offset) {
  if (offset < 0 || offset > length_) return false;
  if (!inMemory_) {
    file_.Seek(offset, 0);
    if (file_.Tell() != offset) return false;
  }
  position_ = offset;
  return true;
}
