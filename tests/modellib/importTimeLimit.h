// Test helper: the importer's time limit, set for the life of the object
// (0 times every import out).
#pragma once

#include "modellib/modelImport.h"

class TImportTimeLimit {
 public:
  explicit TImportTimeLimit(int limitMs) : previousMs_(TModelImport::GetTimeLimitMs()) {
    TModelImport::SetTimeLimitMs(limitMs);
  }
  ~TImportTimeLimit() { TModelImport::SetTimeLimitMs(previousMs_); }
  TImportTimeLimit(const TImportTimeLimit&) = delete;
  TImportTimeLimit& operator=(const TImportTimeLimit&) = delete;

 private:
  int previousMs_;
};
