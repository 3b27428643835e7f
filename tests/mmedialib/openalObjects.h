// What exists in the process's OpenAL context, asked id by id: OpenAL Soft
// numbers sources and buffers from 1 and hands freed ids out again first,
// so a short range of ids covers everything a test makes. The tests count
// buffers that a failure left behind, read the gain every source plays at,
// and take every source there is to see how the player copes without one.
#pragma once

#include <vector>

namespace alobjects {

// Buffers that exist.
int CountBuffers();
// The gain of every source that exists, in id order.
std::vector<float> SourceGains();

// Holds every source the context will still make, so that the next
// alGenSources fails; gives them back when destroyed.
class TAllSourcesTaken {
 public:
  TAllSourcesTaken();
  ~TAllSourcesTaken();
  TAllSourcesTaken(const TAllSourcesTaken&) = delete;
  TAllSourcesTaken& operator=(const TAllSourcesTaken&) = delete;
  int Count() const { return static_cast<int>(sources_.size()); }

 private:
  std::vector<unsigned int> sources_;
};

}  // namespace alobjects
