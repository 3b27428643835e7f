// Finishing an in-memory XML document.
#include "baselib/xmlStringWriter.h"

bool TXMLStringWriter::Finish() {
  if (IsCompressed() && !Output().Compress()) return false;  // Compress logs
  if (IsScrambled()) Output().Scramble(GetPassword());
  return true;
}
