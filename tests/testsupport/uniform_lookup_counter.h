// Test helper: counts the driver's uniform-location look-ups while alive,
// for tests that check a program's locations are asked for once. It swaps
// GLEW's entry point and puts the old one back when destroyed; GLEW must be
// initialised. One counter at a time.
#pragma once

#include <GL/glew.h>

class TUniformLookupCounter {
 public:
  TUniformLookupCounter() : previous_(__glewGetUniformLocation) {
    real_ = previous_;
    count_ = 0;
    __glewGetUniformLocation = &Counting;
  }
  ~TUniformLookupCounter() { __glewGetUniformLocation = previous_; }
  TUniformLookupCounter(const TUniformLookupCounter&) = delete;
  TUniformLookupCounter& operator=(const TUniformLookupCounter&) = delete;

  int Count() const { return count_; }
  void Reset() { count_ = 0; }

 private:
  static GLint GLAPIENTRY Counting(GLuint program, const GLchar* name) {
    ++count_;
    return real_(program, name);
  }

  static inline int count_ = 0;
  static inline PFNGLGETUNIFORMLOCATIONPROC real_ = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC previous_;
};
