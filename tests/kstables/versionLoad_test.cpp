// Hand-written project files of older versions loaded the player's way (a
// pre-load, then the full load with the version update) come out at 171.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "datastruct/kestrovane.h"
#include "datastruct/typegrp.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

using namespace xmlname;

// Writes one self-closing link element, for example Link("GameFirstCharacter", 1, eCharacters,
// false) gives parentLink "F", id 1 and that table's id. LinkAny is written as "F" in every case.
std::string Link(const char* field, int id, int table, bool owned) {
  return std::string("<") + field + " parentLink=\"" + (owned ? "T" : "F") + "\" id=\"" + std::to_string(id) +
         "\" tableId=\"" + std::to_string(table) + "\" LinkAny=\"F\"/>";
}

// One field element holding an owned "Link" child for each id, all in the same table. An empty
// list gives an empty field element.
std::string Links(const char* field, std::initializer_list<int> ids, int table) {
  std::string text = std::string("<") + field + ">";
  for (int id : ids) text += Link("Link", id, table, true);
  return text + "</" + field + ">";
}

// One action part with an empty name, lastModified 0, and the command and two int fields given.
// AltInt2 is never written.
std::string ActionPart(int id, int order, int command, int i, int a) {
  return "<ActionPart name=\"\" id=\"" + std::to_string(id) + "\" order=\"" + std::to_string(order) +
         "\" lastModified=\"0\" ActionPartCommand=\"" + std::to_string(command) + "\" ActionPartInt=\"" +
         std::to_string(i) + "\" ActionPartAltInt=\"" + std::to_string(a) + "\"/>";
}

// A hero in a hall, a font, one game action with five parts and one text,
// written as the editor of that version wrote them.
std::string ProjectOfVersion(int version) {
  // Below 167, a text keeps its entries as TextLanguage objects linked from TextAll. From 167 on,
  // the entries are inline in TextTextLanguages.
  const bool languageObjects = version < 167;
  // The two mouse fields are written only below 171. The escaped GameAbout decodes to "a<br>b",
  // which the version-99 row expects back as "a<br/>b".
  std::string game = "<Game name=\"Old\" id=\"1\" order=\"1\" lastModified=\"0\" GameAbout=\"a&lt;br&gt;b\"" +
                     std::string(version < 171 ? " GameLeftMouseHolding=\"3\" GameRightMouseClick=\"2\"" : "") + ">" +
                     Links("GameSceneLinks", {1}, eScenes) + Links("GameCharacterLinks", {1}, eCharacters) +
                     Links("GameFontLinks", {1}, eFonts) + Links("GameActions", {1}, eActions) +
                     Links("GameLanguages", {1}, eLanguages) + Link("GameFirstCharacter", 1, eCharacters, false) +
                     "<GameWindowResolution x=\"1024\" y=\"768\"/></Game>";
  std::string text = "<Text name=\"\" id=\"1\" order=\"0\" lastModified=\"0\">";
  if (languageObjects)
    text += Links("TextAll", {1}, eTextLanguages);
  else
    text += "<TextTextLanguages><text Text=\"Hi\" path=\"\" int=\"1\"/></TextTextLanguages>";
  text += "</Text>";
  std::string textLanguages;
  // The TextLanguage text "Hi<br> " has a trailing space. The rows up to 150 expect it back
  // unchanged except at 99. Version 170 reads the inline "Hi" instead.
  if (languageObjects)
    textLanguages =
        "<TextLanguages newId=\"2\" versionedId=\"-1\" tableId=\"19\"><TextLanguage name=\"\" id=\"1\" order=\"0\" "
        "lastModified=\"0\" TextLanguageText=\"Hi&lt;br&gt; \">" +
        Link("TextLanguageLanguage", 1, eLanguages, false) + "</TextLanguage></TextLanguages>";
  // FontSpaceWidth is written only from version 100 on. The version-99 row expects 4, not the 9
  // the others read.
  const std::string spaceWidth = version >= 100 ? " FontSpaceWidth=\"9\"" : "";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KestrovaneAdventure projectType=\"0\" revision=\"1\" "
         "version=\"" +
         std::to_string(version) + "\">" + game +
         "<Characters newId=\"2\" versionedId=\"-1\" tableId=\"0\"><Character name=\"Hero\" id=\"1\" order=\"0\" "
         "lastModified=\"0\">" +
         Link("CharacterName", 1, eTexts, true) +
         "</Character></Characters>"
         "<Fonts newId=\"2\" versionedId=\"-1\" tableId=\"3\"><Font name=\"\" id=\"1\" order=\"0\" lastModified=\"0\" "
         "FontAlphabet=\"xyza\"" +
         spaceWidth +
         "><FontLetters><rect top=\"0\" left=\"0\" bottom=\"0\" right=\"0\"/><rect top=\"0\" left=\"0\" bottom=\"0\" "
         "right=\"1\"/><rect top=\"0\" left=\"0\" bottom=\"0\" right=\"2\"/><rect top=\"0\" left=\"0\" bottom=\"0\" "
         "right=\"3\"/></FontLetters></Font></Fonts>"
         "<Scenes newId=\"2\" versionedId=\"-1\" tableId=\"4\"><Scene name=\"Hall\" id=\"1\" order=\"0\" "
         "lastModified=\"0\"/></Scenes>"
         "<Actions newId=\"2\" versionedId=\"-1\" tableId=\"7\"><Action name=\"Quick save\" id=\"1\" order=\"0\" "
         "lastModified=\"0\" ActionExecutionType=\"286\">" +
         Links("ActionActionParts", {1, 2, 3, 4, 5}, eActionParts) +
         "</Action></Actions><ActionParts newId=\"6\" versionedId=\"-1\" tableId=\"8\">" + ActionPart(1, 0, 1, 0, 0) +
         ActionPart(2, 1, 30, 120000, 0) + ActionPart(3, 2, 123, 1, 0) + ActionPart(4, 3, 103, 0, 1) +
         ActionPart(5, 4, 45, 3, 0) + "</ActionParts><Texts newId=\"2\" versionedId=\"-1\" tableId=\"14\">" + text +
         "</Texts><Languages newId=\"2\" versionedId=\"-1\" tableId=\"18\"><Language name=\"English\" id=\"1\" "
         "order=\"0\" lastModified=\"0\"/></Languages>" +
         textLanguages + "</KestrovaneAdventure>\n";
}

// The expected values after the load, one row for each version. Each group of fields belongs to
// one action part, the action's execution type, the game settings, the text or the font.
struct TLoadCase {
  int version;
  int firstCommand, firstInt;
  int waitInt, waitUnit;
  int fadeInt;
  int currentObjectInt, currentObjectAlt;
  int keyCode;
  size_t interfaceClasses;
  const char* about;
  const char* text;
  int spaceWidth;
};

// Gets an action part by id. If GetObject finds none, the handle is returned as the call left it,
// and the checks on it fail.
TObjectHandle Part(const TKestrovaneGame& game, int id) {
  TObjectHandle part;
  game.GetObject(TObjectId(id, eActionParts), &part, false);
  return part;
}

TEST(VersionLoad, ProjectFilesOfOlderVersionsComeOutAt171) {
  // The rows show which written values the load changes, by version. Part 2 was written with
  // 120000 and 0 and comes back as 2 and 2 at 99 and 105, and unchanged from 110 on. Execution
  // type 286 survives only at 170. Five interface classes exist only up to 113.
  const TLoadCase cases[] = {
      {99, 139, 0, 2, 2, 3, 2, 0, 0x4000003E, 5, "a<br/>b", "Hi<br/>", 4},
      {105, 1, 0, 2, 2, 3, 2, 0, 0x4000003E, 5, "a<br>b", "Hi<br> ", 9},
      {110, 1, 0, 120000, 0, 3, 2, 0, 0x4000003E, 5, "a<br>b", "Hi<br> ", 9},
      {113, 1, 0, 120000, 0, 3, 2, 0, 0x4000003E, 5, "a<br>b", "Hi<br> ", 9},
      {150, 1, 0, 120000, 0, 1, 0, 1, 0x4000003E, 0, "a<br>b", "Hi<br> ", 9},
      {170, 1, 0, 120000, 0, 1, 0, 1, 286, 0, "a<br>b", "Hi", 9},
  };
  TScratchDir dir;
  for (const TLoadCase& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version));
    const std::filesystem::path file = dir.Path() / ("old" + std::to_string(c.version) + ".kpf");
    // The temporary stream is flushed and closed at the end of this statement, before Load reads
    // the file.
    std::ofstream(file) << ProjectOfVersion(c.version);
    TLogCapture log;
    TKestrovaneGame game;
    ASSERT_TRUE(game.Load(file, "", false, 0, nullptr, nullptr, nullptr));
    ASSERT_TRUE(game.LoadGame(file, "", 1, false, nullptr, nullptr));
    // Changes made by the version update do not mark the project modified.
    EXPECT_FALSE(game.IsModified());
    // The blocks that held values of older versions are empty again once the load ends.
    EXPECT_EQ(game.GetGameTypeGroup()->GetObsoleteBlockSize(), 0);

    EXPECT_EQ(Part(game, 1).GetInt(ActionPartCommand), c.firstCommand);
    EXPECT_EQ(Part(game, 1).GetInt(ActionPartInt), c.firstInt);
    EXPECT_EQ(Part(game, 2).GetInt(ActionPartInt), c.waitInt);
    EXPECT_EQ(Part(game, 2).GetInt(ActionPartAltInt), c.waitUnit);
    EXPECT_EQ(Part(game, 3).GetInt(ActionPartInt), c.fadeInt);
    EXPECT_EQ(Part(game, 4).GetInt(ActionPartInt), c.currentObjectInt);
    EXPECT_EQ(Part(game, 4).GetInt(ActionPartAltInt), c.currentObjectAlt);
    // Part 5 was written with int 3, yet every version expects 0.
    EXPECT_EQ(Part(game, 5).GetInt(ActionPartInt), 0);

    TObjectHandle settings = game.GetGameObject();
    TObjectList actions;
    settings.GetLinks(GameActions, 1, actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].GetInt(ActionExecutionType), c.keyCode);
    TObjectList rightClick;
    settings.GetLink(GameRightClickAction).GetLinks(ActionActionParts, 1, rightClick);
    // The file wrote GameRightMouseClick="2" only below 171. For those versions a right-click
    // action appears whose single part carries command 45 and int 2.
    if (c.version < 171) {
      ASSERT_EQ(rightClick.size(), 1u);
      EXPECT_EQ(rightClick[0].GetInt(ActionPartCommand), 45);
      EXPECT_EQ(rightClick[0].GetInt(ActionPartInt), 2);
    }
    EXPECT_EQ(static_cast<size_t>(settings.GetListSize(GameInterfaceClasses)), c.interfaceClasses);
    EXPECT_EQ(settings.GetString(GameAbout), c.about);
    // Neither scroll distance is in the file, so these are the values every version ends with.
    EXPECT_EQ(settings.GetInt(GameHorizontalScrollDistance), 170);
    EXPECT_EQ(settings.GetInt(GameVerticalScrollDistance), 48);

    TObjectHandle text;
    game.GetObject(TObjectId(1, eTexts), &text, false);
    TVText entries;
    // Whatever the version's storage, exactly one inline entry in language 1 remains, and the
    // TextLanguages table ends up empty.
    ASSERT_EQ(text.GetVText(TextTextLanguages, entries), 1);
    EXPECT_EQ(entries[0].text.ToWx(), c.text);
    EXPECT_EQ(entries[0].language, 1);
    EXPECT_EQ(game.GetObjectCount(eTextLanguages), 0);

    TObjectHandle font;
    game.GetObject(TObjectId(1, eFonts), &font, false);
    EXPECT_EQ(font.GetInt(FontSpaceWidth), c.spaceWidth);
    // FontSize is not in the file, so every version ends with 12.
    EXPECT_FLOAT_EQ(font.GetFloat(FontSize), 12.0f);
    EXPECT_EQ(log.Count(LOG_ERROR) + log.Count(LOG_WARNING), 0u);
    // Lists each record at LOG_WARNING level or lower, so a failure shows its text and not only a
    // count.
    for (const TLogRecord& record : log.Records())
      if (record.level <= LOG_WARNING) ADD_FAILURE() << record.text;
  }
}

TEST(VersionLoad, ProjectsOlderThan99AreRefused) {
  TScratchDir dir;
  const std::filesystem::path file = dir.Path() / "old98.kpf";
  std::ofstream(file) << ProjectOfVersion(98);
  TKestrovaneGame game;
  TLogCapture log;
  // Version 98 is one below the oldest supported version, so LoadGame returns false and logs the
  // error checked below.
  EXPECT_FALSE(game.LoadGame(file, "", 2, false, nullptr, nullptr));
  EXPECT_TRUE(
      log.HasError("only games in Version >= 99 are supported... (please convert your game from 2.x to 3.0 "
                   "with the converter tool)",
                   false));
  TObjectHandle part;
  ASSERT_TRUE(game.GetObject(TObjectId(1, eActionParts), &part, false));
  // The refused load still leaves the objects it read: action part 1 holds command 1 as written.
  EXPECT_EQ(part.GetInt(ActionPartCommand), 1);
}

}  // namespace
