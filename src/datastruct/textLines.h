// TTextLines: where the line breaks of a text stand, taken before anything
// rewrites the text. The XML parse rewrites its text in place (it moves a
// value forward over the references it translates, which leaves that
// value's tail, line breaks and all, behind it), while every node keeps
// the offset where it was written: a message names the line of that
// offset in the text as it was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TTextLines {
 public:
  // Takes one bit per byte of the text, an eighth of it, and a count per
  // block of it.
  void Take(const char* text, std::size_t size);
  void Free();
  // The line (from 1) of the byte at `offset`; the last line past the text.
  uint64_t LineAt(std::size_t offset) const;

 private:
  // A bit per byte, set at a line break.
  std::vector<uint64_t> breaks_;
  // The line breaks before each block of kWordsPerBlock words.
  std::vector<uint64_t> before_;
};
