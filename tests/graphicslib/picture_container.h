// Test helper: writes a game container holding the given pictures and opens
// it as the main container, so pictures load through the container manager
// exactly as in a game.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/membuf.h"
#include "testsupport/scratch_dir.h"

struct TPictureEntry {
  std::string sourceName;  // "bg.png": the entry takes its extension
  std::vector<uint8_t> bytes;
  uint32_t flags = 0;
};

class TPictureContainer {
 public:
  static constexpr const char* kPassword = "PicturePass1";

  explicit TPictureContainer(const std::vector<TPictureEntry>& entries) : path_(dir_.Path() / "game.kes") {
    TComposedFileManager::CloseAll();
    TComposedFile writer;
    writer.Reset(-1, kKindMain, true);
    std::vector<std::unique_ptr<TMemoryBuffer>> buffers;
    for (const auto& entry : entries) {
      buffers.push_back(std::make_unique<TMemoryBuffer>());
      buffers.back()->Append(entry.bytes.data(), static_cast<uint32_t>(entry.bytes.size()));
      std::string name;
      EXPECT_TRUE(writer.AddBuffer(*buffers.back(), entry.sourceName, name, entry.flags));
      names_.push_back(name);
    }
    EXPECT_TRUE(writer.WriteToDisk(path_, kPassword));
    EXPECT_TRUE(TComposedFileManager::OpenMainContainer(path_, kPassword));
  }
  ~TPictureContainer() { TComposedFileManager::CloseAll(); }

  // The entry name of the i-th picture ("bg.png#k#-01#00000#").
  const std::string& Name(size_t i) const { return names_.at(i); }
  const std::filesystem::path& Path() const { return path_; }
  // Cuts the container file to nothing: any later read of an entry fails.
  void Truncate() const { std::filesystem::resize_file(path_, 0); }

 private:
  TScratchDir dir_;
  std::filesystem::path path_;
  std::vector<std::string> names_;
};
