// What a displayed text asks of the character who speaks it: his data
// object and place, his opacity and drawn rectangle, whether he walks, and
// his talk animation. The one place where the texts meet the run-time
// characters.
#pragma once

#include "baselib/geometry.h"
#include "datastruct/objecthandle.h"

class TGCharacter;

TObjectHandle SpeakerObject(const TGCharacter& speaker);
TPoint SpeakerPosition(const TGCharacter& speaker);
float SpeakerAlpha(const TGCharacter& speaker);
// Zero size while nothing of him is drawn.
TRect SpeakerDrawRect(TGCharacter& speaker);
bool IsSpeakerWalking(const TGCharacter& speaker);
// He stops where he is and talks.
void StopWalkingToTalk(TGCharacter& speaker);
void StartTalking(TGCharacter& speaker);
void EndTalking(TGCharacter& speaker);
