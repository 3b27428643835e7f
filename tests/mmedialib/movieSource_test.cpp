// Where movie bytes come from: URL-like names refused, a scrambled movie
// head undone as it is read, and reads that never pass the end.
#include "mmedialib/movieSource.h"

#include <gtest/gtest.h>

#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/containerPasswords.h"
#include "testsupport/scratch_dir.h"

TEST(MovieSource, NamesWithAUrlSchemeAreNotFiles) {
  struct Case {
    std::string name;
    bool url;
  };
  // The cases hold that a letter-led scheme of letters, digits, '+', '-' and '.' before a colon
  // makes a URL, while a one-letter drive, a digit-led prefix or a slash before the colon does
  // not.
  const std::vector<Case> cases = {
      {"http://example.com/a.mkv", true}, {"rtp://1.2.3.4:5004", true}, {"udp:5000", true},
      {"file:a.mkv", true},               {"concat:a|b", true},         {"a+b-c.d:x", true},
      {"a.mkv", false},                   {"/games/a.mkv", false},      {"c:a.mkv", false},
      {"dir/a:b.mkv", false},             {"", false},                  {"1ab:x", false},
      {"intro.mkv#m#000#00000#", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TMovieSource::IsUrlLike(c.name), c.url) << c.name;
}

TEST(MovieSource, ScrambledHeadIsUndoneWhileReadingAndTheFileStays) {
  // Closing all containers first and last keeps other tests' containers out of this one and this
  // one's out of theirs.
  TComposedFileManager::CloseAll();
  TScratchDir dir;
  {
    TComposedFile writer;
    writer.Reset(-1, kKindMain, true);
    ASSERT_TRUE(writer.WriteToDisk(dir / "g.kes", "pw"));
  }
  ASSERT_TRUE(TComposedFileManager::OpenMainContainer(dir / "g.kes", "pw"));
  // The movie is stored beside the main container as movies.kk002, which the name
  // "m.mkv#m#002#00000#" opens below.
  TComposedFileManager::OpenSideContainers("pw", 0, "", 0, "", 0, "", 0, "", 1, dir / "movies.kk");
  const auto movie = TestBytes(1000);
  WriteBytes(dir / "movies.kk002", movie);
  ASSERT_TRUE(ScrambleFileHead(dir / "movies.kk002", TContainerPasswords::Movie()));
  const auto onDisk = ReadBytes(dir / "movies.kk002");

  auto source = TMovieSource::Open("m.mkv#m#002#00000#", true);
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(source->CanToggleHead());
  EXPECT_EQ(source->Length(), 1000);
  // Odd pieces across the end of the scrambled head, then a seek into it.
  std::vector<uint8_t> read(1000);
  int at = 0;
  // The pieces add to 1210 bytes, so the last read of 400 gets only the 190 left after 810.
  for (int piece : {7, 290, 13, 500, 400}) {
    const int got = source->Read(read.data() + at, piece);
    ASSERT_GE(got, 0);
    at += got;
  }
  EXPECT_EQ(at, 1000);
  EXPECT_EQ(read, movie);
  EXPECT_EQ(source->Read(read.data(), 10), 0) << "nothing past the end";
  ASSERT_TRUE(source->SeekTo(123));
  uint8_t byte = 0;
  ASSERT_EQ(source->Read(&byte, 1), 1);
  EXPECT_EQ(byte, movie[123]);
  EXPECT_FALSE(source->SeekTo(1001));
  EXPECT_FALSE(source->SeekTo(-1));
  // Read as stored once toggled.
  source->ToggleHead();
  ASSERT_TRUE(source->SeekTo(0));
  ASSERT_EQ(source->Read(read.data(), 1000), 1000);
  EXPECT_EQ(read, onDisk);
  EXPECT_EQ(ReadBytes(dir / "movies.kk002"), onDisk);
  TComposedFileManager::CloseAll();
}
