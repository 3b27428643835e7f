// Savegame titles: the scene's name, the date and the time with the minute
// in two digits.
#include "ksplayer/savegames/savegameTitle.h"

#include <gtest/gtest.h>

#include <regex>

#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"
#include "kstables/tableIds.h"
#include "kstables/text.h"

namespace {

// Time turns calendar values as people write them into a std::tm, where tm_mon counts from zero
// and tm_year from 1900. For example, Time(3, 4, 2021, 9, 5) stores month 3 and year 121, and the
// value initialisation leaves every other field zero.
std::tm Time(int day, int month, int year, int hour, int minute) {
  std::tm time{};
  time.tm_mday = day;
  time.tm_mon = month - 1;
  time.tm_year = year - 1900;
  time.tm_hour = hour;
  time.tm_min = minute;
  return time;
}

TEST(SavegameTitle, FromItsFields) {
  // Day, month and hour appear without leading zeros and the minute always has two digits, as in
  // 9:05, 14:07 and 0:00, followed by "h". A midnight time checks that hour 0 is printed as 0.
  const std::pair<std::tm, const char*> cases[] = {
      {Time(3, 4, 2021, 9, 5), "Harbour 3.4.2021, 9:05h"},
      {Time(28, 12, 1999, 14, 7), "Harbour 28.12.1999, 14:07h"},
      {Time(1, 1, 2030, 9, 30), "Harbour 1.1.2030, 9:30h"},
      {Time(15, 6, 2024, 0, 0), "Harbour 15.6.2024, 0:00h"},
  };
  for (const auto& [time, title] : cases) EXPECT_EQ(FormatSavegameTitle("Harbour", time), title);
}

TEST(SavegameTitle, NamesTheSceneInTheCurrentLanguage) {
  TKestrovaneGame project;
  TObjectHandle game = project.GetGameObject();
  SetTextLanguage(game.GetLink(xmlname::GameStandardLanguage));
  TObjectHandle scene = project.CreateObject(eScenes, game, xmlname::GameSceneLinks);
  // The scene's name gets an entry only in the language set as current above. The regex leaves the
  // date and time open and matches only their shape: one or two digits for day, month and hour,
  // four for the year, and two for the minute.
  TTText(scene.GetLink(xmlname::SceneName)).GetOrAddTextEntry(GetTextLanguageId()).text = TUtf8String("Harbour");
  EXPECT_TRUE(std::regex_match(MakeSavegameName(scene), std::regex(R"(Harbour \d{1,2}\.\d{1,2}\.\d{4}, \d{1,2}:\d\dh)")))
      << MakeSavegameName(scene);
}

}  // namespace
