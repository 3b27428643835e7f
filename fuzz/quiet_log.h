// Fuzz targets feed readers broken input on purpose; their error messages
// would only slow the run and flood its output.
#pragma once

#include <memory>

#include "baselib/log.h"

inline void SilenceLogOnce() {
  class TQuietLog : public TLogTarget {
   public:
    void Write(const TLogRecord&) override {}
  };
  static const bool silenced = [] {
    Log::SetTarget(std::make_unique<TQuietLog>());
    return true;
  }();
  (void)silenced;
}
