// XML project streams come from game files and savegames: the chunk
// decoding, the parse and the walk into a small project must stay inside
// their buffers and end cleanly on any bytes. The first byte chooses the
// framing (bit 0 chunked, bit 1 scrambled) and the document kind (bit 2
// savegame); the rest is the stream.
#include <cstddef>
#include <cstdint>

#include "../tests/datastruct/streamproject.h"
#include "quiet_log.h"
#include "baselib/xmlNames.h"
#include "datastruct/xmlProjectReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  streamproject::TStreamProject project;
  if (!TXMLProjectReader::LoadDocument(data + 1, size - 1, choice & 1, choice & 2, "fuzz password", "fuzz"))
    return 0;
  const bool savegame = choice & 4;
  if (savegame) streamproject::Populate(project, 1, 1);
  TXMLProjectReader reader(project);
  reader.WalkDocument(savegame, savegame ? XMLNAME_SAVEGAME : XMLNAME_FIRST_GAME, 2, nullptr, nullptr, nullptr, "fuzz");
  project.SetupParents();
  project.SortLinks();
  return 0;
}
