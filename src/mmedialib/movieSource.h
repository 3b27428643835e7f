// Where a movie's bytes come from, as the game names the movie: an entry
// name of the movie kind stands for a numbered movie container (a movie file
// whose first bytes may be scrambled with the movie password), any other
// entry name for an entry of an open container, anything else for a plain
// file. The bytes are only read: a scrambled head is undone as it is read,
// in memory, and the game's files are never written or copied. Names that
// look like URLs are refused, so a game can make the player open nothing but
// its own files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "baselib/file.h"
#include "baselib/memfile.h"
#include "baselib/scramblekey.h"

class TMovieSource {
 public:
  // Null (logged) when the movie cannot be found or opened. `scrambled`
  // says the game's movie containers have their head scrambled.
  static std::unique_ptr<TMovieSource> Open(const std::string& name, bool scrambled);
  // A movie already in memory (an entry of an open container).
  static std::unique_ptr<TMovieSource> FromMemory(TMemoryFile bytes);
  // Whether a name has a URL's scheme ("http:", "rtp:", ...).
  static bool IsUrlLike(const std::string& name);

  TMovieSource(const TMovieSource&) = delete;
  TMovieSource& operator=(const TMovieSource&) = delete;

  // Up to size bytes at the current place: the count, 0 at the end, or -1 on
  // a read error.
  int Read(uint8_t* target, int size);
  // Moves to offset (from the start); false outside the movie.
  bool SeekTo(int64_t offset);
  int64_t Tell() const { return position_; }
  int64_t Length() const { return length_; }

  // Movie containers play whether their head was left scrambled or not:
  // when the movie does not open as found, the other state is tried.
  bool CanToggleHead() const { return headKey_ != nullptr; }
  void ToggleHead() { undoHead_ = !undoHead_; }

 private:
  TMovieSource() = default;

  TFile file_;
  TMemoryFile memory_;
  bool inMemory_ = false;
  int64_t position_ = 0;
  int64_t length_ = 0;
  std::unique_ptr<TScrambleKey> headKey_;
  bool undoHead_ = false;
};
