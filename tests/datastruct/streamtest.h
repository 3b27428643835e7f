// Shared pieces of the project stream tests: files and containers made by
// the tests, the project as comparable XML text and the fixture.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/membuf.h"
#include "datastruct/backlinks.h"
#include "streamproject.h"
#include "testsupport/scratch_dir.h"

namespace streamtest {

inline std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Stores the document in a container the way the game file holds its
// project and answers the entry's name.
inline std::string StoreInContainer(const std::filesystem::path& container, const std::string& document, uint32_t flags,
                             const std::string& password) {
  TMemoryBuffer buffer;
  buffer.Append(document.data(), static_cast<uint32_t>(document.size()));
  TComposedFile file;
  file.Reset(-1, 0, true);
  std::string entryName;
  EXPECT_TRUE(file.AddBuffer(buffer, "project.kpf", entryName, flags));
  EXPECT_TRUE(file.WriteToDisk(container, password));
  EXPECT_TRUE(TComposedFileManager::OpenMainContainer(container, password));
  return TComposedFileManager::MakeProjectEntryName(container, TComposedFileManager::GetMainContainer().GetEntryCount());
}

// The project as XML text without what a read sets by rule: each table's
// "newId" (a read raises the counter to the largest id read plus 1, one
// above what the writer held) and the game object's revision stamp (the
// binary stream does not carry it; its reader sets 0).
inline std::string Document(TKestrovane& project) {
  static const std::regex newId(" newId=\"[-0-9]*\"");
  static const std::regex gameStamp("(<F116 [^>]*) lastModified=\"[-0-9]*\"");
  return std::regex_replace(std::regex_replace(project.SaveToXmlString(), newId, ""), gameStamp, "$1");
}

class StreamTest : public ::testing::Test {
 protected:
  void TearDown() override { TComposedFileManager::CloseAll(); }
  TScratchDir dir;
};

inline bool Refers(TKestrovane& project, const TObjectId& source, const TObjectId& target, int field) {
  std::vector<TBackLink> referrers;
  project.GetReferrers(target, &referrers);
  return std::any_of(referrers.begin(), referrers.end(),
                     [&](const TBackLink& link) { return link.source == source && link.field == field; });
}

}  // namespace streamtest
