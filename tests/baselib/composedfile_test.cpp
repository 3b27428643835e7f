/*
 * Exercises the container writer and reader end to end: a TComposedFile collects entries from disk
 * files or memory buffers and encodes each by its flag bits in WriteToDisk, and a second
 * TComposedFile reads them back through Open, GetMemoryFile, OpenEntry and ExtractEntry. Other
 * tests build containers byte by byte with RawContainer and ChunkBytes to pin down the layout, the
 * header checks, damaged records and chunks, and the lengths an entry's headers announce, with
 * errors matched through TLogCapture. Failed writes, from a vanished source, a bad destination or
 * a disk filling up, must leave the old file and no stray files.
 */
#include "baselib/composedfile.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "baselib/entrydecoder.h"
#include "baselib/entryencoder.h"
#include "baselib/file.h"
#include "baselib/memfile.h"
#include "baselib/membuf.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/log_capture.h"
#include "testsupport/raw_container.h"
#include "testsupport/scratch_dir.h"

namespace {

const std::string kPassword = "ContainerPw1";

// Copies a memory file's bytes into a vector so EXPECT_EQ can compare them; a file whose Data() is
// null gives an empty vector instead of a range built from a null pointer.
std::vector<uint8_t> Image(const TMemoryFile& file) {
  return file.Data() ? std::vector<uint8_t>(file.Data(), file.Data() + file.GetLength()) : std::vector<uint8_t>();
}

// Reads four bytes as a big-endian value, so 00 00 00 03 gives 3. operator[] does not check
// bounds, so at + 3 must lie inside the vector.
uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Every flag combination, stored from disk files and from buffers, read back
// byte-exact through the decoder.
TEST(ComposedFile, EveryEncodingRoundTripsFromFilesAndBuffers) {
  TScratchDir dir;
  // The sizes sit on each side of the edges the other tests show: 0 for empty, 23 and 24 around
  // the picture header at bytes 16..23, 299/300/301 around the 300-byte head-scramble limit, and
  // 70000 well past both.
  const std::vector<size_t> sizes = {0, 1, 23, 24, 299, 300, 301, 70000};
  for (size_t size : sizes) {
    TComposedFile writer;
    // A -1 number appears in entry names as -01, as the layout test checks.
    writer.Reset(-1, kKindMain, true);
    std::map<std::string, std::string> map;
    std::vector<std::unique_ptr<TMemoryBuffer>> buffers;
    std::vector<std::vector<uint8_t>> originals;
    std::vector<std::string> names;
    // Flags 0..31 cover every combination of the five low bits, each added once from a disk file
    // and once from a buffer, so entry i has flags i / 2 and comes from a buffer when i is odd.
    for (uint32_t flags = 0; flags < 32; ++flags) {
      for (bool fromBuffer : {false, true}) {
        // The third argument makes odd flag combinations compressible. The second argument runs
        // 1..64, a different value for each entry, so no two entries share content.
        auto bytes = TestBytes(size, flags * 2 + fromBuffer + 1, flags & 1);
        // Unique names keep AddFile's map from folding two additions into one entry, which would
        // shift every later index.
        const std::string name = "pic" + std::to_string(flags) + (fromBuffer ? "b" : "f") + ".png";
        std::string entryName;
        if (fromBuffer) {
          // Each TMemoryBuffer lives behind a unique_ptr, so it keeps a fixed address while the
          // vector grows; the buffers stay alive until the container has been written.
          buffers.push_back(std::make_unique<TMemoryBuffer>());
          // For size 0 nothing is appended, so an empty vector's data() is never passed.
          if (size) buffers.back()->Append(bytes.data(), static_cast<uint32_t>(size));
          // entryName receives the generated name that the reader must later ask for.
          ASSERT_TRUE(writer.AddBuffer(*buffers.back(), (dir / name).string(), entryName, flags));
        } else {
          WriteBytes(dir / name, bytes);
          ASSERT_TRUE(writer.AddFile(dir / name, entryName, map, flags));
        }
        originals.push_back(bytes);
        names.push_back(entryName);
      }
    }
    ASSERT_TRUE(writer.WriteToDisk(dir / "game.kes", kPassword)) << size;
    TComposedFile reader;
    ASSERT_TRUE(reader.Open(dir / "game.kes", kPassword, -1)) << size;
    // 32 flag combinations times two sources.
    ASSERT_EQ(reader.GetEntryCount(), 64);
    for (int i = 0; i < 64; ++i) {
      TMemoryFile image;
      // GetMemoryFile is given both the entry's name and its index.
      ASSERT_TRUE(reader.GetMemoryFile(image, names[i], i)) << size << " " << names[i];
      EXPECT_EQ(Image(image), originals[i]) << "size " << size << " entry " << names[i]
                                            << " flags " << reader.GetEntry(i)->flags;
      // sourceLength keeps the unencoded size whatever encoding was applied.
      EXPECT_EQ(reader.GetEntry(i)->sourceLength, size);
    }
  }
}

TEST(ComposedFile, SeveralMiBEntriesRoundTripInEveryEncoding) {
  TScratchDir dir;
  // 5 MiB plus 123 bytes forces several 2 MiB pieces when chunked, and one large stream for
  // whole-file zlib.
  const size_t size = 5 * 1024 * 1024 + 123;
  const auto compressible = TestBytes(size, 3, true);
  const auto random = TestBytes(size, 4, false);
  TComposedFile writer;
  writer.Reset(-1, kKindMain, true);
  std::map<std::string, std::string> map;
  WriteBytes(dir / "text.txt", compressible);
  WriteBytes(dir / "noise.bin", random);
  std::vector<std::string> names;
  std::vector<const std::vector<uint8_t>*> originals;
  TMemoryBuffer buffer;
  buffer.Append(random.data(), static_cast<uint32_t>(size));
  // Entry pairs follow this list: flags at position k give entry 2k (the text file) and entry 2k +
  // 1 (the noise buffer), so position 6 (0x10) gives entries 12 and 13.
  for (uint32_t flags : {0x00u, 0x01u, 0x02u, 0x03u, 0x04u, 0x0Au, 0x10u, 0x12u}) {
    std::string name;
    // Distinct names, so the map does not fold the file additions together.
    std::filesystem::copy_file(dir / "text.txt", dir / ("text" + std::to_string(flags) + ".txt"));
    ASSERT_TRUE(writer.AddFile(dir / ("text" + std::to_string(flags) + ".txt"), name, map, flags));
    names.push_back(name), originals.push_back(&compressible);
    // One buffer, named after noise.bin, serves all eight additions.
    ASSERT_TRUE(writer.AddBuffer(buffer, (dir / "noise.bin").string(), name, flags));
    names.push_back(name), originals.push_back(&random);
  }
  ASSERT_TRUE(writer.WriteToDisk(dir / "big.kes", kPassword));
  TComposedFile reader;
  ASSERT_TRUE(reader.Open(dir / "big.kes", kPassword, -1));
  for (int i = 0; i < reader.GetEntryCount(); ++i) {
    TMemoryFile image;
    ASSERT_TRUE(reader.GetMemoryFile(image, names[i], i)) << names[i];
    // Every encoding must decode to the full source length.
    ASSERT_EQ(image.GetLength(), static_cast<int32_t>(size));
    EXPECT_TRUE(std::memcmp(image.Data(), originals[i]->data(), size) == 0) << names[i];
  }
  // Incompressible 2 MiB pieces are split so that no stored chunk passes the
  // readers' 2 MiB limit.
  TFile window;
  // Entry 13 is the incompressible buffer stored with 0x10, chunked.
  ASSERT_TRUE(reader.OpenEntry(window, names[13], 13));
  ASSERT_TRUE(window.IsChunked());
  uint32_t raw = 0, stored = 0;
  int chunks = 0;
  // Each chunk header is a raw size followed by a stored size. The loop ends at a failed read or
  // at the end record, whose raw-size word is 0xFFEEFFEE.
  while (window.ReadU32BE(raw) && window.ReadU32BE(stored) && raw != 0xFFEEFFEE) {
    EXPECT_LE(stored, 0x200000u);
    EXPECT_LE(raw, 0x200000u);
    // Skips the chunk's stored bytes so the next read lands on the next header.
    window.Seek(stored, 1);
    ++chunks;
  }
  // Cutting 5 MiB + 123 into 2 MiB pieces gives only three. zlib makes slightly more than 2 MiB of
  // each incompressible full piece, so those two pieces are split again, which gives at least four
  // stored chunks.
  EXPECT_GE(chunks, 4);
}

TEST(ComposedFile, FlagsAreRecordedAsApplied) {
  TScratchDir dir;
  struct Case {
    uint32_t requested;
    size_t size;
    uint32_t recorded;
  };
  // Each case holds the requested flags, the source size and the flags the reader must see. 0x1F
  // traces as follows: chunked 0x10 drops zlib 0x01 and the picture bit 0x08, and full scramble
  // 0x02 drops head scramble 0x04, which leaves 0x12.
  const std::vector<Case> cases = {
      {0x08, 24, 0x08},  {0x08, 23, 0x00},  // picture header needs bytes 16..23
      {0x09, 100, 0x01}, {0x18, 100, 0x10},  // never on compressed data
      {0x0A, 100, 0x0A}, {0x06, 100, 0x02},  // head scramble only without the full scramble
      {0x05, 100, 0x01}, {0x11, 100, 0x10},  // chunked wins over whole-file zlib
      {0x1F, 100, 0x12}, {0x0C, 100, 0x0C},
  };
  TComposedFile writer;
  writer.Reset(-1, kKindMain, true);
  std::vector<std::unique_ptr<TMemoryBuffer>> buffers;
  for (const auto& c : cases) {
    buffers.push_back(std::make_unique<TMemoryBuffer>());
    auto bytes = TestBytes(c.size);
    buffers.back()->Append(bytes.data(), static_cast<uint32_t>(c.size));
    std::string name;
    // Every entry takes the same name, since the reader checks the entries by index only.
    writer.AddBuffer(*buffers.back(), "x.png", name, c.requested);
  }
  ASSERT_TRUE(writer.WriteToDisk(dir / "flags.kes", kPassword));
  TComposedFile reader;
  ASSERT_TRUE(reader.Open(dir / "flags.kes", kPassword, -1));
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(reader.GetEntry(static_cast<int>(i))->flags, cases[i].recorded) << "requested " << cases[i].requested;
}

TEST(ComposedFile, LayoutOffsetsAndSpecialEncodingsFollowTheFormat) {
  TScratchDir dir;
  TComposedFile writer;
  writer.Reset(-1, kKindMain, true);
  TMemoryBuffer empty, head, pic;
  const auto headBytes = TestBytes(100, 9);
  head.Append(headBytes.data(), 100);
  const auto picBytes = TestBytes(40, 10);
  pic.Append(picBytes.data(), 40);
  std::string name;
  // The name gets the suffix #kind letter#number#entry index#. The empty chunked buffer is entry
  // 0.
  writer.AddBuffer(empty, "empty.xml", name, 0x10);
  EXPECT_EQ(name, "empty.xml#k#-01#00000#");
  // 0x04 on a 100-byte source, shorter than 300, so the whole source is head-scrambled.
  writer.AddBuffer(head, "short.ogg", name, 0x04);
  // Forty bytes cover the picture header's bytes 16..23, so 0x08 is kept.
  writer.AddBuffer(pic, "dir/bg.png", name, 0x08);
  EXPECT_EQ(name, "dir/bg.png#k#-01#00002#");
  ASSERT_TRUE(writer.WriteToDisk(dir / "layout.kes", kPassword));
  const auto bytes = ReadBytes(dir / "layout.kes");
  // 8 header bytes (magic, then the entry count), one 16-byte directory record for each of the
  // three entries, and 6 more bytes, so the data starts at byte 62.
  const size_t dataStart = 8 + 16 * 3 + 6;
  // 62 + 8 for the empty entry's end record + 100 + 40 = 210 bytes.
  ASSERT_EQ(bytes.size(), dataStart + 8 + 100 + 40);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "KES3");
  // The word at byte 4 is the entry count, the same word the bad-container test rewrites.
  EXPECT_EQ(U32(bytes, 4), 3u);
  // The empty chunked source is the end record alone.
  EXPECT_EQ(U32(bytes, dataStart), 0xFFEEFFEEu);
  EXPECT_EQ(U32(bytes, dataStart + 4), 0u);
  // A source shorter than 300 bytes is head-scrambled entirely.
  TMemoryBuffer expectHead;
  expectHead.Append(headBytes.data(), 100);
  // The expected bytes are the whole 100-byte source scrambled with the container password.
  expectHead.Scramble(kPassword);
  EXPECT_TRUE(std::equal(expectHead.GetData(), expectHead.GetData() + 100, bytes.begin() + dataStart + 8));
  // Only bytes 16..23 of the picture change, with the base name as key.
  const size_t picStart = dataStart + 108;
  TMemoryBuffer header;
  header.Append(picBytes.data() + 16, 8);
  // The key is the base name alone, without the directory or the extension.
  header.Scramble("bg");
  EXPECT_TRUE(std::equal(picBytes.begin(), picBytes.begin() + 16, bytes.begin() + picStart));
  EXPECT_TRUE(std::equal(header.GetData(), header.GetData() + 8, bytes.begin() + picStart + 16));
  EXPECT_TRUE(std::equal(picBytes.begin() + 24, picBytes.end(), bytes.begin() + picStart + 24));

  TComposedFile reader;
  ASSERT_TRUE(reader.Open(dir / "layout.kes", kPassword, -1));
  // The offsets are absolute file positions: entry 1 starts after the 8 bytes of entry 0.
  EXPECT_EQ(reader.GetEntry(0)->offset, dataStart);
  EXPECT_EQ(reader.GetEntry(1)->offset, dataStart + 8);
  // Stored bytes come out unchanged through a window.
  TFile window;
  // A backslash-separated name finds the entry; the window reports it with forward slashes.
  ASSERT_TRUE(reader.OpenEntry(window, "dir\\bg.png#k#-01#00002#", 2));
  EXPECT_EQ(window.GetEntryName(), "dir/bg.png#k#-01#00002#");
  // The window is as long as the stored bytes and records that the picture header is scrambled,
  // along with the password to undo it.
  EXPECT_EQ(window.GetLength(), 40);
  EXPECT_TRUE(window.IsPngHeaderScrambled());
  EXPECT_EQ(window.GetPassword(), kPassword);
  // Index 3 does not exist in a three-entry container.
  EXPECT_FALSE(reader.OpenEntry(window, "x", 3));
}

TEST(ComposedFile, EmptyContainerAndEntryLimits) {
  TScratchDir dir;
  TComposedFile writer;
  writer.Reset(-1, kKindMain, true);
  ASSERT_TRUE(writer.WriteToDisk(dir / "empty.kes", kPassword));
  // With no records, an empty container is the 8 header bytes plus the 6 bytes that precede the
  // data.
  EXPECT_EQ(ReadBytes(dir / "empty.kes").size(), 14u);
  TComposedFile reader;
  ASSERT_TRUE(reader.Open(dir / "empty.kes", kPassword, -1));
  EXPECT_EQ(reader.GetEntryCount(), 0);

  // 99999 entries read; the writer refuses one more.
  std::vector<std::array<uint32_t, 4>> records(99999, {0, 0, 0, 0});
  // RawContainer takes the entry count, the directory records, the data and the password.
  WriteBytes(dir / "full.kes", RawContainer(99999, records, {}, kPassword));
  ASSERT_TRUE(reader.Open(dir / "full.kes", kPassword, -1));
  EXPECT_EQ(reader.GetEntryCount(), 99999);

  TMemoryBuffer nothing;
  std::string name;
  // The writer still holds no entries, so this makes exactly 100000 of them, one above the limit.
  for (int i = 0; i < 100000; ++i) writer.AddBuffer(nothing, "n.bin", name, 0);
  TLogCapture log;
  EXPECT_FALSE(writer.WriteToDisk(dir / "toomany.kes", kPassword));
  EXPECT_TRUE(log.HasError("at most 99999"));
  // A refused write creates no file at all.
  EXPECT_FALSE(std::filesystem::exists(dir / "toomany.kes"));
}

TEST(ComposedFile, BadContainersLogAndFail) {
  TScratchDir dir;
  const std::vector<uint8_t> data(64, 7);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string message;
  };
  // Builds a valid one-entry container, then overwrites the count word at byte 4 so the header and
  // the records disagree. 5000 needs 5000 × 16 bytes of records, more than the file holds, and 2
  // asks for one record more than is present.
  auto withCount = [&](uint32_t count) {
    auto bytes = RawContainer(1, {{0, 64, 64, 0}}, data, kPassword);
    PutU32BE(bytes, 4, count);
    return bytes;
  };
  const std::vector<Case> cases = {
      {"text file", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "is not a composed file."},
      {"shorter than the header", {'K', 'E', 'S'}, "is not a composed file."},
      {"wrong password", RawContainer(1, {{0, 64, 64, 0}}, data, "other"), "Invalid header."},
      {"count above 99999", withCount(100000), "Failed to initialize the composed file"},
      {"count beyond the file", withCount(5000), "Invalid header."},
      {"count above the records", withCount(2), "Invalid header."},
      {"no END", RawContainer(1, {{0, 64, 64, 0}}, data, kPassword, "HDR", "EOF"), "Invalid header."},
  };
  for (const auto& c : cases) {
    WriteBytes(dir / "bad.kes", c.bytes);
    TLogCapture log;
    TComposedFile reader;
    // Every bad container fails to open, logs the case's message and leaves no entries.
    EXPECT_FALSE(reader.Open(dir / "bad.kes", kPassword, -1)) << c.what;
    EXPECT_TRUE(log.HasError(c.message)) << c.what;
    EXPECT_EQ(reader.GetEntryCount(), 0) << c.what;
  }
  TLogCapture log;
  TComposedFile reader;
  EXPECT_FALSE(reader.Open(dir / "absent.kes", kPassword, -1));
  // A missing file fails with a message that quotes its path.
  EXPECT_TRUE(log.HasError("Failed to initialize the composed file '" + (dir / "absent.kes").string() + "'."));
}

// A directory record that runs past the end of the file costs its own entry
// only: the container opens, its other entries read, the damaged one reads
// as nothing with a message naming it.
TEST(ComposedFile, RecordOutsideTheFileMakesOnlyItsEntryUnreadable) {
  TScratchDir dir;
  std::vector<uint8_t> data(64);
  // Each data byte equals its own offset, so a read shows which slice it came from.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  struct Case {
    const char* what;
    std::array<uint32_t, 4> damaged;
  };
  // Records are {offset, stored length, source length, flags} into the 64 data bytes. 40 + 32 = 72
  // and 16 + 49 = 65 pass 64. In the huge cases, 0xFFFFFFF0 + 16 is exactly 2^32, which wraps to 0
  // in 32-bit arithmetic, so these catch a bound check that wraps.
  const std::vector<Case> cases = {
      {"offset outside the file", {40, 32, 32, 0}},
      {"length outside the file", {16, 49, 49, 0}},
      {"huge offset", {0xFFFFFFF0u, 16, 16, 0}},
      {"huge length", {16, 0xFFFFFFF0u, 16, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / "damaged.kes", RawContainer(3, {{0, 16, 16, 0}, c.damaged, {48, 16, 16, 0}}, data, kPassword));
    TLogCapture log;
    TComposedFile reader;
    ASSERT_TRUE(reader.Open(dir / "damaged.kes", kPassword, -1));
    // The damage is reported once, when the container opens, with the count of bad entries.
    EXPECT_TRUE(log.HasError("is damaged: 1 of its 3 entries lie outside the file"));
    ASSERT_EQ(reader.GetEntryCount(), 3);
    TMemoryFile memory;
    ASSERT_TRUE(reader.GetMemoryFile(memory, "first.png", 0));
    EXPECT_EQ(std::vector<uint8_t>(memory.Data(), memory.Data() + memory.GetLength()),
              std::vector<uint8_t>(data.begin(), data.begin() + 16));
    ASSERT_TRUE(reader.GetMemoryFile(memory, "third.png", 2));
    // The third record starts at offset 48, so its first byte is 48.
    EXPECT_EQ(memory.Data()[0], 48);

    EXPECT_FALSE(reader.GetMemoryFile(memory, "second.png", 1));
    // A refused read leaves the memory file empty.
    EXPECT_EQ(memory.GetLength(), 0);
    EXPECT_TRUE(log.HasError("Entry second.png (index 1) cannot be read: it lies outside the damaged composed file"));
    TFile window;
    EXPECT_FALSE(reader.OpenEntry(window, "second.png", 1));
    std::filesystem::path extracted;
    // Windows and extraction refuse the damaged entry as well.
    EXPECT_FALSE(reader.ExtractEntry(1, extracted, "second", "png"));
  }
}

TEST(ComposedFile, DamagedEntriesLogAndFailWithoutCrashing) {
  TScratchDir dir;
  // Produces a whole zlib stream through the same TMemoryBuffer::Compress path the writer's
  // buffers have.
  auto zlibOf = [](const std::vector<uint8_t>& raw) {
    TMemoryBuffer b;
    b.Append(raw.data(), static_cast<uint32_t>(raw.size()));
    b.Compress();
    return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetSize());
  };
  const auto raw = TestBytes(5000, 5, true);
  auto broken = zlibOf(raw);
  // Flipping one byte mid-stream corrupts the deflate data while the stream keeps its length.
  broken[broken.size() / 2] ^= 0xFF;
  const auto good = zlibOf(raw);
  struct Case {
    const char* what;
    uint32_t flags;
    uint32_t sourceLength;
    std::vector<uint8_t> stored;
    std::string message;
  };
  // ChunkBytes takes a raw size, a stored size, the data and whether an end record follows. 9000
  // stored bytes exceed the data, 0x200001 is one byte past 2 MiB, 0x100000 cannot come from 4
  // bytes, and 4000 is not what the 5000-byte stream gives.
  const std::vector<Case> cases = {
      {"broken zlib stream", 0x01, 5000, broken, "Deompress failed"},
      {"truncated zlib stream", 0x01, 5000, {good.begin(), good.begin() + good.size() / 2}, "Deompress failed"},
      {"zlib output larger than the source length", 0x01, 4000, good, "Deompress failed"},
      {"source length no stream can give", 0x01, 0x7FFFFFFF, good, "cannot come from"},
      {"chunk header cut short", 0x10, 5000, {0, 0, 0x13}, "is incomplete"},
      {"chunk larger than the entry", 0x10, 5000, ChunkBytes(5000, 9000, good, true), "is truncated"},
      {"chunk stored size above what zlib makes of 2 MiB", 0x10, 5000,
       ChunkBytes(5000, kMaxStoredChunk + 1, good, true), "stores more than"},
      {"chunk raw size above 2 MiB", 0x10, 5000, ChunkBytes(0x200001, uint32_t(good.size()), good, true),
       "claims more than"},
      {"chunk raw size its data cannot hold", 0x10, 5000, ChunkBytes(0x100000, 4, {1, 2, 3, 4}, true),
       "more bytes than its data"},
      {"chunk raw size wrong", 0x10, 5000, ChunkBytes(4000, uint32_t(good.size()), good, true), "does not decompress"},
      {"broken chunk", 0x12, 5000, ChunkBytes(5000, uint32_t(broken.size()), broken, false), "does not decompress"},
  };
  for (const auto& c : cases) {
    // Each case is one entry whose record carries the case's stored size, source length and flags.
    WriteBytes(dir / "bad.kes", RawContainer(1, {{0, uint32_t(c.stored.size()), c.sourceLength, c.flags}},
                                             c.stored, kPassword));
    TComposedFile reader;
    ASSERT_TRUE(reader.Open(dir / "bad.kes", kPassword, -1)) << c.what;
    TLogCapture log;
    TMemoryFile image;
    // Open succeeded, since the directory is sound; the fault shows only when the entry is
    // decoded.
    EXPECT_FALSE(reader.GetMemoryFile(image, "e.bin#k#-01#00000#", 0)) << c.what;
    EXPECT_TRUE(log.HasError(c.message)) << c.what;
    // A failed decode leaves the image with no data.
    EXPECT_EQ(image.Data(), nullptr) << c.what;
  }
  // zlib makes a little more than 2 MiB of an incompressible 2 MiB piece;
  // such a chunk, as any writer may store it, reads back.
  {
    const auto noise = TestBytes(kChunkPiece, 11, false);
    const auto packed = zlibOf(noise);
    // The packed piece must really exceed kChunkPiece, or this case would prove nothing about
    // oversized stored chunks.
    ASSERT_GT(packed.size(), kChunkPiece);
    // The stored length is the packed size plus the 8-byte chunk header, with no end record.
    WriteBytes(dir / "big.kes",
               RawContainer(1, {{0, uint32_t(packed.size() + 8), kChunkPiece, 0x10}},
                            ChunkBytes(kChunkPiece, uint32_t(packed.size()), packed, false), kPassword));
    TComposedFile reader;
    ASSERT_TRUE(reader.Open(dir / "big.kes", kPassword, -1));
    TMemoryFile image;
    ASSERT_TRUE(reader.GetMemoryFile(image, "e.bin#k#-01#00000#", 0));
    EXPECT_EQ(Image(image), noise);
  }
  // A chunked stream may end without its end record.
  WriteBytes(dir / "open.kes", RawContainer(1, {{0, uint32_t(good.size() + 8), 5000, 0x10}},
                                            ChunkBytes(5000, uint32_t(good.size()), good, false), kPassword));
  TComposedFile reader;
  ASSERT_TRUE(reader.Open(dir / "open.kes", kPassword, -1));
  TMemoryFile image;
  ASSERT_TRUE(reader.GetMemoryFile(image, "e.bin#k#-01#00000#", 0));
  EXPECT_EQ(Image(image), raw);
}

// What an entry decodes to, as its headers announce it, read without
// decoding: the chunks' raw sizes up to the end record, the source length of
// a whole zlib stream, the stored bytes of a plain entry. Chunk headers that
// the decoding refuses are refused here too, with the decoding's reason (a
// chunk cut short was passed over, and its announced length counted for
// whole). The window is left where it was, for the reader that follows.
TEST(ComposedFile, AnEntrysAnnouncedLengthComesFromItsHeaders) {
  TScratchDir dir;
  // Enough stored bytes for a full piece by deflate's ratio; what they hold
  // is not read.
  const std::vector<uint8_t> body(2100, 7);
  // Every chunk stores the 2100-byte body under the given raw size, so each takes 8 + 2100 = 2108
  // bytes, which is why the second chunk's errors point at byte 2108.
  auto chunk = [&body](uint32_t rawSize, bool end) {
    return ChunkBytes(rawSize, uint32_t(body.size()), body, end);
  };
  auto joined = [](const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> bytes;
    for (const auto& part : parts) AppendBytes(bytes, part.data(), part.size());
    return bytes;
  };
  struct Case {
    const char* what;
    uint32_t flags;
    uint32_t sourceLength;
    std::vector<uint8_t> stored;
    uint64_t announced;
    std::string refused = "";  // the reason, when the headers are refused
  };
  // A plain entry announces its stored 64 bytes, and a zlib entry announces the record's 5000, not
  // its stored size. The chunk of 777 after the end record is not counted, and without an end
  // record 5000 + 6000 gives 11000. A stored size of 2101 over a 2100-byte body runs one byte past
  // the entry.
  const std::vector<Case> cases = {
      {"plain", 0, 64, TestBytes(64), 64},
      {"a whole zlib stream", 0x01, 5000, TestBytes(64), 5000},
      {"chunks up to the end record", 0x10, 0,
       joined({chunk(5000, false), chunk(kChunkPiece, true), chunk(777, false)}), 5000 + kChunkPiece},
      {"chunks without an end record", 0x10, 0, joined({chunk(5000, false), chunk(6000, false)}), 11000},
      {"a chunk that runs past the entry", 0x10, 0,
       joined({chunk(5000, false), ChunkBytes(6000, uint32_t(body.size()) + 1, body, false)}), 0,
       "chunk at byte 2108 is truncated"},
      {"a header cut short", 0x10, 0, joined({chunk(5000, false), {0, 0, 0x13}}), 0,
       "chunk header at byte 2108 is incomplete"},
      {"a chunk that claims more than its data can hold", 0x10, 0, ChunkBytes(0x100000, 4, {1, 2, 3, 4}, true), 0,
       "chunk at byte 0 claims more bytes than its data can hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / "c.kes", RawContainer(1, {{0, uint32_t(c.stored.size()), c.sourceLength, c.flags}}, c.stored,
                                           kPassword));
    TComposedFile reader;
    ASSERT_TRUE(reader.Open(dir / "c.kes", kPassword, -1));
    TFile window;
    ASSERT_TRUE(reader.OpenEntry(window, "e.bin#k#-01#00000#", 0));
    uint64_t announced = 0;
    std::string why;
    // The function returns true exactly when the headers are accepted, and leaves why empty in
    // that case.
    EXPECT_EQ(AnnouncedEntryLength(window, announced, why), c.refused.empty());
    EXPECT_EQ(why, c.refused);
    if (c.refused.empty()) {
      EXPECT_EQ(announced, c.announced);
    }
    // One byte more than the entry holds is requested, so the read shows that the window is still
    // at the entry's start and stops at its end.
    std::vector<uint8_t> read(c.stored.size() + 1);
    read.resize(static_cast<size_t>(window.Read(read.data(), static_cast<int64_t>(read.size()))));
    EXPECT_EQ(read, c.stored);
  }
}

TEST(ComposedFile, ShortReadFailsWithAnEmptyImage) {
  TScratchDir dir;
  const std::vector<uint8_t> data(64, 7);
  WriteBytes(dir / "c.kes", RawContainer(1, {{0, 64, 64, 0}}, data, kPassword));
  TComposedFile reader;
  ASSERT_TRUE(reader.Open(dir / "c.kes", kPassword, -1));
  // 8 header bytes + 16 for the one record + 6 puts the data at byte 30, so cutting at 60 leaves
  // 30 of the 64 bytes, as the message says.
  std::filesystem::resize_file(dir / "c.kes", 8 + 22 + 30);  // cut after opening
  TLogCapture log;
  TMemoryFile image;
  EXPECT_FALSE(reader.GetMemoryFile(image, "e.bin#k#-01#00000#", 0));
  EXPECT_TRUE(log.HasError("is truncated: 30 of 64 bytes"));
  EXPECT_EQ(image.Data(), nullptr);
  // Index 1 does not exist in a one-entry container.
  EXPECT_FALSE(reader.GetMemoryFile(image, "e.bin#k#-01#00001#", 1));  // no such index
}

TEST(ComposedFile, AddFileStoresADuplicateOnceAndWarnsAboutMissingFiles) {
  TScratchDir dir;
  WriteBytes(dir / "a.png", TestBytes(50));
  TComposedFile writer;
  // Number 2 and the scene kind give names ending in #s#002# and the extension ks002.
  writer.Reset(2, kKindScene, true);
  std::map<std::string, std::string> map;
  std::string first, second;
  ASSERT_TRUE(writer.AddFile(dir / "a.png", first, map, 0));
  // A path that differs only by a ./ component counts as the same file: the earlier name comes
  // back and nothing is added.
  ASSERT_TRUE(writer.AddFile(dir / "." / "a.png", second, map, 0));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, (dir / "a.png#s#002#00000#").string());
  EXPECT_EQ(writer.GetEntryCount(), 1);
  TLogCapture log;
  std::string none;
  EXPECT_FALSE(writer.AddFile(dir / "missing.png", none, map, 0));
  EXPECT_TRUE(log.HasWarning("Failed to load file '" + (dir / "missing.png").string() + "'. File was not added."));
  // An empty path is refused.
  EXPECT_FALSE(writer.AddFile("", none, map, 0));
  // The kind's numbered extension replaces the destination's.
  ASSERT_TRUE(writer.WriteToDisk(dir / "scenes.dat", kPassword));
  EXPECT_TRUE(std::filesystem::exists(dir / "scenes.ks002"));
  TComposedFile reader;
  // Open is given the kind's base extension and the number, and finds scenes.ks002 from them.
  EXPECT_TRUE(reader.Open(dir / "scenes.ks", kPassword, 2));
  EXPECT_EQ(reader.GetEntryCount(), 1);
}

TEST(ComposedFile, FailedEntryLeavesOldFileAndNoStrayBytes) {
  TScratchDir dir;
  WriteBytes(dir / "save.dat", {'o', 'l', 'd'});
  WriteBytes(dir / "gone.png", TestBytes(10));
  TComposedFile writer;
  writer.Reset(-1, kKindSavegame, true);
  std::map<std::string, std::string> map;
  std::string name;
  ASSERT_TRUE(writer.AddFile(dir / "gone.png", name, map, 0x10));
  // The source disappears after it was added, so the failure happens while the container is being
  // written.
  std::filesystem::remove(dir / "gone.png");
  TLogCapture log;
  EXPECT_FALSE(writer.WriteToDisk(dir / "save.dat", kPassword));
  EXPECT_TRUE(log.HasError("Failed to paste file '" + (dir / "gone.png").string() + "' into composed file"));
  EXPECT_EQ(ReadBytes(dir / "save.dat"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  // The only entry left is the old save.dat.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary left
}

// A destination that names no file is refused before anything is made: not
// even the missing directory that a container's name would otherwise get.
TEST(ComposedFile, ADestinationWithoutAFileNameLeavesNothing) {
  const TScratchDir dir;
  WriteBytes(dir / "entry.bin", TestBytes(10));
  TComposedFile writer;
  writer.Reset(-1, -1, true);  // no kind: the name stays as given, as the tool packs
  std::map<std::string, std::string> map;
  std::string name;
  ASSERT_TRUE(writer.AddFile(dir / "entry.bin", name, map, 0));
  // Each destination ends in a component that names no file.
  for (const char* destination : {"new/", "new/.", "new/.."}) {
    SCOPED_TRACE(destination);
    TLogCapture log;
    EXPECT_FALSE(writer.WriteToDisk(dir.Path().string() + "/" + destination, kPassword));
    EXPECT_TRUE(log.HasError("not a file name"));
    // The directory new was not created.
    EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"entry.bin"});
  }
}

// A disk that fills up while a container is written, from disk files as the
// tool packs them and from a buffer as a savegame holds its state: wherever
// the write stops, the old container stays whole. The case that once
// replaced it is the cut in the last bytes, which reach the file only when
// the directory is written at the front.
TEST(ComposedFile, AWriteCutShortNeverReplacesTheOldFile) {
  TScratchDir dir;
  std::filesystem::create_directory(dir / "out");
  WriteBytes(dir / "big.bin", TestBytes(20080, 3));
  // One 20080-byte file and three 800-byte files, so the write can stop at many points.
  for (int i = 1; i <= 3; ++i) WriteBytes(dir / ("small" + std::to_string(i) + ".bin"), TestBytes(800, 10 + i));
  TMemoryBuffer state;
  const std::vector<uint8_t> stateBytes = TestBytes(9000, 7);
  state.Append(stateBytes.data(), static_cast<uint32_t>(stateBytes.size()));
  for (const bool fromBuffer : {false, true}) {
    SCOPED_TRACE(fromBuffer ? "buffer" : "files");
    const std::filesystem::path target = dir / "out" / "target.dat";
    // The helper receives the old bytes of the target and a lambda that builds and writes a
    // container and reports whether every step succeeded.
    ExpectCutWritesKeepTheOldFile(target, TestBytes(500, 99), [&] {
      TComposedFile writer;
      writer.Reset(-1, fromBuffer ? kKindSavegame : -1, true);
      std::map<std::string, std::string> map;
      std::string name;
      bool added = true;
      if (fromBuffer) {
        // The buffer case adds one disk file as well, so both sources are mixed in one container.
        added = writer.AddBuffer(state, "kst_savedata1.xml", name, 0) && writer.AddFile(dir / "small1.bin", name, map, 0);
      } else {
        for (const char* source : {"big.bin", "small1.bin", "small2.bin", "small3.bin"})
          added = added && writer.AddFile(dir / source, name, map, 0);
      }
      return added && writer.WriteToDisk(target, kPassword);
    });
  }
}

// A source that fails after some chunks: the entry's bytes are taken back.
class FailingSource : public TEntrySource {
 public:
  explicit FailingSource(int64_t goodBytes) : good_(goodBytes) {}
  int64_t Read(uint8_t* target, int64_t n) override {
    // After good_ bytes, every read fails.
    if (given_ >= good_) return -1;
    // Never hands out more than the remaining good bytes.
    n = std::min(n, good_ - given_);
    std::memset(target, 'x', static_cast<size_t>(n));
    given_ += n;
    return n;
  }
  // Claims one byte more than can be read, so the encoder expects data that never arrives.
  int64_t Size() const override { return good_ + 1; }

 private:
  int64_t good_, given_ = 0;
};

TEST(ComposedFile, FailedPasteIsCutBackSoLaterEntriesKeepTheirOffsets) {
  TScratchDir dir;
  TFile out;
  ASSERT_TRUE(out.OpenWrite(dir / "paste.bin"));
  TMemoryBuffer first;
  first.AppendCString("first entry");
  TEncodedEntry result;
  // "first entry" stores 11 bytes with flags 0, so the file stands at 11.
  ASSERT_TRUE(out.PasteBuffer(first, kPassword, 0, result));
  for (uint32_t flags : {0x00u, 0x01u, 0x10u, 0x12u}) {
    // Five MiB of good bytes let the chunked modes write several 2 MiB chunks before the source
    // fails.
    FailingSource failing(5 * 1024 * 1024);
    TLogCapture log;
    EXPECT_FALSE(EncodeEntry(out, failing, kPassword, "", flags, result)) << flags;
    // A failed encode reports no stored length.
    EXPECT_EQ(result.storedLength, 0u);
    // Whatever was written for the failed entry is cut away, leaving the position at 11.
    EXPECT_EQ(out.Tell(), 11) << flags;
  }
  ASSERT_TRUE(out.PasteBuffer(first, kPassword, 0, result));
  out.Close();
  // Two copies of the 11-byte entry, with nothing left between them.
  EXPECT_EQ(ReadBytes(dir / "paste.bin").size(), 22u);
}

TEST(ComposedFile, ListingNamesContainerAndEntries) {
  TScratchDir dir;
  TComposedFile writer;
  writer.Reset(-1, kKindMain, true);
  TMemoryBuffer buffer;
  buffer.AppendCString("abc");
  std::string name;
  writer.AddBuffer(buffer, "one.txt", name, 0);
  // WriteToDisk writes the container's name, an 80-dash rule, one line for each entry name, the
  // rule again and a blank line.
  std::FILE* listing = std::fopen((dir / "list.txt").c_str(), "w");
  ASSERT_TRUE(writer.WriteToDisk(dir / "l.kes", kPassword, listing));
  std::fclose(listing);
  const auto text = ReadBytes(dir / "list.txt");
  const std::string rule(80, '-');
  EXPECT_EQ(std::string(text.begin(), text.end()),
            "Container '" + (dir / "l.kes").string() + "'\n" + rule + "\none.txt\n" + rule + "\n\n");
}

TEST(ComposedFile, AddComposedFileChecksTheName) {
  TComposedFile writer;
  writer.Reset(3, kKindInterface, true);
  std::vector<std::filesystem::path> list;
  // An empty name is refused.
  EXPECT_FALSE(writer.AddComposedFile("", list));
  TLogCapture log;
  EXPECT_FALSE(writer.AddComposedFile("noext", list));
  EXPECT_TRUE(log.HasWarning("Invalid file path 'noext'. Composed file was not added."));
  // An accepted name has its extension replaced by the interface kind's numbered one and is pushed
  // onto the list.
  EXPECT_TRUE(writer.AddComposedFile("/games/ui.dat", list));
  EXPECT_EQ(list, std::vector<std::filesystem::path>{"/games/ui.ki003"});
}

}  // namespace
