// Test helper: a fresh directory under the system's temporary directory,
// removed with everything in it when the helper goes away; plus small file
// helpers for fixtures that tests write themselves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

class TScratchDir {
 public:
  TScratchDir() : TScratchDir(std::filesystem::temp_directory_path()) {}
  // A fresh directory under base (a memory file system, for instance).
  explicit TScratchDir(const std::filesystem::path& base) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto candidate = base / ("ks-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) {
        path_ = candidate;
        return;
      }
    }
    throw std::runtime_error("no scratch directory");
  }
  ~TScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Deterministic bytes; `compressible` repeats short runs so zlib shrinks them.
inline std::vector<uint8_t> TestBytes(size_t n, uint32_t seed = 1, bool compressible = false) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    if (!compressible || i % 16 == 0) x = x * 1103515245u + 12345u;
    v[i] = static_cast<uint8_t>(compressible ? (x >> 16) % 7 + 'a' : x >> 16);
  }
  return v;
}
