// Shared libraries loaded while the program runs (the Steam library, which
// may or may not lie beside the game). Only absolute paths are taken: a bare
// name would make the loader search its path list and the working directory's
// neighbours, and the program must load nothing it did not name exactly.
#pragma once

#include <string>

namespace platform {

class TDynamicLibrary {
 public:
  TDynamicLibrary() = default;
  ~TDynamicLibrary() { Unload(); }
  TDynamicLibrary(const TDynamicLibrary&) = delete;
  TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

  // Loads the file with every symbol resolved at once, so a library that
  // lacks what it needs fails here and not on a later call. False (with the
  // loader's reason, when asked for) for a relative path or a file that
  // does not load; a library already held is unloaded first.
  bool Load(const std::string& absolutePath, std::string* reason = nullptr);
  void Unload();
  bool IsLoaded() const { return handle_ != nullptr; }

  // The address of an exported symbol; null when it is missing or nothing
  // is loaded.
  void* GetSymbol(const char* name) const;
  // The same, as a function pointer of the caller's type.
  template <class TFunction>
  TFunction GetFunction(const char* name) const {
    return reinterpret_cast<TFunction>(GetSymbol(name));
  }

 private:
  void* handle_ = nullptr;
};

}  // namespace platform
