// The XML file writer: the document replaces its target only when it was
// written completely; open, write and replace failures are logged, answer
// false and leave the old file and no temporary file behind.
#include "baselib/xmlFileWriter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>

#include "baselib/xmlNames.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

std::string FileText(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Names in the directory, so a test can see that no temporary file is left.
std::vector<std::string> Entries(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteSmallDocument(TXMLWriter& writer) {
  writer.StartElementWithChildren(XMLNAME_SAVEGAME);
  writer.WritePoint(XMLNAME_POINT, TPoint{1, 2});
  writer.EndElement(XMLNAME_SAVEGAME);
}

const std::string kSmallDocument = std::string(TXMLWriter::kHeader) +
                                   "<SaveGame>\r\n"
                                   "\t<point x=\"1\" y=\"2\"/>\r\n"
                                   "</SaveGame>\r\n";

void LimitFileSize(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);  // let the write fail instead of ending the process
  rlimit limit{};
  limit.rlim_cur = bytes;
  limit.rlim_max = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

class XMLFileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { TXMLNames::RegisterNames(); }
  TScratchDir dir_;
};

}  // namespace

TEST_F(XMLFileWriterTest, WritesTheDocumentAndLeavesNoTemporaryFile) {
  const auto target = dir_ / "game.kpf";
  TXMLFileWriter writer(target);
  EXPECT_EQ(writer.GetTemporaryPath().parent_path(), dir_.Path());
  WriteSmallDocument(writer);
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(FileText(target), kSmallDocument);
  EXPECT_EQ(Entries(dir_.Path()), std::vector<std::string>{"game.kpf"});
  EXPECT_FALSE(writer.Finish()) << "a finished writer writes nothing more";
  EXPECT_EQ(FileText(target), kSmallDocument);
}

TEST_F(XMLFileWriterTest, ReplacesAnExistingTargetAndSparesForeignTemporaryFiles) {
  const auto target = dir_ / "config.xml";
  WriteText(target, "old");
  WriteText(dir_ / "config.xml.tmp", "left by a crashed save");
  {
    TXMLFileWriter writer(target);
    // The old file stays whole until the new one is complete.
    EXPECT_EQ(FileText(target), "old");
    WriteSmallDocument(writer);
    ASSERT_TRUE(writer.Finish());
  }
  EXPECT_EQ(FileText(target), kSmallDocument);
  EXPECT_EQ(FileText(dir_ / "config.xml.tmp"), "left by a crashed save");
  EXPECT_EQ(Entries(dir_.Path()), (std::vector<std::string>{"config.xml", "config.xml.tmp"}));
}

TEST_F(XMLFileWriterTest, AnUnfinishedWriterLeavesTheTargetAlone) {
  const auto target = dir_ / "save.xml";
  WriteText(target, "old");
  {
    TXMLFileWriter writer(target);
    WriteSmallDocument(writer);
  }
  EXPECT_EQ(FileText(target), "old");
  EXPECT_EQ(Entries(dir_.Path()), std::vector<std::string>{"save.xml"});
}

TEST_F(XMLFileWriterTest, ScramblesFromTheStartOfTheFile) {
  const auto target = dir_ / "scrambled.xml";
  TXMLFileWriter writer(target);
  writer.SetFlags(0x02);
  writer.SetPassword("pw");
  WriteSmallDocument(writer);
  ASSERT_TRUE(writer.Finish());
  TMemoryBuffer buffer;
  std::vector<uint8_t> bytes = ReadBytes(target);
  buffer.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
  buffer.Scramble("pw");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize()), kSmallDocument);
}

// A relative name is followed from the working directory of the moment the
// writer is made, as the kernel follows it: "sub/.." after a linked
// directory is the link target's parent. Later changes of the working
// directory do not move the file.
TEST_F(XMLFileWriterTest, ARelativeTargetIsWrittenWhereTheNameLeadsWhenTheWriterIsMade) {
  std::filesystem::create_directories(dir_ / "b" / "deep");
  std::filesystem::create_directory_symlink("b/deep", dir_ / "sub");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.Path());
  TXMLFileWriter writer("sub/../relative.xml");
  std::filesystem::current_path(previous);
  EXPECT_EQ(writer.GetTarget(), "sub/../relative.xml");
  WriteSmallDocument(writer);
  EXPECT_TRUE(writer.Finish());
  EXPECT_EQ(FileText(dir_ / "b" / "relative.xml"), kSmallDocument);
  EXPECT_EQ(Entries(dir_.Path()), (std::vector<std::string>{"b", "sub"}));
}

TEST_F(XMLFileWriterTest, Failures) {
  struct Row {
    const char* what;
    std::filesystem::path target;
    std::string message;
  };
  std::filesystem::create_directory(dir_ / "taken");
  const Row rows[] = {
      {"missing directory", dir_ / "missing" / "game.kpf", "Cannot create a temporary file for"},
      {"target is a directory", dir_ / "taken", "Cannot replace \"" + (dir_ / "taken").string() + "\": Is a directory"},
      {"no file name", dir_.Path() / "", "not a file name"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TLogCapture log;
    TXMLFileWriter writer(row.target);
    WriteSmallDocument(writer);
    EXPECT_FALSE(writer.Finish());
    EXPECT_TRUE(log.HasError(row.message)) << row.message;
    EXPECT_EQ(Entries(dir_.Path()), std::vector<std::string>{"taken"});
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "taken"));
}

// A file size limit makes the system refuse the write, as a full disk would.
// The limit holds for the whole process, so the check runs in a child.
TEST_F(XMLFileWriterTest, WriteErrorKeepsTheOldFile) {
  const auto target = dir_ / "big.xml";
  WriteText(target, "old");
  EXPECT_EXIT(
      {
        LimitFileSize(4096);
        TLogCapture log;
        TXMLFileWriter writer(target);
        for (int i = 0; i < 2000; ++i) writer.WritePoint(XMLNAME_POINT, TPoint{i, i});
        const bool failed = !writer.Finish();
        const bool logged = log.HasError("Cannot write \"" + target.string() + "\": File too large");
        const bool kept = FileText(target) == "old" && Entries(dir_.Path()).size() == 1;
        std::exit(failed && logged && kept ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(XMLFileWriterTest, AWriteCutShortNeverReplacesTheOldFile) {
  const auto target = dir_ / "project.xml";
  ExpectCutWritesKeepTheOldFile(target, std::vector<uint8_t>(300, 'o'), [&] {
    TXMLFileWriter writer(target);
    for (int i = 0; i < 500; ++i) writer.WritePoint(XMLNAME_POINT, TPoint{i, i});
    return writer.Finish();
  });
}
