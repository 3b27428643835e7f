// TLogErrorHold: holds back the error records that the calling thread
// writes while it lives, for a caller that reports a failure once, in its
// own words, with the reason held: a read whose layers each say why they
// stopped would say one failure several times. It must never lose a
// record: what is not taken is written, in its order, when it ends. Holds
// nest; the innermost one holds. Warnings and lesser records pass through.
#pragma once

#include <string>
#include <vector>

#include "baselib/log.h"

class TLogErrorHold {
 public:
  TLogErrorHold();
  ~TLogErrorHold();
  TLogErrorHold(const TLogErrorHold&) = delete;
  TLogErrorHold& operator=(const TLogErrorHold&) = delete;

  // The text of the first error held (what went wrong first; what follows
  // is its consequence, said again by the layers around it); empty when
  // none was. The records held are dropped.
  std::string TakeReason();

  // The log's own: whether the calling thread's innermost hold took the
  // record.
  static bool Hold(TLogRecord& record);

 private:
  TLogErrorHold* outer_;
  std::vector<TLogRecord> held_;
};
