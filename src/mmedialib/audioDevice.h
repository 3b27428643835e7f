// The one OpenAL output device and context of the process. The sound engine
// and the movie player both play through it; whichever needs it first opens
// it, and it stays open until process exit, when it is closed again.
//
// The listener gain lives here too: it carries the global volume, the one
// place where that volume is applied. It may be set before the device is
// open (start-up sets the volumes, and with sound switched off no device is
// ever opened); the device takes the latest value when it opens.
#pragma once

// Opens the default device, creates a context and makes it current, once:
// later calls answer at once whether that worked. Safe from any thread.
bool OpenAudioDevice();
// Makes no context current, destroys the context and closes the device.
// Runs at process exit once the device was opened; a later OpenAudioDevice
// opens it afresh (tests use that to finish a wave-file recording). Every
// source and buffer must be gone before.
void CloseAudioDevice();
bool IsAudioDeviceOpen();

// 1.0 is the unchanged level; negative values count as 0.
void SetListenerGain(float gain);
float GetListenerGain();
