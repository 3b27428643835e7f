// The KBIN stream: byte forms of its values and a reader that fails cleanly
// on truncated or corrupt streams.
#include <gtest/gtest.h>

#include "baselib/file.h"
#include "baselib/membuf.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/datagrp.h"
#include "datastruct/kbinFormat.h"
#include "datastruct/kbinValues.h"
#include "streamtest.h"
#include "testsupport/log_capture.h"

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

}  // namespace
