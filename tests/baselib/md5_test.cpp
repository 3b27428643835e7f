/*
 * Checks the MD5 helpers against a table of messages and their hex digests. Whole buffers go
 * through Md5HexOfBuffer, and TMd5 is fed three-byte pieces after a Final that must reset it. A
 * file digest must equal the buffer digest of the same bytes. A missing file must give an empty
 * digest and a logged error.
 */
#include "baselib/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

struct Vector {
  std::string message;
  const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const std::vector<Vector>& Rfc1321Suite() {
  static const std::vector<Vector> suite = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  return suite;
}

TEST(Md5, Rfc1321SuiteOfBuffers) {
  for (const auto& v : Rfc1321Suite()) EXPECT_EQ(Md5HexOfBuffer(v.message.data(), v.message.size()), v.digest) << v.message;
}

TEST(Md5, PiecewiseUpdatesAndReuseAfterFinal) {
  for (const auto& v : Rfc1321Suite()) {
    TMd5 md5;
    md5.Update("garbage", 7);
    md5.Final();  // starts over
    // Pieces are at most three bytes, and the last one is shorter when the size is not a multiple
    // of three: the 80-byte message ends with a 2-byte piece. Pieces that straddle a 64-byte block
    // edge must join correctly.
    for (size_t i = 0; i < v.message.size(); i += 3)
      md5.Update(v.message.data() + i, std::min<size_t>(3, v.message.size() - i));
    EXPECT_EQ(Md5DigestToHex(md5.Final()), v.digest) << v.message;
  }
}

TEST(Md5, DigestOfFile) {
  const TScratchDir dir;
  const auto path = dir / "digested";
  // Longer than the 1024-byte read pieces, so several pieces are fed.
  std::string content;
  // 40 copies of the 80-byte message make 3200 bytes, which is three full 1024-byte reads plus a
  // short one of 128.
  for (int i = 0; i < 40; ++i) content += Rfc1321Suite()[6].message;
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
  EXPECT_EQ(Md5HexOfFile(path.string()), Md5HexOfBuffer(content.data(), content.size()));
  std::filesystem::remove(path);

  // The file was removed just above, so opening it fails: the digest is the empty string and the
  // failure is logged as an error.
  TLogCapture capture;
  EXPECT_EQ(Md5HexOfFile(path.string()), "");
  EXPECT_TRUE(capture.HasError("cannot open file"));
}

}  // namespace
