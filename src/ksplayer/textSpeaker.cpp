// The speaker of a displayed text. The run-time character does not yet tell
// where it was drawn, whether it walks, or play its talk animation: until
// it does, a text stands where its speaker's rectangle would be empty, and
// the talk animation neither starts nor ends.
#include "ksplayer/textSpeaker.h"

#include "ksplayer/characterGame.h"

TObjectHandle SpeakerObject(const TGCharacter& speaker) { return speaker.GetHandle(); }
TPoint SpeakerPosition(const TGCharacter& speaker) { return speaker.GetPosition(); }
float SpeakerAlpha(const TGCharacter& speaker) { return speaker.GetAlpha(); }
TRect SpeakerDrawRect(TGCharacter&) { return {}; }
bool IsSpeakerWalking(const TGCharacter&) { return false; }
void StopWalkingToTalk(TGCharacter& speaker) { speaker.StopWalking(true); }
void StartTalking(TGCharacter&) {}
void EndTalking(TGCharacter&) {}
