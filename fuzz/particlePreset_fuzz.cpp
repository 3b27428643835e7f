// Particle presets are files users pass around: whatever their bytes, the
// reader must stay inside them, and a preset it accepts must write back and
// read again, and fill a Particle object without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "datastruct/objecthandle.h"
#include "kscommon/particles/particlePreset.h"
#include "kscommon/particles/particlePresetFile.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "quiet_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceLogOnce();
  static TKestrovaneGame project;
  static TObjectHandle particle = project.CreateObject(eParticles, TObjectHandle(), -1);
  TParticlePreset preset;
  std::string problem;
  if (!ParseParticlePreset(data, size, preset, problem)) return 0;
  std::vector<uint8_t> written;
  if (FormatParticlePreset(preset, written)) {
    TParticlePreset again;
    if (!ParseParticlePreset(written.data(), written.size(), again, problem)) std::abort();
  }
  ApplyPresetToParticle(preset, particle);
  PresetFromParticle(particle);
  return 0;
}
