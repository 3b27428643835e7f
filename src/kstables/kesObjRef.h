// TKesObjRef: the one object handle through which a typed accessor or a
// run-time object reaches the project object it stands for.
#pragma once

#include "datastruct/objecthandle.h"

class TKesObjRef {
 public:
  TKesObjRef() = default;
  explicit TKesObjRef(const TObjectHandle& handle) : handle_(handle) {}

  const TObjectHandle& GetHandle() const { return handle_; }
  void SetHandle(const TObjectHandle& handle) { handle_ = handle; }

 protected:
  TObjectHandle handle_;
};
