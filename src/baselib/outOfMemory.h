// The border of a load: a load that runs out of memory, or past its budget
// (datastruct/loadBudget.h, which throws a kind of std::bad_alloc), is
// refused there with one line naming the file, and the program goes on. No
// std::bad_alloc thrown by a load's reading, checking or building passes
// its border: there it turns into the logged false of every other refusal,
// after `letGo` has freed what the load had built so far. `file` is the
// file's name as a log line may quote it (logText.h), or the file's path,
// which is worded so only when the load is refused: the wording takes
// memory, which the border must not need before the load is inside it.
#pragma once

#include <exception>
#include <filesystem>
#include <new>
#include <string>

#include "baselib/log.h"
#include "baselib/logText.h"

namespace outofmemory_detail {

// The refusal's line: wording it takes memory too, which may still be
// missing, and then the load is refused without it.
template <class TName>
void SayRefused(const TName& name, const std::bad_alloc& failure) noexcept {
  try {
    LOG_ERR("Error reading project file %s. Its load ran out of memory (%s) and is refused.", name().c_str(),
            failure.what());
  } catch (const std::exception&) {
  }
}

template <class TName, class TLoad, class TLetGo>
bool Refuse(const TName& name, TLoad&& load, TLetGo&& letGo) {
  try {
    return load();
  } catch (const std::bad_alloc& failure) {
    letGo();
    SayRefused(name, failure);
    return false;
  }
}

}  // namespace outofmemory_detail

template <class TLoad, class TLetGo>
bool RefuseLoadOutOfMemory(const std::string& file, TLoad&& load, TLetGo&& letGo) {
  return outofmemory_detail::Refuse([&file]() -> const std::string& { return file; }, static_cast<TLoad&&>(load),
                                    static_cast<TLetGo&&>(letGo));
}

template <class TLoad, class TLetGo>
bool RefuseLoadOutOfMemory(const std::filesystem::path& file, TLoad&& load, TLetGo&& letGo) {
  return outofmemory_detail::Refuse([&file] { return LoggableText(file.string()); }, static_cast<TLoad&&>(load),
                                    static_cast<TLetGo&&>(letGo));
}

template <class TLoad>
bool RefuseLoadOutOfMemory(const std::string& file, TLoad&& load) {
  return RefuseLoadOutOfMemory(file, static_cast<TLoad&&>(load), [] {});
}

template <class TLoad>
bool RefuseLoadOutOfMemory(const std::filesystem::path& file, TLoad&& load) {
  return RefuseLoadOutOfMemory(file, static_cast<TLoad&&>(load), [] {});
}
