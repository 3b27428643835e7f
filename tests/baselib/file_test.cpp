/*
 * Tests TFile as a reader of whole files and of windows (a byte range of a file), and as a writer,
 * including replacing writes that reach the target only on Commit. Each fixture test reads a fresh
 * 1000-byte data.bin and checks what it gets against `bytes` by offset. Failing-write cases run
 * under a 500-byte file size limit, so flushing the 1000 buffered bytes fails with EFBIG. The last
 * tests cover entry names and flag bits, the modification time helper, and TKpfFile's binary
 * detection and version ranges.
 */
#include "baselib/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include "baselib/entryencoder.h"
#include "baselib/kpffile.h"
#include "baselib/membuf.h"
#include "testsupport/fifo_guard.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

// Each test gets its own scratch directory, so files written by one test never reach another.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes = TestBytes(1000);
    path = dir / "data.bin";
    WriteBytes(path, bytes);
  }
  TScratchDir dir;
  std::filesystem::path path;
  std::vector<uint8_t> bytes;
};

// Tell reports the position in the whole file, not in the window: after reading the 10-byte window
// that starts at 100, it is 110.
TEST_F(FileTest, WindowNeverYieldsBytesBeyondItsEnd) {
  TFile file;
  ASSERT_TRUE(file.OpenReadSection(path, "pw", 100, 10));
  EXPECT_EQ(file.GetPassword(), "pw");
  uint8_t target[64];
  EXPECT_EQ(file.Read(target, 64), 10);
  EXPECT_EQ(std::vector<uint8_t>(target, target + 10), std::vector<uint8_t>(bytes.begin() + 100, bytes.begin() + 110));
  EXPECT_EQ(file.Read(target, 64), 0);
  EXPECT_EQ(file.Tell(), 110);
  EXPECT_TRUE(file.IsAtEnd());
}

// Size is the part of the window left after the file's current position. It follows seeks made on
// the file directly, not only reads through the source.
TEST_F(FileTest, EntrySourceOverAWindowSizesTheRestOfTheWindow) {
  TFile file;
  ASSERT_TRUE(file.OpenReadSection(path, "", 100, 10));
  TFileEntrySource source(file);
  EXPECT_EQ(source.Size(), 10);
  uint8_t target[4];
  ASSERT_EQ(source.Read(target, 4), 4);
  EXPECT_EQ(source.Size(), 6);
  file.Seek(0, 2);
  EXPECT_EQ(source.Size(), 0);
}

TEST_F(FileTest, SeekModesWorkRelativeToTheWindow) {
  TFile file;
  ASSERT_TRUE(file.OpenReadSection(path, "", 100, 10));
  struct Case {
    int64_t offset;
    int mode;
    int64_t tell;
  };
  // Seek offsets count from the window start for mode 0, from the current position for mode 1, and
  // back from the window end for mode 2: {4, 2} gives 110 - 4 = 106. An unknown mode (9) leaves
  // the position at 105.
  const std::vector<Case> cases = {{0, 2, 110}, {4, 2, 106}, {3, 0, 103}, {2, 1, 105}, {7, 9, 105}};
  for (const auto& c : cases) {
    file.Seek(c.offset, c.mode);
    EXPECT_EQ(file.Tell(), c.tell) << c.offset << "/" << c.mode;
  }
  uint8_t byte = 0;
  ASSERT_TRUE(file.ReadU8(byte));
  EXPECT_EQ(byte, bytes[105]);
}

// The window holds bytes 0..6, so each multi-byte reader fails when fewer bytes are left than it
// needs.
TEST_F(FileTest, MultiByteReadersNeedAllTheirBytes) {
  TFile file;
  ASSERT_TRUE(file.OpenReadSection(path, "", 0, 7));
  uint32_t value = 0;
  ASSERT_TRUE(file.ReadU32BE(value));
  EXPECT_EQ(value, uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3]);
  EXPECT_FALSE(file.ReadU32BE(value));  // three bytes left
  file.Seek(5, 0);
  uint16_t half = 0;
  ASSERT_TRUE(file.ReadU16BE2(half));
  EXPECT_EQ(half, uint16_t(bytes[5] << 8 | bytes[6]));
  // At position 7 the window is used up, so even a one-byte read fails.
  EXPECT_FALSE(file.ReadU8b(*reinterpret_cast<uint8_t*>(&half)));
}

TEST_F(FileTest, ReadToBufferTakesTheAskedCountOrTheRestOfTheWindow) {
  TFile whole;
  ASSERT_TRUE(whole.OpenRead(path));
  EXPECT_EQ(whole.GetLength(), 1000);
  TMemoryBuffer buffer;
  EXPECT_EQ(whole.ReadToBuffer(buffer, 8), 8);
  EXPECT_EQ(std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + 8), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8));

  TFile window;
  ASSERT_TRUE(window.OpenReadSection(path, "", 500, 300));
  window.Seek(100, 0);
  // A count of 0 takes the rest of the window. Seeking to 100 puts the file at 600, so 200 bytes
  // (600..799) are read.
  EXPECT_EQ(window.ReadToBuffer(buffer, 0), 200);
  EXPECT_EQ(std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + 200),
            std::vector<uint8_t>(bytes.begin() + 600, bytes.begin() + 800));
}

TEST_F(FileTest, CopyToFileCopiesTheWindowAndWriteAdvances) {
  TFile window;
  ASSERT_TRUE(window.OpenReadSection(path, "", 10, 20));
  window.Seek(5, 0);
  // The copy is the whole window, bytes 10..29, even though the position was moved to 15 first.
  ASSERT_TRUE(window.CopyToFile(dir / "copy.bin"));
  EXPECT_EQ(ReadBytes(dir / "copy.bin"), std::vector<uint8_t>(bytes.begin() + 10, bytes.begin() + 30));
  EXPECT_FALSE(window.CopyToFile(dir / "missing-dir" / "copy.bin"));

  TFile out;
  ASSERT_TRUE(out.OpenWrite(dir / "written.bin"));
  // A file opened for writing reports no length (-1).
  EXPECT_EQ(out.GetLength(), -1);
  EXPECT_EQ(out.Write("abcdef", 6), 6);
  EXPECT_EQ(out.Tell(), 6);
  out.Seek(1, 0);
  // With the third argument true, the two bytes land at 1..2 but the position stays at 1.
  EXPECT_EQ(out.Write("XY", 2, true), 2);
  EXPECT_EQ(out.Tell(), 1);
  out.Close();
  EXPECT_EQ(ReadBytes(dir / "written.bin"), (std::vector<uint8_t>{'a', 'X', 'Y', 'd', 'e', 'f'}));
  // The failed open leaves the TFile closed rather than still holding written.bin.
  EXPECT_FALSE(out.OpenRead(dir / "absent.bin"));
  EXPECT_FALSE(out.IsOpen());
}

// A replacing write lives in a temporary file, created beside the target
// under the temporaries' naming rule, until Commit renames it; closing
// without Commit gives it up. A file outside the rule is never touched.
TEST_F(FileTest, AReplacingWriteTakesTheTargetsPlaceOnlyOnCommit) {
  const auto target = dir / "save.dat";
  WriteBytes(target, {'o', 'l', 'd'});
  WriteBytes(dir / "save.dat.tmp", {'l', 'e', 'f', 't'});  // someone else's
  // Closing is tried first, then committing. After each, only the three files made by the test
  // remain, so the temporary is gone either way.
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "closed");
    TFile out;
    ASSERT_TRUE(out.OpenReplacing(target, 0666));
    // The temporary is a hidden name beside the target, so the look-alike save.dat.tmp is left
    // alone.
    EXPECT_EQ(out.GetPath(), dir / ".save.dat.0.tmp");
    EXPECT_EQ(out.Write("new", 3), 3);
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    if (commit) {
      EXPECT_TRUE(out.Commit());
      EXPECT_FALSE(out.IsOpen());
    } else {
      out.Close();
    }
    EXPECT_EQ(ReadBytes(target), commit ? (std::vector<uint8_t>{'n', 'e', 'w'}) : (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"data.bin", "save.dat", "save.dat.tmp"}));
    EXPECT_EQ(ReadBytes(dir / "save.dat.tmp"), (std::vector<uint8_t>{'l', 'e', 'f', 't'}));
  }
}

// Writes whose failure the writer never sees: the flush inside a seek, a
// flush of the stream made around the file, and the last buffered bytes
// that only Commit flushes. Commit sees each of them and keeps the target.
TEST_F(FileTest, CommitSeesEveryFailedWrite) {
  struct Case {
    const char* what;
    std::function<void(TFile&)> finish;
    // The stream-flush case expects EIO because the flush's own errno is lost by the time Commit
    // checks.
    int reason;  // a flush around the file leaves only the stream's error flag, not its cause
  };
  const std::vector<Case> cases = {
      {"a seek whose answer is ignored", [](TFile& out) { out.Seek(0, 0); out.Write("HEAD", 4, true); }, EFBIG},
      {"a flush of the stream", [](TFile& out) { std::fflush(out.GetFILE()); }, EIO},
      {"the last buffered bytes", [](TFile&) {}, EFBIG},
  };
  const auto target = dir / "target.dat";
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(target, old);
    // The 500-byte limit makes the first real flush of the 1000 buffered bytes fail.
    const std::string report = RunWithFileSizeLimit(500, [&]() -> std::string {
      TLogCapture log;
      TFile out;
      if (!out.OpenReplacing(target, 0666)) return "not opened";
      // 1000 bytes fit in the stream's buffer: nothing reached the file yet.
      if (out.Write(bytes.data(), 1000) != 1000) return "the buffered write failed";
      c.finish(out);
      // CheckCutWriteReported returns an empty string when Commit failed and the log reports the
      // expected reason for the target.
      return CheckCutWriteReported(out.Commit(), log, target, c.reason);
    });
    EXPECT_EQ(report, "");
    // A failed Commit keeps the old target and removes its temporary.
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"data.bin", "target.dat"}));
  }
}

// The seek that flushes buffered bytes tells its caller that they were lost.
TEST_F(FileTest, ASeekWhoseFlushFailsAnswersFalse) {
  const std::string report = RunWithFileSizeLimit(500, [&]() -> std::string {
    TFile out;
    if (!out.OpenWrite(dir / "limited.bin")) return "not opened";
    // The 1000 bytes stay buffered, so the write itself reports no failure. Only the flush inside
    // Seek does.
    out.Write(bytes.data(), 1000);
    if (out.Seek(0, 0)) return "the seek answered true";
    if (out.GetWriteError() != EFBIG) return "write error " + std::to_string(out.GetWriteError());
    return "";
  });
  EXPECT_EQ(report, "");
}

TEST_F(FileTest, OnlyRegularFilesOpenForReading) {
  const std::filesystem::path fifo = dir / "pipe.kes";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.kes");
  std::filesystem::create_symlink(path, dir / "link.bin");
  struct Case {
    std::filesystem::path file;
    bool opens;
  };
  const std::vector<Case> cases = {
      {fifo, false}, {dir / "folder.kes", false}, {"/dev/null", false}, {path, true}, {dir / "link.bin", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TFile whole, window;
    bool wholeOpened = false, windowOpened = false;
    // Opening a FIFO for reading can block until a writer appears, so both opens must return
    // without waiting.
    ASSERT_TRUE(ReturnsWithoutWaiting([&] { wholeOpened = whole.OpenRead(c.file); }, fifo));
    ASSERT_TRUE(ReturnsWithoutWaiting([&] { windowOpened = window.OpenReadSection(c.file, "", 10, 4); }, fifo));
    EXPECT_EQ(wholeOpened, c.opens);
    EXPECT_EQ(windowOpened, c.opens);
    EXPECT_EQ(whole.IsOpen(), c.opens);
    if (c.opens) {
      EXPECT_EQ(whole.GetLength(), static_cast<int64_t>(bytes.size()));
      uint8_t got[4];
      ASSERT_EQ(window.Read(got, 4), 4);
      EXPECT_EQ(std::vector<uint8_t>(got, got + 4), std::vector<uint8_t>(bytes.begin() + 10, bytes.begin() + 14));
    }
  }
}

// Backslashes in an entry name become slashes.
TEST_F(FileTest, EntryNameUsesSlashesAndFlagsAnswerTheirBits) {
  TFile file;
  file.SetEntryName("data\\pics\\bg.png#k#-01#00012#");
  EXPECT_EQ(file.GetEntryName(), "data/pics/bg.png#k#-01#00012#");
  // 0x1B sets bits 0, 1, 3 and 4, enough for all four predicates to answer true.
  file.SetFlags(0x1B);
  EXPECT_TRUE(file.IsCompressed());
  EXPECT_TRUE(file.IsScrambled());
  EXPECT_TRUE(file.IsPngHeaderScrambled());
  EXPECT_TRUE(file.IsChunked());
  EXPECT_TRUE(GetFileModificationTime(path).has_value());
  EXPECT_FALSE(GetFileModificationTime(dir / "absent").has_value());
}

// Only content starting with the four bytes KBIN counts as binary. Detection leaves the position
// at 0, so the first byte can still be read. An empty file is not binary and has no byte to read.
TEST_F(FileTest, KpfFileDetectsBinaryWithoutConsuming) {
  struct Case {
    std::vector<uint8_t> content;
    bool binary;
  };
  const std::vector<Case> cases = {
      {{'K', 'B', 'I', 'N', 1, 2}, true}, {{'K', 'B'}, false}, {{'<', '?', 'x', 'm', 'l'}, false}, {{}, false}};
  for (const auto& c : cases) {
    WriteBytes(dir / "stream", c.content);
    TKpfFile file;
    ASSERT_TRUE(file.OpenRead(dir / "stream"));
    file.DetectBinary();
    EXPECT_EQ(file.IsBinary(), c.binary);
    EXPECT_EQ(file.Tell(), 0);
    uint8_t first = 0;
    EXPECT_EQ(file.ReadU8(first), !c.content.empty());
    if (!c.content.empty()) {
      EXPECT_EQ(first, c.content[0]);
    }
  }
}

// The range includes `from` and excludes `to`, and -1 means no upper bound: 171 is out of [100,
// 171) while 170 is in.
TEST(KpfFile, VersionRangeUsesReadOrWriteVersion) {
  TKpfFile file;
  struct Case {
    int32_t version, from, to;
    bool inRange;
  };
  const std::vector<Case> cases = {{100, 100, -1, true}, {400, 100, -1, true}, {99, 100, -1, false},
                                   {171, 100, 171, false}, {170, 100, 171, true}};
  for (const auto& c : cases) {
    // While the file is not open for writing, only the read version (first argument) is checked.
    // The -5 write version plays no part.
    file.SetVersions(c.version, -5);
    EXPECT_EQ(file.IsVersionInRange(c.from, c.to), c.inRange) << c.version << " " << c.from << " " << c.to;
  }
  TScratchDir dir;
  ASSERT_TRUE(file.OpenWrite(dir / "out.kpf"));
  // Once the file is open for writing, the write version 171 is checked instead of the read
  // version 50.
  file.SetVersions(50, 171);
  EXPECT_TRUE(file.IsVersionInRange(171, -1));
}

}  // namespace
