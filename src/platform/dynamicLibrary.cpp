// The dynamic loader behind TDynamicLibrary.
#include "platform/dynamicLibrary.h"

#include <dlfcn.h>

namespace platform {

bool TDynamicLibrary::Load(const std::string& absolutePath, std::string* reason) {
  Unload();
  if (absolutePath.empty() || absolutePath.front() != '/') {
    if (reason) *reason = "not an absolute path: " + absolutePath;
    return false;
  }
  // RTLD_LOCAL keeps the library's symbols out of the way of later loads.
  handle_ = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_ && reason) {
    const char* error = dlerror();
    *reason = error ? error : "unknown loader error";
  }
  return handle_ != nullptr;
}

void TDynamicLibrary::Unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

void* TDynamicLibrary::GetSymbol(const char* name) const {
  return handle_ && name ? dlsym(handle_, name) : nullptr;
}

}  // namespace platform
