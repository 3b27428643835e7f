// Project load and save through every stream form: plain, chunked and
// scrambled XML, KBIN files and savegame state in memory; the loader's modes
// and its error handling.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "baselib/composedfile.h"
#include "baselib/composedfileManager.h"
#include "baselib/file.h"
#include "baselib/membuf.h"
#include "baselib/progressevent.h"
#include "baselib/signalslot.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/datagrp.h"
#include "datastruct/kbinFormat.h"
#include "datastruct/kbinValues.h"
#include "datastruct/projectFileLoad.h"
#include "datastruct/xmlChunkReader.h"
#include "datastruct/xmlProjectReader.h"
#include "streamproject.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

using namespace streamproject;

namespace {

// Reads the whole file as raw bytes. A missing file gives an empty vector, because the stream is
// then at its end at once.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the string's bytes exactly as they are, with no terminator, so a document can be cut off
// at any point, including the empty case.
void WriteText(const std::filesystem::path& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Stores the document in a container the way the game file holds its
// project and answers the entry's name.
std::string StoreInContainer(const std::filesystem::path& container, const std::string& document, uint32_t flags,
                             const std::string& password) {
  // The document goes in as raw bytes with its size, and any size limit comes from the uint32_t
  // cast.
  TMemoryBuffer buffer;
  buffer.Append(document.data(), static_cast<uint32_t>(document.size()));
  TComposedFile file;
  file.Reset(-1, 0, true);
  std::string entryName;
  EXPECT_TRUE(file.AddBuffer(buffer, "project.kpf", entryName, flags));
  // The container is written under the password and then opened as the main container. Load can
  // only resolve the returned entry name while that container stays open; TearDown closes it.
  EXPECT_TRUE(file.WriteToDisk(container, password));
  EXPECT_TRUE(TComposedFileManager::OpenMainContainer(container, password));
  // The entry name is built from the container path and the main container's entry count. The
  // tests pass it to Load in place of a file path.
  return TComposedFileManager::MakeProjectEntryName(container, TComposedFileManager::GetMainContainer().GetEntryCount());
}

// The project as XML text without what a read sets by rule: each table's
// "newId" (a read raises the counter to the largest id read plus 1, one
// above what the writer held) and the game object's revision stamp (the
// binary stream does not carry it; its reader sets 0).
std::string Document(TKestrovane& project) {
  // Both patterns are static, so they are compiled once for all the tests.
  static const std::regex newId(" newId=\"[-0-9]*\"");
  // Group 1 keeps the tag and the attributes before the stamp, so `<F116 F120="7"
  // lastModified="123">` becomes `<F116 F120="7">`. The pattern is greedy, so it strips the stamp
  // that comes last inside that tag.
  static const std::regex gameStamp("(<F116 [^>]*) lastModified=\"[-0-9]*\"");
  // newId attributes are stripped first, then the stamp. Two projects compare equal when their
  // texts match after both removals.
  return std::regex_replace(std::regex_replace(project.SaveToXmlString(), newId, ""), gameStamp, "$1");
}

class ProjectStreamTest : public ::testing::Test {
 protected:
  // Closes the containers a test opened, so the next test does not inherit an open main container.
  void TearDown() override { TComposedFileManager::CloseAll(); }
  TScratchDir dir;
};

TEST_F(ProjectStreamTest, EveryFormReadsBackTheSameProject) {
  TStreamProject original;
  Populate(original);
  const std::string xml = Document(original);
  // Guards the test itself: if the populated project had no F147 element, the comparisons below
  // would not cover it.
  ASSERT_NE(xml.find("F147"), std::string::npos);

  const std::string password = "container password";
  struct Case {
    const char* name;
    std::string file;  // path or entry name
    std::string password;
  };
  std::vector<Case> cases;
  // The extension picks the form the file is written in: .kpf for XML text, .kpx for KBIN.
  ASSERT_TRUE(original.Save(dir / "plain.kpf", nullptr));
  cases.push_back({"plain XML", (dir / "plain.kpf").string(), ""});
  ASSERT_TRUE(original.Save(dir / "binary.kpx", nullptr));
  cases.push_back({"KBIN", (dir / "binary.kpx").string(), ""});
  // The XML is stored in a container with flags 0x10. The scrambled case at the end differs only
  // in its flags value.
  cases.push_back({"chunked XML", StoreInContainer(dir / "chunked.kes", xml, 0x10, password), password});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStreamProject loaded;
    // The boolean is false here, while the savegame tests pass true. Mode 2 is the whole load in
    // one call; the pre-load test splits it into modes 0 and 1.
    ASSERT_TRUE(loaded.Load(c.file, c.password, false, 2, nullptr, nullptr, nullptr));
    EXPECT_EQ(Document(loaded), xml);
    // Parents and back links are rebuilt from the stream.
    TObjectHandle object;
    ASSERT_TRUE(loaded.GetObject(TObjectId(1, kObjects), &object, true));
    // The parent and the parent field are not in the compared text. They are checked separately,
    // so the load must rebuild them from the links.
    EXPECT_EQ(object.GetParent().GetObjectId(), TObjectId(1, kScenes));
    EXPECT_EQ(object.GetParentField(), kSceneObjects);
    std::vector<TBackLink> referrers;
    loaded.GetReferrers(TObjectId(1, kObjects), &referrers);
    EXPECT_FALSE(referrers.empty());
  }
  // Closes the first container before a second one is stored and opened as the main container.
  TComposedFileManager::CloseAll();
  // Scrambled chunks, through the container with its password.
  const std::string scrambled = StoreInContainer(dir / "scrambled.kes", xml, 0x12, password);
  TStreamProject fromScrambled;
  ASSERT_TRUE(fromScrambled.Load(scrambled, password, false, 2, nullptr, nullptr, nullptr));
  EXPECT_EQ(Document(fromScrambled), xml);
}

// What kestool convert does between the game file, XML and KBIN forms:
// every conversion reads back the same project.
TEST_F(ProjectStreamTest, ConversionsBetweenTheFormsKeepTheProject) {
  TStreamProject original;
  Populate(original);
  const std::string xml = Document(original);
  // The container gets the full text, newId and stamp included, because it is what a writer
  // produces. The stripped xml is only the yardstick.
  StoreInContainer(dir / "game.kes", original.SaveToXmlString(), 0x12, "pw");
  TComposedFileManager::CloseAll();
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"game.kes", "a.kpx"}, {"a.kpx", "b.kpf"}, {"b.kpf", "c.kpx"}, {"game.kes", "d.kpf"}};
  for (const auto& [from, to] : steps) {
    SCOPED_TRACE(from + " -> " + to);
    TStreamProject project;
    // The same password goes to every step, whatever form the source file has.
    ASSERT_TRUE(LoadProjectFile(project, dir / from, "pw"));
    EXPECT_EQ(Document(project), xml);
    ASSERT_TRUE(project.Save(dir / to, nullptr));
    TStreamProject converted;
    ASSERT_TRUE(LoadProjectFile(converted, dir / to, "pw"));
    EXPECT_EQ(Document(converted), xml);
  }
}

TEST_F(ProjectStreamTest, DocumentOfSeveralChunksReadsBack) {
  TStreamProject original;
  // Makes 1200 scenes, which the count check below expects back.
  Populate(original, 1200, 2);
  const std::string xml = Document(original);
  // Makes sure the document is larger than one piece, so the container stream holds more than one
  // chunk.
  ASSERT_GT(xml.size(), xmlstream::kPieceSize);
  const std::string entry = StoreInContainer(dir / "big.kes", xml, 0x12, "pw");
  TStreamProject loaded;
  ASSERT_TRUE(loaded.Load(entry, "pw", false, 2, nullptr, nullptr, nullptr));
  // The scene count shows that every chunk's content reached the project, not just the first.
  EXPECT_EQ(loaded.GetObjectCount(kScenes), 1200);
  EXPECT_EQ(Document(loaded), xml);
}

TEST_F(ProjectStreamTest, PreLoadReadsLoadingsAndFullLoadTheRest) {
  TStreamProject original;
  Populate(original);
  const std::string xml = Document(original);
  ASSERT_TRUE(original.Save(dir / "p.kpf", nullptr));
  ASSERT_TRUE(original.Save(dir / "p.kpx", nullptr));
  for (const char* name : {"p.kpf", "p.kpx"}) {
    SCOPED_TRACE(name);
    TStreamProject loaded;
    TLogCapture log;
    // Mode 0 is the pre-load: it reads the loadings table and the game object, but no scenes.
    ASSERT_TRUE(loaded.Load(dir / name, "", false, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(loaded.GetObjectCount(kLoadings), 1);
    EXPECT_EQ(loaded.GetObjectCount(kScenes), 0);
    // Populate sets the game counter to 7, so this shows the game object was read in the pre-load.
    EXPECT_EQ(loaded.GetGameObject().GetInt(kGameCounter), 7);
    EXPECT_TRUE(log.Has(LOG_MESSAGE, "Serialization finished", true));
    // Parents are not set up after the pre-load; that step belongs to the later phase.
    EXPECT_FALSE(log.Has(LOG_MESSAGE, "SetupParents finished", true));
    // Mode 1 on the same project finishes the load, so the pre-load's state has to survive between
    // the two calls.
    ASSERT_TRUE(loaded.Load(dir / name, "", false, 1, nullptr, nullptr, nullptr));
    EXPECT_TRUE(log.Has(LOG_MESSAGE, "SortLinks finished", true));
    // The loadings count stays at 1 after finishing, so the full load does not add the pre-loaded
    // objects a second time.
    EXPECT_EQ(loaded.GetObjectCount(kLoadings), 1);
    EXPECT_EQ(Document(loaded), xml);
  }
}

TEST_F(ProjectStreamTest, FormatIsChosenByTheFirstBytesNotTheExtension) {
  TStreamProject original;
  Populate(original);
  ASSERT_TRUE(original.Save(dir / "x.kpx", nullptr));
  ASSERT_TRUE(original.Save(dir / "x.kpf", nullptr));
  // After the two renames each extension names the other form. The loads below succeed only if the
  // content decides the format.
  std::filesystem::rename(dir / "x.kpx", dir / "binary.kpf");
  std::filesystem::rename(dir / "x.kpf", dir / "text.kpx");
  for (const char* name : {"binary.kpf", "text.kpx"}) {
    TStreamProject loaded;
    ASSERT_TRUE(loaded.Load(dir / name, "", false, 2, nullptr, nullptr, nullptr)) << name;
    EXPECT_EQ(Document(loaded), Document(original)) << name;
  }
}

TEST_F(ProjectStreamTest, SavegameStateOverwritesTheLoadedProject) {
  TStreamProject game;
  Populate(game);
  TXMLStringWriter writer;
  // With this file name, the buffer holds a KBIN envelope, as the checks below require.
  writer.SetFileName("kst_savedata1.xml");
  ASSERT_TRUE(game.SaveToWriter(writer));
  const TMemoryBuffer& state = writer.GetBuffer();
  // Checks the size first, so reading the header at offsets 8 to 15 stays inside the buffer.
  ASSERT_GE(state.GetSize(), kbin::kEnvelopeSize);
  // Uncompressed: the raw size twice.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(state.GetData()), 4), "KBIN");
  // The 4 bytes at offset 8 equal the 4 bytes at offset 12.
  EXPECT_EQ(std::memcmp(state.GetData() + 8, state.GetData() + 12, 4), 0);
  WriteBytes(dir / "save.dat", std::vector<uint8_t>(state.GetData(), state.GetData() + state.GetSize()));

  TStreamProject loaded;
  Populate(loaded);
  TObjectHandle scene;
  ASSERT_TRUE(loaded.GetObject(TObjectId(2, kScenes), &scene, true));
  // Sets a value different from the saved 3, so the check after the load shows that the state
  // overwrote it.
  int visits = 99;
  scene.Get()->GetDataGroup()->SetValue(kSceneVisits, &visits, eKindInt, kWriteNotify);
  // Empties the active table, so an active object after the load can only come from the state.
  loaded.ClearTable(kActive);
  ASSERT_EQ(loaded.GetObjectCount(kActive), 0);
  // The boolean true marks this as a state load over a project that is already populated.
  ASSERT_TRUE(loaded.Load(dir / "save.dat", "", true, 2, nullptr, nullptr, nullptr));
  // Reads through the handle taken before the load, so the existing scene object must have been
  // updated in place.
  EXPECT_EQ(scene.GetInt(kSceneVisits), 3);
  EXPECT_EQ(loaded.GetObjectCount(kActive), 1);
  TObjectHandle active;
  ASSERT_TRUE(loaded.GetObject(TObjectId(1, kActive), &active, true));
  // The link is resolved against the running project's objects.
  EXPECT_EQ(active.GetLink(kActiveSource).GetObjectId(), TObjectId(1, kObjects));
}

// Answers true when any back link to the target comes from that source through that field.
bool Refers(TKestrovane& project, const TObjectId& source, const TObjectId& target, int field) {
  std::vector<TBackLink> referrers;
  project.GetReferrers(target, &referrers);
  return std::any_of(referrers.begin(), referrers.end(),
                     [&](const TBackLink& link) { return link.source == source && link.field == field; });
}

TEST_F(ProjectStreamTest, XmlSavegameOverwritesExistingObjectsOnly) {
  // The F116 attribute sets the game counter to 55. Scene 1 gets visits 77 and a hero link to
  // object 1. Scene 999 does not exist in the project, so it must not be made. Table 22 gets
  // active object 5 with state 9; the assertions below check each of these.
  const std::string document =
      "<SaveGame version=\"171\"><F116 F120=\"55\"/>"
      "<F101 tableId=\"0\"><F105 id=\"1\" F148=\"77\"><F145 id=\"1\" tableId=\"1\"/></F105>"
      "<F105 id=\"999\" F148=\"5\"><F145 id=\"1\" tableId=\"1\"/></F105></F101>"
      "<F104 tableId=\"22\"><F108 id=\"5\" F156=\"9\"/></F104></SaveGame>";
  WriteText(dir / "save.xml", document);
  TStreamProject project;
  Populate(project);
  const TObjectId scene(1, kScenes);
  // Before the load, scene 1's hero is object 2. The back-link checks after the load show that the
  // link moved to object 1.
  ASSERT_TRUE(Refers(project, scene, TObjectId(2, kObjects), kSceneHero));
  ASSERT_TRUE(project.Load(dir / "save.xml", "", true, 2, nullptr, nullptr, nullptr));
  TObjectHandle loaded;
  ASSERT_TRUE(project.GetObject(scene, &loaded, true));
  EXPECT_EQ(loaded.GetInt(kSceneVisits), 77);
  EXPECT_EQ(loaded.GetLink(kSceneHero).GetObjectId(), TObjectId(1, kObjects));
  EXPECT_FALSE(Refers(project, scene, TObjectId(2, kObjects), kSceneHero));
  EXPECT_TRUE(Refers(project, scene, TObjectId(1, kObjects), kSceneHero));
  // With no out handle, the call only answers whether scene 999 exists, and it must not.
  EXPECT_FALSE(project.GetObject(TObjectId(999, kScenes), nullptr, false));
  EXPECT_EQ(project.GetGameObject().GetInt(kGameCounter), 55);
  // The active table still holds only the one object named by the state.
  EXPECT_EQ(project.GetObjectCount(kActive), 1);
  TObjectHandle active;
  ASSERT_TRUE(project.GetObject(TObjectId(5, kActive), &active, true));
  EXPECT_EQ(active.GetInt(kActiveState), 9);
}

TEST_F(ProjectStreamTest, ErrorsOfTheFullLoadAnswerFailure) {
  // The loadings table (21) is valid, and the unknown tag sits in the scene table. Only the full
  // load reads the scene table, so only it reaches the error.
  const std::string document =
      "<F100 version=\"171\"><F103 tableId=\"21\"><F107 id=\"1\"/></F103>"
      "<F101 tableId=\"0\"><F105 id=\"1\"><Bogus/></F105></F101></F100>";
  WriteText(dir / "late.kpf", document);
  TStreamProject project;
  TLogCapture log;
  // The pre-load succeeds because it never reads the scene with the bad tag.
  ASSERT_TRUE(project.Load(dir / "late.kpf", "", false, 0, nullptr, nullptr, nullptr));
  EXPECT_FALSE(project.Load(dir / "late.kpf", "", false, 1, nullptr, nullptr, nullptr));
  EXPECT_TRUE(log.HasError("Error reading project file. Found unknown tag: Bogus. [late.kpf, line 1]"));
  // Without a pre-load there is nothing to finish.
  EXPECT_FALSE(project.Load(dir / "late.kpf", "", false, 1, nullptr, nullptr, nullptr));
}

TEST_F(ProjectStreamTest, LoadAndSaveReportProgress) {
  // One object serves as both the signal slot and the progress handler; Load receives it for both
  // parameters.
  struct TRecorder : TSignalSlot, TProgressEventHandler {
    void OnSignal(const TSignalMessage& message, TSignalMessage&) override { signals.push_back(message); }
    // Each event is recorded as text:tableId, so the checks below can match the table an event
    // belongs to.
    void ProcessEvent(const LoadSaveProgressEvent& event) override { events.push_back(event.text + ":" + std::to_string(event.tableId)); }
    std::vector<TSignalMessage> signals;
    std::vector<std::string> events;
  };
  TStreamProject original;
  Populate(original, 1, 1);
  for (const char* name : {"p.kpf", "p.kpx"}) {
    SCOPED_TRACE(name);
    TRecorder saving;
    ASSERT_TRUE(original.Save(dir / name, &saving));
    // The text is compared as the unformatted pattern with its %s. Table 0 must appear among the
    // saving events.
    EXPECT_NE(std::find(saving.events.begin(), saving.events.end(), "ProgressSave%s:0"), saving.events.end());
    TRecorder loading;
    TStreamProject project;
    ASSERT_TRUE(project.Load(dir / name, "", false, 2, nullptr, &loading, &loading));
    // Exactly one load-progress signal is sent, with value1 0 and value2 12.
    ASSERT_EQ(loading.signals.size(), 1u);
    EXPECT_EQ(loading.signals[0].code, kSignalLoadProgress);
    EXPECT_EQ(loading.signals[0].value1, 0);
    EXPECT_EQ(loading.signals[0].value2, 12);
    // The first event carries table -1, before any table's own event.
    EXPECT_EQ(loading.events.front(), "ProgressLoad%s:-1");
    EXPECT_NE(std::find(loading.events.begin(), loading.events.end(), "ProgressLoad%s:1"), loading.events.end());
  }
}

TEST_F(ProjectStreamTest, KbinStringsAndLinksHaveTheirByteForms) {
  TMemoryBuffer buffer;
  kbin::TWriter out(buffer);
  TLink link;
  out.String(TUtf8String());
  out.String(TUtf8String("abc"));
  // Writes a default-constructed link through the generic field writer, the same path field values
  // take.
  kbin::WriteFieldValue(out, &link, eKindLink);
  const std::vector<uint8_t> expected = {0, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 0,
                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
  // The whole buffer is compared against the expected bytes, so any change in how strings or links
  // are laid out fails here.
  EXPECT_EQ(std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize()), expected);
}

// Small broken documents and the message each one must produce.
TEST_F(ProjectStreamTest, BrokenDocumentsFailWithTheirMessages) {
  struct Case {
    std::string document;
    std::string message;
  };
  // Wraps each fragment in a valid declaration and a versioned root, so the case gets past the
  // header checks and fails at its own point.
  const std::string head = "<?xml version=\"1.0\"?>\n<F100 version=\"171\">\n";
  const std::string tail = "</F100>";
  const std::vector<Case> cases = {
      {"<SaveGame version=\"171\"/>", "Error reading project file. Expected tag F100 but found SaveGame"},
      {"<F100 projectType=\"1\"/>", "Error reading project file. Missing file version."},
      {head + "<F101 newId=\"0\" versionedId=\"-1\"/>" + tail,
       "Table F101 has invalid identifier. Expected identifier 0 but found -2"},
      {head + "<F110 tableId=\"0\"/>" + tail, "Failed to get table F110 (identifier -2)."},
      {head + "<F101 tableId=\"0\"><F105 id=\"1\"><Bogus/></F105></F101>" + tail, "Found unknown tag: Bogus."},
      {head + "<F101 tableId=\"0\"><F105 id=\"1\">stray text</F105></F101>" + tail, "Found unknown tag: ."},
      {head + "<F101 tableId=\"0\"><F105 id=\"2\"></F105><F105 id=\"1\"></F105></F101>" + tail,
       "Object 1 of table F101 is out of order or duplicated."},
      {head + "<F101 tableId=\"0\"><F105 id=\"2\"></F105><F105 id=\"2\"></F105></F101>" + tail,
       "Object 2 of table F101 is out of order or duplicated."},
      {head + "<F101 tableId=\"0\"><F105 id=\"1\"><F144 path=\"a\"><rect/></F144></F105></F101>" + tail,
       "Failed to read sprite. Expected tag position but found rect."},
      {head + "<F101 tableId=\"0\"><F105", "Failed to read buffer of project file. File is corrupt. Error: "},
      {"", "Error reading project file. Expected tag F100 but found "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    // Every case writes to the same file name, so the checks on the file name hold for each row.
    WriteText(dir / "broken.kpf", c.document);
    TStreamProject project;
    TLogCapture log;
    EXPECT_FALSE(project.Load(dir / "broken.kpf", "", false, 2, nullptr, nullptr, nullptr));
    // HasError is given part of a message. Cases such as the truncated or empty document check
    // only the fixed start of theirs.
    EXPECT_TRUE(log.HasError(c.message)) << c.message;
    EXPECT_TRUE(log.HasError("[broken.kpf")) << "the message names the file";
    // Besides the specific message, the outer load reports the failure under the file's base name.
    EXPECT_TRUE(log.HasError("Failed to load kpf file broken"));
  }
}

TEST_F(ProjectStreamTest, ParseErrorExcerptStaysInsideTheText) {
  // Each document ends inside a tag or an attribute value, so the error position sits at the very
  // end of the text. The excerpt printed after "Position: " must still be built.
  for (const std::string document : {"<", "<F100 version=\"171\"><", "<F100 a=\""}) {
    SCOPED_TRACE(document);
    TLogCapture log;
    EXPECT_FALSE(TXMLProjectReader::LoadDocument(reinterpret_cast<const uint8_t*>(document.data()),
                                                 document.size(), false, false, "", "t"));
    EXPECT_TRUE(log.HasError("Position: "));
  }
}

TEST_F(ProjectStreamTest, DeeplyNestedDocumentIsRefusedBeforeTheParse) {
  std::string document = "<F100 version=\"171\">";
  // Opens 200000 elements and never closes them. The load must refuse with the nesting message.
  for (int i = 0; i < 200000; ++i) document += "<F101 a='>'>";
  WriteText(dir / "deep.kpf", document);
  TStreamProject project;
  TLogCapture log;
  EXPECT_FALSE(project.Load(dir / "deep.kpf", "", false, 2, nullptr, nullptr, nullptr));
  EXPECT_TRUE(log.HasError("Error: elements nested too deeply"));
}

TEST_F(ProjectStreamTest, ListItemsWithoutAnAttributeStartEmpty) {
  // In each list, the second item leaves out attributes the first one sets. The checks below show
  // the defaults that are filled in.
  const std::string document =
      "<F100 version=\"171\"><F101 tableId=\"0\"><F105 id=\"1\">"
      "<F147><text Text=\"a\" path=\"one.ogg\" int=\"3\"/><text Text=\"b\"/></F147>"
      "<F137><point x=\"5\" y=\"6\"/><point x=\"7\"/></F137>"
      "<F136><sprite path=\"a.png\" pause=\"9\" Transparency=\"1\" TranspColor=\"255\"><position x=\"1\" y=\"2\"/></sprite>"
      "<sprite path=\"b.png\"/></F136>"
      "</F105></F101></F100>";
  WriteText(dir / "items.kpf", document);
  TStreamProject project;
  ASSERT_TRUE(project.Load(dir / "items.kpf", "", false, 2, nullptr, nullptr, nullptr));
  TObjectHandle scene;
  ASSERT_TRUE(project.GetObject(TObjectId(1, kScenes), &scene, true));
  TVText texts;
  ASSERT_EQ(scene.GetVText(kSceneVText, texts), 2);
  EXPECT_STREQ(texts[1].text.CStr(), "b");
  EXPECT_STREQ(texts[1].path.CStr(), "");
  // A text item without its language attribute gets -1.
  EXPECT_EQ(texts[1].language, -1);
  TVPoint points;
  ASSERT_EQ(scene.GetVPoint(kSceneVPoint, points), 2);
  // A point with only x gets -1 for y.
  EXPECT_EQ(points[1], (TPoint{7, -1}));
  TVSprite sprites;
  ASSERT_EQ(scene.GetVSprite(kSceneVSprite, sprites), 2);
  EXPECT_EQ(sprites[1].GetPause(), 0);
  EXPECT_EQ(sprites[1].GetTransparency(), -1);
  // A sprite without a position element has position 0,0, while its transparency defaults to -1.
  EXPECT_EQ(sprites[1].GetPosition(), (TPoint{0, 0}));
}

TEST_F(ProjectStreamTest, RectanglesAndLinksUseTheirAttributeForms) {
  // The F122 element inside the game object links its start to scene 1 of table 0. The scene's
  // F145 with id -1 and table -1 reads as an empty hero link.
  const std::string document =
      "<F100 version=\"171\"><F116><F122 parentLink=\"F\" id=\"1\" tableId=\"0\" LinkAny=\"F\"/></F116>"
      "<F101 tableId=\"0\"><F105 id=\"1\" name=\"\"><F143 top=\"20\" left=\"10\" bottom=\"20\" right=\"9\"/>"
      "<F145 id=\"-1\" tableId=\"-1\"/></F105></F101></F100>";
  WriteText(dir / "forms.kpf", document);
  TStreamProject project;
  ASSERT_TRUE(project.Load(dir / "forms.kpf", "", false, 2, nullptr, nullptr, nullptr));
  TObjectHandle scene;
  ASSERT_TRUE(project.GetObject(TObjectId(1, kScenes), &scene, true));
  // The expected {10, 20, 0, 1} fits left and top, followed by right-left+1 = 9-10+1 = 0 and
  // bottom-top+1 = 20-20+1 = 1.
  EXPECT_EQ(scene.GetRect(kSceneRect), (TRect{10, 20, 0, 1}));
  EXPECT_FALSE(scene.GetName().HasText());
  EXPECT_TRUE(scene.GetLink(kSceneHero).IsEmpty());
  EXPECT_EQ(project.GetGameObject().GetLink(kGameStart).GetObjectId(), TObjectId(1, kScenes));
}

TEST_F(ProjectStreamTest, BrokenChunkStreamsFailWithTheirMessages) {
  // Builds a chunk header: the raw size, then the stored size, each as 4 bytes with the high byte
  // first. For example, header(10, 20) gives 00 00 00 0A 00 00 00 14.
  auto header = [](uint32_t raw, uint32_t stored) {
    std::vector<uint8_t> bytes(8);
    for (int i = 0; i < 4; ++i) {
      bytes[i] = static_cast<uint8_t>(raw >> (24 - 8 * i));
      bytes[4 + i] = static_cast<uint8_t>(stored >> (24 - 8 * i));
    }
    return bytes;
  };
  // Takes the first vector by value, appends the second and returns the result, so the case rows
  // can be built inline.
  auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    std::vector<uint8_t> stream;
    // An empty message means the row must read; any other message must be logged as an error.
    std::string message;  // empty: the stream reads
  };
  // The five bytes are too short for a header. Next come a stored size over the limit, a body
  // shorter than its header says, four bytes that do not decompress, and a raw size too large. The
  // end record reads whatever stored size follows it, and so does an empty stream.
  const std::vector<Case> cases = {
      {{1, 2, 3, 4, 5}, "Invalid chunk, file is corrupt."},
      {header(10, xmlstream::kMaxStoredChunk + 1), "Invalid chunk size, compressed chunk size is"},
      {join(header(10, 20), {1, 2, 3}), "Invalid chunk size, expected chunk size is 20, read chunk size is 3."},
      {join(header(10, 4), {1, 2, 3, 4}), "Failed to uncompress buffer of project file. File is corrupt."},
      {header(0x7FFFFFFF, 4), "Invalid chunk size, uncompressed chunk size is"},
      {header(xmlstream::kEndRecord, 12345), ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    TLogCapture log;
    TMemoryStreamSource source(c.stream.data(), c.stream.size());
    TMemoryBuffer text;
    // The read answers false on each failing row, and the message check below runs only for those
    // rows.
    const bool read = xmlstream::ReadChunked(source, false, "", text, "chunks");
    EXPECT_EQ(read, c.message.empty()) << c.message;
    if (!c.message.empty()) {
      EXPECT_TRUE(log.HasError(c.message)) << c.message;
    }
  }
}

TEST_F(ProjectStreamTest, IncompressibleFullPieceIsAccepted) {
  std::vector<uint8_t> piece(xmlstream::kPieceSize);
  // A fixed seed keeps the piece the same on every run. Random bytes do not compress, so the
  // compressed form ends up larger than the piece.
  std::mt19937 random(5);
  for (uint8_t& byte : piece) byte = static_cast<uint8_t>(random());
  TMemoryBuffer compressed;
  compressed.Append(piece.data(), static_cast<uint32_t>(piece.size()));
  ASSERT_TRUE(compressed.Compress());
  // Guards the premise: the stored size must exceed the piece size, or the test would not cover
  // that case.
  ASSERT_GT(compressed.GetSize(), xmlstream::kPieceSize);
  TMemoryBuffer stream;
  // The header is the piece size as the raw size and the larger compressed size as the stored
  // size. The stream then ends without an end record.
  stream.WriteU32BE(xmlstream::kPieceSize).WriteU32BE(compressed.GetSize());
  stream.Append(compressed.GetData(), compressed.GetSize());  // and no end record
  TMemoryStreamSource source(stream.GetData(), stream.GetSize());
  TMemoryBuffer text;
  ASSERT_TRUE(xmlstream::ReadChunked(source, false, "", text, "piece"));
  // The whole piece comes back byte for byte, even though the stored chunk was larger than its raw
  // size.
  ASSERT_EQ(text.GetSize(), piece.size());
  EXPECT_EQ(std::memcmp(text.GetData(), piece.data(), piece.size()), 0);
}

TEST_F(ProjectStreamTest, TruncatedOrCorruptKbinFailsWithoutReadingPastIt) {
  TStreamProject original;
  Populate(original);
  TXMLStringWriter writer;
  ASSERT_TRUE(original.SaveToWriter(writer));
  const std::vector<uint8_t> full(writer.GetBuffer().GetData(),
                                  writer.GetBuffer().GetData() + writer.GetBuffer().GetSize());
  const uint32_t payload = static_cast<uint32_t>(full.size()) - kbin::kEnvelopeSize;
  // Cuts the payload at every seventh byte, from an empty payload up to one byte short of the full
  // one.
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
  // The offset is the envelope plus the root's 4 bytes, the three 4-byte header leaves and 4 more
  // bytes, that is kEnvelopeSize + 20.
  const size_t leaf = kbin::kEnvelopeSize + 4 + 3 * 4 + 4;
  unknown[leaf] = 199;
  // Two bytes are written, 199 then 0, low byte first, so the leaf's field id reads as 199.
  unknown[leaf + 1] = 0;
  WriteBytes(dir / "leaf.kpx", unknown);
  TStreamProject project;
  TLogCapture log;
  EXPECT_FALSE(project.Load(dir / "leaf.kpx", "", true, 2, nullptr, nullptr, nullptr));
  EXPECT_TRUE(log.HasError("Unknown field F199 (id: 199)"));
}

TEST_F(ProjectStreamTest, FailedLoadLeavesTheProjectAsItWas) {
  TStreamProject project;
  Populate(project);
  const std::string before = Document(project);
  WriteText(dir / "corrupt.kpf", "<F100 version=\"171\"><F101");
  // A KBIN envelope whose size fields disagree with the single byte that follows.
  WriteBytes(dir / "corrupt.kpx", {'K', 'B', 'I', 'N', 0, 0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0, 1});
  // 4 GiB announced from two compressed bytes: refused before any buffer is sized.
  WriteBytes(dir / "bomb.kpx", {'K', 'B', 'I', 'N', 0, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0x78, 0x9C});
  // missing.kpf is never written, so a file that does not exist must also leave the project
  // unchanged.
  for (const char* name : {"corrupt.kpf", "corrupt.kpx", "bomb.kpx", "missing.kpf"}) {
    EXPECT_FALSE(project.Load(dir / name, "", false, 2, nullptr, nullptr, nullptr)) << name;
    // Compares with the text taken before any load, so each failure must leave the populated
    // project exactly as it was.
    EXPECT_EQ(Document(project), before) << name;
  }
}

TEST_F(ProjectStreamTest, SavingKeepsABackupAndNoTemporaryFile) {
  for (const char* name : {"x.kpx", "x.kpf"}) {
    SCOPED_TRACE(name);
    TStreamProject first;
    Populate(first, 1, 1);
    TStreamProject second;
    Populate(second, 3, 1);
    // The first save creates the file, and the second, with three scenes instead of one,
    // overwrites it.
    ASSERT_TRUE(first.Save(dir / name, nullptr));
    const std::vector<uint8_t> old = ReadAll(dir / name);
    ASSERT_TRUE(second.Save(dir / name, nullptr));
    // The backup holds the first save's bytes unchanged, and the load below reads the second
    // save's three scenes.
    EXPECT_EQ(ReadAll(dir / (std::string(name) + ".bak")), old);
    TStreamProject loaded;
    ASSERT_TRUE(loaded.Load(dir / name, "", false, 2, nullptr, nullptr, nullptr));
    EXPECT_EQ(loaded.GetObjectCount(kScenes), 3);
  }
  // After both rounds for both forms, no file in the directory may have .tmp in its path.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(ProjectStreamTest, SaveToAMissingDirectoryFailsWithAMessage) {
  TStreamProject project;
  Populate(project, 1, 1);
  for (const char* name : {"x.kpx", "x.kpf"}) {
    TLogCapture log;
    // The directory does not exist, so the save fails when it tries to create its temporary file,
    // before anything is written.
    EXPECT_FALSE(project.Save(dir / "no-such-dir" / name, nullptr)) << name;
    EXPECT_TRUE(log.HasError("Cannot create a temporary file")) << name;
  }
}

}  // namespace
