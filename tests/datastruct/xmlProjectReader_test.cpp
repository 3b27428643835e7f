// The XML project reader: chunked streams and their errors, the walk's
// messages for broken documents, item and attribute forms, savegames over a
// loaded project.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "baselib/file.h"
#include "baselib/membuf.h"
#include "datastruct/datagrp.h"
#include "datastruct/savegameLimits.h"
#include "datastruct/xmlChunkReader.h"
#include "datastruct/xmlProjectReader.h"
#include "streamtest.h"
#include "testsupport/back_link_check.h"
#include "testsupport/cpu_time.h"
#include "testsupport/log_capture.h"
#include "testsupport/log_repeat_count.h"
#include "testsupport/numeric_locale.h"
#include "testsupport/peak_memory.h"

using namespace streamproject;
using namespace streamtest;

namespace {

using XmlProjectReaderTest = StreamTest;

// Loads the document from a file of that name and answers scene 1.
TObjectHandle LoadScene(TStreamProject& project, const std::filesystem::path& file, const std::string& document) {
  WriteText(file, document);
  TObjectHandle scene;
  EXPECT_TRUE(project.Load(file, "", false, 2, nullptr, nullptr, nullptr));
  EXPECT_TRUE(project.GetObject(TObjectId(1, kScenes), &scene, true));
  return scene;
}

TEST_F(XmlProjectReaderTest, DocumentOfSeveralChunksReadsBack) {
  TStreamProject original;
  Populate(original, 1200, 2);
  const std::string xml = Document(original);
  ASSERT_GT(xml.size(), xmlstream::kPieceSize);
  const std::string entry = StoreInContainer(dir / "big.kes", xml, 0x12, "pw");
  TStreamProject loaded;
  ASSERT_TRUE(loaded.Load(entry, "pw", false, 2, nullptr, nullptr, nullptr));
  EXPECT_EQ(loaded.GetObjectCount(kScenes), 1200);
  EXPECT_EQ(Document(loaded), xml);
}

// A savegame sets the objects of the project it finds, and makes those it
// lacks (a KBIN state's load makes them too): the state loads whole.
TEST_F(XmlProjectReaderTest, XmlSavegameOverwritesTheObjectsItFindsAndMakesThoseTheProjectLacks) {
  const std::string document =
      "<SaveGame version=\"171\"><F116 F120=\"55\"/>"
      "<F101 tableId=\"0\"><F105 id=\"1\" F148=\"77\"><F145 id=\"1\" tableId=\"1\"/></F105>"
      "<F105 id=\"999\" F148=\"5\"><F145 id=\"1\" tableId=\"1\"/></F105></F101>"
      "<F104 tableId=\"22\"><F108 id=\"5\" F156=\"9\"/></F104></SaveGame>";
  WriteText(dir / "save.xml", document);
  TStreamProject project;
  Populate(project);
  const TObjectId scene(1, kScenes);
  ASSERT_TRUE(Refers(project, scene, TObjectId(2, kObjects), kSceneHero));
  ASSERT_TRUE(project.Load(dir / "save.xml", "", true, 2, nullptr, nullptr, nullptr));
  TObjectHandle loaded;
  ASSERT_TRUE(project.GetObject(scene, &loaded, true));
  EXPECT_EQ(loaded.GetInt(kSceneVisits), 77);
  // The hero link is no savegame state: a savegame that names it leaves it.
  EXPECT_EQ(loaded.GetLink(kSceneHero).GetObjectId(), TObjectId(2, kObjects));
  EXPECT_TRUE(Refers(project, scene, TObjectId(2, kObjects), kSceneHero));
  EXPECT_FALSE(Refers(project, scene, TObjectId(1, kObjects), kSceneHero));
  TObjectHandle made;
  ASSERT_TRUE(project.GetObject(TObjectId(999, kScenes), &made, false));
  EXPECT_EQ(made.GetInt(kSceneVisits), 5);
  EXPECT_TRUE(made.GetLink(kSceneHero).IsNull()) << "no savegame state";
  EXPECT_EQ(project.GetGameObject().GetInt(kGameCounter), 55);
  EXPECT_EQ(project.GetObjectCount(kActive), 1);
  TObjectHandle active;
  ASSERT_TRUE(project.GetObject(TObjectId(5, kActive), &active, true));
  EXPECT_EQ(active.GetInt(kActiveState), 9);
}

// A savegame's state is walked more than once for one load: to check its
// form, to judge its links, and to load it. What it names that the reader
// does not know is passed over with a warning, said once, as a state of a
// newer format is: each walk said it again.
TEST_F(XmlProjectReaderTest, XmlSavegameNamesPassedOverAreSaidOncePerLoad) {
  const std::string document =
      "<SaveGame version=\"171\"><F116 F120=\"55\" Unheard=\"1\"/><F104 tableId=\"22\"><F108 id=\"5\" "
      "F156=\"9\"/></F104></SaveGame>";
  WriteText(dir / "save.xml", document);
  TStreamProject project;
  Populate(project);
  TLogCapture log;
  ASSERT_TRUE(project.Load(dir / "save.xml", "", true, 2, nullptr, nullptr, nullptr));
  EXPECT_EQ(project.GetGameObject().GetInt(kGameCounter), 55);
  const std::string warning = "Reading project file. Unknown attribute Unheard passed over. [save.xml, line 1]";
  EXPECT_EQ(log.Count(LOG_WARNING, warning), 1u);
}

// A state that names the reader's unknown names by the hundred thousand
// is no state a player wrote. Said a line each, on every walk of each load
// (and each reading of its title in a menu), a 2.2 MB savegame wrote
// 496 MB of log lines in one start-up load of the player.
TEST_F(XmlProjectReaderTest, XmlSavegameOfCountlessUnknownNamesDoesNotFloodTheLog) {
  constexpr int kNames = 100000;
  std::string document = "<SaveGame version=\"171\"><F116";
  for (int i = 0; i < kNames; ++i) document += " u" + std::to_string(i) + "=\"\"";
  document += "/></SaveGame>";
  WriteText(dir / "names.xml", document);
  TStreamProject project;
  Populate(project);
  TLogCapture log;
  project.Load(dir / "names.xml", "", true, 2, nullptr, nullptr, nullptr);
  EXPECT_LT(log.Count(LOG_WARNING), 100u);
  // The first names are said, then how many more, once in the load.
  EXPECT_TRUE(log.HasWarning("Unknown attribute u0 passed over. [names.xml, line 1]"));
  const std::vector<TRepeatCount> counts = RepeatCountsIn(log.Records());
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0].count, 99980u);
  EXPECT_EQ(counts[0].kind, "Reading project file. Unknown attribute u0 passed over. [names.xml, line 1]");
}

// Small broken documents and the message each one must produce.
TEST_F(XmlProjectReaderTest, BrokenDocumentsFailWithTheirMessages) {
  struct Case {
    std::string document;
    std::string message;
  };
  const std::string head = "<?xml version=\"1.0\"?>\n<F100 version=\"171\">\n";
  const std::string tail = "</F100>";
  const std::vector<Case> cases = {
      {"<SaveGame version=\"171\"/>", "Error reading project file. Expected tag F100 but found SaveGame"},
      {"<F100 projectType=\"1\"/>", "Error reading project file. Missing file version."},
      {head + "<F101 newId=\"0\" versionedId=\"-1\"/>" + tail,
       "Table F101 has invalid identifier. Expected identifier 0 but found -2"},
      {head + "<F110 tableId=\"0\"/>" + tail, "Failed to get table F110 (identifier -2)."},
      {head + "<F101 tableId=\"0\"><F105 id=\"1\"><Bogus/></F105></F101>" + tail, "Found unknown tag: Bogus."},
      {head + "<F101 tableId=\"0\"><F105 id=\"1\">stray text</F105></F101>" + tail,
       "Found text where an element stands: stray text."},
      {head + "<F101 tableId=\"0\"><F105 id=\"1\"><Bo\x1b[2Jgus\xff/></F105></F101>" + tail,
       "Found unknown tag: Bo\\x1B[2Jgus\\xFF."},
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
    WriteText(dir / "broken.kpf", c.document);
    TStreamProject project;
    TLogCapture log;
    EXPECT_FALSE(project.Load(dir / "broken.kpf", "", false, 2, nullptr, nullptr, nullptr));
    EXPECT_TRUE(log.HasError(c.message)) << c.message;
    EXPECT_TRUE(log.HasError("[broken.kpf")) << "the message names the file";
    EXPECT_TRUE(log.HasError("Failed to load kpf file broken"));
  }
}

// An error names the line of its element in the text as it was written.
// The parse rewrites the text in place: it translates entities, which
// moves the rest of a value forward and leaves its old tail behind, and it
// ends names with a terminator, over the line break that may follow one.
// Counted in the rewritten text, a value's line breaks after an entity
// counted twice and a line break after a name not at all.
TEST_F(XmlProjectReaderTest, ErrorsNameTheLineOfTheTextAsItWasWritten) {
  struct Case {
    const char* what;
    std::string scene;  // the scene element, from its '<' to its '>'
  };
  const std::vector<Case> cases = {
      {"line breaks after an entity in a value", "<F105 id=\"1\" name=\"&quot;a\nb\nc\">"},
      {"a line break after the element's name", "<F105\nid=\"1\">"},
      {"a line break after an attribute's name", "<F105 id\n=\"1\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string head = "<F100 version=\"171\">\n<F101 tableId=\"0\">\n" + c.scene + "\n";
    const int line = static_cast<int>(std::count(head.begin(), head.end(), '\n')) + 1;
    WriteText(dir / "lines.kpf", head + "<Bogus/></F105></F101></F100>");
    TStreamProject project;
    TLogCapture log;
    EXPECT_FALSE(project.Load(dir / "lines.kpf", "", false, 2, nullptr, nullptr, nullptr));
    EXPECT_TRUE(log.HasError("Found unknown tag: Bogus. [lines.kpf, line " + std::to_string(line) + "]"))
        << (log.Records().empty() ? std::string() : log.Records().front().text);
  }
}

// A broken document may fail on every object; naming the line of each
// failure must not cost a pass over the text per message.
TEST_F(XmlProjectReaderTest, ManyFailuresKeepTheReadLinear) {
  constexpr int kObjects = 20000;
  const std::string padding(400, ' ');
  std::string document = "<F100 version=\"171\">\n<F101 tableId=\"0\">\n";
  for (int i = kObjects; i > 0; --i)
    document += "<F105 id=\"" + std::to_string(i) + "\" name=\"" + padding + "\"></F105>\n";
  document += "</F101>\n</F100>\n";
  WriteText(dir / "many.kpf", document);
  TStreamProject project;
  TLogCapture log;
  const double start = ProcessCpuSeconds();
  EXPECT_FALSE(project.Load(dir / "many.kpf", "", false, 2, nullptr, nullptr, nullptr));
  const double seconds = ProcessCpuSeconds() - start;
  // Each failure is said, at its line, up to the repeat limit; the rest in
  // one count.
  EXPECT_TRUE(log.HasError("Object 19980 of table F101 is out of order or duplicated. [many.kpf, line 23]"));
  const std::vector<TRepeatCount> counts = RepeatCountsIn(log.Records());
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0].count, 19979u);
  EXPECT_EQ(counts[0].kind, "Error reading project file. Object 19999 of table F101 is out of order or duplicated. [many.kpf, line 4]");
  EXPECT_LT(seconds, 2.0);
}

TEST_F(XmlProjectReaderTest, ParseErrorExcerptStaysInsideTheText) {
  for (const std::string document : {"<", "<F100 version=\"171\"><", "<F100 a=\""}) {
    SCOPED_TRACE(document);
    TLogCapture log;
    EXPECT_FALSE(TXMLProjectReader::LoadDocument(reinterpret_cast<const uint8_t*>(document.data()),
                                                 document.size(), false, false, "", "t"));
    EXPECT_TRUE(log.HasError("Position: "));
  }
}

// The excerpt of a parse error shows the text as it was written around
// the place. The parse ends each attribute's value with a terminator over
// its closing quote: the excerpt, cut at the first terminator, showed '"1'
// of '"1"b>'.
TEST_F(XmlProjectReaderTest, ParseErrorExcerptShowsTheTextAsItWasWritten) {
  const std::string document = "<F100 a=\"1\"b>";
  TLogCapture log;
  EXPECT_FALSE(TXMLProjectReader::LoadDocument(reinterpret_cast<const uint8_t*>(document.data()), document.size(),
                                               false, false, "", "t"));
  EXPECT_TRUE(log.HasError("Error: expected = Position: \"1\"b> [t, line 1]"))
      << (log.Records().empty() ? std::string() : log.Records().front().text);
}

// The excerpt is the file's own bytes: its line breaks, and whatever else
// it holds, stand escaped, so the message stays one line, and it names the
// line where the parse stopped.
TEST_F(XmlProjectReaderTest, ParseErrorExcerptStandsOnOneLineAndNamesItsLine) {
  const std::string document = "<F100 version=\"171\">\n<F101\n\n a=\"1\"\tb>\x1b[2J\n";
  TLogCapture log;
  EXPECT_FALSE(TXMLProjectReader::LoadDocument(reinterpret_cast<const uint8_t*>(document.data()), document.size(),
                                               false, false, "", "t"));
  ASSERT_EQ(log.Count(LOG_ERROR), 1u);
  const std::string message = log.Records().front().text;
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  EXPECT_NE(message.find("Position: 1\"\\x09b>\\x1B[2J\\x0A [t, line 4]"), std::string::npos) << message;
}

// The parser descends once per nested element and is stopped there,
// whatever the text around the levels says to another reading of it: end
// tags that the parser skips inside a processing instruction, a document
// type or a comment, or a quote in the root's name, which a scan before
// the parse took for the start of an attribute's value, so that it saw no
// tag after it (200,000 levels took the whole stack of the test). A
// document that the parse lets through but that nests deeper than the walk
// goes is refused by the walk.
TEST_F(XmlProjectReaderTest, DeeplyNestedDocumentIsRefusedWhereTheParseDescends) {
  std::string endTags;
  for (int i = 0; i < 300; ++i) endTags += "</F101>";
  struct Case {
    std::string head;
    std::string level;
    int levels;
    std::string message;
    // Each level's end tag and what follows the ends; none: the document
    // stops inside its deepest level.
    std::string levelEnd = "";
    std::string tail = "";
  };
  const std::string root = "<F100 version=\"171\">";
  const std::string tooDeep = "Failed to read buffer of project file. File is corrupt. Error: elements nested too deeply";
  const std::string field = "<F101 tableId=\"0\"><F105 id=\"1\">";
  const std::vector<Case> cases = {
      {root, "<F101 a='>'>", 200000, tooDeep},
      {"<?skipped " + endTags + " ?>" + root, "<F101 a='>'>", 5000, tooDeep},
      {"<!DOCTYPE F100 [ <!ELEMENT x [" + endTags + "]> ]>" + root, "<F101 a='>'>", 5000, tooDeep},
      {"<!-- " + endTags + " -->" + root, "<F101 a='>'>", 5000, tooDeep},
      {"<F100\" version=\"171\">", "<F101>", 200000, tooDeep},
      {root + field, "<F145>", 100, "Error reading project file. Elements nested too deeply.", "</F145>",
       "</F105></F101></F100>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head.substr(0, 12) + " " + std::to_string(c.levels));
    std::string document = c.head;
    for (int i = 0; i < c.levels; ++i) document += c.level;
    for (int i = 0; i < c.levels; ++i) document += c.levelEnd;
    WriteText(dir / "deep.kpf", document + c.tail);
    TStreamProject project;
    TLogCapture log;
    EXPECT_FALSE(project.Load(dir / "deep.kpf", "", false, 2, nullptr, nullptr, nullptr));
    EXPECT_TRUE(log.HasError(c.message)) << c.message;
  }
}

// A game file's project stream, in chunks as a game file holds it, nested
// 60,000 deep under a root whose name ends in a quote: the player's load
// took the whole stack.
TEST_F(XmlProjectReaderTest, GameFileWhoseProjectStreamNestsTooDeeplyIsRefused) {
  std::string document = "<F100\" version=\"171\">";
  for (int i = 0; i < 60000; ++i) document += "<F101>";
  const std::string entry = StoreInContainer(dir / "deep.kes", document, 0x12, "pw");
  for (const int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    TStreamProject project;
    TLogCapture log;
    EXPECT_FALSE(project.Load(entry, "pw", false, mode, nullptr, nullptr, nullptr));
    EXPECT_TRUE(log.HasError("File is corrupt. Error: elements nested too deeply [deep.kes#"));
  }
}

// A savegame's tree is held to what its text may take where the parser
// takes the tree's memory, whatever the text says to another reading of
// it: a state of empty elements under a root whose name ends in a quote
// (a scan before the parse saw no tag past the quote) built a tree of 24
// times its text. Measured in a child process: how far its peak grew.
TEST_F(XmlProjectReaderTest, XmlSavegameTreeIsHeldToItsBudgetWhereItIsBuilt) {
  if (const char* reason = PeakMemoryUnmeasurable()) GTEST_SKIP() << reason;
  constexpr size_t kElements = 2 << 20;  // 8 MiB of text
  std::string document = "<SaveGame\" version=\"171\">";
  document.reserve(document.size() + 4 * kElements + 16);
  for (size_t i = 0; i < kElements; ++i) document += "<a/>";
  document += "</SaveGame>";
  WriteText(dir / "wide.xml", document);
  const std::filesystem::path file = dir / "wide.xml";
  const int64_t growth = PeakGrowthInChild([&file] {
    TStreamProject project;
    Populate(project);
    TLogCapture log;
    return !project.Load(file, "", true, 2, nullptr, nullptr, nullptr) &&
           log.HasError("The XML stream's tree would take more than the");
  });
  ASSERT_GE(growth, 0) << "the load was not refused for its tree";
  // The text, read once, and the tree's budget.
  const int64_t bound = static_cast<int64_t>(document.size() * (1 + kSavegameLoadPerByte)) + (8 << 20);
  EXPECT_LT(growth, bound);
}

// The tree is not all that the load of a state takes: the walk built an
// object for each element of a savegame-only table, in a project of the
// state's own to check its form, again in another to judge its links, and
// in the game, all while the text and the tree were held; a state of
// active objects, 3.7 MB of text, took 34 times it (an XML state of
// 87 MB, 8.9 MB stored, took the player to 2.6 GB). The state's objects
// are held once, within the load's one budget with the tree, as the
// savegame limits say. Measured in a child process: how far its peak grew.
TEST_F(XmlProjectReaderTest, XmlSavegameLoadTakesNoMoreThanItsTextLinesTreeAndObjectsOnce) {
  if (const char* reason = PeakMemoryUnmeasurable()) GTEST_SKIP() << reason;
  constexpr int kObjects = 200000;
  std::string document = "<SaveGame version=\"171\"><F104 tableId=\"22\">";
  for (int i = 1; i <= kObjects; ++i)
    document += "<F108 id=\"" + std::to_string(i) + "\" name=\"an active object of the state\"/>";
  document += "</F104></SaveGame>";
  const std::filesystem::path file = dir / "many.xml";
  WriteText(file, document);
  const int64_t growth = PeakGrowthInChild([&file] {
    TStreamProject project;
    Populate(project);
    TLogCapture log;
    return project.Load(file, "", true, 2, nullptr, nullptr, nullptr) && project.GetObjectCount(kActive) == kObjects;
  });
  ASSERT_GE(growth, 0) << "the state did not load";
  const uint64_t text = document.size();
  const int64_t bound = static_cast<int64_t>(text + text / 8 + MaxSavegameLoad(text)) + (8 << 20);
  EXPECT_LT(growth, bound) << "text " << text << " bytes, peak growth " << growth;
}

// Elements that each make an object take far more than their text: 3.2
// million <ActiveText id="N"/> (82 MB of text, 8.4 MB stored) took the
// player to 1.55 GB. The objects of the state's check take from the load's
// one budget as each is made, after the tree: such a state is refused with
// one line where its objects pass the budget, before the running project
// changes, and its peak stays within the text, its lines and the budget.
TEST_F(XmlProjectReaderTest, XmlSavegameWhoseObjectsPassTheLoadsBudgetIsRefusedWhereTheyAreMade) {
  constexpr int kObjects = 100000;
  std::string document = "<SaveGame version=\"171\"><F104 tableId=\"22\">";
  for (int i = 1; i <= kObjects; ++i) document += "<F108 id=\"" + std::to_string(i) + "\"/>";
  document += "</F104></SaveGame>";
  const std::filesystem::path file = dir / "actives.xml";
  WriteText(file, document);
  {
    TStreamProject project;
    Populate(project);
    const int actives = project.GetObjectCount(kActive);
    TLogCapture log;
    EXPECT_FALSE(project.Load(file, "", true, 2, nullptr, nullptr, nullptr));
    EXPECT_TRUE(log.HasError("The XML stream's objects and links would take more than the "));
    EXPECT_EQ(log.Count(LOG_ERROR), 1u);
    EXPECT_EQ(project.GetObjectCount(kActive), actives);
  }
  if (const char* reason = PeakMemoryUnmeasurable()) GTEST_SKIP() << reason;
  const int64_t growth = PeakGrowthInChild([&file] {
    TStreamProject project;
    Populate(project);
    TLogCapture log;
    return !project.Load(file, "", true, 2, nullptr, nullptr, nullptr);
  });
  ASSERT_GE(growth, 0) << "the state was not refused";
  const uint64_t text = document.size();
  EXPECT_LT(growth, static_cast<int64_t>(text + text / 8 + MaxSavegameLoad(text)) + (8 << 20));
}

// A game file's project stream is held to a tree of twelve times its text,
// which no project's nears: a stream of 2 MiB of empty elements would
// build one of 25 times it (a game file of 64 MiB of them took 1.7 GB).
TEST_F(XmlProjectReaderTest, GameFileWhoseTreeWouldPassTwelveTimesItsTextIsRefused) {
  std::string document = "<F100 version=\"171\">";
  for (int i = 0; i < (1 << 19); ++i) document += "<a/>";
  document += "</F100>";
  const std::string entry = StoreInContainer(dir / "wide.kes", document, 0x12, "pw");
  TStreamProject project;
  TLogCapture log;
  EXPECT_FALSE(project.Load(entry, "pw", false, 0, nullptr, nullptr, nullptr));
  EXPECT_TRUE(log.HasError("The XML stream's tree would take more than the " + std::to_string(12 * document.size()) +
                           " bytes that its " + std::to_string(document.size()) + " bytes of text may take."));
}

TEST_F(XmlProjectReaderTest, ListItemsWithoutAnAttributeStartEmpty) {
  const std::string document =
      "<F100 version=\"171\"><F101 tableId=\"0\"><F105 id=\"1\">"
      "<F147><text Text=\"a\" path=\"one.ogg\" int=\"3\"/><text Text=\"b\"/></F147>"
      "<F137><point x=\"5\" y=\"6\"/><point x=\"7\"/></F137>"
      "<F136><sprite path=\"a.png\" pause=\"9\" Transparency=\"1\" TranspColor=\"255\"><position x=\"1\" y=\"2\"/></sprite>"
      "<sprite path=\"b.png\"/></F136>"
      "</F105></F101></F100>";
  TStreamProject project;
  const TObjectHandle scene = LoadScene(project, dir / "items.kpf", document);
  ASSERT_FALSE(scene.IsEmpty());
  TVText texts;
  ASSERT_EQ(scene.GetVText(kSceneVText, texts), 2);
  EXPECT_STREQ(texts[1].text.CStr(), "b");
  EXPECT_STREQ(texts[1].path.CStr(), "");
  EXPECT_EQ(texts[1].language, -1);
  TVPoint points;
  ASSERT_EQ(scene.GetVPoint(kSceneVPoint, points), 2);
  EXPECT_EQ(points[1], (TPoint{7, -1}));
  TVSprite sprites;
  ASSERT_EQ(scene.GetVSprite(kSceneVSprite, sprites), 2);
  EXPECT_EQ(sprites[1].GetPause(), 0);
  EXPECT_EQ(sprites[1].GetTransparency(), -1);
  EXPECT_EQ(sprites[1].GetPosition(), (TPoint{0, 0}));
}

TEST_F(XmlProjectReaderTest, LoadReadsFloatsWithoutTouchingTheProcessLocale) {
  TScopedCommaLocale locale;
  if (!locale.Active()) GTEST_SKIP() << "no locale with a decimal comma available";
  const std::string document =
      "<F100 version=\"171\"><F101 tableId=\"0\"><F105 id=\"1\" F134=\"2.500000\"/></F101></F100>";
  TStreamProject project;
  const TObjectHandle scene = LoadScene(project, dir / "floats.kpf", document);
  ASSERT_FALSE(scene.IsEmpty());
  EXPECT_EQ(scene.GetFloat(kSceneFloat), 2.5f);
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), locale.Name());
}

TEST_F(XmlProjectReaderTest, RectanglesAndLinksUseTheirAttributeForms) {
  const std::string document =
      "<F100 version=\"171\"><F116><F122 parentLink=\"F\" id=\"1\" tableId=\"0\" LinkAny=\"F\"/></F116>"
      "<F101 tableId=\"0\"><F105 id=\"1\" name=\"\"><F143 top=\"20\" left=\"10\" bottom=\"20\" right=\"9\"/>"
      "<F145 id=\"-1\" tableId=\"-1\"/></F105></F101></F100>";
  TStreamProject project;
  const TObjectHandle scene = LoadScene(project, dir / "forms.kpf", document);
  ASSERT_FALSE(scene.IsEmpty());
  EXPECT_EQ(scene.GetRect(kSceneRect), (TRect{10, 20, 0, 1}));
  EXPECT_FALSE(scene.GetName().HasText());
  EXPECT_TRUE(scene.GetLink(kSceneHero).IsEmpty());
  EXPECT_EQ(project.GetGameObject().GetLink(kGameStart).GetObjectId(), TObjectId(1, kScenes));
}

// A project file that names a link field twice leaves the index a record of the link read over, which outlives its target and takes the link read after it along when that target goes.
TEST_F(XmlProjectReaderTest, ALinkFieldNamedTwiceLeavesNoRecordOfTheLinkReadOver) {
  // Scene 1 owns object 1; the holder's field names object 1, then object 2.
  struct TCase {
    const char* what;
    TObjectId holder;
    int field;
    std::string sceneFields;
    std::string thirdObjectFields;
  };
  const std::string link1 = "parentLink=\"F\" id=\"1\" tableId=\"1\" LinkAny=\"F\"/>";
  const std::string link2 = "parentLink=\"F\" id=\"2\" tableId=\"1\" LinkAny=\"F\"/>";
  const std::vector<TCase> cases = {
      {"a single link", TObjectId(1, kScenes), kSceneHero, "<F145 " + link1 + "<F145 " + link2, ""},
      {"a list of links", TObjectId(3, kObjects), kObjectRefs, "",
       "<F152><Link " + link1 + "</F152><F152><Link " + link2 + "</F152>"},
  };
  for (const TCase& row : cases) {
    SCOPED_TRACE(row.what);
    const std::string document =
        "<F100 version=\"171\"><F116 name=\"\" id=\"1\" order=\"1\"></F116>"
        "<F101 tableId=\"0\"><F105 name=\"scene\" id=\"1\" order=\"0\">" + row.sceneFields +
        "<F146><Link parentLink=\"T\" id=\"1\" tableId=\"1\" LinkAny=\"F\"/></F146></F105></F101>"
        "<F102 tableId=\"1\"><F106 name=\"first\" id=\"1\" order=\"0\"></F106>"
        "<F106 name=\"second\" id=\"2\" order=\"1\"></F106>"
        "<F106 name=\"holder\" id=\"3\" order=\"2\">" + row.thirdObjectFields + "</F106></F102></F100>";
    TStreamProject project;
    const TObjectHandle scene = LoadScene(project, dir / "twice.kpf", document);
    ASSERT_FALSE(scene.IsEmpty());
    TObjectHandle holder, second;
    ASSERT_TRUE(project.GetObject(row.holder, &holder, true));
    ASSERT_TRUE(project.GetObject(TObjectId(2, kObjects), &second, true));
    ASSERT_TRUE(holder.Get()->IsLinkedTo(row.field, second.Get()));
    EXPECT_EQ(BackLinkProblems(project), "");
    // The scene lets go of object 1, which goes with the id it had.
    scene.Get()->RemoveLinkTo(kSceneObjects, TObjectId(1, kObjects), false);
    ASSERT_EQ(project.GetObjectByRef(TObjectId(1, kObjects)), nullptr);
    EXPECT_TRUE(holder.Get()->IsLinkedTo(row.field, second.Get())) << "the link to object 2 went with object 1";
    EXPECT_EQ(BackLinkProblems(project), "");
  }
}

// The zlib stream of the text.
std::vector<uint8_t> Deflated(const std::string& text) {
  TMemoryBuffer buffer;
  buffer.Append(text.data(), static_cast<uint32_t>(text.size()));
  EXPECT_TRUE(buffer.Compress());
  return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// A chunk is held to the rules of every reader of chunks: its header's
// (TChunkHeaders), and its stored bytes inflate to exactly its raw size
// (a chunk that inflated short was taken as it was).
TEST_F(XmlProjectReaderTest, BrokenChunkStreamsFailWithTheirMessages) {
  auto header = [](uint32_t raw, uint32_t stored) {
    std::vector<uint8_t> bytes(8);
    for (int i = 0; i < 4; ++i) {
      bytes[i] = static_cast<uint8_t>(raw >> (24 - 8 * i));
      bytes[4 + i] = static_cast<uint8_t>(stored >> (24 - 8 * i));
    }
    return bytes;
  };
  auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    std::vector<uint8_t> stream;
    std::string message;  // empty: the stream reads
  };
  // The headers are held to the rules of every reader of chunks
  // (TChunkHeaders): a chunk that claims more than its bytes can inflate
  // to is refused before 2 MiB are set aside for it.
  const std::vector<Case> cases = {
      {{1, 2, 3, 4, 5}, "Invalid chunk, file is corrupt: chunk header at byte 0 is incomplete."},
      {header(10, xmlstream::kMaxStoredChunk + 1), "chunk at byte 0 stores more than"},
      {join(header(10, 20), {1, 2, 3}), "chunk at byte 0 is truncated."},
      {join(header(10, 4), {1, 2, 3, 4}), "Failed to uncompress buffer of project file. File is corrupt: chunk at "
                                          "byte 0 does not decompress to its 10 bytes"},
      {join(header(10, static_cast<uint32_t>(Deflated("short").size())), Deflated("short")),
       "chunk at byte 0 does not decompress to its 10 bytes"},
      {header(0x7FFFFFFF, 4), "chunk at byte 0 claims more than 2097152 bytes."},
      {join(header(xmlstream::kPieceSize, 4), {1, 2, 3, 4}),
       "chunk at byte 0 claims more bytes than its data can hold."},
      {header(xmlstream::kEndRecord, 12345), ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    TLogCapture log;
    TMemoryEntrySource source(c.stream.data(), c.stream.size());
    TMemoryBuffer text;
    const bool read = xmlstream::ReadChunked(source, false, "", text, "chunks");
    EXPECT_EQ(read, c.message.empty()) << c.message;
    if (!c.message.empty()) {
      EXPECT_TRUE(log.HasError(c.message)) << c.message;
    }
  }
}

TEST_F(XmlProjectReaderTest, IncompressibleFullPieceIsAccepted) {
  std::vector<uint8_t> piece(xmlstream::kPieceSize);
  std::mt19937 random(5);
  for (uint8_t& byte : piece) byte = static_cast<uint8_t>(random());
  TMemoryBuffer compressed;
  compressed.Append(piece.data(), static_cast<uint32_t>(piece.size()));
  ASSERT_TRUE(compressed.Compress());
  ASSERT_GT(compressed.GetSize(), xmlstream::kPieceSize);
  TMemoryBuffer stream;
  stream.WriteU32BE(xmlstream::kPieceSize).WriteU32BE(compressed.GetSize());
  stream.Append(compressed.GetData(), compressed.GetSize());  // and no end record
  TMemoryEntrySource source(stream.GetData(), stream.GetSize());
  TMemoryBuffer text;
  ASSERT_TRUE(xmlstream::ReadChunked(source, false, "", text, "piece"));
  ASSERT_EQ(text.GetSize(), piece.size());
  EXPECT_EQ(std::memcmp(text.GetData(), piece.data(), piece.size()), 0);
}

}  // namespace
