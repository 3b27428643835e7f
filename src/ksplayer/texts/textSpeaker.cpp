// The speaker of a displayed text, answered by the run-time character.
#include "ksplayer/texts/textSpeaker.h"

#include "ksplayer/characters/characterGame.h"

// Each of these forwards to one TGCharacter member and adds nothing, so the texts touch the
// run-time character only through these calls.
TObjectHandle SpeakerObject(const TGCharacter& speaker) { return speaker.GetHandle(); }
TPoint SpeakerPosition(const TGCharacter& speaker) { return speaker.GetPosition(); }
float SpeakerAlpha(const TGCharacter& speaker) { return speaker.GetAlpha(); }
TRect SpeakerDrawRect(TGCharacter& speaker) { return speaker.GetDrawRect(); }
bool IsSpeakerWalking(const TGCharacter& speaker) { return speaker.IsMoving(); }
// StopWalking is always called with true here, and this call does not start the talk animation.
void StopWalkingToTalk(TGCharacter& speaker) { speaker.StopWalking(true); }
void StartTalking(TGCharacter& speaker) { speaker.StartTalkAnimation(); }
void EndTalking(TGCharacter& speaker) { speaker.EndTalkAnimation(); }
