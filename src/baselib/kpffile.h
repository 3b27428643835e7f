// A file that carries a project stream: it recognises the binary project
// stream by its magic and carries the savegame flag and the format versions
// that the schema consults while writing. The project writers derive from it.
#pragma once

#include "baselib/file.h"

class TKpfFile : public TFile {
 public:
  TKpfFile() = default;
  ~TKpfFile() override = default;

  // Looks at the next 4 bytes without consuming them; sets the binary flag
  // when they are "KBIN".
  void DetectBinary();
  bool IsBinary() const { return binary_; }
  void SetSavegame(bool on) { savegame_ = on; }
  bool IsSavegame() const { return savegame_; }
  void SetVersions(int32_t readVersion, int32_t writeVersion) {
    readVersion_ = readVersion;
    writeVersion_ = writeVersion;
  }
  int32_t GetReadVersion() const { return readVersion_; }
  int32_t GetWriteVersion() const { return writeVersion_; }
  // The write version while writing, else the read version: at least `from`
  // and below `to` (`to` -1: no upper bound).
  bool IsVersionInRange(int32_t from, int32_t to) const;

 private:
  bool binary_ = false;
  int32_t readVersion_ = -1;
  int32_t writeVersion_ = -1;
  bool savegame_ = false;
};
