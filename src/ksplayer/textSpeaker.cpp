// The speaker of a displayed text. Run-time characters are not part of the
// player yet: until they are, no text has a speaker and these answer for
// none.
#include "ksplayer/textSpeaker.h"

TObjectHandle SpeakerObject(const TGCharacter&) { return {}; }
TPoint SpeakerPosition(const TGCharacter&) { return {}; }
float SpeakerAlpha(const TGCharacter&) { return 1.0f; }
TRect SpeakerDrawRect(TGCharacter&) { return {}; }
bool IsSpeakerWalking(const TGCharacter&) { return false; }
void StopWalkingToTalk(TGCharacter&) {}
void StartTalking(TGCharacter&) {}
void EndTalking(TGCharacter&) {}
