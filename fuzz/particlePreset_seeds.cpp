// Writes the seed corpus of the particle preset fuzzer: a preset of every
// version from 0 to 6, cut from one written by the preset writer. Without
// them the fuzzer would rarely grow inputs to the 4 KB a preset needs.
//   build-fuzz/fuzz/particlePreset_seeds [DIRECTORY]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kscommon/particles/particlePreset.h"

int main(int argc, char** argv) {
  const std::filesystem::path directory =
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::path(KS_SOURCE_DIR) / "fuzz" / "corpus" / "particlePreset_fuzz";
  std::filesystem::create_directories(directory);
  TParticlePreset preset;
  preset.texture = "particles/spark.png";
  preset.tilesX = 4;
  preset.tilesY = 2;
  for (int i = 0; i < TPresetCurve::kSamples; ++i) preset.sizeCurve.values[i] = 1.0f - static_cast<float>(i) / 200;
  std::vector<uint8_t> bytes;
  if (!FormatParticlePreset(preset, bytes)) return 1;
  // Words of each version: the settings (1037), the path, the stage count,
  // the tile curve (200) and the last tile.
  const size_t pathWords = (2 * preset.texture.size() + 5) / 4;
  const size_t words[] = {1, 1037, 1037 + pathWords, 1038 + pathWords, 1238 + pathWords, 1239 + pathWords,
                          1239 + pathWords};
  for (int version = 0; version <= 6; ++version) {
    std::vector<uint8_t> seed(bytes.begin(), bytes.begin() + static_cast<long>(words[version] * 4));
    seed[0] = static_cast<uint8_t>(version);
    const auto path = directory / ("version-" + std::to_string(version));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    if (!out) return 1;
  }
  std::printf("Wrote 7 seeds to %s\n", directory.c_str());
  return 0;
}
