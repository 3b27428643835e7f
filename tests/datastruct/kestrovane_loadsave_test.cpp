// Project load and save through every stream form: plain, chunked and
// scrambled XML, KBIN files and savegame state in memory; the loader's modes,
// progress, failures and the saving road with its backup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "baselib/file.h"
#include "baselib/membuf.h"
#include "baselib/progressevent.h"
#include "baselib/signalslot.h"
#include "baselib/xmlNames.h"
#include "baselib/xmlStringWriter.h"
#include "datastruct/datagrp.h"
#include "datastruct/kbinFormat.h"
#include "datastruct/projectFileLoad.h"
#include "datastruct/xmlProjectReader.h"
#include "streamtest.h"
#include "testsupport/log_capture.h"

using namespace streamproject;
using namespace streamtest;

namespace {

using ProjectLoadSaveTest = StreamTest;

// Round trip through each file form. The reloaded project's Document output must match the
// original's XML text. Parents and back links must be in place for object 1 of kObjects.
TEST_F(ProjectLoadSaveTest, EveryFormReadsBackTheSameProject) {
  TStreamProject original;
  Populate(original);
  const std::string xml = Document(original);
  // Confirms that the populated project writes field F147, so the comparisons below cover it.
  ASSERT_NE(xml.find("F147"), std::string::npos);

  const std::string password = "container password";
  struct Case {
    const char* name;
    // For the container case this holds the entry name that StoreInContainer returns, and it is
    // passed to Load like a path.
    std::string file;  // path or entry name
    std::string password;
  };
  std::vector<Case> cases;
  ASSERT_TRUE(original.Save(dir / "plain.kpf", nullptr));
  cases.push_back({"plain XML", (dir / "plain.kpf").string(), ""});
  ASSERT_TRUE(original.Save(dir / "binary.kpx", nullptr));
  cases.push_back({"KBIN", (dir / "binary.kpx").string(), ""});
  // The container is opened with its password. The plain and KBIN files take an empty one.
  cases.push_back({"chunked XML", StoreInContainer(dir / "chunked.kes", xml, 0x10, password), password});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStreamProject loaded;
    ASSERT_TRUE(loaded.Load(c.file, c.password, false, 2, nullptr, nullptr, nullptr));
    EXPECT_EQ(Document(loaded), xml);
    // Parents and back links are rebuilt from the stream.
    TObjectHandle object;
    ASSERT_TRUE(loaded.GetObject(TObjectId(1, kObjects), &object, true));
    // Object 1 of kObjects must come back under scene 1, in its kSceneObjects field, and must have
    // at least one referrer.
    EXPECT_EQ(object.GetParent().GetObjectId(), TObjectId(1, kScenes));
    EXPECT_EQ(object.GetParentField(), kSceneObjects);
    std::vector<TBackLink> referrers;
    loaded.GetReferrers(TObjectId(1, kObjects), &referrers);
    EXPECT_FALSE(referrers.empty());
  }
  TComposedFileManager::CloseAll();
  // Scrambled chunks and scrambled plain text, each an entry behind the
  // container's first bytes, read through the container with its password.
  for (const auto& [flags, container] : {std::pair{0x12u, "scrambled.kes"}, std::pair{0x02u, "scrambledplain.kes"}}) {
    SCOPED_TRACE(container);
    const std::string scrambled = StoreInContainer(dir / container, xml, flags, password);
    TStreamProject fromScrambled;
    ASSERT_TRUE(fromScrambled.Load(scrambled, password, false, 2, nullptr, nullptr, nullptr));
    EXPECT_EQ(Document(fromScrambled), xml);
  }
}

// What kestool convert does between the game file, XML and KBIN forms:
// every conversion reads back the same project.
TEST_F(ProjectLoadSaveTest, ConversionsBetweenTheFormsKeepTheProject) {
  // The game container is built from SaveToXmlString under password "pw". Each step loads one form
  // through LoadProjectFile, saves another chosen by the target name, and reloads it. Both loads
  // must match the original XML, including two conversions in a row (a.kpx to b.kpf to c.kpx).
  TStreamProject original;
  Populate(original);
  const std::string xml = Document(original);
  StoreInContainer(dir / "game.kes", original.SaveToXmlString(), 0x12, "pw");
  TComposedFileManager::CloseAll();
  const std::vector<std::pair<std::string, std::string>> steps = {
      {"game.kes", "a.kpx"}, {"a.kpx", "b.kpf"}, {"b.kpf", "c.kpx"}, {"game.kes", "d.kpf"}};
  for (const auto& [from, to] : steps) {
    SCOPED_TRACE(from + " -> " + to);
    TStreamProject project;
    ASSERT_TRUE(LoadProjectFile(project, dir / from, "pw"));
    EXPECT_EQ(Document(project), xml);
    ASSERT_TRUE(project.Save(dir / to, nullptr));
    TStreamProject converted;
    ASSERT_TRUE(LoadProjectFile(converted, dir / to, "pw"));
    EXPECT_EQ(Document(converted), xml);
  }
}

// The fourth Load argument 0 runs the pre-load. It fills the loadings table and the game object
// (counter 7) but no scenes, and logs "Serialization finished" without "SetupParents finished".
// Argument 1 then finishes the same project into the full document.
TEST_F(ProjectLoadSaveTest, PreLoadReadsLoadingsAndFullLoadTheRest) {
  TStreamProject original;
  Populate(original);
  const std::string xml = Document(original);
  ASSERT_TRUE(original.Save(dir / "p.kpf", nullptr));
  ASSERT_TRUE(original.Save(dir / "p.kpx", nullptr));
  for (const char* name : {"p.kpf", "p.kpx"}) {
    SCOPED_TRACE(name);
    TStreamProject loaded;
    TLogCapture log;
    ASSERT_TRUE(loaded.Load(dir / name, "", false, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(loaded.GetObjectCount(kLoadings), 1);
    EXPECT_EQ(loaded.GetObjectCount(kScenes), 0);
    EXPECT_EQ(loaded.GetGameObject().GetInt(kGameCounter), 7);
    EXPECT_TRUE(log.Has(LOG_MESSAGE, "Serialization finished", true));
    EXPECT_FALSE(log.Has(LOG_MESSAGE, "SetupParents finished", true));
    ASSERT_TRUE(loaded.Load(dir / name, "", false, 1, nullptr, nullptr, nullptr));
    EXPECT_TRUE(log.Has(LOG_MESSAGE, "SortLinks finished", true));
    EXPECT_EQ(loaded.GetObjectCount(kLoadings), 1);
    EXPECT_EQ(Document(loaded), xml);
    // The game object is read by both loads; its link is indexed once.
    std::vector<TBackLink> referrers;
    loaded.GetReferrers(TObjectId(1, kScenes), &referrers);
    EXPECT_EQ(std::count_if(referrers.begin(), referrers.end(),
                            [](const TBackLink& link) { return link.field == kGameStart; }),
              1);
  }
}

// Each saved file is renamed to the other extension. Both still load into the same document, so
// the reader looks at the content rather than the name.
TEST_F(ProjectLoadSaveTest, FormatIsChosenByTheFirstBytesNotTheExtension) {
  TStreamProject original;
  Populate(original);
  ASSERT_TRUE(original.Save(dir / "x.kpx", nullptr));
  ASSERT_TRUE(original.Save(dir / "x.kpf", nullptr));
  std::filesystem::rename(dir / "x.kpx", dir / "binary.kpf");
  std::filesystem::rename(dir / "x.kpf", dir / "text.kpx");
  for (const char* name : {"binary.kpf", "text.kpx"}) {
    TStreamProject loaded;
    ASSERT_TRUE(loaded.Load(dir / name, "", false, 2, nullptr, nullptr, nullptr)) << name;
    EXPECT_EQ(Document(loaded), Document(original)) << name;
  }
}

// SaveToWriter under a savegame-style name produces a KBIN state in memory. Load with the third
// argument true applies it over an already populated project.
TEST_F(ProjectLoadSaveTest, SavegameStateOverwritesTheLoadedProject) {
  TStreamProject game;
  Populate(game);
  TXMLStringWriter writer;
  writer.SetFileName("kst_savedata1.xml");
  ASSERT_TRUE(game.SaveToWriter(writer));
  const TMemoryBuffer& state = writer.GetBuffer();
  ASSERT_GE(state.GetSize(), kbin::kEnvelopeSize);
  // Uncompressed: the raw size twice.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(state.GetData()), 4), "KBIN");
  EXPECT_EQ(std::memcmp(state.GetData() + 8, state.GetData() + 12, 4), 0);
  WriteBytes(dir / "save.dat", std::vector<uint8_t>(state.GetData(), state.GetData() + state.GetSize()));

  TStreamProject loaded;
  Populate(loaded);
  TObjectHandle scene;
  ASSERT_TRUE(loaded.GetObject(TObjectId(2, kScenes), &scene, true));
  int visits = 99;
  // Scene 2's visits are changed to 99 and the active table is emptied. Afterwards the state must
  // bring back visits 3 and the one active object linked to object 1.
  scene.Get()->GetDataGroup()->SetValue(kSceneVisits, &visits, eKindInt, kWriteNotify);
  loaded.ClearTable(kActive);
  ASSERT_EQ(loaded.GetObjectCount(kActive), 0);
  ASSERT_TRUE(loaded.Load(dir / "save.dat", "", true, 2, nullptr, nullptr, nullptr));
  EXPECT_EQ(scene.GetInt(kSceneVisits), 3);
  EXPECT_EQ(loaded.GetObjectCount(kActive), 1);
  TObjectHandle active;
  ASSERT_TRUE(loaded.GetObject(TObjectId(1, kActive), &active, true));
  EXPECT_EQ(active.GetLink(kActiveSource).GetObjectId(), TObjectId(1, kObjects));
}

// Objects that the game made while it ran are in the state but not in the
// project it is loaded over: they are made again, each in its id's place.
TEST_F(ProjectLoadSaveTest, SavegameStateRemakesObjectsTheProjectLacks) {
  // Both projects are populated alike, then scene 2 is deleted from the one loaded into. The state
  // brings the count back to three.
  TStreamProject game;
  Populate(game, 3, 1);
  TXMLStringWriter writer;
  ASSERT_TRUE(game.SaveToWriter(writer));
  const TMemoryBuffer& state = writer.GetBuffer();
  WriteBytes(dir / "save.dat", std::vector<uint8_t>(state.GetData(), state.GetData() + state.GetSize()));

  TStreamProject loaded;
  Populate(loaded, 3, 1);
  TObjectHandle middle;
  ASSERT_TRUE(loaded.GetObject(TObjectId(2, kScenes), &middle, true));
  ASSERT_TRUE(loaded.DeleteObject(middle));
  ASSERT_EQ(loaded.GetObjectCount(kScenes), 2);
  ASSERT_TRUE(loaded.Load(dir / "save.dat", "", true, 2, nullptr, nullptr, nullptr));
  ASSERT_EQ(loaded.GetObjectCount(kScenes), 3);
  const auto& scenes = loaded.Table(kScenes)->GetObjectPointers();
  // The scenes table holds ids 1, 2 and 3 in order, so the remade scene sits in the middle rather
  // than at the end.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(scenes[i]->GetObjectId().GetObjectId(), i + 1);
  TObjectHandle remade;
  ASSERT_TRUE(loaded.GetObject(TObjectId(2, kScenes), &remade, true));
  // The remade scene takes its visits and name from the state.
  EXPECT_EQ(remade.GetInt(kSceneVisits), 3);
  EXPECT_STREQ(remade.GetName().CStr(), "Scene 1");
}

// The player's load (pre-load, then full load) of a project that a newer
// editor wrote: what it does not know is logged with the file and the line
// and passed over, and the load succeeds. One pass (savegames, clipboard)
// stays strict, and a root that is no project fails every road.
TEST_F(ProjectLoadSaveTest, TheTwoStepLoadPassesOverWhatItDoesNotKnow) {
  // Version 172 document with an unknown attribute (Shiny), an unknown child tag (Sparkle), an
  // unknown table (Gadgets), and an unknown element (Bogus) wrapping an F142 inside scene 1. A
  // second F142 follows the Bogus element.
  const std::string document =
      "<F100 version=\"172\">\n"
      "<F116 F120=\"5\" Shiny=\"yes\"><Sparkle/></F116>\n"
      "<F103 tableId=\"21\"><F107 id=\"1\" Shiny=\"no\"/></F103>\n"
      "<Gadgets tableId=\"40\"><Gadget id=\"1\"/></Gadgets>\n"
      "<F101 tableId=\"0\"><F105 id=\"1\" F131=\"9\">\n"
      "<Bogus><F142 x=\"1\" y=\"1\"/></Bogus><F142 x=\"3\" y=\"4\"/></F105>\n"
      "<F105 id=\"2\"/></F101>\n"
      "<F102 tableId=\"1\"><F106 id=\"1\" F150=\"6\"/></F102></F100>";
  WriteText(dir / "newer.kpf", document);
  TStreamProject project;
  TLogCapture log;
  int version = 0;
  // The pre-load stores the document's version through the pointer argument.
  ASSERT_TRUE(project.Load(dir / "newer.kpf", "", false, 0, &version, nullptr, nullptr));
  ASSERT_TRUE(project.Load(dir / "newer.kpf", "", false, 1, nullptr, nullptr, nullptr));
  EXPECT_EQ(version, 172);
  EXPECT_EQ(project.GetGameObject().GetInt(kGameCounter), 5);
  EXPECT_EQ(project.GetObjectCount(kLoadings), 1);
  ASSERT_EQ(project.GetObjectCount(kScenes), 2);
  EXPECT_EQ(project.GetObjectCount(kObjects), 1);
  TObjectHandle scene;
  ASSERT_TRUE(project.GetObject(TObjectId(1, kScenes), &scene, true));
  EXPECT_EQ(scene.GetInt(kSceneInt), 9);
  EXPECT_EQ(scene.GetPoint(kScenePoint), (TPoint{3, 4}));  // read after the unknown element, not inside it

  EXPECT_TRUE(log.HasError("Found unknown tag: Sparkle. [newer.kpf, line 2]"));
  EXPECT_TRUE(log.HasError("Found unknown tag: Gadgets. [newer.kpf, line 4]"));
  EXPECT_TRUE(log.HasError("Found unknown tag: Bogus. [newer.kpf, line 6]"));
  EXPECT_TRUE(log.HasWarning("Unknown attribute Shiny passed over. [newer.kpf, line 2]"));
  EXPECT_FALSE(log.HasError("Failed to load kpf file"));
  // The version mismatch naming both 172 and 171 is warned about exactly once across both passes.
  const auto records = log.Records();
  EXPECT_EQ(std::count_if(records.begin(), records.end(),
                          [](const TLogRecord& r) {
                            return r.level == LOG_WARNING && r.text.find("format version 172") != std::string::npos &&
                                   r.text.find("version 171") != std::string::npos;
                          }),
            1);

  TStreamProject strict;
  // The single-pass load (argument 2) refuses the same document that the two-step load accepted.
  EXPECT_FALSE(strict.Load(dir / "newer.kpf", "", false, 2, nullptr, nullptr, nullptr));
  // Without a pre-load there is nothing to finish.
  TXMLProjectReader::FreeDocument();
  EXPECT_FALSE(strict.Load(dir / "newer.kpf", "", false, 1, nullptr, nullptr, nullptr));
  // A root other than F100 fails even the pre-load and is logged as such.
  WriteText(dir / "savegame.kpf", "<SaveGame version=\"171\"/>");
  EXPECT_FALSE(strict.Load(dir / "savegame.kpf", "", false, 0, nullptr, nullptr, nullptr));
  EXPECT_TRUE(log.HasError("Expected tag F100 but found SaveGame"));
}

TEST_F(ProjectLoadSaveTest, LoadAndSaveReportProgress) {
  // Records both sides of the progress report: signals sent to the slot and progress events sent
  // to the handler, each event as its text plus table id.
  struct TRecorder : TSignalSlot, TProgressEventHandler {
    void OnSignal(const TSignalMessage& message, TSignalMessage&) override { signals.push_back(message); }
    void ProcessEvent(const LoadSaveProgressEvent& event) override { events.push_back(event.text + ":" + std::to_string(event.tableId)); }
    std::vector<TSignalMessage> signals;
    std::vector<std::string> events;
  };
  TStreamProject original;
  Populate(original, 1, 1);
  for (const char* name : {"p.kpf", "p.kpx"}) {
    SCOPED_TRACE(name);
    TRecorder saving;
    // Saving reports at least one progress event for table 0.
    ASSERT_TRUE(original.Save(dir / name, &saving));
    EXPECT_NE(std::find(saving.events.begin(), saving.events.end(), "ProgressSave%s:0"), saving.events.end());
    TRecorder loading;
    TStreamProject project;
    ASSERT_TRUE(project.Load(dir / name, "", false, 2, nullptr, &loading, &loading));
    // Loading sends exactly one kSignalLoadProgress signal, with value1 0 and value2 12. The first
    // event carries table id -1, and a later one table 1.
    ASSERT_EQ(loading.signals.size(), 1u);
    EXPECT_EQ(loading.signals[0].code, kSignalLoadProgress);
    EXPECT_EQ(loading.signals[0].value1, 0);
    EXPECT_EQ(loading.signals[0].value2, 12);
    EXPECT_EQ(loading.events.front(), "ProgressLoad%s:-1");
    EXPECT_NE(std::find(loading.events.begin(), loading.events.end(), "ProgressLoad%s:1"), loading.events.end());
  }
}

// Each failing load must leave the populated project's document unchanged.
TEST_F(ProjectLoadSaveTest, FailedLoadLeavesTheProjectAsItWas) {
  TStreamProject project;
  Populate(project);
  const std::string before = Document(project);
  // The XML file is cut off inside an F101 tag.
  WriteText(dir / "corrupt.kpf", "<F100 version=\"171\"><F101");
  // Envelope with raw size 9 at offset 8 and stored size 5 at offset 12, but only one payload byte
  // follows the sixteen-byte header.
  WriteBytes(dir / "corrupt.kpx", {'K', 'B', 'I', 'N', 0, 0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0, 1});
  // 4 GiB announced from two compressed bytes: refused before any buffer is sized.
  WriteBytes(dir / "bomb.kpx", {'K', 'B', 'I', 'N', 0, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0x78, 0x9C});
  // A file that does not exist is also expected to fail and leave the project unchanged.
  for (const char* name : {"corrupt.kpf", "corrupt.kpx", "bomb.kpx", "missing.kpf"}) {
    EXPECT_FALSE(project.Load(dir / name, "", false, 2, nullptr, nullptr, nullptr)) << name;
    EXPECT_EQ(Document(project), before) << name;
  }
}

// XML errors carry the file name and line. The KBIN error names the file and the stored size it
// announced.
TEST_F(ProjectLoadSaveTest, StreamReadersNameTheFileInTheirMessages) {
  WriteText(dir / "broken.kpf", "<F100 version=\"171\"><Bogus/></F100>");
  WriteBytes(dir / "short.kpx", {'K', 'B', 'I', 'N', 0, 0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0, 1});
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"broken.kpf", "[broken.kpf, line 1]"},
      {"short.kpx", "Error reading project file short.kpx. The binary stream announces 5 bytes"},
  };
  for (const auto& [name, message] : cases) {
    TStreamProject project;
    TLogCapture log;
    EXPECT_FALSE(project.Load(dir / name, "", false, 2, nullptr, nullptr, nullptr)) << name;
    EXPECT_TRUE(log.HasError(message)) << message;
  }
}

// Saving the three-scene project over the one-scene file leaves the first file's exact bytes in
// name plus ".bak". The file itself loads with three scenes. Both forms are checked.
TEST_F(ProjectLoadSaveTest, SavingKeepsABackupAndNoTemporaryFile) {
  for (const char* name : {"x.kpx", "x.kpf"}) {
    SCOPED_TRACE(name);
    TStreamProject first;
    Populate(first, 1, 1);
    TStreamProject second;
    Populate(second, 3, 1);
    ASSERT_TRUE(first.Save(dir / name, nullptr));
    const std::vector<uint8_t> old = ReadAll(dir / name);
    ASSERT_TRUE(second.Save(dir / name, nullptr));
    EXPECT_EQ(ReadAll(dir / (std::string(name) + ".bak")), old);
    TStreamProject loaded;
    ASSERT_TRUE(loaded.Load(dir / name, "", false, 2, nullptr, nullptr, nullptr));
    EXPECT_EQ(loaded.GetObjectCount(kScenes), 3);
  }
  // After every save in this test, no name containing ".tmp" remains in the directory.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

// A temporary file a crashed save left behind, or a link planted in its
// place, is passed over: the save takes another name and writes nothing
// through them. A link under the temporaries' own naming rule is no file a
// save wrote, and is neither written through nor removed.
TEST_F(ProjectLoadSaveTest, SavingPassesOverLeftTemporaryFiles) {
  // The setup leaves behind a regular file at y.kpx.tmp, a symlink to victim.txt at y.kpx-1.tmp,
  // and a second symlink at .y.kpx.0.tmp.
  WriteText(dir / "victim.txt", "keep");
  WriteText(dir / "y.kpx.tmp", "left");
  std::filesystem::create_symlink(dir / "victim.txt", dir / "y.kpx-1.tmp");
  std::filesystem::create_symlink(dir / "victim.txt", dir / ".y.kpx.0.tmp");
  TStreamProject project;
  Populate(project, 2, 1);
  // The save still succeeds and the file loads with both scenes.
  ASSERT_TRUE(project.Save(dir / "y.kpx", nullptr));
  TStreamProject loaded;
  ASSERT_TRUE(loaded.Load(dir / "y.kpx", "", false, 2, nullptr, nullptr, nullptr));
  EXPECT_EQ(loaded.GetObjectCount(kScenes), 2);
  const std::vector<uint8_t> keep = {'k', 'e', 'e', 'p'}, left = {'l', 'e', 'f', 't'};
  // The link target and the leftover regular file keep their contents, and the dot-named link is
  // still a link.
  EXPECT_EQ(ReadAll(dir / "victim.txt"), keep);
  EXPECT_EQ(ReadAll(dir / "y.kpx.tmp"), left);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / ".y.kpx.0.tmp"));
}

// The XML roads ask the project first; the binary road does not.
TEST_F(ProjectLoadSaveTest, ARefusedCheckStopsTheXmlSaves) {
  // The override refuses every check before saving. SaveToXmlString then yields an empty string,
  // and the .kpf save fails without creating the file. The .kpx save still succeeds.
  struct TRefusingProject : TStreamProject {
    bool ValidateBeforeSave(bool) override { return false; }
  };
  TRefusingProject project;
  Populate(project, 1, 1);
  EXPECT_EQ(project.SaveToXmlString(), "");
  EXPECT_FALSE(project.Save(dir / "x.kpf", nullptr));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.kpf"));
  EXPECT_TRUE(project.Save(dir / "x.kpx", nullptr));
}

// A save that fails says why, and the project stays the one of the file it
// was last saved to.
TEST_F(ProjectLoadSaveTest, SaveToAMissingDirectoryFailsWithAMessage) {
  // After one good save to kept.kpf, saves into a directory that does not exist fail in both
  // forms. Each logs "Cannot create a temporary file", and both the project file and the last file
  // still name kept.kpf.
  TStreamProject project;
  Populate(project, 1, 1);
  ASSERT_TRUE(project.Save(dir / "kept.kpf", nullptr));
  for (const char* name : {"x.kpx", "x.kpf"}) {
    TLogCapture log;
    EXPECT_FALSE(project.Save(dir / "no-such-dir" / name, nullptr)) << name;
    EXPECT_TRUE(log.HasError("Cannot create a temporary file")) << name;
    EXPECT_EQ(project.GetProjectFile(), dir / "kept.kpf") << name;
    EXPECT_EQ(project.GetLastFile(), dir / "kept.kpf") << name;
  }
}

}  // namespace
