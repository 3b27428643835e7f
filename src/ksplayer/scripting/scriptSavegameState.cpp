// The scripts' part of a savegame: the registration string and the globals.
#include "ksplayer/scripting/scriptSavegameState.h"

#include "datastruct/kestrovane.h"
#include "kscommon/scripting/scriptVariables.h"
#include "ksplayer/animations/animationGame.h"
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/gameControl.h"
#include "ksplayer/scripting/scriptEventHandlers.h"
#include "ksplayer/texts/textGame.h"
#include "kstables/gameXmlNames.h"

namespace {

// Takes a snapshot of the six registrations the running game holds: the two lists from the game
// control, and the four one-name handlers that TGAnimation and TGText give out through static
// functions.
TEventRegistrations CurrentRegistrations(TGameControl& control) {
  TEventRegistrations registrations;
  registrations.mainLoop = control.GetMainLoopHandlers();
  registrations.mouseEvent = control.GetMouseEventHandlers();
  registrations.animationStarted = TGAnimation::GetStartedHandler();
  registrations.animationStopped = TGAnimation::GetStoppedHandler();
  registrations.textStarted = TGText::GetStartedHandler();
  registrations.textStopped = TGText::GetStoppedHandler();
  return registrations;
}

}  // namespace

// Formats the running registrations into the single string that ApplyEventRegistrations reads back
// after a load.
void SaveEventHandlers(TGameControl& control, TKestrovane& project) {
  project.GetGameObject().SetString(xmlname::GameRegisteredEventHandlers,
                                    FormatEventRegistrations(CurrentRegistrations(control)), kWriteOnChange);
}

void RestoreEventHandlers(TGameControl& control, TKestrovane& project, const std::filesystem::path& savegame) {
  // The registrations start from the running ones, not from empty ones. That is what lets an entry
  // the savegame lacks, or one it refuses, keep its current value once all six are set back below.
  TEventRegistrations registrations = CurrentRegistrations(control);
  ApplyEventRegistrations(project.GetGameObject().GetString(xmlname::GameRegisteredEventHandlers), registrations,
                          savegame);
  control.SetMainLoopHandlers(registrations.mainLoop);
  control.SetMouseEventHandlers(registrations.mouseEvent);
  TGAnimation::SetStartedHandler(registrations.animationStarted);
  TGAnimation::SetStoppedHandler(registrations.animationStopped);
  TGText::SetStartedHandler(registrations.textStarted);
  TGText::SetStoppedHandler(registrations.textStopped);
}

// All six are set to empty values. The character's animation index hook and the text position hook
// are not in the saved string, so a save and a load leave them as they are.
void ForgetObjectScriptHandlers() {
  TGAnimation::SetStartedHandler({});
  TGAnimation::SetStoppedHandler({});
  TGCharacter::SetAnimationIndexHook({});
  TGText::SetStartedHandler({});
  TGText::SetStoppedHandler({});
  TGText::SetTextPositionHook({});
}

void SaveScriptState(TGameControl& control, TKestrovane& project) {
  // Handlers are saved first and then the globals; RestoreScriptState reads them back in the same
  // order.
  SaveEventHandlers(control, project);
  SaveScriptVariables(project);
}

void RestoreScriptState(TGameControl& control, TKestrovane& project, const std::filesystem::path& savegame) {
  RestoreEventHandlers(control, project, savegame);
  RestoreScriptVariables(project);
}
