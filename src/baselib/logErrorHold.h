// TLogErrorHold: holds back the error records that the calling thread
// writes while it lives, for a caller that reports a failure once, in its
// own words, with the reason held: a read whose layers each say why they
// stopped would say one failure several times. It must never lose a
// record: what is not taken is written, in its order, when it ends, before
// a fatal record of the thread, and by the crash handler when the thread
// fails. Holds nest; the innermost one holds. Warnings and lesser records
// pass through.
#pragma once

#include <string>

#include "baselib/log.h"

struct TLogHeldRecord;

class TLogErrorHold {
 public:
  TLogErrorHold();
  ~TLogErrorHold();
  TLogErrorHold(const TLogErrorHold&) = delete;
  TLogErrorHold& operator=(const TLogErrorHold&) = delete;

  // The text of the first error held (what went wrong first; what follows
  // is its consequence, said again by the layers around it); empty when
  // none was. The records held are dropped. Asked of the innermost hold
  // only: an outer one would drop those of the holds inside it too.
  std::string TakeReason();

  // The log's own: whether the calling thread's innermost hold took the
  // record.
  static bool Hold(TLogRecord& record);
  // The log's own, before a fatal record: writes every record the calling
  // thread's holds keep, oldest first. Another thread's holds are out of
  // reach here and in the crash handler (that thread changes them as it
  // runs on): their records end with the process.
  static void WriteAllHeld();
  // For the crash handler and for a fatal line that finds no memory
  // (Log::WriteFatalWithoutMemory), on the failing thread: writes the lines
  // its holds keep at once where the log goes, oldest first, and lets its
  // later records pass, so that the crash's own come after them. Async-
  // signal-safe: it allocates nothing and takes no lock (the lines were
  // formatted when they were held). The records stay in memory,
  // unreachable: the process ends.
  static void WriteHeldAtCrash();

 private:
  TLogErrorHold* outer_;
  // The thread's last held record when this hold began: its own are the
  // ones after it.
  TLogHeldRecord* heldBefore_;
};
