// The border of a load: a load that runs out of memory, or past its budget
// (datastruct/loadBudget.h, which throws a kind of std::bad_alloc), is
// refused there with one line naming the file, and the program goes on. No
// std::bad_alloc thrown by a load's reading, checking or building passes
// its border: there it turns into the logged false of every other refusal,
// after `letGo` has freed what the load had built so far. `file` is the
// file's name as a log line may quote it (logText.h).
#pragma once

#include <new>
#include <string>

#include "baselib/log.h"

template <class TLoad, class TLetGo>
bool RefuseLoadOutOfMemory(const std::string& file, TLoad&& load, TLetGo&& letGo) {
  try {
    return load();
  } catch (const std::bad_alloc& failure) {
    letGo();
    LOG_ERR("Error reading project file %s. Its load ran out of memory (%s) and is refused.", file.c_str(),
            failure.what());
    return false;
  }
}

template <class TLoad>
bool RefuseLoadOutOfMemory(const std::string& file, TLoad&& load) {
  return RefuseLoadOutOfMemory(file, static_cast<TLoad&&>(load), [] {});
}
