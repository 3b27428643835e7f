// The game object's settings, the loading screen and the start action.
#include "demoGame.h"
#include "demoProject.h"
#include "kstables/gameXmlNames.h"
#include "kstables/tableIds.h"

using namespace xmlname;

void BuildGameSettings(TDemoProject& demo, TDemoContext& context) {
  TObjectHandle game = demo.Game();
  game.SetName(TUtf8String("The Garden Key"));
  game.SetString(GameId, "kestrovane-demo-1", kWriteOnChange);
  game.SetString(GameCompanyName, "Kestrovane Demo", kWriteOnChange);
  game.SetString(GameGameName, "The Garden Key", kWriteOnChange);
  game.SetString(GameDescription, "A small adventure that shows what the player can do.", kWriteOnChange);
  game.SetString(GameVersion, "1.0", kWriteOnChange);
  game.SetPoint(GameWindowResolution, TPoint{kGameWidth, kGameHeight}, kWriteOnChange);
  game.SetInt(GameHoldTime, 600, kWriteOnChange);
  game.SetInt(GameScrollSpeed, 300, kWriteOnChange);
  game.SetInt(GameCursorHorizontalScrollDistance, 20, kWriteOnChange);
  game.SetInt(GameCursorVerticalScrollDistance, 0, kWriteOnChange);
  game.GetLink(GameStandardLanguage).SetName(TUtf8String("English"));
}

void BuildLoadingScreen(TDemoProject& demo, TDemoContext& context) {
  TCanvas screen(kGameWidth, kGameHeight);
  screen.VerticalGradient(0, 0, kGameWidth, kGameHeight, {24, 40, 32}, {8, 16, 12});
  // A hedge line and a gate as the title picture.
  for (int x = 0; x < kGameWidth; x += 18) screen.FillEllipse(x + 9, 250, 16, 22, {30, 90, 40});
  screen.FillRect(0, 250, kGameWidth, 110, {20, 60, 28});
  screen.FrameRect(290, 190, 60, 70, 5, {150, 120, 70});
  const TLettering& lettering = *context.titleLettering;
  const std::string title = "The Garden Key";
  lettering.Draw(screen, (kGameWidth - lettering.Measure(title)) / 2, 70, title, {240, 230, 190});
  const std::string note = "Loading ...";
  lettering.Draw(screen, (kGameWidth - lettering.Measure(note)) / 2, 130, note, {180, 200, 180, 200});
  // The empty bar the progress picture fills.
  screen.FrameRect(168, 298, 304, 20, 2, {200, 190, 150});
  const std::string loadingEntry = demo.AddPicture("loading", screen);

  TCanvas bar(300, 16);
  bar.VerticalGradient(0, 0, 300, 16, {250, 220, 120}, {200, 140, 40});
  const std::string barEntry = demo.AddPicture("loading_bar", bar);

  // A new game already has its loading object.
  TObjectHandle loading = demo.Game().GetLink(GameLoading);
  loading.SetSprite(LoadingSprite, TDemoProject::Picture(loadingEntry, 0, 0, screen), kWriteOnChange);
  // The bar's position is relative to the loading picture.
  loading.SetSprite(LoadingStatusSprite, TDemoProject::Picture(barEntry, 170, 300, bar), kWriteOnChange);
  loading.SetBool(LoadingStatusCover, false, kWriteOnChange);
}

void BuildStartAction(TDemoProject& demo, TDemoContext& context) {
  TObjectHandle start = demo.Action(demo.Game(), GameStartAction, 5, {}, {}, "Start");
  // A moment in the quiet study, then the hero walks to the window and
  // looks out before he speaks.
  demo.Part(start, kPartPause, {}, {}, 800, 0);
  demo.Part(start, kPartWalkToObject, context.hero, context.studyWindow, 1);
  demo.Part(start, kPartSetCharacterDirection, context.hero, {}, 90);
  demo.Say(start, "Such a fine day. If only I could find the key to the garden...", context.hero);
}
