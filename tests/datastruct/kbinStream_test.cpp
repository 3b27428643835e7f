// The KBIN stream: byte forms of its values and a reader that fails cleanly
// on truncated or corrupt streams.
#include <gtest/gtest.h>

#include <random>

#include "baselib/file.h"
#include "baselib/membuf.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/datagrp.h"
#include "datastruct/kbinFormat.h"
#include "datastruct/kbinValues.h"
#include "streamtest.h"
#include "datastruct/savegameLimits.h"
#include "testsupport/log_capture.h"
#include "testsupport/peak_memory.h"

using namespace streamproject;
using namespace streamtest;

namespace {

using KbinStreamTest = StreamTest;

TEST_F(KbinStreamTest, KbinStringsAndLinksHaveTheirByteForms) {
  TMemoryBuffer buffer;
  kbin::TWriter out(buffer);
  TLink link;
  out.String(TUtf8String());
  out.String(TUtf8String("abc"));
  kbin::WriteFieldValue(out, &link, eKindLink);
  const std::vector<uint8_t> expected = {0, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 0,
                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize()), expected);
}

TEST_F(KbinStreamTest, TruncatedOrCorruptKbinFailsWithoutReadingPastIt) {
  TStreamProject original;
  Populate(original);
  TXMLStringWriter writer;
  ASSERT_TRUE(original.SaveToWriter(writer));
  const std::vector<uint8_t> full(writer.GetBuffer().GetData(),
                                  writer.GetBuffer().GetData() + writer.GetBuffer().GetSize());
  const uint32_t payload = static_cast<uint32_t>(full.size()) - kbin::kEnvelopeSize;
  for (uint32_t cut = 0; cut < payload; cut += 7) {
    std::vector<uint8_t> bytes(full.begin(), full.begin() + kbin::kEnvelopeSize + cut);
    for (int at : {8, 12})
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(cut >> (8 * i));
    WriteBytes(dir / "cut.kpx", bytes);
    TStreamProject project;
    TLogCapture log;
    EXPECT_FALSE(project.Load(dir / "cut.kpx", "", true, 2, nullptr, nullptr, nullptr)) << cut;
    EXPECT_TRUE(log.HasError("Error reading project file cut.kpx.")) << cut;
  }
  // The first leaf of the game node (after the root and the three header
  // leaves) renamed to a field no schema declares.
  std::vector<uint8_t> unknown = full;
  const size_t leaf = kbin::kEnvelopeSize + 4 + 3 * 4 + 4;
  unknown[leaf] = 199;
  unknown[leaf + 1] = 0;
  WriteBytes(dir / "leaf.kpx", unknown);
  TStreamProject project;
  TLogCapture log;
  EXPECT_FALSE(project.Load(dir / "leaf.kpx", "", true, 2, nullptr, nullptr, nullptr));
  EXPECT_TRUE(log.HasError("Unknown field F199 (id: 199)"));
}

// A project of the game object alone with one list of numbers: with random
// numbers its payload is too small and too random for zlib to shrink.
class TNumbersProject : public TKestrovane {
 public:
  static constexpr int kNumbers = 160;
  TNumbersProject() : TKestrovane(&Group(), kVersion) {
    EnsureTestXmlNames();
    BuildSchemas(kVersion);
    CreateGameObject();
  }
  bool BuildSchemas(int version) override {
    FieldTable::Clear();
    Group().SetVersions(version, kVersion);
    Group().AddField(TFieldDescriptor(kNumbers, eKindVInt, -1, -1));
    return true;
  }
  static TTypeGroup& Group() {
    static TTypeGroup group(kGameElement, -1, -1, -1);
    return group;
  }
};

// A project file's payload is compressed only when that makes it shorter:
// one that compression does not shrink is stored raw, with the raw size
// twice, so the reader never takes compressed bytes for a raw payload of
// the same size.
TEST_F(KbinStreamTest, PayloadThatCompressionDoesNotShrinkIsStoredRaw) {
  auto readU32 = [](const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
  };
  std::mt19937 random(11);
  TVInt noise(64);
  for (int& number : noise) number = static_cast<int>(random());
  struct Case {
    const char* what;
    TVInt numbers;
    bool compressed;
  };
  const std::vector<Case> cases = {{"random", noise, false}, {"repeated", TVInt(2000, 7), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TNumbersProject original;
    original.GetGameObjectPtr()->GetDataGroup()->SetValue(TNumbersProject::kNumbers, &c.numbers, eKindVInt,
                                                          kWriteNotify);
    ASSERT_TRUE(original.Save(dir / "p.kpx", nullptr));
    const std::vector<uint8_t> bytes = ReadAll(dir / "p.kpx");
    ASSERT_GE(bytes.size(), kbin::kEnvelopeSize);
    const uint32_t rawSize = readU32(bytes, 8), storedSize = readU32(bytes, 12);
    EXPECT_EQ(storedSize, bytes.size() - kbin::kEnvelopeSize);
    if (c.compressed) {
      EXPECT_LT(storedSize, rawSize);
    } else {
      EXPECT_EQ(storedSize, rawSize);
      // The schema tree's root (100, four children) starts the stored bytes.
      EXPECT_EQ(readU32(bytes, kbin::kEnvelopeSize), 100u | (4u << 16));
      TMemoryBuffer packed;
      packed.Append(bytes.data() + kbin::kEnvelopeSize, rawSize);
      ASSERT_TRUE(packed.Compress());
      EXPECT_GE(packed.GetSize(), rawSize) << "the case must be one that zlib does not shrink";
    }
    TNumbersProject loaded;
    ASSERT_TRUE(loaded.Load(dir / "p.kpx", "", false, 2, nullptr, nullptr, nullptr));
    TVInt read;
    loaded.GetGameObject().GetVInt(TNumbersProject::kNumbers, read);
    EXPECT_EQ(read, c.numbers);
  }
}

// A savegame's schema tree is read whole before its form is checked, a
// node of 32 bytes for every 4 bytes of the payload: a state whose tree is
// nothing but leaves takes eight times its payload where the load's one
// budget (ten times it, at most 512 MiB) never sees it. A payload of
// 100 MiB, 100 KB stored, holds 26 million leaves. Measured in a child
// process: how far its peak grew.
TEST_F(KbinStreamTest, SavegameSchemaTreeIsHeldToTheLoadsBudget) {
  if (const char* reason = PeakMemoryUnmeasurable()) GTEST_SKIP() << reason;
  constexpr uint16_t kFanOut = 32767;
  constexpr int kBranches = 800;
  std::vector<uint8_t> tree;
  auto u16 = [&tree](uint16_t value) {
    tree.push_back(static_cast<uint8_t>(value));
    tree.push_back(static_cast<uint8_t>(value >> 8));
  };
  // The root, its branches, and each branch's leaves (id 0, no children).
  u16(100);
  u16(kBranches);
  for (int branch = 0; branch < kBranches; ++branch) {
    u16(1);
    u16(kFanOut);
    tree.insert(tree.end(), size_t{4} * kFanOut, 0);
  }
  TMemoryBuffer packed;
  packed.Append(tree.data(), static_cast<uint32_t>(tree.size()));
  ASSERT_TRUE(packed.Compress());
  const uint32_t rawSize = static_cast<uint32_t>(tree.size());
  ASSERT_LE(rawSize, kMaxSavegamePayload);
  std::vector<uint8_t> bytes(kbin::kMagic, kbin::kMagic + 4);
  for (uint32_t value : {0u, rawSize, packed.GetSize()})
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  bytes.insert(bytes.end(), packed.GetData(), packed.GetData() + packed.GetSize());
  tree = {};
  const std::filesystem::path file = dir / "leaves.kpx";
  WriteBytes(file, bytes);
  const int64_t growth = PeakGrowthInChild([&file] {
    TStreamProject project;
    Populate(project);
    TLogCapture log;
    return !project.Load(file, "", true, 2, nullptr, nullptr, nullptr);
  });
  ASSERT_GE(growth, 0) << "the state was not refused";
  const int64_t bound = static_cast<int64_t>(rawSize + MaxSavegameLoad(rawSize)) + (8 << 20);
  EXPECT_LT(growth, bound) << "payload " << rawSize << " bytes, peak growth " << growth;
}

}  // namespace
