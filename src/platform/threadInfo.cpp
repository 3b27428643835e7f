// Linux thread figures through pthread names and the per-thread CPU clock.
#include "platform/threadInfo.h"

#include <pthread.h>

#include <cstring>
#include <ctime>

void NameCurrentThread(const char* name) {
  char shortName[16] = {};
  std::strncpy(shortName, name, sizeof shortName - 1);
  pthread_setname_np(pthread_self(), shortName);
}

int64_t CurrentThreadCpuMicroseconds() {
  timespec time{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time) != 0) return 0;
  return static_cast<int64_t>(time.tv_sec) * 1000000 + time.tv_nsec / 1000;
}
