// Import and export of particle presets: a Particle object's settings to and
// from a preset file. A preset is read whole and checked before a single
// field is written, so a short or damaged file changes nothing.
#pragma once

#include <string>

#include "kscommon/particles/particlePreset.h"

class TObjectHandle;

// Reads the preset file into the Particle object (each field written with
// notification on change). False, with the object untouched, when the file
// cannot be read or is no complete preset.
bool ImportParticlePreset(const std::string& path, const TObjectHandle& particle);
// Writes the object's settings as a preset of the current version, through
// a temporary file renamed over the target.
bool ExportParticlePreset(const std::string& path, const TObjectHandle& particle);

// The preset record of a Particle object, and the object fields a record
// sets (as far as its version reaches).
TParticlePreset PresetFromParticle(const TObjectHandle& particle);
void ApplyPresetToParticle(const TParticlePreset& preset, const TObjectHandle& particle);
