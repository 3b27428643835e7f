// Runs a fuzz target's body on a thread of a small stack. A recursion held
// by nothing but the size of the main thread's stack (8 MiB) needs inputs
// far longer than a fuzzer makes before it overflows; on a small stack it
// shows in a few KB, and a bound held in stack bytes is seen to hold.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

template <typename TBody>
void RunOnSmallStack(size_t stackBytes, TBody& body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, stackBytes);
  pthread_t thread;
  const auto run = [](void* argument) -> void* {
    (*static_cast<TBody*>(argument))();
    return nullptr;
  };
  if (pthread_create(&thread, &attributes, run, &body) != 0) {
    std::fprintf(stderr, "no thread of a %zu-byte stack\n", stackBytes);
    std::abort();
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}
