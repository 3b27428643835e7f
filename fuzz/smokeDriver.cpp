// Runs fuzz targets without libFuzzer, in the normal build, so CI needs no
// second build: each file of a target's seed corpus, then a fixed number of
// inputs made from the seeds by a seeded generator (bits flipped, bytes set
// to edge values, cuts, insertions, repeats, and now and then plain noise),
// the same every run. A crash, an abort or a hang fails the test; the last
// line written names the input. `make fuzz` still fuzzes for real.
//
//   fuzz_smoke TARGET [CORPUS_DIR [GENERATED]]
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Every target's entry point, renamed from LLVMFuzzerTestOneInput when it
// was compiled into this program.
#define KS_FUZZ_TARGET(name) extern "C" int FuzzTarget_##name(const uint8_t* data, size_t size);
#include "fuzzTargets.inc"
#undef KS_FUZZ_TARGET

namespace {

using TBytes = std::vector<uint8_t>;

struct TTarget {
  const char* name;
  int (*run)(const uint8_t* data, size_t size);
};

const TTarget kTargets[] = {
#define KS_FUZZ_TARGET(name) {#name, FuzzTarget_##name},
#include "fuzzTargets.inc"
#undef KS_FUZZ_TARGET
};

constexpr int kDefaultGenerated = 128;
constexpr std::mt19937::result_type kGeneratorSeed = 20240611u;

TBytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::filesystem::path> SeedFiles(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// One change of the kinds libFuzzer makes most.
void Mutate(TBytes& bytes, std::mt19937& random) {
  auto below = [&](size_t n) { return n ? static_cast<size_t>(random() % n) : 0; };
  static constexpr uint8_t kEdges[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
  switch (random() % 6) {
    case 0:
      if (!bytes.empty()) bytes[below(bytes.size())] ^= static_cast<uint8_t>(1u << (random() % 8));
      break;
    case 1:
      if (!bytes.empty()) bytes[below(bytes.size())] = kEdges[below(sizeof kEdges)];
      break;
    case 2: bytes.resize(below(bytes.size() + 1)); break;
    case 3: {
      const size_t at = below(bytes.size() + 1);
      TBytes noise(1 + below(16));
      for (auto& b : noise) b = static_cast<uint8_t>(random());
      bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), noise.begin(), noise.end());
      break;
    }
    case 4:
      if (!bytes.empty()) {
        const size_t from = below(bytes.size());
        const size_t count = 1 + below(std::min<size_t>(bytes.size() - from, 64));
        const TBytes piece(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                           bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size() + 1)), piece.begin(), piece.end());
      }
      break;
    case 5:
      if (!bytes.empty()) {
        const size_t from = below(bytes.size());
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                    bytes.begin() + static_cast<std::ptrdiff_t>(from + 1 + below(bytes.size() - from)));
      }
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s TARGET [CORPUS_DIR [GENERATED]]\n", argv[0]);
    return 2;
  }
  const auto target = std::find_if(std::begin(kTargets), std::end(kTargets),
                                   [&](const TTarget& t) { return std::strcmp(t.name, argv[1]) == 0; });
  if (target == std::end(kTargets)) {
    std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
    return 2;
  }
  const std::vector<std::filesystem::path> files = argc > 2 ? SeedFiles(argv[2]) : std::vector<std::filesystem::path>{};
  const int generated = argc > 3 ? std::atoi(argv[3]) : kDefaultGenerated;

  std::vector<TBytes> seeds;
  for (const auto& file : files) {
    seeds.push_back(ReadFile(file));
    std::fprintf(stderr, "seed %s\n", file.filename().c_str());
    target->run(seeds.back().data(), seeds.back().size());
  }
  if (seeds.empty()) seeds.emplace_back();
  std::mt19937 random(kGeneratorSeed);
  for (int i = 0; i < generated; ++i) {
    TBytes input;
    if (i % 8 == 7) {
      // Plain noise: no seed's structure at all.
      input.resize(random() % 512);
      for (auto& b : input) b = static_cast<uint8_t>(random());
    } else {
      input = seeds[static_cast<size_t>(i) % seeds.size()];
      for (int changes = 1 + static_cast<int>(random() % 4); changes > 0; --changes) Mutate(input, random);
    }
    std::fprintf(stderr, "generated %d (%zu bytes)\n", i, input.size());
    target->run(input.data(), input.size());
  }
  std::printf("%s: %zu seeds and %d generated inputs\n", target->name, files.size(), generated);
  return 0;
}
